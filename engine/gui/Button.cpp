// Button and ToggleButton: the state machines that follow the mouse.
#include "engine/gui/Button.h"

#include <typeinfo>

#include "engine/gui/WidgetHost.h"

namespace {

constexpr int32_t kLeftButtonFlag = 0x0001;
constexpr int32_t kSoundVolume = 255;

// After a button's active flag changed from was to flag: made inactive (its
// page gave way to another dialog), it hears the mouse no more and lets its
// hover go; active again (the page came back), it looks where the mouse is
// now, as a move would show it.
template <class Widget>
void FollowActiveChange(Widget* widget, int32_t was, int32_t flag, void (Widget::*endHover)()) {
  if ((flag != 0) == (was != 0)) return;
  if (flag != 0) {
    widget->OnMouseMove(widget_host::MouseX(), widget_host::MouseY(), 0);
  } else {
    (widget->*endHover)();
  }
}

}  // namespace

// ---------------------------------------------------------------- Button

Button::Button(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
               int32_t frameHeight, int32_t autoInput)
    : Image(graphic, stripX, stripY, frameWidth, frameHeight, 4, IMAGESTRIP_DIRECTION_VERT),
      autoInput_(autoInput) {
  SetType(COMPONENT_TYPE_BUTTON);
  SetFlag(0, 1);
  SetFlag(2, 1);
  SetFlag(3, 1);
  SetState(BUTTON_STATE_NORMAL);
}

Button::~Button() {
  widget_host::ReleaseCapture(this);
  // The input manager must never call a button that no longer exists.
  UnregisterInput();
}

void Button::Post(uint32_t code) {
  ComponentEvent event(this, code, GetType(), GetID(), 0, 0, 0, nullptr);
  PostEvent(&event);
}

bool Button::GetAppearance(Appearance& out) const {
  return typeid(*this) == typeid(Button) && AddFrameAppearance(out);
}

bool ToggleButton::GetAppearance(Appearance& out) const {
  return typeid(*this) == typeid(ToggleButton) && AddFrameAppearance(out);
}

void Button::SetState(int32_t state) {
  state_ = state;
  up_ = state == BUTTON_STATE_NORMAL || state == BUTTON_STATE_HOVER ? 1 : 0;
  SetCurrentFrame(state);
}

void Button::SetButtonEnabled(int32_t enabled) {
  SetState(enabled ? BUTTON_STATE_NORMAL : BUTTON_STATE_DISABLED);
  if (enabled) {
    if (IsInputRegistered()) OnMouseMove(widget_host::MouseX(), widget_host::MouseY(), 0);
  } else {
    if (Contains(widget_host::MouseX(), widget_host::MouseY())) {
      widget_host::SetCursorType(widget_host::kCursorArrow);
      handCursor_ = 0;
    }
    widget_host::ReleaseCapture(this);
  }
}

void Button::Click() {
  if (IsEnabled()) Post(GUI_EVENT_CLICK);
}

void Button::SetButtonSound(const std::string& name) {
  sound_ = name;
  SetSoundEnabled(1);
}

void Button::HandleEvent(ComponentEvent* event) {
  Image::HandleEvent(event);
  switch (event->GetCode()) {
    case GUI_EVENT_REGISTER_INPUT:
      RegisterInput();
      break;
    case GUI_EVENT_UNREGISTER_INPUT:
      UnregisterInput();
      break;
    case GUI_EVENT_RESET_STATE:
      if (IsButtonEnabled()) SetState(BUTTON_STATE_NORMAL);
      break;
    default:
      break;
  }
}

void Button::OnAttached() {
  if (autoInput_) RegisterInput();
}

void Button::OnDetached() {
  if (handCursor_) widget_host::SetCursorType(widget_host::kCursorArrow);
  SetNextFocus(nullptr);
  if (autoInput_) UnregisterInput();
}

void Button::OnDisposed() {
  if (autoInput_) UnregisterInput();
}

