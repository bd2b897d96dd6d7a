// Helpers for the display tests: a display object on the simulated device,
// Bitmaps of a chosen format with padded pitches, and pixel access.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/display/Surface.h"
#include "platform/DirectDrawDevice.h"

// Creates the display object and resets the device (every surface gets
// `padding` extra bytes per row); releases it again at the end.
class DisplayFixture {
 public:
  explicit DisplayFixture(int padding = 12);
  ~DisplayFixture();
  platform::IDirectDraw7* dd = nullptr;
};

// A new Bitmap (held once; release with Release()) of the format.
Bitmap* MakeBitmap(platform::IDirectDraw7* dd, uint32_t width, uint32_t height,
                   const PixelFormat& format);
uint32_t GetPixel(Bitmap& bitmap, int32_t x, int32_t y);
void SetPixel(Bitmap& bitmap, int32_t x, int32_t y, uint32_t value);
void FillPixels(Bitmap& bitmap, uint32_t value);
// Every byte of the surface's memory, padding included, for "nothing written
// outside" checks.
std::vector<uint8_t> RawBytes(Bitmap& bitmap);
