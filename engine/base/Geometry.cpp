// Rectangles as sets of pixels.
#include "engine/base/Geometry.h"

#include <algorithm>

Rect RectIntersection(const Rect& a, const Rect& b) {
  const int64_t left = std::max<int64_t>(a.x, b.x), top = std::max<int64_t>(a.y, b.y);
  const int64_t right = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  if (IsEmptyRect(a) || IsEmptyRect(b) || right <= left || bottom <= top) return Rect();
  return Rect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
              static_cast<int32_t>(bottom - top));
}

Rect RectUnion(const Rect& a, const Rect& b) {
  if (IsEmptyRect(a)) return b;
  if (IsEmptyRect(b)) return a;
  const int64_t left = std::min<int64_t>(a.x, b.x), top = std::min<int64_t>(a.y, b.y);
  const int64_t right = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  return Rect(static_cast<int32_t>(left), static_cast<int32_t>(top),
              static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX)),
              static_cast<int32_t>(std::min<int64_t>(bottom - top, INT32_MAX)));
}
