// WidgetHost: the few application services that the widgets use (cursor,
// mouse position and capture, sounds, the refusal beep, the screen size),
// reached through one place. Every function is safe to call when no
// application exists (as in tests that build widgets alone): it then does
// nothing and reports 0.
#pragma once

#include <cstdint>
#include <string>

class InputListener;
class InputManager;

namespace widget_host {

// The input manager the widgets read when no application provides one (tests
// that build widgets alone). Null to forget it.
void UseInputManager(InputManager* input);

// The application's cursor types the widgets switch between.
constexpr int32_t kCursorArrow = 2;
constexpr int32_t kCursorHand = 3;

void SetCursorType(int32_t type);
int32_t MouseX();
int32_t MouseY();
int32_t IsLeftButtonDown();
int32_t IsRightButtonDown();
void SetCaptureListener(InputListener* listener);
void ReleaseCapture(InputListener* listener);
// Plays the named sound resource at the volume; -1 when nothing played.
int32_t PlaySound(const std::string& name, int32_t volume);
// The short signal of a text field that refuses a key.
void RefusalBeep();
int32_t ScreenWidth();
int32_t ScreenHeight();

}  // namespace widget_host
