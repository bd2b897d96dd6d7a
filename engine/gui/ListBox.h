// ListBox: a vertical list of application-supplied items that it lays out,
// highlights under the mouse and selects on click; and ListBoxItem, the base
// of those items.
#pragma once

#include <cstdint>

#include "engine/base/DynamicArray.h"
#include "engine/gui/Container.h"
#include "engine/gui/Widget.h"

// What a ListBox needs of its items: a selected and a hover flag, the layout
// offsets, and hooks for hover and selection. Items are not children of the
// list box in the tree; the list box sets their parent pointer (so that they
// are placed relative to it) and updates and draws them itself.
class ListBoxItem : public Container {
 public:
  ListBoxItem() : Container(0.0f, 0.0f, 0, 0) {}

  // The offsets the list box passes at layout; the item decides what they
  // mean (typically where its content starts).
  virtual void SetOffsetX(int32_t x) { offsetX_ = x; }
  virtual void SetOffsetY(int32_t y) { offsetY_ = y; }
  virtual void HoverOn() {}
  virtual void HoverOff() {}
  virtual void OnSelected() {}
  virtual void OnDeselected() {}

  int32_t IsSelected() const { return selected; }
  int32_t IsHover() const { return hover; }
  int32_t GetOffsetX() const { return offsetX_; }
  int32_t GetOffsetY() const { return offsetY_; }

  // Written by the list box.
  int32_t selected = 0;
  int32_t hover = 0;

 protected:
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
};

// Items are laid out one under the other at the first draw after a change.
// A click (a release) on an unselected item selects it and posts
// GUI_EVENT_ITEM_SELECTED; listeners find the item by its selected flag.
// Single selection is always on: selecting deselects the others, a click
// does not deselect, and a list of one item has it selected.
class ListBox : public Widget {
 public:
  ListBox();
  ~ListBox() override;

  virtual void AddItem(ListBoxItem* item);
  virtual void RemoveItem(ListBoxItem* item);
  // A bad index throws DynamicArrayException.
  virtual void RemoveItemAt(uint32_t index);
  virtual void RemoveAllItems();
  virtual void SelectItem(ListBoxItem* item);
  virtual void DeselectItem(ListBoxItem* item);
  virtual void LayoutItems();
  virtual int32_t GetItemCount() const;
  virtual ListBoxItem* ItemAt(int32_t x, int32_t y) const;

  void SetItemHeight(int32_t height);
  void SetItemOffsetX(int32_t x);
  void SetItemOffsetY(int32_t y);
  int32_t GetItemHeight() const { return itemHeight_; }
  int32_t GetItemOffsetX() const { return itemOffsetX_; }
  int32_t GetItemOffsetY() const { return itemOffsetY_; }
  ListBoxItem* GetItem(uint32_t index) const { return items_->ElementAt(index); }
  ListBoxItem* GetHoverItem() const { return hoverItem_; }
  ListBoxItem* GetLastSelected() const { return lastSelected_; }

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Known while its items are laid out; it draws them.
  bool GetAppearance(Appearance& out) const override;
  Component* GetDrawnComponent(uint32_t index) const override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override;

 private:
  CountedDynamicArray<ListBoxItem*>* items_;
  int32_t itemHeight_ = 10;
  int32_t itemOffsetX_ = 10;
  int32_t itemOffsetY_ = 10;
  ListBoxItem* hoverItem_ = nullptr;
  int32_t uniformHeight_ = 1;
  int32_t singleSelection_ = 1;
  ListBoxItem* lastSelected_ = nullptr;
};
