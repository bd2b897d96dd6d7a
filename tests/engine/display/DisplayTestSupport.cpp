// Helpers for the display tests.
#include "DisplayTestSupport.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace platform;

DisplayFixture::DisplayFixture(int padding) {
  ddraw::ResetDevice();
  ddraw::SetDesktopFormat(ddraw::Format::Xrgb8888);
  ddraw::SetPitchPadding(padding);
  EXPECT_EQ(CreateDirectDraw7(&dd), S_OK);
}

DisplayFixture::~DisplayFixture() {
  if (dd != nullptr) dd->Release();
  ddraw::ResetDevice();
}

Bitmap* MakeBitmap(IDirectDraw7* dd, uint32_t width, uint32_t height, const PixelFormat& format) {
  auto* b = new Bitmap(dd, SurfaceDescription(width, height, format, kPlacementSystem));
  b->AddRef();
  EXPECT_TRUE(b->HasSurface());
  return b;
}

static uint8_t* At(Bitmap& b, int32_t x, int32_t y) {
  const SurfaceDescription& d = b.GetDescription();
  return static_cast<uint8_t*>(b.GetBits()) + y * d.pitch + x * (d.pixelFormat.bitsPerPixel / 8);
}

uint32_t GetPixel(Bitmap& b, int32_t x, int32_t y) {
  EXPECT_EQ(b.Lock(), 0);
  uint32_t v = 0;
  std::memcpy(&v, At(b, x, y), static_cast<size_t>(b.GetDescription().pixelFormat.bitsPerPixel / 8));
  b.Unlock();
  return v;
}

void SetPixel(Bitmap& b, int32_t x, int32_t y, uint32_t value) {
  EXPECT_EQ(b.Lock(), 0);
  std::memcpy(At(b, x, y), &value, static_cast<size_t>(b.GetDescription().pixelFormat.bitsPerPixel / 8));
  b.Unlock();
}

void FillPixels(Bitmap& b, uint32_t value) {
  for (uint32_t y = 0; y < b.GetHeight(); ++y)
    for (uint32_t x = 0; x < b.GetWidth(); ++x) SetPixel(b, static_cast<int32_t>(x), static_cast<int32_t>(y), value);
}

std::vector<uint8_t> RawBytes(Bitmap& b) {
  EXPECT_EQ(b.Lock(), 0);
  const SurfaceDescription& d = b.GetDescription();
  auto* p = static_cast<uint8_t*>(b.GetBits());
  std::vector<uint8_t> out(p, p + static_cast<size_t>(d.pitch) * d.height);
  b.Unlock();
  return out;
}
