// ListBox: item layout, hover, selection.
#include "engine/gui/ListBox.h"

#include <typeinfo>

ListBox::ListBox() : Widget(0.0f, 0.0f, 0, 0), items_(new CountedDynamicArray<ListBoxItem*>(10)) {
  items_->AddRef();
  SetFlag(0, 1);
  SetFlag(2, 1);
  SetFlag(3, 1);
}

ListBox::~ListBox() {
  UnregisterInput();
  // Items that outlive the list box must not point back at it.
  for (uint32_t i = 0; i < items_->Size(); ++i) items_->ElementAt(i)->SetParent(nullptr);
  items_->Release();
}

void ListBox::AddItem(ListBoxItem* item) {
  if (item == nullptr) return;
  items_->AddElement(item);
  item->SetParent(this);
  item->SetRelative(1);
  item->OnAttached();
  item->SetDirty(1);
  SetChanged(1);
  if (singleSelection_ && items_->Size() == 1) SelectItem(item);
}

void ListBox::RemoveItem(ListBoxItem* item) {
  const int32_t index = items_->IndexOf(item);
  if (index >= 0) RemoveItemAt(static_cast<uint32_t>(index));
}

void ListBox::RemoveItemAt(uint32_t index) {
  ListBoxItem* item = items_->ElementAt(index);
  if (item == hoverItem_) hoverItem_ = nullptr;
  if (item->selected) DeselectItem(item);
  item->OnDetached();
  item->SetParent(nullptr);
  items_->RemoveElementAt(index);
  SetChanged(1);
  if (singleSelection_ && items_->Size() == 1) SelectItem(items_->ElementAt(0));
}

void ListBox::RemoveAllItems() {
  while (items_->Size() != 0) RemoveItemAt(0);
}

void ListBox::SelectItem(ListBoxItem* item) {
  if (item == nullptr) return;
  if (singleSelection_) {
    for (uint32_t i = 0; i < items_->Size(); ++i) {
      ListBoxItem* other = items_->ElementAt(i);
      if (other->selected) DeselectItem(other);
    }
  }
  item->selected = 1;
  item->SetChanged(1);
  item->OnSelected();
  lastSelected_ = item;
}

void ListBox::DeselectItem(ListBoxItem* item) {
  if (item == nullptr) return;
  item->selected = 0;
  item->SetChanged(1);
  item->OnDeselected();
  lastSelected_ = nullptr;
}

void ListBox::LayoutItems() {
  // In 64 bits: a script may set any item height.
  int64_t y = 0;
  for (uint32_t i = 0; i < items_->Size(); ++i) {
    ListBoxItem* item = items_->ElementAt(i);
    item->SetOffsetX(itemOffsetX_);
    item->SetOffsetY(itemOffsetY_);
    item->SetPosition(0.0f, static_cast<float>(y));
    if (uniformHeight_) {
      item->SetSize(GetWidth(), itemHeight_);
      y += itemHeight_;
    } else {
      y += item->GetHeight();
    }
    if (y > INT32_MAX) y = INT32_MAX;
    if (y < INT32_MIN) y = INT32_MIN;
  }
}

int32_t ListBox::GetItemCount() const { return static_cast<int32_t>(items_->Size()); }

ListBoxItem* ListBox::ItemAt(int32_t x, int32_t y) const {
  for (uint32_t i = 0; i < items_->Size(); ++i) {
    ListBoxItem* item = items_->ElementAt(i);
    if (item->Contains(x, y)) return item;
  }
  return nullptr;
}

void ListBox::SetItemHeight(int32_t height) {
  itemHeight_ = height;
  SetChanged(1);
}

void ListBox::SetItemOffsetX(int32_t x) {
  itemOffsetX_ = x;
  SetChanged(1);
}

void ListBox::SetItemOffsetY(int32_t y) {
  itemOffsetY_ = y;
  SetChanged(1);
}

void ListBox::UpdateSelf(Graphic* target, const FrameInfo& frameInfo) {
  for (uint32_t i = 0; i < items_->Size(); ++i) {
    ListBoxItem* item = items_->ElementAt(i);
    if (item->IsObsolete()) {
      SetDirty(1);
      RemoveItemAt(i);
      --i;
    } else {
      item->Update(target, frameInfo);
    }
  }
}

bool ListBox::GetAppearance(Appearance&) const { return typeid(*this) == typeid(ListBox) && !IsChanged(); }

Component* ListBox::GetDrawnComponent(uint32_t index) const {
  return index < items_->Size() ? items_->ElementAt(index) : nullptr;
}

void ListBox::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  if (IsChanged()) {
    LayoutItems();
    SetChanged(0);
  }
  for (uint32_t i = 0; i < items_->Size(); ++i) items_->ElementAt(i)->Draw(target, frameInfo);
}

void ListBox::OnMouseMove(int32_t x, int32_t y, int32_t /*flags*/) {
  ListBoxItem* item = Contains(x, y) ? ItemAt(x, y) : nullptr;
  if (item != nullptr) {
    if (item == hoverItem_) return;
    if (hoverItem_ != nullptr) {
      hoverItem_->hover = 0;
      hoverItem_->HoverOff();
    }
    item->hover = 1;
    item->HoverOn();
    hoverItem_ = item;
  } else if (hoverItem_ != nullptr) {
    hoverItem_->hover = 0;
    hoverItem_->HoverOff();
    hoverItem_ = nullptr;
  }
}

void ListBox::OnLeftButtonUp(int32_t x, int32_t y, int32_t /*flags*/) {
  if (!Contains(x, y)) return;
  ListBoxItem* item = ItemAt(x, y);
  if (item == nullptr) return;
  if (item->selected) {
    if (!singleSelection_) DeselectItem(item);
    return;
  }
  SelectItem(item);
  ComponentEvent event(this, GUI_EVENT_ITEM_SELECTED, GetType(), GetID(), 0, 0, 0, nullptr);
  PostEvent(&event);
}
