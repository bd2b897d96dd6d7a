// The software blitters: constant alpha, keyed constant alpha, per-pixel mask
// alpha and mask alpha scaled by a constant, on 16-bit (RGB555, RGB565, other)
// and 32-bit surfaces. Their per-pixel arithmetic is fixed exactly:
//
//   exact blend  E(s, d, a) = d + floor((s - d) * a / 256)
//   paired blend P(s, d, a) = d + floor(((s - d) * a + 64 * (a mod 4)) / 256)
//   split blend  S(s, d, a) = clamp(d + floor(s * a / 256) - floor(d * a / 256))
//
// applied per colour channel at the channel's own width. The plain variants
// blend 32-bit pixels with E and RGB565/RGB555 pixels in pairs with P (the odd
// last pixel of a row with E); the vector variants (chosen by mmxAvailable)
// blend 32-bit pairs with S and every 16-bit pixel with E. Mask blits skip a
// mask byte 0 and copy a byte 255, with the pair and group rules described at
// each function. Rows restart their pairs and groups at the row's first pixel.
//
// Every blitter clips the destination rectangle (and the source rectangle to
// the source surface), refuses sources and destinations of different pixel
// kinds with DDERR_INVALIDPIXELFORMAT before locking, locks both rectangles,
// returns -1 for 24-bit and other kinds (after locking and unlocking), and
// returns a lock's failure code. None records errors or restores surfaces.
// A Bitmap without a surface gives E_FAIL; a mask that does not cover the
// source rectangle is refused with E_FAIL.
#pragma once

#include <cstdint>

#include "engine/display/Surface.h"

HRESULT BlitConstantAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                          Bitmap& dest, int32_t dx, int32_t dy, uint8_t alpha);
HRESULT BlitConstantAlphaKeyed(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                               int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                               uint8_t alpha);
HRESULT BlitMaskAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                      Bitmap& dest, int32_t dx, int32_t dy, const Mask& mask);
HRESULT BlitMaskConstantAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                              int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                              const Mask& mask, uint8_t alpha);

// The vector variants. The scaled mask blit (BlitMaskConstantAlpha) has one
// set of rules, which it runs on SSE2 by itself where they have that form.
HRESULT BlitConstantAlphaVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                                int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                                uint8_t alpha);
HRESULT BlitConstantAlphaKeyedVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                                     int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                                     uint8_t alpha);
HRESULT BlitMaskAlphaVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                            int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                            const Mask& mask);

// The rows of FillColorThroughMask (the locked destination rectangle of that
// kind, the mask byte of its first pixel) on SSE2 for 32 bits, RGB565 and RGB555;
// false when they have no such form here and the caller's scalar loop runs.
// destRoom is how many pixels the destination's row has from the
// rectangle's first one, maskRoom how many bytes the mask has from the first
// byte of the rectangle's last row: narrow rectangles are drawn in steps
// that read past their right edge where those hold enough.
bool FillColorThroughMaskRows(PixelKind kind, uint8_t* dst, int32_t dpitch, const uint8_t* mask,
                              int32_t maskPitch, int32_t width, int32_t height, uint32_t color,
                              uint8_t alpha, int32_t destRoom, int32_t maskRoom);

// The vector variants, the scaled mask blit and the fills run on SSE2 where
// the processor has it; setting this makes them use their scalar form (the
// reference the tests hold them to).
void SetVectorBlittersUseScalar(bool scalar);
bool GetVectorBlittersUseScalar();
// The vector constant-alpha rows (32 bits, RGB565, RGB555) and the 32-bit
// mask rows take 32-byte lanes where the processor has them (AVX2); with
// false they keep to their 16-byte form, which the tests hold to the scalar
// rules too.
void SetVectorBlittersUseWideLanes(bool wide);

// The three blends on one channel value (exposed for tests and the fills).
inline uint32_t BlendExact(uint32_t s, uint32_t d, uint32_t a) {
  return (d * (256 - a) + s * a) >> 8;
}
inline uint32_t BlendPaired(uint32_t s, uint32_t d, uint32_t a) {
  return (d * (256 - a) + s * a + 64 * (a & 3)) >> 8;
}
inline uint32_t BlendSplit(uint32_t s, uint32_t d, uint32_t a) {
  int32_t v = static_cast<int32_t>(d) + static_cast<int32_t>((s * a) >> 8) -
              static_cast<int32_t>((d * a) >> 8);
  return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
