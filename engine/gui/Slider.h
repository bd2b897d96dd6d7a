// Slider: a knob dragged or stepped along a track, with a value from 0 to 1.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/gui/Widget.h"

class Button;

// Where fraction 0 lies and where 1 lies.
enum SliderDirection : int32_t {
  SLIDER_DIRECTION_LEFT_RIGHT = 0,
  SLIDER_DIRECTION_RIGHT_LEFT = 1,
  SLIDER_DIRECTION_TOP_BOTTOM = 2,
  SLIDER_DIRECTION_BOTTOM_TOP = 3,
};

// The knob is a child Button whose position is its centre, relative to the
// slider. Dragging moves the knob with the mouse; a click beside the knob
// steps the value by a tenth. Every change by the user posts
// GUI_EVENT_SLIDER_CHANGED; SetFraction posts nothing. The track itself is
// not drawn (the page puts an image under the slider).
class Slider : public Widget {
 public:
  Slider(Button* knob, float x, float y, int32_t width, int32_t height, int32_t direction);
  ~Slider() override;

  virtual float GetFraction() const { return fraction_; }
  // Clamps to 0..1 and moves the knob to the value's place.
  virtual void SetFraction(float fraction);
  virtual int32_t GetReserved() const { return 0; }

  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // It draws nothing itself (its knob is a child).
  bool GetAppearance(Appearance& out) const override;
  void HandleEvent(ComponentEvent* event) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) override;
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override;
  void RegisterInput() override;

  Button* GetKnob() const { return knob_; }
  int32_t GetDirection() const { return direction_; }
  int32_t IsDragging() const { return dragging_; }

 private:
  void PostChanged();

  int32_t dragging_ = 0;
  Button* knob_;
  Point grabOffset_;
  int32_t direction_;
  float fraction_ = 0.0f;
};
