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
bool ClipBlit(int32_t& dx, int32_t& dy, int32_t& width, int32_t& height, int32_t& sx,
              int32_t& sy, int32_t destWidth, int32_t destHeight);
// The same within bounds on the destination (Surface::DrawBounds).
bool ClipBlit(int32_t& dx, int32_t& dy, int32_t& width, int32_t& height, int32_t& sx,
              int32_t& sy, const Rect& bounds);
// The source rectangle limited to the source surface (the destination moves
// with it): true when nothing is left.
bool ClipBlitSource(int32_t& sx, int32_t& sy, int32_t& width, int32_t& height, int32_t& dx,
                    int32_t& dy, int32_t sourceWidth, int32_t sourceHeight);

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
