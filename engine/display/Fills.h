// Pixel operations that are not blits between two images: a colour through a
// mask, filled and outlined rectangles, lines, inversion, the converting copy
// between 16-bit and 32-bit surfaces, mask combination, and the recolouring
// of whole surfaces (tint, colourise). Each locks its surfaces itself; a lock
// failure is recorded as the frame's DirectDraw error (except in
// FillColorThroughMask, which returns the code) and nothing is drawn.
// Rectangles are clipped to the surfaces: nothing is read or written outside
// a buffer.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/display/Surface.h"

// Mask operation codes of CombineMask; other codes do nothing.
enum MaskOperation : int32_t {
  kMaskOpNone = 0,
  kMaskOpCopy = 1,
  kMaskOpMax = 3,
  kMaskOpMin = 5,
  kMaskOpMultiply = 7,
  kMaskOpSubtract = 9,
  kMaskOpSubtractInverse = 10,
  kMaskOpAdd = 11,
};

// The colour (a pixel value of the destination's format) drawn through the
// mask with alpha a' = floor(m x alpha / 256), blended like the scaled mask
// blit. Returns 0, -1 for a pixel kind it refuses, or the lock's code.
// Narrow rectangles (text's glyphs) on RGB565 and RGB555 may read the pixels
// after the rectangle's right edge in its rows, inside the surface's row,
// and write them back as they were.
HRESULT FillColorThroughMask(Bitmap& dest, const Mask& mask, int32_t mx, int32_t my,
                             int32_t width, int32_t height, int32_t dx, int32_t dy,
                             uint32_t color, uint8_t alpha);
// Packed colour 0xAARRGGBB, converted to the surface's format (a Mask gets
// A | R | G | B). Return 0.
HRESULT FillRect(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color);
HRESULT FillRectAlpha(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t color, uint8_t alpha);
HRESULT DrawRectOutline(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t color);
HRESULT DrawHorizontalLine(Surface& surface, int32_t x1, int32_t y, int32_t x2, uint32_t color);
HRESULT DrawVerticalLine(Surface& surface, int32_t x, int32_t y1, int32_t y2, uint32_t color);
HRESULT InvertRect(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height);
HRESULT ConvertCopy(Surface& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                    Surface& dest, int32_t dx, int32_t dy);
HRESULT ConvertCopyWholeSurface(Surface& source, Surface& dest, int32_t x, int32_t y);
HRESULT CombineMask(int32_t operation, Mask& source, int32_t sx, int32_t sy, int32_t width,
                    int32_t height, Mask& dest, int32_t dx, int32_t dy);
HRESULT CombineMaskWhole(int32_t operation, Mask& source, Mask& dest, int32_t x, int32_t y);
HRESULT CombineMaskScaled(int32_t operation, Mask& source, const Rect& sourceRect, Mask& dest,
                          int32_t dx, int32_t dy, float factor);
// dest becomes source - dest, at least 0, where the two overlap from
// their top left corners.
HRESULT SourceMinusMask(Mask& source, Mask& dest);
HRESULT FillMaskRect(Mask& mask, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint8_t value);
HRESULT InvertMaskRect(Mask& mask, int32_t x, int32_t y, int32_t width, int32_t height);
HRESULT TintSurface(Surface& surface, uint32_t tint, float factor);
HRESULT ColorizeSurface(Surface& surface, uint32_t color, uint8_t strength);
