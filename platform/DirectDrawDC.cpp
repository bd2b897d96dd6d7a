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

// The fixed-width system font: 8 x 13 cells for the characters 32..126.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 13;
const uint8_t kGlyphs[95][kCellHeight] = {
#include "platform/DirectDrawFont.inc"
};

uint32_t FromColorRef(const DDPIXELFORMAT& f, COLORREF c) {
  return Pack(f, 0, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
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

BOOL ExtTextOutA(HDC dc, int x, int y, UINT, const RECT*, const char* text, UINT count,
                 const int*) {
  if (dc == nullptr || (text == nullptr && count > 0)) return 0;
  uint32_t ink = FromColorRef(dc->format, dc->textColor);
  uint32_t paper = FromColorRef(dc->format, dc->backColor);
  for (UINT i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    const uint8_t* glyph = (c >= 32 && c < 127) ? kGlyphs[c - 32] : kGlyphs['?' - 32];
    int left = x + static_cast<int>(i) * kCellWidth;
    for (int row = 0; row < kCellHeight; ++row) {
      int py = y + row;
      if (py < 0 || py >= dc->height) continue;
      for (int col = 0; col < kCellWidth; ++col) {
        int px = left + col;
        if (px < 0 || px >= dc->width) continue;
        bool set = (glyph[row] & (0x80 >> col)) != 0;
        if (set) Put(dc, px, py, ink);
        else if (dc->backMode == OPAQUE) Put(dc, px, py, paper);
      }
    }
  }
  return 1;
}

}  // namespace platform
