// Fixtures of the dialog tests: the real data set (properties, pictures,
// fonts, scripts, layouts, tile sets) loaded once from the run folder over
// the simulated display, a stage that owns dialogs and records what they
// report, and scripted input delivered, as the input manager does, to every
// dialog that has registered its input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/Container.h"
#include "game/dialogs/Dialog.h"

class Graphic;
class PropertyManager;

namespace dialog_test {

// Loads the data set once per program (skips the test when the run folder is
// missing). Returns false when it cannot be used.
bool LoadContent();
PropertyManager* Properties();

// The screen: owner of the dialogs under test, a 640 x 480 draw target.
class Stage : public Container {
 public:
  Stage();
  ~Stage() override;

  // "shown NAME", "closed NAME ANSWER" for the dialog events it hears.
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  // Runs frames of 1/60 s (or of that many milliseconds, as after a stall):
  // update, then draw into the target.
  void Step(int32_t frames = 1, int32_t milliseconds = 16);
  // Frames until nothing moves (at most two seconds).
  void Settle();
  // Mouse move, press and release at the centre of the named button or
  // toggle (of the innermost dialog taking input that has one, else the
  // first descendant of that name); false when it is missing.
  bool Click(const std::string& name);
  void MouseAt(int32_t x, int32_t y, bool down);
  void Type(const std::string& text);
  void Key(int32_t key);
  // The dialogs below the stage that take input now.
  std::vector<Dialog*> Listening();

  std::vector<std::string> log;
  std::vector<Dialog*> closed;  // each closed dialog, held until the stage dies
  Graphic* target = nullptr;
};

// Sounds played through the views' sound hook since the last call.
std::vector<std::string> TakeSounds();

}  // namespace dialog_test
