// InputManager: recording, queueing and dispatching input messages.
#include "engine/input/InputManager.h"

#include "engine/app/Application.h"

using namespace platform;

InputListener::~InputListener() {
  if (registered_) InputListener::UnregisterInput();
}

void InputListener::RegisterInput() {
  if (registered_) return;
  if (Application* app = GetApplication())
    if (InputManager* input = app->GetInput()) input->AddListener(this);
  registered_ = 1;
}

void InputListener::UnregisterInput() {
  if (!registered_) return;
  if (Application* app = GetApplication())
    if (InputManager* input = app->GetInput()) input->RemoveListener(this);
  registered_ = 0;
}

InputManager::~InputManager() = default;

bool InputManager::HasListener(InputListener* listener) const {
  for (const Node& node : listeners_)
    if (!node.removed && node.listener == listener) return true;
  return false;
}

uint32_t InputManager::GetListenerCount() const {
  uint32_t n = 0;
  for (const Node& node : listeners_)
    if (!node.removed) ++n;
  return n;
}

void InputManager::AddListener(InputListener* listener) {
  if (!listener || HasListener(listener)) return;
  listeners_.push_front(Node{listener, false});
}

void InputManager::RemoveListener(InputListener* listener) {
  capture_ = nullptr;
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->removed || it->listener != listener) continue;
    if (walking_) {
      it->removed = true;
    } else {
      listeners_.erase(it);
    }
    return;
  }
}

template <class F>
void InputManager::ForEach(F f) {
  ++walking_;
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (!it->removed) f(it->listener);
  if (--walking_ == 0) Sweep();
}

void InputManager::Sweep() {
  listeners_.remove_if([](const Node& node) { return node.removed; });
}

void InputManager::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_KEYDOWN:
      keys_[wParam & 0xFF] = 1;
      break;
    case WM_KEYUP:
      keys_[wParam & 0xFF] = 0;
      break;
    case WM_CHAR:
      break;
    default:
      if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        mouseX_ = LOWORD(static_cast<uintptr_t>(lParam));
        mouseY_ = HIWORD(static_cast<uintptr_t>(lParam));
        mouseFlags_ = static_cast<int32_t>(wParam);
        break;
      }
      return;  // not an input message: not queued
  }
  Enqueue(message, wParam, lParam);
}

void InputManager::Enqueue(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  queue_.push_back(Record{message, wParam, lParam});
}

void InputManager::Dispatch() {
  if (!queue_.empty()) ScreenChanges::NoteChange();
  while (!queue_.empty()) {
    const Record r = queue_.front();
    queue_.pop_front();
    const int32_t x = LOWORD(static_cast<uintptr_t>(r.lParam));
    const int32_t y = HIWORD(static_cast<uintptr_t>(r.lParam));
    const int32_t flags = static_cast<int32_t>(r.wParam);
    const int32_t key = static_cast<int32_t>(r.wParam);
    switch (r.message) {
      case WM_KEYDOWN: OnKeyDown(key); break;
      case WM_KEYUP: OnKeyUp(key); break;
      case WM_CHAR: OnChar(key); break;
      case WM_MOUSEMOVE: OnMouseMove(x, y, flags); break;
      case WM_LBUTTONDOWN: OnLeftButtonDown(x, y, flags, 0); break;
      case WM_LBUTTONDBLCLK: OnLeftButtonDown(x, y, flags, 1); break;
      case WM_LBUTTONUP: OnLeftButtonUp(x, y, flags); break;
      case WM_RBUTTONDOWN: OnRightButtonDown(x, y, flags, 0); break;
      case WM_RBUTTONDBLCLK: OnRightButtonDown(x, y, flags, 1); break;
      case WM_RBUTTONUP: OnRightButtonUp(x, y, flags); break;
      case WM_MBUTTONDOWN: OnMiddleButtonDown(x, y, flags, 0); break;
      case WM_MBUTTONDBLCLK: OnMiddleButtonDown(x, y, flags, 1); break;
      case WM_MBUTTONUP: OnMiddleButtonUp(x, y, flags); break;
      default: break;
    }
  }
}

void InputManager::OnKeyDown(int32_t key) {
  ForEach([&](InputListener* l) { l->OnKeyDown(key); });
}

void InputManager::OnKeyUp(int32_t key) {
  ForEach([&](InputListener* l) { l->OnKeyUp(key); });
}

void InputManager::OnChar(int32_t character) {
  ForEach([&](InputListener* l) { l->OnChar(character); });
}

void InputManager::OnMouseMove(int32_t x, int32_t y, int32_t flags) {
  const bool anew = pointerAnew_;
  pointerAnew_ = false;
  if (!anew && x == lastMoveX_ && y == lastMoveY_) return;
  lastMoveX_ = x;
  lastMoveY_ = y;
  if (capture_) {
    InputListener* holder = capture_;
    holder->OnMouseMove(x, y, flags);
    // A hover that the move ended lets the others see where the pointer
    // lies now: after a jump there is no further move to tell them.
    if (!anew || capture_ == holder) return;
  }
  ForEach([&](InputListener* l) { l->OnMouseMove(x, y, flags); });
}

void InputManager::TakePointerAnew() { pointerAnew_ = true; }

void InputManager::OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
  if (capture_) return capture_->OnLeftButtonDown(x, y, flags, doubleClick);
  ForEach([&](InputListener* l) { l->OnLeftButtonDown(x, y, flags, doubleClick); });
}

void InputManager::OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) {
  if (capture_) return capture_->OnLeftButtonUp(x, y, flags);
  ForEach([&](InputListener* l) { l->OnLeftButtonUp(x, y, flags); });
}

void InputManager::OnMiddleButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
  if (capture_) return capture_->OnMiddleButtonDown(x, y, flags, doubleClick);
  ForEach([&](InputListener* l) { l->OnMiddleButtonDown(x, y, flags, doubleClick); });
}

void InputManager::OnMiddleButtonUp(int32_t x, int32_t y, int32_t flags) {
  if (capture_) return capture_->OnMiddleButtonUp(x, y, flags);
  ForEach([&](InputListener* l) { l->OnMiddleButtonUp(x, y, flags); });
}

void InputManager::OnRightButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
  if (capture_) return capture_->OnRightButtonDown(x, y, flags, doubleClick);
  ForEach([&](InputListener* l) { l->OnRightButtonDown(x, y, flags, doubleClick); });
}

void InputManager::OnRightButtonUp(int32_t x, int32_t y, int32_t flags) {
  if (capture_) {
    InputListener* capture = capture_;
    capture->OnRightButtonUp(x, y, flags);
    if (capture_) capture_->OnMouseMove(x, y, flags);
    return;
  }
  ForEach([&](InputListener* l) { l->OnRightButtonUp(x, y, flags); });
}