void Button::RegisterInput() {
  Widget::RegisterInput();
  OnMouseMove(widget_host::MouseX(), widget_host::MouseY(), 0);
}

int32_t Button::IsTooltipActive() {
  return IsEnabled() && IsActive() && IsButtonEnabled() ? 1 : 0;
}

void Button::OnMouseMove(int32_t x, int32_t y, int32_t flags) {
  if ((flags & kLeftButtonFlag) != 0 || state_ == BUTTON_STATE_DISABLED || !IsEnabled() ||
      !IsVisible() || pressed_) {
    return;
  }
  if (Contains(x, y)) {
    widget_host::SetCursorType(widget_host::kCursorHand);
    handCursor_ = 1;
    if (!hovering_) {
      hovering_ = 1;
      if (state_ == BUTTON_STATE_NORMAL) SetState(BUTTON_STATE_HOVER);
      widget_host::SetCaptureListener(this);
      Post(GUI_EVENT_MOUSE_ENTER);
    }
  } else if (hovering_) {
    EndHover();
  }
}

void Button::EndHover() {
  if (!hovering_) return;
  widget_host::SetCursorType(widget_host::kCursorArrow);
  handCursor_ = 0;
  hovering_ = 0;
  if (state_ == BUTTON_STATE_HOVER) SetState(BUTTON_STATE_NORMAL);
  widget_host::ReleaseCapture(this);
  Post(GUI_EVENT_MOUSE_LEAVE);
}

void Button::SetActive(int32_t flag) {
  const int32_t was = IsActive();
  Image::SetActive(flag);
  FollowActiveChange(this, was, flag, &Button::EndHover);
}

void Button::OnLeftButtonDown(int32_t x, int32_t y, int32_t /*flags*/, int32_t /*doubleClick*/) {
  if (state_ == BUTTON_STATE_DISABLED || !IsEnabled() || !IsVisible()) return;
  if (Contains(x, y)) {
    if (handCursor_) {
      widget_host::SetCursorType(widget_host::kCursorArrow);
      handCursor_ = 0;
    }
    pressed_ = 1;
    if (state_ == BUTTON_STATE_NORMAL || state_ == BUTTON_STATE_HOVER) {
      SetState(BUTTON_STATE_PRESSED);
      Post(GUI_EVENT_PRESSED);
      if (soundOn_) widget_host::PlaySound(sound_, kSoundVolume);
    }
  } else {
    pressed_ = 0;
  }
}

void Button::OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) {
  if (state_ == BUTTON_STATE_DISABLED || !IsEnabled() || !IsVisible()) return;
  if (pressed_) {
    if (handCursor_) {
      widget_host::SetCursorType(widget_host::kCursorArrow);
      handCursor_ = 0;
    }
    Post(GUI_EVENT_RELEASED);
    if (Contains(x, y)) {
      SetState(BUTTON_STATE_HOVER);
      Click();
    } else {
      SetState(BUTTON_STATE_NORMAL);
    }
  } else {
    OnMouseMove(x, y, flags);
  }
  pressed_ = 0;
}

// ---------------------------------------------------------- ToggleButton

ToggleButton::ToggleButton(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
                           int32_t frameHeight, int32_t autoInput)
    : Image(graphic, stripX, stripY, frameWidth, frameHeight, 6, IMAGESTRIP_DIRECTION_VERT),
      autoInput_(autoInput) {
  SetType(COMPONENT_TYPE_TOGGLEBUTTON);
  SetFlag(0, 1);
  SetFlag(2, 1);
  SetFlag(3, 1);
  RequestState(TOGGLE_STATE_OFF);
}

ToggleButton::~ToggleButton() {
  LeaveGroup();
  UnregisterInput();
}

void ToggleButton::Post(uint32_t code) {
  ComponentEvent event(this, code, GetType(), GetID(), 0, 0, 0, nullptr);
  PostEvent(&event);
}

