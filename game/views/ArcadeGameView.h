// ArcadeGameView: the Arcade play screen: the time bar, the pairs counter,
// the animated score, the level and their captions, the button bar (menu,
// hint, shuffle) and the game menu; the score update and the points and
// combo pop-ups. TimerBar is the vertical time bar that glides toward the
// countdown's remaining fraction and empties from the top: the glide moves
// in the frame's update, the drawing only shows it.
#pragma once

#include "engine/gui/Container.h"
#include "game/views/GameView.h"

class CountdownTimer;
class Graphic;

class TimerBar : public Container {
 public:
  // Takes no reference on the countdown; holds one on the image.
  TimerBar(CountdownTimer* countdown, Graphic* image, int32_t x, int32_t y);
  ~TimerBar() override;

  // Glides the shown fraction one frame toward the countdown's.
  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // The rows it draws and its picture: a glide within one row draws nothing.
  bool GetAppearance(Appearance& out) const override;
  virtual void SetSpeed(float speed) { speed_ = speed; }
  virtual float GetSpeed() const { return speed_; }

  float GetShownFraction() const { return shown_; }
  // The rows the bar shows, from the bottom, since the last update.
  int32_t GetVisibleRows() const { return visible_; }

 protected:
  void RestoreSelf() override;

 private:
  // The part of the countdown left, 0 to 1.
  float Fraction() const;
  // Where the bar draws on the screen: the shown rows of its picture.
  Rect DrawnRect() const;

  CountdownTimer* countdown_;
  Graphic* image_;
  float speed_ = 1.0f;
  float shown_ = 0.0f;
  int32_t visible_ = 0;
};

class ArcadeGameView : public GameView {
 public:
  explicit ArcadeGameView(CountdownTimer& countdown);

  void BuildGui(const GameInfo& info) override;
  void ShowBoardStatus(const GameInfo& info) override;
  void ShowScore(uint32_t score) override;
  void ShowPointsPopup(Tile* tile, int32_t points) override;
  void ShowComboPopup(int32_t pairPoints, int32_t combo) override;

 private:
  CountdownTimer* countdown_;
};
