// A picture handed to a window as it lies in memory: the pixels of a display
// surface in its own format, so that presenting converts nothing.
#pragma once

#include <cstdint>

namespace platform {

enum class PictureFormat {
  Xrgb8888,  // 32-bit 0x??RRGGBB; the top byte is not shown
  Rgb565,
  Rgb555,    // bit 15 is not shown
};

// Pixels [first, end) of one row of a picture.
struct PictureRowSpan {
  int first = 0;
  int end = 0;
};

struct PictureView {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;
  PictureFormat format = PictureFormat::Xrgb8888;
  // Where this picture may differ from the one presented to the same window
  // just before it (one span a row; outside them every pixel is the same),
  // or null: anywhere.
  const PictureRowSpan* changed = nullptr;
  // With `changed`: every span that is not empty lies in rows changedFirst
  // to changedEnd (exclusive).
  int changedFirst = 0;
  int changedEnd = INT32_MAX;
};

// Bytes per pixel of a picture format.
inline int PictureBytesPerPixel(PictureFormat format) {
  return format == PictureFormat::Xrgb8888 ? 4 : 2;
}

// One pixel as 0x00RRGGBB, the 16-bit channels widened by repeating their
// top bits (as a screen shows them).
inline uint32_t PicturePixelToRgb(PictureFormat format, uint32_t p) {
  switch (format) {
    case PictureFormat::Rgb565: {
      uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    case PictureFormat::Rgb555: {
      uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
      return (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    default:
      return p & 0x00FFFFFFu;
  }
}

}  // namespace platform
