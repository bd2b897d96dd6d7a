// Container: geometry, anchor, hit test, focus chain and tooltip source.
#include "engine/gui/Container.h"

#include <algorithm>
#include <typeinfo>

#include "engine/base/Truncate.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/gui/Widget.h"

int32_t g_debugFrames = 0;

namespace {
ContainerDestroyHook g_destroyHook = nullptr;
}

void SetContainerDestroyHook(ContainerDestroyHook hook) { g_destroyHook = hook; }

Container::Container(float x, float y, int32_t width, int32_t height) {
  SetType(COMPONENT_TYPE_CONTAINER);
  SetFlag(INPUTFLAG_POSITIONED, 1);
  // Plain stores: a subclass's overrides are not running yet.
  position_ = FloatPoint(x, y);
  size_ = Size(width, height);
  anchor_ = Point(0, 0);
  SetDirty(1);
}

Container::~Container() {
  if (g_destroyHook) g_destroyHook(this);
  for (Container* predecessor : focusPredecessors_)
    if (predecessor->nextFocus_ == this) predecessor->nextFocus_ = nullptr;
  if (nextFocus_) {
    auto& list = nextFocus_->focusPredecessors_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void Container::SetBounds(const Rect& rect) {
  SetBounds(static_cast<float>(rect.x), static_cast<float>(rect.y), rect.width, rect.height);
}

void Container::SetBounds(float x, float y, int32_t width, int32_t height) {
  SetPosition(x, y);
  SetSize(width, height);
}

void Container::SetX(float x) { SetPosition(x, position_.y); }
void Container::SetY(float y) { SetPosition(position_.x, y); }
void Container::SetWidth(int32_t width) { SetSize(width, size_.height); }
void Container::SetHeight(int32_t height) { SetSize(size_.width, height); }

void Container::SetPosition(const Point& point) {
  SetPosition(static_cast<float>(point.x), static_cast<float>(point.y));
}

void Container::SetPosition(float x, float y) {
  position_.x = x;
  position_.y = y;
  SetDirty(1);
}

void Container::SetSize(int32_t width, int32_t height) {
  size_.width = width;
  size_.height = height;
  SetDirty(1);
}

void Container::SetSpareValue(int32_t value) {
  spareValue_ = value;
  SetDirty(1);
}

void Container::SetDebugColor(uint32_t color) {
  debugColor_ = color;
  SetDirty(1);
}

bool Container::GetAppearance(Appearance&) const {
  return typeid(*this) == typeid(Container) || typeid(*this) == typeid(Widget);
}

int32_t Container::GetScreenX() const {
  double value = static_cast<double>(position_.x) - anchor_.x;
  if (relative_) {
    if (const Container* parent = GetParent() != nullptr ? GetParent()->AsContainer() : nullptr)
      return TruncateToInt(value + parent->GetScreenX());
  }
  return TruncateToInt(value);
}

int32_t Container::GetScreenY() const {
  double value = static_cast<double>(position_.y) - anchor_.y;
  if (relative_) {
    if (const Container* parent = GetParent() != nullptr ? GetParent()->AsContainer() : nullptr)
      return TruncateToInt(value + parent->GetScreenY());
  }
  return TruncateToInt(value);
}

void Container::GetScreenPosition(int32_t& x, int32_t& y) const {
  double vx = static_cast<double>(position_.x) - anchor_.x;
  double vy = static_cast<double>(position_.y) - anchor_.y;
  if (relative_) {
    if (const Container* parent = GetParent() != nullptr ? GetParent()->AsContainer() : nullptr) {
      int32_t px = 0, py = 0;
      parent->GetScreenPosition(px, py);
      vx += px;
      vy += py;
    }
  }
  x = TruncateToInt(vx);
  y = TruncateToInt(vy);
}

void Container::SetAnchor(int32_t alignH, int32_t alignV) {
  switch (alignH) {
    case 0: anchor_.x = 0; break;
    case 1: anchor_.x = size_.width / 2; break;
    case 2: anchor_.x = size_.width; break;
    default: break;
  }
  switch (alignV) {
    case 0: anchor_.y = 0; break;
    case 1: anchor_.y = size_.height / 2; break;
    case 2: anchor_.y = size_.height; break;
    default: break;
  }
  SetDirty(1);
}

int32_t Container::Contains(int32_t x, int32_t y) const {
  // In 64 bits: a position near the integer limits plus the size must not wrap.
  const int64_t sx = GetScreenX();
  const int64_t sy = GetScreenY();
  return (sx <= x && x < sx + size_.width && sy <= y && y < sy + size_.height) ? 1 : 0;
}

void Container::SetNextFocus(Container* next) {
  if (nextFocus_) {
    auto& list = nextFocus_->focusPredecessors_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  nextFocus_ = next;
  if (next) next->focusPredecessors_.push_back(this);
}

int32_t Container::FocusNext() {
  if (!HasFocus() || !nextFocus_) return 0;
  Container* next = nextFocus_;
  SetFocus(0);
  next->SetFocus(1);
  return 1;
}

void Container::DrawDebugFrame(Graphic* target) {
  if (!target || !target->GetSurface()) return;
  DrawRectOutline(*target->GetSurface(), GetScreenX(), GetScreenY(), size_.width, size_.height,
                  0xFF0000);
}

void Container::GetScreenRect(Rect& rect) {
  rect = Rect(GetScreenX(), GetScreenY(), size_.width, size_.height);
}
