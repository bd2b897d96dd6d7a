// Container: the Component with a place on the screen (a float position, an
// integer size and an anchor), optionally placed relative to its parent, with
// the mouse hit test, a simple focus chain, a tooltip text and a debug frame.
// Also the value classes FloatPoint and Size and the TooltipSource interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/gui/Component.h"

class FloatPoint {
 public:
  FloatPoint() = default;
  FloatPoint(float x, float y) : x(x), y(y) {}
  virtual ~FloatPoint() = default;
  FloatPoint(const FloatPoint&) = default;
  FloatPoint& operator=(const FloatPoint&) = default;
  float x = 0.0f;
  float y = 0.0f;
};

class Size {
 public:
  Size() = default;
  Size(int32_t width, int32_t height) : width(width), height(height) {}
  virtual ~Size() = default;
  Size(const Size&) = default;
  Size& operator=(const Size&) = default;
  int32_t width = 0;
  int32_t height = 0;
};

// What the tooltip manager asks of a component that has a tooltip.
class TooltipSource {
 public:
  virtual ~TooltipSource() = default;
  virtual std::string GetTooltipText() = 0;
  virtual void GetScreenRect(Rect& rect) = 0;
  virtual int32_t IsTooltipActive() = 0;
  virtual int32_t IsTooltipChanged() = 0;
};

// The engine's debug-frame switch: off at start, nothing in the engine turns
// it on. Image, Slider and SimpleLabel draw their frames while it is set.
extern int32_t g_debugFrames;

class Container;
// Called first thing in every Container's destructor when set (the tooltip
// manager drops the component's region through it).
using ContainerDestroyHook = void (*)(Container*);
void SetContainerDestroyHook(ContainerDestroyHook hook);

class Container : public Component, public TooltipSource {
 public:
  Container(float x, float y, int32_t width, int32_t height);
  // A container that names this one as its next focus forgets it here, so
  // that no focus link outlives the component it points at.
  ~Container() override;

  virtual void SetBounds(const Rect& rect);
  virtual void SetBounds(float x, float y, int32_t width, int32_t height);
  virtual void SetX(float x);
  virtual void SetY(float y);
  virtual void SetWidth(int32_t width);
  virtual void SetHeight(int32_t height);
  virtual void SetPosition(const Point& point);
  // The one place where the position changes (SetX, SetY, SetPosition(Point)
  // and SetBounds come here).
  virtual void SetPosition(float x, float y);
  // The one place where the size changes.
  virtual void SetSize(int32_t width, int32_t height);
  virtual void SetSpareValue(int32_t value);
  virtual void SetDebugColor(uint32_t color);
  virtual int32_t GetSpareValue() const { return spareValue_; }
  virtual uint32_t GetDebugColor() const { return debugColor_; }
  // The screen position of the top-left corner, truncated toward zero at
  // every level of a relative chain.
  virtual int32_t GetScreenX() const;
  virtual int32_t GetScreenY() const;
  // Both at once, in one walk up the chain: (GetScreenX(), GetScreenY()).
  void GetScreenPosition(int32_t& x, int32_t& y) const;
  // A plain container draws nothing itself.
  bool GetAppearance(Appearance& out) const override;
  Container* AsContainer() override { return this; }
  const Container* AsContainer() const override { return this; }
  virtual int32_t IsRelative() const { return relative_; }
  virtual void SetRelative(int32_t flag) { relative_ = flag; }
  // alignH 0 left, 1 centre, 2 right; alignV 0 top, 1 centre, 2 bottom; other
  // values keep that coordinate. Computed from the current size.
  virtual void SetAnchor(int32_t alignH, int32_t alignV);
  // Whether the screen point lies inside (right and bottom edges outside).
  virtual int32_t Contains(int32_t x, int32_t y) const;
  virtual void SetNextFocus(Container* next);
  virtual Container* GetNextFocus() const { return nextFocus_; }
  virtual void SetFocus(int32_t flag) { focus_ = flag; }
  virtual int32_t HasFocus() const { return focus_; }
  // Passes the focus on to the next focus component; 1 when it did.
  virtual int32_t FocusNext();
  virtual void DrawDebugFrame(Graphic* target);
  virtual void SetTooltipText(const std::string& text) { tooltipText_ = text; }
  // Appends the screen rectangles of the pictures the container draws
  // itself rather than as children (a dialog's previews and their frames,
  // drawn into its window picture): a tooltip of the page keeps clear of
  // them as of its controls. None by default.
  virtual void CollectDrawnPictures(std::vector<Rect>& rects) const { (void)rects; }

  // TooltipSource.
  std::string GetTooltipText() override { return tooltipText_; }
  void GetScreenRect(Rect& rect) override;
  int32_t IsTooltipActive() override { return IsActive(); }
  int32_t IsTooltipChanged() override { return 0; }

  // Plain getters.
  float GetX() const { return position_.x; }
  float GetY() const { return position_.y; }
  const FloatPoint& GetPosition() const { return position_; }
  int32_t GetWidth() const { return size_.width; }
  int32_t GetHeight() const { return size_.height; }
  const Size& GetSize() const { return size_; }
  const Point& GetAnchor() const { return anchor_; }
  int32_t GetTakeFocusOnTab() const { return takeFocusOnTab_; }
  void SetTakeFocusOnTab(int32_t flag) { takeFocusOnTab_ = flag; }

 private:
  FloatPoint position_;
  Size size_;
  Point anchor_;
  int32_t spareValue_ = 0;
  uint32_t debugColor_ = 0;
  int32_t relative_ = 0;
  int32_t focus_ = 0;
  int32_t takeFocusOnTab_ = 0;
  Container* nextFocus_ = nullptr;
  std::string tooltipText_;
  // The containers whose next focus is this one.
  std::vector<Container*> focusPredecessors_;
};
