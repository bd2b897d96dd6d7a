// FrameInfo, AppEvent and AppState: the time of one frame, the application
// events queued for the next frame, and the application's states.
#pragma once

#include <cstdint>

// The time of one frame, passed with the draw target to every update and draw.
class FrameInfo {
 public:
  virtual ~FrameInfo() = default;

  uint32_t elapsedMilliseconds = 0;  // since the previous frame, at most 100
  float timeStep = 0.0f;             // elapsedMilliseconds * 0.001, seconds
  float frameRate = 0.0f;            // the last measured frame rate
  float performance = 0.0f;          // measured / target frame rate
  float load = 0.0f;                 // 1 - idle / frame time of the interval
};

// Application event codes.
constexpr int32_t APP_EVENT_DEACTIVATED = 1000001;
constexpr int32_t APP_EVENT_ACTIVATED = 1000002;
constexpr int32_t APP_EVENT_LOADING_PROGRESS = 1000003;  // a = loaded, b = total
constexpr int32_t APP_EVENT_TOGGLE_FULLSCREEN = 2000001;
constexpr int32_t APP_EVENT_RESTORE_DISPLAY = 2000002;

// An application event: allocated with new by the poster, owned by the
// application's queue from PostEvent on, deleted after dispatch.
struct AppEvent {
  AppEvent(int32_t code, int32_t a, int32_t b) : code(code), a(a), b(b) {}
  int32_t code;
  int32_t a;
  int32_t b;
};

// Application states: 0 before start-up, then these.
enum AppState : int32_t {
  APP_STATE_NONE = 0,
  APP_STATE_ACTIVE = 1,        // the scene is drawn and the picture presented
  APP_STATE_MINIMIZED = 2,     // updated, not drawn
  APP_STATE_DISPLAY_LOST = 3,  // updated, not drawn; each frame tries to restore
};
