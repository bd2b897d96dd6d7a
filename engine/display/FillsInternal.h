// Internals shared by the files of the pixel operations (Fills.cpp,
// FillsMask.cpp, FillsRecolor.cpp): a locked surface's rows, the whole-surface
// lock and the clip to a surface. Private to engine/display/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/display/Surface.h"

namespace fills_detail {

// A locked surface's rows.
struct Pixels {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t bits_per_pixel = 0;
  int32_t width = 0;
  int32_t height = 0;

  uint8_t* Row(int32_t y) const { return bits + static_cast<std::ptrdiff_t>(y) * pitch; }
  uint32_t Get(int32_t x, int32_t y) const {
    const uint8_t* p = Row(y);
    if (bits_per_pixel == 32) {
      uint32_t v;
      std::memcpy(&v, p + x * 4, 4);
      return v;
    }
    if (bits_per_pixel == 16) {
      uint16_t v;
      std::memcpy(&v, p + x * 2, 2);
      return v;
    }
    return p[x];
  }
  void Set(int32_t x, int32_t y, uint32_t v) const {
    uint8_t* p = Row(y);
    if (bits_per_pixel == 32) {
      std::memcpy(p + x * 4, &v, 4);
    } else if (bits_per_pixel == 16) {
      uint16_t w = static_cast<uint16_t>(v);
      std::memcpy(p + x * 2, &w, 2);
    } else {
      p[x] = static_cast<uint8_t>(v);
    }
  }
};

// Locks the whole surface; a failure is recorded and false returned.
bool LockSurface(Surface& surface, Pixels& out);

// Clips (x, y, width, height) to where drawing onto the surface may write
// (Surface::DrawBounds): false when nothing is left.
bool ClipToSurface(int32_t& x, int32_t& y, int32_t& width, int32_t& height, const Surface& surface);

}  // namespace fills_detail
