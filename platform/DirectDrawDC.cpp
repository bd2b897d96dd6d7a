// Drawing contexts on display surfaces: colours, text and picture copies.
#include "platform/DirectDrawDC.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

namespace {

int Shift(uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }
int Loss(uint32_t mask) {
  if (mask == 0) return 8;
  return 8 - (32 - __builtin_clz(mask >> Shift(mask)));
}

uint32_t Pack(const DDPIXELFORMAT& f, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  auto put = [](uint32_t v, uint32_t mask) -> uint32_t {
    int loss = Loss(mask);
    if (loss >= 8 || mask == 0) return 0;
    uint32_t shifted = loss >= 0 ? (v >> loss) : (v << -loss);
    return (shifted << Shift(mask)) & mask;
  };
  return put(a, f.dwRGBAlphaBitMask) | put(r, f.dwRBitMask) | put(g, f.dwGBitMask) |
         put(b, f.dwBBitMask);
}

void Put(HDC dc, int x, int y, uint32_t value) {
  uint8_t* p = dc->pixels + static_cast<std::ptrdiff_t>(y) * dc->pitch;
  if (dc->format.dwRGBBitCount == 32) {
    std::memcpy(p + x * 4, &value, 4);
  } else {
    uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(p + x * 2, &v, 2);
  }
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return 0xFFFFFFFFu;
  COLORREF old = dc->textColor;
  dc->textColor = color;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (dc == nullptr) return 0xFFFFFFFFu;
  COLORREF old = dc->backColor;
  dc->backColor = color;
  return old;
}

int SetBkMode(HDC dc, int mode) {
  if (dc == nullptr) return 0;
  int old = dc->backMode;
  dc->backMode = mode;
  return old;
}

BOOL DrawArgbPicture(HDC dc, int x, int y, const uint32_t* pixels, int width, int height,
                     int pitch) {
  if (dc == nullptr || pixels == nullptr) return 0;
  for (int row = std::max(0, -y); row < height && y + row < dc->height; ++row) {
    const uint32_t* src = pixels + static_cast<std::ptrdiff_t>(row) * pitch;
    for (int col = std::max(0, -x); col < width && x + col < dc->width; ++col) {
      uint32_t c = src[col];
      Put(dc, x + col, y + row, Pack(dc->format, c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF,
                                     c & 0xFF));
    }
  }
  return 1;
}

}  // namespace platform
