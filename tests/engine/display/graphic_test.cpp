// Graphic: held surfaces, checker masks, restores once per frame, and the
// rebuild after a change of display depth.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"

using namespace platform;

namespace {
IDirectDraw7* g_display = nullptr;
IDirectDraw7* ActiveDisplay() { return g_display; }

// A Graphic loaded from a 32-bit ARGB source, as images are.
Graphic* LoadedGraphic(IDirectDraw7* dd, uint32_t width, uint32_t height) {
  auto* g = new Graphic();
  g->AddRef();
  Bitmap* source = MakeBitmap(dd, width, height, PixelFormat::Argb8888());
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      SetPixel(*source, static_cast<int32_t>(x), static_cast<int32_t>(y), 0xFF000000u | (x << 19) | (y << 11) | 0x80);
  g->SetSource(source);
  source->Release();
  SurfaceDescription display(0, 0, PixelFormat(), kPlacementVideo);
  display.SetColorKey(0x00FF00FFu);
  EXPECT_EQ(g->CreateSurfaceFromSource(dd, display), 0);
  return g;
}
}  // namespace

TEST(Graphic, HoldsAndSwapsCountedObjects) {
  DisplayFixture display;
  Graphic g;
  Mask* m = new Mask(2, 2);
  g.SetMask(m);
  EXPECT_EQ(m->GetRefCount(), 1);
  g.SetMask(m);  // the held object again changes nothing
  EXPECT_EQ(m->GetRefCount(), 1);
  EXPECT_EQ(g.CreateSurfaceFromSource(display.dd, SurfaceDescription()), E_FAIL);
  EXPECT_EQ(g.GetSurface(), nullptr);
  EXPECT_EQ(g.CopySourceToSurface(), E_FAIL);
  g.SetMask(nullptr);
  EXPECT_EQ(g.GetMask(), nullptr);
  EXPECT_EQ(g.GetBlitOptions()->flags, 0u);
}

TEST(Graphic, CheckerMask) {
  DisplayFixture display;
  Graphic g;
  g.CreateSurface(display.dd, SurfaceDescription(16, 16, PixelFormat::Xrgb8888(), kPlacementSystem));
  ASSERT_EQ(g.CreateCheckerMask(), 0);
  const uint8_t* bytes = g.GetMask()->GetBytes();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(bytes[y * 16 + x], ((x < 8) == (y < 8)) ? 128 : 64);
  Graphic empty;
  EXPECT_EQ(empty.CreateCheckerMask(), 0);
  EXPECT_EQ(empty.GetMask()->GetWidth(), 0u);
}

// Two failed blits in one frame restore the Graphic once; a third in the
// next frame restores it again. The flag goes up each time.
TEST(Graphic, LostSurfaceRestoresOncePerFrame) {
  DisplayFixture display;
  Graphic* g = LoadedGraphic(display.dd, 4, 4);
  Bitmap* target = MakeBitmap(display.dd, 8, 8, PixelFormat::Xrgb8888());
  ddraw::LoseSurfaces();
  int creates = ddraw::CallCount(ddraw::Call::CreateSurface);
  ClearDirectDrawError();
  EXPECT_EQ(BlitImageAt(*g, *target, 0, 0), DDERR_SURFACELOST);
  EXPECT_TRUE(GetDirectDrawError());
  // Restoring recreated the Graphic's video-memory surface; the target, in
  // system memory, was not lost.
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::CreateSurface), creates + 1);
  ddraw::LoseSurfaces();
  EXPECT_EQ(BlitImageAt(*g, *target, 0, 0), DDERR_SURFACELOST);
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::CreateSurface), creates + 1);
  AdvanceFallbackFrame();
  ClearDirectDrawError();
  EXPECT_EQ(BlitImageAt(*g, *target, 0, 0), DDERR_SURFACELOST);
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::CreateSurface), creates + 2);
  // Restored: the next blit draws the picture.
  EXPECT_EQ(BlitImageAt(*g, *target, 0, 0), 0);
  EXPECT_EQ(GetPixel(*target, 3, 2), (3u << 19) | (2u << 11) | 0x80);
  g->Release();
  target->Release();
}

// From 16 to 32 bits: every Bitmap is recreated once, in 32 bits, with its
// picture and its colour key converted anew; mask and blit options stay.
TEST(Graphic, DepthChangeRebuildsOnce) {
  DisplayFixture display;
  g_display = display.dd;
  SetActiveDirectDrawSource(ActiveDisplay);
  ddraw::SetDesktopFormat(ddraw::Format::Rgb565);
  Graphic* g = LoadedGraphic(display.dd, 4, 4);
  g->CreateCheckerMask();
  g->GetBlitOptions()->flags = kBlitMaskAlpha;
  Mask* mask = g->GetMask();
  ASSERT_EQ(g->GetSurface()->GetDescription().pixelFormat.kind, Rgb565);
  EXPECT_EQ(g->GetSurface()->GetDescription().colorKeyPixel, 0xF81Fu);

  ddraw::SetDesktopFormat(ddraw::Format::Xrgb8888);
  AdvanceFallbackFrame();
  int creates = ddraw::CallCount(ddraw::Call::CreateSurface);
  g->CheckRestore();
  g->CheckRestore();
  g->GetSurface()->CheckRestore();
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::CreateSurface), creates + 1);
  const SurfaceDescription& d = g->GetSurface()->GetDescription();
  EXPECT_EQ(d.pixelFormat.kind, Bits32);
  EXPECT_EQ(d.colorKeyPixel, 0x00FF00FFu);
  EXPECT_EQ(GetPixel(*g->GetSurface(), 3, 2), (3u << 19) | (2u << 11) | 0x80);
  EXPECT_EQ(g->GetMask(), mask);
  EXPECT_EQ(g->GetBlitOptions()->flags, kBlitMaskAlpha);
  SetActiveDirectDrawSource(nullptr);
  g->Release();
}
