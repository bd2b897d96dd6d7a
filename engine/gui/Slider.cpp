// Slider: knob placement, dragging and stepping.
#include "engine/gui/Slider.h"

#include <typeinfo>

#include "engine/gui/Button.h"
#include "engine/gui/TextLayout.h"
#include "engine/gui/WidgetHost.h"

Slider::Slider(Button* knob, float x, float y, int32_t width, int32_t height, int32_t direction)
    : Widget(x, y, width, height), knob_(knob), direction_(direction) {
  SetType(COMPONENT_TYPE_SLIDER);
  SetFlag(0, 1);
  SetFlag(2, 1);
  SetFlag(3, 1);
  if (knob_ != nullptr) {
    knob_->AddRef();
    knob_->SetAnchor(ALIGNH_CENTER, ALIGNV_CENTER);
    AddChild(knob_);
    knob_->SetRelative(1);
    knob_->SetDebugColor(0xFF0000);
  }
  SetDebugColor(0xFF0000);
  SetFraction(0.0f);
}

Slider::~Slider() {
  UnregisterInput();
  if (knob_ != nullptr) knob_->Release();
}

void Slider::PostChanged() {
  ComponentEvent event(this, GUI_EVENT_SLIDER_CHANGED, GetType(), GetID(), 0, 0, 0, nullptr);
  PostEvent(&event);
}

void Slider::SetFraction(float fraction) {
  // NaN from a script lands at 0 like any value below the range.
  if (!(fraction > 0.0f)) fraction = 0.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  fraction_ = fraction;
  const float w = static_cast<float>(GetWidth());
  const float h = static_cast<float>(GetHeight());
  if (knob_ != nullptr) {
    switch (direction_) {
      case SLIDER_DIRECTION_LEFT_RIGHT:
        knob_->SetPosition(w * fraction, static_cast<float>(GetHeight() / 2));
        break;
      case SLIDER_DIRECTION_RIGHT_LEFT:
        knob_->SetPosition(w - w * fraction, static_cast<float>(GetHeight() / 2));
        break;
      case SLIDER_DIRECTION_TOP_BOTTOM:
        knob_->SetPosition(static_cast<float>(GetWidth() / 2), h * fraction);
        break;
      case SLIDER_DIRECTION_BOTTOM_TOP:
        knob_->SetPosition(static_cast<float>(GetWidth() / 2), h - h * fraction);
        break;
      default:
        break;
    }
  }
  SetDirty(1);
}

bool Slider::GetAppearance(Appearance&) const { return typeid(*this) == typeid(Slider); }

void Slider::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  if (g_debugFrames) DrawDebugFrame(target);
}

void Slider::HandleEvent(ComponentEvent* event) {
  Widget::HandleEvent(event);
  if (event->GetCode() == GUI_EVENT_REGISTER_INPUT) RegisterInput();
  if (event->GetCode() == GUI_EVENT_UNREGISTER_INPUT) UnregisterInput();
}

void Slider::RegisterInput() {
  Widget::RegisterInput();
  OnMouseMove(widget_host::MouseX(), widget_host::MouseY(), 0);
}

void Slider::OnLeftButtonDown(int32_t x, int32_t y, int32_t /*flags*/, int32_t /*doubleClick*/) {
  if (knob_ != nullptr && knob_->Contains(x, y)) {
    dragging_ = 1;
    grabOffset_ = Point(x - knob_->GetScreenX() - knob_->GetWidth() / 2,
                        y - knob_->GetScreenY() - knob_->GetHeight() / 2);
    return;
  }
  if (!Contains(x, y)) return;
  const bool horizontal =
      direction_ == SLIDER_DIRECTION_LEFT_RIGHT || direction_ == SLIDER_DIRECTION_RIGHT_LEFT;
  const float knobX = knob_ != nullptr ? knob_->GetX() : 0.0f;
  const float knobY = knob_ != nullptr ? knob_->GetY() : 0.0f;
  const float centre = horizontal ? static_cast<float>(GetScreenX()) + knobX
                                  : static_cast<float>(GetScreenY()) + knobY;
  const float click = static_cast<float>(horizontal ? x : y);
  const bool beyond = click >= centre;
  switch (direction_) {
    case SLIDER_DIRECTION_LEFT_RIGHT:
    case SLIDER_DIRECTION_TOP_BOTTOM:
      SetFraction(GetFraction() + (beyond ? 0.1f : -0.1f));
      break;
    case SLIDER_DIRECTION_RIGHT_LEFT:
    case SLIDER_DIRECTION_BOTTOM_TOP:
      SetFraction(GetFraction() + (beyond ? -0.1f : 0.1f));
      break;
    default:
      break;
  }
  PostChanged();
}

void Slider::OnMouseMove(int32_t x, int32_t y, int32_t /*flags*/) {
  if (!dragging_) return;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  int32_t nx = x;
  int32_t ny = y;
  const bool horizontal =
      direction_ == SLIDER_DIRECTION_LEFT_RIGHT || direction_ == SLIDER_DIRECTION_RIGHT_LEFT;
  const bool vertical =
      direction_ == SLIDER_DIRECTION_TOP_BOTTOM || direction_ == SLIDER_DIRECTION_BOTTOM_TOP;
  if (horizontal) {
    nx = x - grabOffset_.x - GetScreenX();
    ny = h / 2;
  } else if (vertical) {
    nx = w / 2;
    ny = y - grabOffset_.y - GetScreenY();
  }
  if (nx > w - 1) nx = w - 1;
  if (nx < 0) nx = 0;
  if (ny > h - 1) ny = h - 1;
  if (ny < 0) ny = 0;
  if (knob_ != nullptr) knob_->SetPosition(static_cast<float>(nx), static_cast<float>(ny));
  // A track one pixel long (or less) has only one place: fraction 0.
  const float spanX = static_cast<float>(w - 1);
  const float spanY = static_cast<float>(h - 1);
  const float fx = spanX > 0.0f ? static_cast<float>(nx) / spanX : 0.0f;
  const float fy = spanY > 0.0f ? static_cast<float>(ny) / spanY : 0.0f;
  switch (direction_) {
    case SLIDER_DIRECTION_LEFT_RIGHT:
      fraction_ = fx;
      break;
    case SLIDER_DIRECTION_RIGHT_LEFT:
      fraction_ = spanX > 0.0f ? 1.0f - fx : 0.0f;
      break;
    case SLIDER_DIRECTION_TOP_BOTTOM:
      fraction_ = fy;
      break;
    case SLIDER_DIRECTION_BOTTOM_TOP:
      fraction_ = spanY > 0.0f ? 1.0f - fy : 0.0f;
      break;
    default:
      break;
  }
  PostChanged();
}

void Slider::OnLeftButtonUp(int32_t /*x*/, int32_t /*y*/, int32_t /*flags*/) { dragging_ = 0; }
