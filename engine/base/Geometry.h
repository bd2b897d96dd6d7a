// Point, Rect and Color: the small value types the engine passes around.
#pragma once

#include <cstdint>

// A position in pixels.
class Point {
 public:
  Point() = default;
  Point(int32_t px, int32_t py) : x(px), y(py) {}
  Point(const Point&) = default;
  Point& operator=(const Point&) = default;
  virtual ~Point() = default;

  int32_t x = 0;
  int32_t y = 0;
};

// An area of x .. x + width - 1 by y .. y + height - 1.
class Rect {
 public:
  Rect() = default;
  Rect(int32_t px, int32_t py, int32_t w, int32_t h) : x(px), y(py), width(w), height(h) {}
  Rect(const Rect&) = default;
  Rect& operator=(const Rect&) = default;
  virtual ~Rect() = default;

  // Both far edges count as inside; the far edges are summed in 64 bits.
  bool Contains(int32_t px, int32_t py) const {
    return x <= px && px <= int64_t{x} + width && y <= py && py <= int64_t{y} + height;
  }

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Rectangles as sets of pixels (edges summed in 64 bits): an empty one has
// no pixel.
inline bool IsEmptyRect(const Rect& r) { return r.width <= 0 || r.height <= 0; }
inline bool RectsOverlap(const Rect& a, const Rect& b) {
  return !IsEmptyRect(a) && !IsEmptyRect(b) && int64_t{a.x} < int64_t{b.x} + b.width &&
         int64_t{b.x} < int64_t{a.x} + a.width && int64_t{a.y} < int64_t{b.y} + b.height &&
         int64_t{b.y} < int64_t{a.y} + a.height;
}
// The pixels of both; empty when they share none.
Rect RectIntersection(const Rect& a, const Rect& b);
// The smallest rectangle holding both (an empty one adds nothing).
Rect RectUnion(const Rect& a, const Rect& b);

// A packed 0xAARRGGBB colour with its four channel bytes, always in step.
class Color {
 public:
  Color() = default;
  explicit Color(uint32_t packed) { Set(packed); }
  Color(const Color&) = default;
  Color& operator=(const Color&) = default;
  virtual ~Color() = default;

  void Set(uint32_t packed) {
    value = packed;
    a = static_cast<uint8_t>(packed >> 24);
    r = static_cast<uint8_t>(packed >> 16);
    g = static_cast<uint8_t>(packed >> 8);
    b = static_cast<uint8_t>(packed);
  }

  uint32_t value = 0;
  uint8_t a = 0;
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};
