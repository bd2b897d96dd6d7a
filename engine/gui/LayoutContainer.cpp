// LayoutContainer: placement by the layout cursor, the placed list and
// FitComponents.
#include "engine/gui/LayoutContainer.h"

#include <typeinfo>

#include <vector>

#include "engine/base/Truncate.h"

namespace {

// Integer half of a - b, truncating toward zero (-3 / 2 = -1); formed in 64
// bits so that sizes near the integer limits cannot overflow.
float HalfDifference(int32_t a, int32_t b) {
  return static_cast<float>((static_cast<int64_t>(a) - b) / 2);
}

}  // namespace

LayoutContainer::LayoutContainer() : Container(0.0f, 0.0f, 0, 0) {}

LayoutContainer::~LayoutContainer() = default;

void LayoutContainer::Add(Container* c) {
  if (c == nullptr) return;
  c->SetRelative(1);
  AddChild(c);
  // AddChild took c out of any former parent (this one included), which
  // also dropped it from the placed list; it is appended once here.
  placed_.AddElement(c);
  SetCursorComponent(c);
}

bool LayoutContainer::GetAppearance(Appearance&) const { return typeid(*this) == typeid(LayoutContainer); }

FloatPoint LayoutContainer::ComputePlacement(int32_t placement, float ownX, float ownY,
                                             int32_t width, int32_t height) const {
  const float cx = cursorPosition_.x;
  const float cy = cursorPosition_.y;
  const int32_t cw = cursorSize_.width;
  const int32_t ch = cursorSize_.height;
  const float fcw = static_cast<float>(cw);
  const float fch = static_cast<float>(ch);
  const float hs = static_cast<float>(horizontalSpace_);
  const float vs = static_cast<float>(verticalSpace_);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  switch (placement) {
    case POS_ABSOLUTE: return FloatPoint(ownX, ownY);
    case POS_CURSOR: return FloatPoint(cx, cy);
    case POS_RIGHT_TOP: return FloatPoint(cx + fcw + hs, cy);
    case POS_RIGHT_CENTER: return FloatPoint(cx + fcw + hs, cy + HalfDifference(ch, height));
    case POS_RIGHT_BOTTOM: return FloatPoint(cx + fcw + hs, cy + fch - h);
    // The left and above placements mirror the right and below ones.
    case POS_LEFT_TOP: return FloatPoint(cx - w - hs, cy);
    case POS_LEFT_CENTER: return FloatPoint(cx - w - hs, cy + HalfDifference(ch, height));
    // A fixed 20 units above the cursor's bottom edge: the sliding menu's
    // vertical form stacks its buttons this way, overlapping by 20.
    case POS_LEFT_BOTTOM: return FloatPoint(cx, cy + fch - 20.0f);
    case POS_BELOW_LEFT: return FloatPoint(cx, cy + fch + vs);
    case POS_BELOW_CENTER: return FloatPoint(cx + HalfDifference(cw, width), cy + fch + vs);
    case POS_BELOW_RIGHT: return FloatPoint(cx + fcw - w, cy + fch + vs);
    case POS_ABOVE_LEFT: return FloatPoint(cx, cy - h - vs);
    case POS_ABOVE_CENTER: return FloatPoint(cx + HalfDifference(cw, width), cy - h - vs);
    case POS_ABOVE_RIGHT: return FloatPoint(cx + fcw - w, cy - h - vs);
    default: return FloatPoint(0.0f, 0.0f);
  }
}

void LayoutContainer::AddAt(Container* c, int32_t placement) {
  if (c == nullptr) return;
  const FloatPoint at = ComputePlacement(placement, c->GetX(), c->GetY(), c->GetWidth(),
                                         c->GetHeight());
  c->SetPosition(at.x, at.y);
  LayoutContainer::Add(c);
}

void LayoutContainer::AddRelativeTo(Container* c, Container* anchor, int32_t placement) {
  SetCursorComponent(anchor);
  LayoutContainer::AddAt(c, placement);
}

void LayoutContainer::Remove(Container* c) {
  placed_.RemoveElement(c);
  RemoveChild(c);
}

void LayoutContainer::FitComponents() {
  if (placed_.Size() == 0) return;
  float minX = 99999.0f;
  float minY = 99999.0f;
  float maxX = -99999.0f;
  float maxY = -99999.0f;
  for (uint32_t i = 0; i < placed_.Size(); ++i) {
    const Container* c = placed_.ElementAt(i);
    const float x = c->GetX();
    const float y = c->GetY();
    if (x < minX) minX = x;
    if (y < minY) minY = y;
    if (x + static_cast<float>(c->GetWidth()) > maxX) maxX = x + static_cast<float>(c->GetWidth());
    if (y + static_cast<float>(c->GetHeight()) > maxY) maxY = y + static_cast<float>(c->GetHeight());
  }
  Container::SetSize(TruncateToInt(maxX - minX), TruncateToInt(maxY - minY));
  for (uint32_t i = 0; i < placed_.Size(); ++i) {
    Container* c = placed_.ElementAt(i);
    c->Container::SetX(c->GetX() - minX);
    c->Container::SetY(c->GetY() - minY);
  }
}

void LayoutContainer::SetCursor(float x, float y, float width, float height) {
  cursorPosition_ = FloatPoint(x, y);
  cursorSize_ = Size(TruncateToInt(width), TruncateToInt(height));
}

void LayoutContainer::SetCursorComponent(Container* c) {
  if (c == nullptr) return;
  cursorPosition_ = FloatPoint(c->GetX(), c->GetY());
  cursorSize_ = Size(c->GetWidth(), c->GetHeight());
}

void LayoutContainer::SetCursorPosition(float x, float y) { cursorPosition_ = FloatPoint(x, y); }

void LayoutContainer::SetCursorDimension(float width, float height) {
  cursorSize_ = Size(TruncateToInt(width), TruncateToInt(height));
}

void LayoutContainer::RemoveChildAt(uint32_t index) {
  Component* child = index < GetChildCount() ? GetChildAt(index) : nullptr;
  if (child == nullptr) {
    Component::RemoveChildAt(index);  // throws for the bad index
    return;
  }
  // Held so that the removal hooks can still look at it.
  child->AddRef();
  try {
    Component::RemoveChildAt(index);
  } catch (...) {
    child->Release();
    throw;
  }
  if (child->GetParent() != this) OnChildRemoved(child);
  child->Release();
}

void LayoutContainer::RemoveAllChildren() {
  while (GetChildCount() != 0) LayoutContainer::RemoveChildAt(GetChildCount() - 1);
}

void LayoutContainer::DisposeChildren() {
  std::vector<Component*> before;
  for (uint32_t i = 0; i < GetChildCount(); ++i) {
    Component* child = GetChildAt(i);
    child->AddRef();
    before.push_back(child);
  }
  auto settle = [&]() {
    for (Component* child : before) {
      if (child->GetParent() != this) OnChildRemoved(child);
      child->Release();
    }
  };
  try {
    Container::DisposeChildren();
  } catch (...) {
    settle();
    throw;
  }
  settle();
}

void LayoutContainer::OnChildRemoved(Component* child) {
  Container* c = dynamic_cast<Container*>(child);
  if (c == nullptr) return;
  while (placed_.RemoveElement(c)) {
  }
}
