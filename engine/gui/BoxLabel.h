// BoxLabel, PulseLabel and IntegerLabel: SimpleLabels with a box behind the
// text, with a pulsing alpha, and with a number that counts to its value.
#pragma once

#include <cstdint>
#include <string>

#include "engine/gui/SimpleLabel.h"

class Bitmap;

// Draws its text on a filled, outlined box with a constant alpha. The box
// surrounds the whole label, or the text bounds, with padding on every side.
class BoxLabel : public SimpleLabel {
 public:
  BoxLabel(BitmapFont* font, int32_t wrapStyle, const LabelBufferOptions* options);
  ~BoxLabel() override;

  virtual void SetBorderColor(uint32_t color);
  virtual uint32_t GetBorderColor() const { return borderColor_; }
  virtual void SetBoxColor(uint32_t color);
  virtual uint32_t GetBoxColor() const { return boxColor_; }
  // Applied while drawing: no re-render.
  virtual void SetBoxAlpha(uint8_t alpha) { boxAlpha_ = alpha; }
  virtual uint8_t GetBoxAlpha() const { return boxAlpha_; }
  virtual void SetPadding(int32_t padding);
  virtual int32_t GetPadding() const { return padding_; }
  virtual void SetFitBoxToText(int32_t flag);
  virtual int32_t IsFitBoxToText() const { return fitBoxToText_; }
  virtual void SetBoxVisible(int32_t flag);
  virtual int32_t IsBoxVisible() const { return boxVisible_; }
  virtual void SetBorderVisible(int32_t flag);
  virtual int32_t IsBorderVisible() const { return borderVisible_; }

  void RenderBuffer(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  bool GetAppearance(Appearance& out) const override;

  Bitmap* GetBox() const { return box_; }
  // Where the box is drawn, in screen coordinates.
  int32_t GetBoxScreenX() const;
  int32_t GetBoxScreenY() const;

 protected:
  void RestoreSelf() override;

 private:
  Bitmap* box_ = nullptr;
  uint8_t boxAlpha_ = 128;
  uint32_t boxColor_ = 0xFFFFFF;
  uint32_t borderColor_ = 0;
  int32_t padding_ = 4;
  int32_t fitBoxToText_ = 0;
  int32_t boxVisible_ = 1;
  int32_t borderVisible_ = 1;
};

// Lets its alpha swing on a cosine while it is updated.
class PulseLabel : public SimpleLabel {
 public:
  PulseLabel(BitmapFont* font, int32_t applicationValue, int32_t wrapStyle,
             const LabelBufferOptions* options);

  virtual float GetValue() const { return value_; }
  virtual float GetPhase() const { return phase_; }
  virtual float GetSpeed() const { return speed_; }
  virtual void SetValue(float value);
  virtual void SetPhase(float phase);
  virtual void SetSpeed(float speed);
  virtual void SetRange(float minimum, float maximum);
  virtual float GetMinimum() const { return minimum_; }
  virtual float GetMaximum() const { return maximum_; }

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;

  int32_t GetApplicationValue() const { return applicationValue_; }

 private:
  float value_ = 0.0f;
  float phase_ = 0.0f;
  float speed_ = 1.0f;
  float minimum_ = 0.0f;
  float maximum_ = 1.0f;
  float range_ = 1.0f;
  int32_t applicationValue_;
};

// Shows a number through a printf format ("%d"); with animation on, a new
// value is counted toward in steps, one step per updated frame.
class IntegerLabel : public SimpleLabel {
 public:
  IntegerLabel(BitmapFont* font, int32_t value, int32_t steps, int32_t animate,
               const LabelBufferOptions* options);

  virtual void SetValue(int32_t value, int32_t animated);
  virtual int32_t GetValue() const { return targetValue_; }
  virtual void SetAnimateValue(int32_t flag) { animate_ = flag; }
  virtual int32_t IsAnimateValue() const { return animate_; }
  virtual void SetAnimationSteps(int32_t steps) { steps_ = steps; }
  virtual int32_t GetAnimationSteps() const { return steps_; }
  // The format takes one integer; anything else in it is shown as text.
  virtual void SetFormat(const std::string& format);
  virtual const std::string& GetFormat() const { return format_; }

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;

  int32_t GetShownValue() const { return shownValue_; }
  int32_t GetStep() const { return step_; }

 private:
  void ShowValue();

  int32_t targetValue_ = 0;
  int32_t shownValue_ = 0;
  int32_t animate_;
  int32_t steps_;
  int32_t step_ = 0;
  std::string format_ = "%d";
};

// Formats one integer with a printf-style format, safely: only the first
// integer conversion (%d, %i, %u, %x, %X, %o, %c with flags, width and
// precision) takes the value; "%%" is a percent sign; any other conversion is
// shown literally.
std::string FormatInteger(const std::string& format, int32_t value);
