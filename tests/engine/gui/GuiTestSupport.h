// Helpers shared by the widget tests: an event recorder and frame times.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/app/FrameInfo.h"
#include "engine/gui/Component.h"

namespace gui_test {

// Records the codes of the component events posted to it.
class EventRecorder : public ComponentListener {
 public:
  int32_t HandleComponentEvent(ComponentEvent* event) override {
    codes.push_back(event->GetCode());
    sources.push_back(event->GetSource());
    return 0;
  }
  int32_t Count(uint32_t code) const {
    int32_t n = 0;
    for (uint32_t c : codes) n += c == code ? 1 : 0;
    return n;
  }
  void Clear() {
    codes.clear();
    sources.clear();
  }

  std::vector<uint32_t> codes;
  std::vector<Component*> sources;
};

inline FrameInfo Frame(uint32_t milliseconds) {
  FrameInfo info;
  info.elapsedMilliseconds = milliseconds;
  info.timeStep = static_cast<float>(milliseconds) * 0.001f;
  return info;
}

}  // namespace gui_test