void ToggleButton::SetState(int32_t state) {
  state_ = state;
  if (state == TOGGLE_STATE_ON) on_ = 1;
  if (state == TOGGLE_STATE_OFF) on_ = 0;
  SetCurrentFrame(state);
}

void ToggleButton::RequestState(int32_t state) {
  switch (state) {
    case TOGGLE_STATE_ON:
      if (!on_ && group_ != nullptr) {
        for (uint32_t i = 0; i < group_->Size(); ++i) {
          ToggleButton* member = group_->ElementAt(i);
          if (member != this && member->IsToggleButtonOn()) member->SetState(TOGGLE_STATE_OFF);
        }
      }
      SetState(TOGGLE_STATE_ON);
      break;
    case TOGGLE_STATE_OFF:
    case TOGGLE_STATE_OFF_HOVER:
      if (!on_ || group_ == nullptr) SetState(state);
      break;
    case TOGGLE_STATE_ON_HOVER:
    case TOGGLE_STATE_ON_DISABLED:
    case TOGGLE_STATE_OFF_DISABLED:
      SetState(state);
      break;
    default:
      break;
  }
}

void ToggleButton::SetToggleButtonOn(int32_t on) {
  RequestState(on ? TOGGLE_STATE_ON : TOGGLE_STATE_OFF);
}

void ToggleButton::SetToggleButtonEnabled(int32_t enabled) {
  if (on_) {
    RequestState(enabled ? TOGGLE_STATE_ON : TOGGLE_STATE_ON_DISABLED);
  } else {
    RequestState(enabled ? TOGGLE_STATE_OFF : TOGGLE_STATE_OFF_DISABLED);
  }
  if (enabled) {
    if (IsInputRegistered()) OnMouseMove(widget_host::MouseX(), widget_host::MouseY(), 0);
  } else if (Contains(widget_host::MouseX(), widget_host::MouseY())) {
    widget_host::SetCursorType(widget_host::kCursorArrow);
    handCursor_ = 0;
  }
}

void ToggleButton::JoinGroup(ToggleButtonGroup* group) {
  LeaveGroup();
  if (group == nullptr) return;
  group_ = group;
  group_->AddRef();
  group_->AddElement(this);
}

void ToggleButton::LeaveGroup() {
  if (group_ == nullptr) return;
  ToggleButtonGroup* group = group_;
  group_ = nullptr;
  group->RemoveElement(this);
  group->Release();
}

void ToggleButton::SetToggleButtonSound(const std::string& name) {
  sound_ = name;
  SetSoundEnabled(1);
}

void ToggleButton::HandleEvent(ComponentEvent* event) {
  Image::HandleEvent(event);
  switch (event->GetCode()) {
    case GUI_EVENT_REGISTER_INPUT:
      RegisterInput();
      break;
    case GUI_EVENT_UNREGISTER_INPUT:
      UnregisterInput();
      break;
    case GUI_EVENT_RESET_STATE:
      if (IsToggleButtonEnabled()) {
        if (state_ == TOGGLE_STATE_ON_HOVER) RequestState(TOGGLE_STATE_ON);
        else if (state_ == TOGGLE_STATE_OFF_HOVER) RequestState(TOGGLE_STATE_OFF);
      }
      break;
    default:
      break;
  }
}

void ToggleButton::OnAttached() {
  if (autoInput_) RegisterInput();
}

void ToggleButton::OnDetached() {
  if (handCursor_) widget_host::SetCursorType(widget_host::kCursorArrow);
  if (autoInput_) UnregisterInput();
}

void ToggleButton::OnDisposed() {
  if (autoInput_) UnregisterInput();
}

void ToggleButton::RegisterInput() {
  Widget::RegisterInput();
  OnMouseMove(widget_host::MouseX(), widget_host::MouseY(), 0);
}

