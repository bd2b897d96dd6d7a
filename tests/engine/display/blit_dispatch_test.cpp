// Blit dispatch: the choice of blitter, clipping, refusals and error names.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Blitters.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"

using namespace platform;

namespace {
struct MmxScope {
  explicit MmxScope(bool on) : saved(mmxAvailable) { mmxAvailable = on; }
  ~MmxScope() { mmxAvailable = saved; }
  bool saved;
};

Graphic* SolidGraphic(IDirectDraw7* dd, int w, int h, uint32_t color) {
  auto* g = new Graphic();
  g->AddRef();
  g->CreateSurface(dd, SurfaceDescription(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                          PixelFormat::Xrgb8888(), kPlacementSystem));
  FillPixels(*g->GetSurface(), color);
  return g;
}
}  // namespace

TEST(ClipBlit, DestinationEdges) {
  int32_t dx = -5, dy = 0, w = 20, h = 1, sx = 0, sy = 0;
  EXPECT_FALSE(ClipBlit(dx, dy, w, h, sx, sy, 100, 10));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(sx, 5);
  EXPECT_EQ(w, 15);
  dx = 100, w = 20;
  EXPECT_TRUE(ClipBlit(dx, dy, w, h, sx, sy, 100, 10));
  dx = -20, w = 20;
  EXPECT_TRUE(ClipBlit(dx, dy, w, h, sx, sy, 100, 10));
  dx = 90, w = 20;
  EXPECT_FALSE(ClipBlit(dx, dy, w, h, sx, sy, 100, 10));
  EXPECT_EQ(w, 10);
  // Sizes and positions at the ends of the range do not overflow.
  dx = INT32_MAX - 5, w = INT32_MAX, sx = 0;
  EXPECT_TRUE(ClipBlit(dx, dy, w, h, sx, sy, 100, 10));
  dx = -5, w = INT32_MAX, sx = INT32_MAX - 2;
  EXPECT_TRUE(ClipBlit(dx, dy, w, h, sx, sy, 100, 10));
  dx = INT32_MIN, w = INT32_MAX, sx = 0, dy = 0, h = 1;
  EXPECT_TRUE(ClipBlit(dx, dy, w, h, sx, sy, 100, 10));
}

TEST(BlitDispatch, HardwareCopyClipsAndKeys) {
  DisplayFixture display;
  Bitmap* src = MakeBitmap(display.dd, 20, 1, PixelFormat::Xrgb8888());
  Bitmap* dst = MakeBitmap(display.dd, 100, 1, PixelFormat::Xrgb8888());
  for (int x = 0; x < 20; ++x) SetPixel(*src, x, 0, static_cast<uint32_t>(x + 1));
  FillPixels(*dst, 0);
  EXPECT_EQ(BlitWholeSurface(*src, *dst, -5, 0), 0);
  for (int x = 0; x < 15; ++x) EXPECT_EQ(GetPixel(*dst, x, 0), static_cast<uint32_t>(x + 6));
  EXPECT_EQ(GetPixel(*dst, 15, 0), 0u);
  EXPECT_EQ(BlitWholeSurface(*src, *dst, 100, 0), 0);
  // A source rectangle reaching past the source is cut.
  EXPECT_EQ(HardwareBlit(*src, Rect(10, 0, 50, 1), *dst, 50, 0), 0);
  EXPECT_EQ(GetPixel(*dst, 59, 0), 20u);
  EXPECT_EQ(GetPixel(*dst, 60, 0), 0u);
  // With a colour key the key pixels are skipped.
  src->SetColorKey(0x00000003u);
  FillPixels(*dst, 0xEEu);
  EXPECT_EQ(BlitWholeSurface(*src, *dst, 0, 0), 0);
  EXPECT_EQ(GetPixel(*dst, 2, 0), 0xEEu);
  EXPECT_EQ(GetPixel(*dst, 3, 0), 4u);
  // Different depths are refused.
  Bitmap* w16 = MakeBitmap(display.dd, 4, 1, PixelFormat::Rgb565Format());
  EXPECT_EQ(BlitWholeSurface(*w16, *dst, 0, 0), DDERR_INVALIDPIXELFORMAT);
  src->Release();
  dst->Release();
  w16->Release();
}

TEST(BlitDispatch, ChoosesByFlags) {
  DisplayFixture display;
  MmxScope mmx(true);
  Graphic* g = SolidGraphic(display.dd, 2, 1, 0x00FFFFFFu);
  Bitmap* dst = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
  Mask* m = new Mask(2, 1);
  m->GetBytes()[0] = 255;
  m->GetBytes()[1] = 0;
  g->SetMask(m);

  // 0xC: the scaled mask blit even with the vector flag (a' = 254).
  g->GetBlitOptions()->flags = kBlitMaskAlpha | kBlitConstantAlpha;
  g->GetBlitOptions()->alpha = 255;
  FillPixels(*dst, 0);
  EXPECT_EQ(BlitImageAt(*g, *dst, 0, 0), 0);
  EXPECT_EQ(GetPixel(*dst, 0, 0) & 0xFF, BlendExact(255, 0, 254));
  EXPECT_EQ(GetPixel(*dst, 1, 0), 0u);
  // 0x4 with the vector flag: 255 next to 0 blends with E(s, d, 255).
  g->GetBlitOptions()->flags = kBlitMaskAlpha;
  FillPixels(*dst, 0);
  EXPECT_EQ(BlitImageAt(*g, *dst, 0, 0), 0);
  EXPECT_EQ(GetPixel(*dst, 0, 0) & 0xFF, BlendExact(255, 0, 255));
  // 0x8 on a keyed source: key pixels are skipped.
  g->GetSurface()->SetColorKey(0x00FFFFFFu);
  g->GetBlitOptions()->flags = kBlitConstantAlpha;
  g->GetBlitOptions()->alpha = 100;
  FillPixels(*dst, 0x11u);
  EXPECT_EQ(BlitImageAt(*g, *dst, 0, 0), 0);
  EXPECT_EQ(GetPixel(*dst, 0, 0), 0x11u);
  // No flags on a keyed source: the keyed copy.
  g->GetBlitOptions()->flags = 0;
  EXPECT_EQ(BlitImageAt(*g, *dst, 0, 0), 0);
  EXPECT_EQ(GetPixel(*dst, 1, 0), 0x11u);
  g->Release();
  dst->Release();
}

