// WidgetHost: the application services of the widgets, null-safe.
#include "engine/gui/WidgetHost.h"

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/input/InputManager.h"
#include "platform/Debug.h"

namespace widget_host {

namespace {

InputManager* g_fallbackInput = nullptr;

InputManager* Input() {
  Application* app = GetApplication();
  if (app != nullptr && app->GetInput() != nullptr) return app->GetInput();
  return g_fallbackInput;
}

// The picture's size when no application says otherwise.
constexpr int32_t kDefaultScreenWidth = 640;
constexpr int32_t kDefaultScreenHeight = 480;

}  // namespace

void UseInputManager(InputManager* input) { g_fallbackInput = input; }

void SetCursorType(int32_t type) {
  if (Application* app = GetApplication()) app->SetCursorType(type);
}

int32_t MouseX() {
  InputManager* input = Input();
  return input != nullptr ? input->GetMouseX() : 0;
}

int32_t MouseY() {
  InputManager* input = Input();
  return input != nullptr ? input->GetMouseY() : 0;
}

int32_t IsLeftButtonDown() {
  InputManager* input = Input();
  return input != nullptr ? input->IsLeftButtonDown() : 0;
}

int32_t IsRightButtonDown() {
  InputManager* input = Input();
  return input != nullptr ? input->IsRightButtonDown() : 0;
}

void SetCaptureListener(InputListener* listener) {
  if (InputManager* input = Input()) input->SetCaptureListener(listener);
}

void ReleaseCapture(InputListener* listener) {
  if (InputManager* input = Input()) input->ReleaseCapture(listener);
}

int32_t PlaySound(const std::string& name, int32_t volume) {
  if (GetApplication() == nullptr) return -1;
  return PlaySoundByName(name, volume);
}

void RefusalBeep() { platform::MessageBeep(platform::MB_ICONEXCLAMATION); }

int32_t ScreenWidth() {
  Application* app = GetApplication();
  return app != nullptr ? app->GetWidth() : kDefaultScreenWidth;
}

int32_t ScreenHeight() {
  Application* app = GetApplication();
  return app != nullptr ? app->GetHeight() : kDefaultScreenHeight;
}

}  // namespace widget_host