void ToggleButton::OnMouseMove(int32_t x, int32_t y, int32_t flags) {
  if ((flags & kLeftButtonFlag) != 0 || state_ == TOGGLE_STATE_ON_DISABLED ||
      state_ == TOGGLE_STATE_OFF_DISABLED || pressed_) {
    return;
  }
  if (Contains(x, y)) {
    widget_host::SetCursorType(widget_host::kCursorHand);
    handCursor_ = 1;
    if (!hovering_) {
      hovering_ = 1;
      if (state_ == TOGGLE_STATE_ON) RequestState(TOGGLE_STATE_ON_HOVER);
      else if (state_ == TOGGLE_STATE_OFF) RequestState(TOGGLE_STATE_OFF_HOVER);
      Post(GUI_EVENT_MOUSE_ENTER);
    }
  } else if (hovering_) {
    EndHover();
  }
}

void ToggleButton::EndHover() {
  if (!hovering_) return;
  widget_host::SetCursorType(widget_host::kCursorArrow);
  handCursor_ = 0;
  hovering_ = 0;
  if (state_ == TOGGLE_STATE_ON_HOVER) RequestState(TOGGLE_STATE_ON);
  else if (state_ == TOGGLE_STATE_OFF_HOVER) RequestState(TOGGLE_STATE_OFF);
  Post(GUI_EVENT_MOUSE_LEAVE);
}

void ToggleButton::SetActive(int32_t flag) {
  const int32_t was = IsActive();
  Image::SetActive(flag);
  FollowActiveChange(this, was, flag, &ToggleButton::EndHover);
}

void ToggleButton::OnLeftButtonDown(int32_t x, int32_t y, int32_t /*flags*/,
                                    int32_t /*doubleClick*/) {
  if (state_ == TOGGLE_STATE_ON_DISABLED || state_ == TOGGLE_STATE_OFF_DISABLED || !IsEnabled() ||
      !IsVisible()) {
    return;
  }
  if (Contains(x, y)) {
    if (handCursor_) {
      widget_host::SetCursorType(widget_host::kCursorArrow);
      handCursor_ = 0;
    }
    pressed_ = 1;
    // Preview the new value; a group member that is on refuses it.
    if (state_ == TOGGLE_STATE_ON || state_ == TOGGLE_STATE_ON_HOVER) {
      RequestState(hovering_ ? TOGGLE_STATE_OFF_HOVER : TOGGLE_STATE_OFF);
    } else if (state_ == TOGGLE_STATE_OFF || state_ == TOGGLE_STATE_OFF_HOVER) {
      RequestState(hovering_ ? TOGGLE_STATE_ON_HOVER : TOGGLE_STATE_ON);
    }
    Post(GUI_EVENT_PRESSED);
    if (soundOn_) widget_host::PlaySound(sound_, kSoundVolume);
  } else {
    pressed_ = 0;
  }
}

void ToggleButton::OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) {
  if (state_ == TOGGLE_STATE_ON_DISABLED || state_ == TOGGLE_STATE_OFF_DISABLED || !IsEnabled() ||
      !IsVisible()) {
    return;
  }
  if (pressed_) {
    Post(GUI_EVENT_RELEASED);
    if (Contains(x, y)) {
      if (handCursor_) {
        widget_host::SetCursorType(widget_host::kCursorArrow);
        handCursor_ = 0;
      }
      RequestState(on_ ? TOGGLE_STATE_OFF : TOGGLE_STATE_ON);
      Post(GUI_EVENT_CLICK);
    } else if (state_ == TOGGLE_STATE_ON || state_ == TOGGLE_STATE_ON_HOVER) {
      RequestState(TOGGLE_STATE_OFF);
    } else if (state_ == TOGGLE_STATE_OFF || state_ == TOGGLE_STATE_OFF_HOVER) {
      RequestState(TOGGLE_STATE_ON);
    }
  } else {
    OnMouseMove(x, y, flags);
  }
  pressed_ = 0;
}