// Flag 0x4 without a mask, or a Graphic without a surface: E_FAIL, the flag
// goes up and nothing is drawn.
TEST(BlitDispatch, RefusesMissingSurfaceOrMask) {
  DisplayFixture display;
  Graphic* g = SolidGraphic(display.dd, 2, 1, 0x00FFFFFFu);
  Bitmap* dst = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
  FillPixels(*dst, 0);
  g->GetBlitOptions()->flags = kBlitMaskAlpha;
  ClearDirectDrawError();
  EXPECT_EQ(BlitImageAt(*g, *dst, 0, 0), E_FAIL);
  EXPECT_TRUE(GetDirectDrawError());
  EXPECT_EQ(GetPixel(*dst, 0, 0), 0u);
  Graphic empty;
  ClearDirectDrawError();
  EXPECT_EQ(BlitImageAt(empty, *dst, 0, 0), E_FAIL);
  EXPECT_TRUE(GetDirectDrawError());
  // A Bitmap whose creation failed.
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_INVALIDPARAMS);
  Graphic broken;
  broken.CreateSurface(display.dd, SurfaceDescription(2, 1, PixelFormat::Xrgb8888(), kPlacementSystem));
  ClearDirectDrawError();
  EXPECT_EQ(BlitImageAt(broken, *dst, 0, 0), E_FAIL);
  EXPECT_TRUE(GetDirectDrawError());
  ClearDirectDrawError();
  g->Release();
  dst->Release();
}

TEST(BlitDispatch, ClippedToARectangle) {
  DisplayFixture display;
  Graphic* src = SolidGraphic(display.dd, 10, 1, 0);
  for (int x = 0; x < 10; ++x) SetPixel(*src->GetSurface(), x, 0, static_cast<uint32_t>(x + 1));
  Graphic* dst = SolidGraphic(display.dd, 20, 1, 0);
  BlitImageClippedWhole(*src, *dst, 0, 0, Rect(15, 0, 5, 1));
  for (int x = 0; x < 20; ++x) EXPECT_EQ(GetPixel(*dst->GetSurface(), x, 0), 0u);
  // The clip covers the right half: the source x moves with the destination.
  BlitImageClippedWhole(*src, *dst, 2, 0, Rect(7, 0, 10, 1));
  EXPECT_EQ(GetPixel(*dst->GetSurface(), 6, 0), 0u);
  EXPECT_EQ(GetPixel(*dst->GetSurface(), 7, 0), 6u);
  EXPECT_EQ(GetPixel(*dst->GetSurface(), 11, 0), 10u);
  // Extreme sizes clip without overflowing.
  BlitImageClipped(*src, 0, 0, *dst, INT32_MAX - 1, 0, INT32_MAX, INT32_MAX, Rect(0, 0, INT32_MAX, INT32_MAX));
  BlitImageClipped(*src, INT32_MAX, 0, *dst, INT32_MIN, 0, INT32_MAX, 1, Rect(INT32_MIN, 0, INT32_MAX, 1));
  DrawRectOutline(*dst->GetSurface(), 5, 0, INT32_MAX, INT32_MAX, 0x1);
  EXPECT_EQ(GetPixel(*dst->GetSurface(), 5, 0), 1u);
  src->Release();
  dst->Release();
}

TEST(BlitDispatch, FormatMismatchOnlyRaisesTheFlag) {
  DisplayFixture display;
  Graphic* g = SolidGraphic(display.dd, 2, 1, 0);
  Bitmap* dst = MakeBitmap(display.dd, 2, 1, PixelFormat::Rgb565Format());
  SetDisplayFormatMismatchTest([] { return true; });
  int creates = ddraw::CallCount(ddraw::Call::CreateSurface);
  AdvanceFallbackFrame();
  ClearDirectDrawError();
  EXPECT_EQ(BlitImageAt(*g, *dst, 0, 0), DDERR_INVALIDPIXELFORMAT);
  EXPECT_TRUE(GetDirectDrawError());
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::CreateSurface), creates);
  SetDisplayFormatMismatchTest(nullptr);
  ClearDirectDrawError();
  g->Release();
  dst->Release();
}

TEST(DirectDrawErrorName, Names) {
  EXPECT_EQ(DirectDrawErrorName(0), "DD_OK");
  EXPECT_EQ(DirectDrawErrorName(static_cast<HRESULT>(0x887601C2u)), "DDERR_SURFACELOST");
  EXPECT_EQ(DirectDrawErrorName(static_cast<HRESULT>(0x8007000Eu)), "DDERR_OUTOFMEMORY");
  EXPECT_EQ(DirectDrawErrorName(static_cast<HRESULT>(0x88760091u)), "DDERR_INVALIDPIXELFORMAT");
  EXPECT_EQ(DirectDrawErrorName(1), "UNSPECIFIED");
  EXPECT_EQ(DirectDrawErrorNameCount(), 111u);
}
