// Widget: the Container that also receives input. Its InputListener handlers
// do nothing; every interactive component derives from it. The destructor
// of InputListener unregisters a listener that is still registered.
#pragma once

#include "engine/gui/Container.h"
#include "engine/input/InputListener.h"

class Widget : public Container, public InputListener {
 public:
  Widget(float x, float y, int32_t width, int32_t height) : Container(x, y, width, height) {}
};
