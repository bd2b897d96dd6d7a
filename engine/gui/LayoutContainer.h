// LayoutContainer: the container that places the components added to it
// relative to a layout cursor (by default the component added last), and
// remembers them so that FitComponents can shrink it to their bounding box.
#pragma once

#include <cstdint>

#include "engine/base/DynamicArray.h"
#include "engine/gui/Container.h"

// Where AddAt puts a component relative to the layout cursor (the values of
// the script constants of the same names).
enum Placement : int32_t {
  POS_ABSOLUTE = 0,
  POS_CURSOR = 1,
  POS_RIGHT_TOP = 2,
  POS_RIGHT_CENTER = 3,
  POS_RIGHT_BOTTOM = 4,
  POS_LEFT_TOP = 5,
  POS_LEFT_CENTER = 6,
  POS_LEFT_BOTTOM = 7,
  POS_BELOW_LEFT = 8,
  POS_BELOW_CENTER = 9,
  POS_BELOW_RIGHT = 10,
  POS_ABOVE_LEFT = 11,
  POS_ABOVE_CENTER = 12,
  POS_ABOVE_RIGHT = 13,
};

// The placed list refers to children of this container without holding
// references; a child that leaves the container by any path (Remove,
// RemoveChild, becoming obsolete, RemoveAllChildren, DisposeChildren, moving
// to another parent) leaves the placed list at the same time.
class LayoutContainer : public Container {
 public:
  LayoutContainer();
  ~LayoutContainer() override;
  // Draws nothing itself.
  bool GetAppearance(Appearance& out) const override;

  // c becomes relative, a child and placed, and the cursor moves onto it; c
  // keeps its own position.
  virtual void Add(Container* c);
  // Positions c from the placement (see ComputePlacement), then the
  // LayoutContainer form of Add.
  virtual void AddAt(Container* c, int32_t placement);
  // Cursor onto the anchor, then AddAt.
  virtual void AddRelativeTo(Container* c, Container* anchor, int32_t placement);
  // Leaves the placed list and the children; the cursor stays.
  virtual void Remove(Container* c);
  // Resizes the container to the bounding box of the placed components and
  // moves them so that the box starts at (0, 0). Nothing happens when no
  // component is placed.
  virtual void FitComponents();
  virtual void SetCursor(float x, float y, float width, float height);
  virtual void SetCursorComponent(Container* c);
  virtual void SetCursorPosition(float x, float y);
  virtual void SetCursorDimension(float width, float height);
  virtual void SetHorizontalSpace(int32_t space) { horizontalSpace_ = space; }
  virtual void SetVerticalSpace(int32_t space) { verticalSpace_ = space; }
  virtual int32_t GetHorizontalSpace() const { return horizontalSpace_; }
  virtual int32_t GetVerticalSpace() const { return verticalSpace_; }
  virtual float GetCursorX() const { return cursorPosition_.x; }
  virtual float GetCursorY() const { return cursorPosition_.y; }
  virtual float GetCursorWidth() const { return static_cast<float>(cursorSize_.width); }
  virtual float GetCursorHeight() const { return static_cast<float>(cursorSize_.height); }

  // Where AddAt would put a component of the given size (and own position)
  // with the current cursor and spaces. Placements outside 0-13 give (0, 0).
  FloatPoint ComputePlacement(int32_t placement, float ownX, float ownY, int32_t width,
                              int32_t height) const;
  const DynamicArray<Container*>& GetPlacedComponents() const { return placed_; }

  // Children leaving the container also leave the placed list.
  void RemoveChildAt(uint32_t index) override;
  void RemoveAllChildren() override;
  void DisposeChildren() override;

 protected:
  // Called after child has left this container's children (by whatever
  // path), while it is still alive.
  virtual void OnChildRemoved(Component* child);

 private:
  int32_t horizontalSpace_ = 0;
  int32_t verticalSpace_ = 0;
  FloatPoint cursorPosition_;
  Size cursorSize_;
  DynamicArray<Container*> placed_{10, 0};
};
