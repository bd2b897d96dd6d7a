// Tooltips: the TooltipManager finds the region under the resting mouse and,
// after its delay, hands it to its Tooltip, which shows the region's text in
// a translucent box below the mouse, clear of the page's other controls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gui/Component.h"
#include "engine/gui/Container.h"
#include "engine/input/InputListener.h"

class Bitmap;
class BitmapFont;
class SimpleLabel;

// What the manager needs of the component that shows the text.
class TooltipBase : public Component {
 public:
  // The region whose text is shown; null hides the tooltip.
  virtual void SetSource(TooltipSource* source) = 0;
  virtual void SetMousePosition(int32_t x, int32_t y) = 0;
};

// The box with its text. The text is laid out by a SimpleLabel child that is
// enabled only while there is a text to show.
class Tooltip : public TooltipBase {
 public:
  explicit Tooltip(BitmapFont* font);
  ~Tooltip() override;

  void SetSource(TooltipSource* source) override;
  void SetMousePosition(int32_t x, int32_t y) override;
  virtual TooltipSource* GetSource() const { return source_; }
  virtual void SetBoxPosition(int32_t x, int32_t y);
  virtual void SetBoxSize(int32_t width, int32_t height);
  virtual void SetMouseOffset(int32_t x, int32_t y);
  virtual int32_t GetBoxX() const { return boxX_; }
  virtual int32_t GetBoxY() const { return boxY_; }
  virtual void SetFont(BitmapFont* font);
  virtual BitmapFont* GetFont() const;
  virtual void SetBorderColor(uint32_t color) { borderColor_ = color & 0xFFFFFFu; }
  virtual uint32_t GetBorderColor() const { return borderColor_; }
  virtual void SetBackgroundColor(uint32_t color) { backgroundColor_ = color & 0xFFFFFFu; }
  virtual uint32_t GetBackgroundColor() const { return backgroundColor_; }
  virtual void SetFontColor(uint32_t color);
  virtual uint32_t GetFontColor() const;
  virtual void SetAlpha(uint8_t alpha) { alpha_ = alpha; }
  virtual int32_t GetMaxWidth() const { return maxWidth_; }
  // Stored only: the box takes the text's own width.
  virtual void SetMaxWidth(int32_t width);
  // Places the box below the mouse, inside the screen's margins; when it
  // would cover another control of its page (a button, toggle, slider, list
  // or a label with text), above, below, right or left of the control it
  // explains, wherever it covers none (else the least).
  virtual void Layout();

  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Not known while the box is laid out anew.
  bool GetAppearance(Appearance& out) const override;

  int32_t GetBoxWidth() const { return boxWidth_; }
  int32_t GetBoxHeight() const { return boxHeight_; }
  uint8_t GetAlpha() const { return alpha_; }
  SimpleLabel* GetLabel() const { return label_; }
  // Whether the box is shown (there is a source with a text).
  bool IsShowing() const;

 protected:
  void RestoreSelf() override;

 private:
  std::vector<Rect> OtherControls() const;
  void KeepClearOfOtherControls();

  TooltipSource* source_ = nullptr;
  Bitmap* background_ = nullptr;
  uint8_t alpha_ = 200;
  uint32_t backgroundColor_ = 0xFFFF00;
  uint32_t borderColor_ = 0;
  SimpleLabel* label_ = nullptr;
  int32_t maxWidth_ = 320;
  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
  int32_t boxX_ = 0;
  int32_t boxY_ = 0;
  int32_t boxWidth_ = 100;
  int32_t boxHeight_ = 20;
  int32_t mouseOffsetX_ = 0;
  int32_t mouseOffsetY_ = 20;
  int32_t screenMargin_ = 5;
  int32_t innerMarginX_ = 3;
  int32_t innerMarginY_ = 2;
};

// Watches the mouse over its regions every frame it is drawn (it reads the
// mouse state itself; its input handlers do nothing). The regions are not
// owned; a component that is a region removes itself when it is destroyed
// (RemoveRegionEverywhere).
class TooltipManager : public Component, public InputListener {
 public:
  explicit TooltipManager(TooltipBase* tooltip);
  ~TooltipManager() override;

  virtual void AddRegion(TooltipSource* source);
  virtual void RemoveRegion(TooltipSource* source);
  virtual void RemoveAllRegions();
  virtual void SetTooltip(TooltipBase* tooltip);
  virtual void SetDelay(int32_t ms) { delay_ = ms; }
  virtual int32_t GetDelay() const { return delay_; }
  virtual void ResetDelay() { countdown_ = delay_; }

  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // It draws nothing (so its DrawSelf runs in every frame); not known while
  // that DrawSelf would hand the tooltip another source.
  bool GetAppearance(Appearance& out) const override;

  TooltipBase* GetTooltip() const { return tooltip_; }
  TooltipSource* GetShown() const { return shown_; }
  int32_t GetRegionCount() const { return static_cast<int32_t>(regions_.size()); }

  // Removes the source from every manager that lists it; called by a
  // Container when it is destroyed, so no region outlives its component.
  static void RemoveRegionEverywhere(TooltipSource* source);

 private:
  // The first active region under the point, none while a button is down.
  TooltipSource* Candidate(int32_t mx, int32_t my) const;

  std::vector<TooltipSource*> regions_;
  TooltipSource* shown_ = nullptr;
  TooltipSource* candidate_ = nullptr;
  TooltipBase* tooltip_ = nullptr;
  int32_t delay_ = 500;
  int32_t countdown_ = 500;
};
