// ClockView: the analog clock of the Classic screen. A minute and a second
// hand drawn from frame strips of the first quarter (rotated by quarter
// turns for the rest), each with a drop shadow; the shown time steps toward
// the timer one second per step, so a penalty sweeps the hands forward. Its
// tooltip shows the time as text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/gui/Container.h"

class Graphic;
class Surface;
class Timer;

// Copies a w x h block of source at (sx, sy) to destination at (dx, dy),
// turned by quarter x 90 degrees clockwise (the block must be square for 1
// and 3). Both surfaces need the same depth: 8 (masks), 16 or 32 bits; other
// depths, or a block that does not fit either surface, copy nothing.
void blitQuarterTurn(Surface* source, int32_t sourceX, int32_t sourceY, int32_t width,
                     int32_t height, Surface* destination, int32_t destinationX,
                     int32_t destinationY, int32_t quarter);

class ClockView : public Container {
 public:
  ClockView(Timer* timer, Graphic* minuteHand, Graphic* secondHand, int32_t x, int32_t y,
            uint32_t columns, uint32_t rows);
  ~ClockView() override;

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Known while no hand is to be drawn anew: the rendered clock's picture.
  bool GetAppearance(Appearance& out) const override;
  std::string GetTooltipText() override;
  int32_t IsTooltipChanged() override { return 1; }

  virtual void SetShadowAlpha(uint8_t alpha) { shadowAlpha_ = alpha; }
  virtual uint8_t GetShadowAlpha() const { return shadowAlpha_; }
  virtual void SetShadowColor(uint16_t color) { shadowColor_ = color; }
  virtual uint16_t GetShadowColor() const { return shadowColor_; }
  virtual void SetShadowOffsetX(int32_t x) { shadowOffsetX_ = x; }
  virtual int32_t GetShadowOffsetX() const { return shadowOffsetX_; }
  virtual void SetShadowOffsetY(int32_t y) { shadowOffsetY_ = y; }
  virtual int32_t GetShadowOffsetY() const { return shadowOffsetY_; }
  virtual void SetStepInterval(int32_t ms) { stepInterval_ = ms; }
  virtual int32_t GetStepInterval() const { return stepInterval_; }
  // The shown time jumps to the timer's time.
  virtual void SyncToTimer();

  int32_t GetShownTime() const { return shownTime_; }
  int32_t GetShownMinutes() const { return shownMinutes_; }
  int32_t GetShownSeconds() const { return shownSeconds_; }
  int32_t GetRenderedSeconds() const { return renderedSeconds_; }
  Graphic* GetResultImage() const { return result_; }
  Graphic* GetWorkImage() const { return work_; }
  int32_t GetFrameWidth() const { return frameWidth_; }
  int32_t GetFrameHeight() const { return frameHeight_; }

 protected:
  void RestoreSelf() override;
  void RenderClock(Graphic* target);

 private:
  void DrawHand(Graphic* hand, int32_t value);
  void RecomputeShown();

  Timer* timer_;
  Graphic* minuteHand_;
  Graphic* secondHand_;
  Graphic* work_ = nullptr;
  Graphic* result_ = nullptr;
  uint8_t shadowAlpha_ = 255;
  uint16_t shadowColor_ = 0;
  int32_t shadowOffsetX_ = 1;
  int32_t shadowOffsetY_ = 1;
  int32_t shownTime_ = 0;
  int32_t shownMinutes_ = 0;
  int32_t shownSeconds_ = 0;
  int32_t renderedMinutes_ = 0;
  int32_t renderedSeconds_ = 0;
  int32_t stepCountdown_ = 0;
  int32_t stepInterval_ = 5;
  uint32_t columns_;
  uint32_t rows_;
  int32_t frameWidth_ = 0;
  int32_t frameHeight_ = 0;
};
