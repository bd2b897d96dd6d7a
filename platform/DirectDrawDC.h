// Drawing contexts on display surfaces (IDirectDrawSurface7::GetDC): the few
// drawing calls that the engine makes through them, text for the frame-rate
// overlay and the copy of a decoded 32-bit picture into a surface of any of
// the display formats.
#pragma once

#include <cstdint>

#include "platform/DirectDraw.h"

namespace platform {

using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// What GetDC hands out: the surface's pixels while the context is held.
struct DeviceContext {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  LONG pitch = 0;
  DDPIXELFORMAT format;
  COLORREF textColor = 0;
  COLORREF backColor = 0x00FFFFFFu;
  int backMode = OPAQUE;
};

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
// Draws text with the system's fixed-width font, its top-left corner at
// (x, y), clipped to the surface. Options, clip rectangle and spacing are
// accepted for the call's shape and not used.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* clip, const char* text,
                 UINT count, const int* spacing);
// Copies a width x height picture of 0xAARRGGBB pixels (pitch in pixels) to
// (x, y), converted to the surface's format by truncation, clipped.
BOOL DrawArgbPicture(HDC dc, int x, int y, const uint32_t* pixels, int width, int height,
                     int pitch);

}  // namespace platform
