// Blit dispatch: every image the engine draws goes through these functions.
// They choose between the display layer's copy (opaque or colour-keyed) and
// the software blitters (engine/display/Blitters.h) by the source's blit
// flags and mmxAvailable, clip the destination, and handle the failures that
// a lost display produces: the surfaces involved are asked to restore
// themselves (once per frame, Restorable) and the frame's DirectDraw-error
// flag goes up. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/display/Surface.h"

class Graphic;

// Blit flags of BlitOptions.
constexpr uint32_t kBlitMaskAlpha = 0x4;
constexpr uint32_t kBlitConstantAlpha = 0x8;

// True when the processor has the vector integer instructions; chooses the
// vector blitters. Set once at start-up (engine/base/SystemInfo.cpp); tests
// may change it.
extern bool mmxAvailable;

// The frame's DirectDraw-error flag: raised by every failing blit, fill or
// lock, cleared by the frame tick at the start of each frame.
bool GetDirectDrawError();
void ClearDirectDrawError();
// Raises the flag for a negative code; other codes are ignored.
void RecordDirectDrawError(HRESULT code);
// "DD_OK", the code's DDERR_ name, or "UNSPECIFIED".
std::string DirectDrawErrorName(HRESULT code);
// How many codes have their own name (111).
size_t DirectDrawErrorNameCount();

// Destination clipping shared by the blits and fills: true when nothing is
// left to draw; otherwise the rectangle and the source position are moved.
// Edges are computed in 64 bits, so that no position or size overflows.
// Inline: a glyph of text is one fill, which clips in every call.
inline bool ClipBlit(int32_t& dx, int32_t& dy, int32_t& width, int32_t& height, int32_t& sx,
                     int32_t& sy, const Rect& bounds) {
  int64_t x = dx, y = dy, w = width, h = height;
  const int64_t left = bounds.x, top = bounds.y;
  const int64_t right = left + bounds.width, bottom = top + bounds.height;
  if (x >= right || y >= bottom || x + w <= left || y + h <= top) return true;
  int64_t srcX = sx, srcY = sy;
  if (x < left) {
    w -= left - x;
    srcX += left - x;
    x = left;
  }
  if (y < top) {
    h -= top - y;
    srcY += top - y;
    y = top;
  }
  if (x + w > right) w = right - x;
  if (y + h > bottom) h = bottom - y;
  if (w <= 0 || h <= 0 || srcX > INT32_MAX || srcY > INT32_MAX) return true;
  dx = static_cast<int32_t>(x);
  dy = static_cast<int32_t>(y);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  sx = static_cast<int32_t>(srcX);
  sy = static_cast<int32_t>(srcY);
  return false;
}
// The same within a destination of destWidth x destHeight.
inline bool ClipBlit(int32_t& dx, int32_t& dy, int32_t& width, int32_t& height, int32_t& sx,
                     int32_t& sy, int32_t destWidth, int32_t destHeight) {
  return ClipBlit(dx, dy, width, height, sx, sy, Rect(0, 0, destWidth, destHeight));
}
// The source rectangle limited to the source surface (the destination moves
// with it): true when nothing is left.
inline bool ClipBlitSource(int32_t& sx, int32_t& sy, int32_t& width, int32_t& height, int32_t& dx,
                           int32_t& dy, int32_t sourceWidth, int32_t sourceHeight) {
  int64_t x = sx, y = sy, w = width, h = height, destX = dx, destY = dy;
  if (x < 0) {
    w += x;
    destX -= x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    destY -= y;
    y = 0;
  }
  if (x + w > sourceWidth) w = sourceWidth - x;
  if (y + h > sourceHeight) h = sourceHeight - y;
  if (w <= 0 || h <= 0 || destX > INT32_MAX || destY > INT32_MAX) return true;
  sx = static_cast<int32_t>(x);
  sy = static_cast<int32_t>(y);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  dx = static_cast<int32_t>(destX);
  dy = static_cast<int32_t>(destY);
  return false;
}

// Dispatchers. restoreOverride, when given, is restored in place of the
// source after a lost-surface failure.
HRESULT BlitImage(Graphic& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                  Bitmap& dest, int32_t dx, int32_t dy, Restorable* restoreOverride = nullptr);
HRESULT BlitSurface(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                    Bitmap& dest, int32_t dx, int32_t dy, Mask* mask = nullptr,
                    Restorable* restoreOverride = nullptr);
HRESULT BlitSurfaceAlpha(Bitmap& source, const Rect& sourceRect, Bitmap& dest, int32_t dx,
                         int32_t dy, uint8_t alpha, Mask* mask = nullptr,
                         Restorable* restoreOverride = nullptr);
HRESULT BlitSurfaceConstantAlpha(Bitmap& source, const Rect& sourceRect, Bitmap& dest,
                                 int32_t dx, int32_t dy, uint8_t alpha,
                                 Restorable* restoreOverride = nullptr);

// Wrappers.
HRESULT BlitImageAt(Graphic& source, Bitmap& dest, int32_t x, int32_t y,
                    Restorable* restoreOverride = nullptr);
HRESULT BlitImageToGraphic(Graphic& source, const Rect& sourceRect, Graphic& dest, int32_t x,
                           int32_t y, Restorable* restoreOverride = nullptr);
void BlitImageClipped(Graphic& source, int32_t sx, int32_t sy, Graphic& dest, int32_t dx,
                      int32_t dy, int32_t width, int32_t height, const Rect& clip,
                      Restorable* restoreOverride = nullptr);
void BlitImageClippedWhole(Graphic& source, Graphic& dest, int32_t x, int32_t y,
                           const Rect& clip, Restorable* restoreOverride = nullptr);
void InvertMask(Mask& mask);

// Building blocks: they only return their code.
HRESULT HardwareBlit(Bitmap& source, const Rect& sourceRect, Bitmap& dest, int32_t dx,
                     int32_t dy);
HRESULT BlitWholeSurface(Bitmap& source, Bitmap& dest, int32_t x, int32_t y);
HRESULT AlphaBlit(Bitmap& source, const Rect& sourceRect, Bitmap& dest, int32_t dx, int32_t dy,
                  uint8_t alpha);
HRESULT AlphaBlitWhole(Bitmap& source, Bitmap& dest, int32_t x, int32_t y, uint8_t alpha);

// Whether the display mode's depth differs from the back buffer's in the
// application's display window (false without one); tests may replace it.
bool IsDisplayFormatMismatch();
void SetDisplayFormatMismatchTest(bool (*test)());
