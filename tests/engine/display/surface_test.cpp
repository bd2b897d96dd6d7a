// Surfaces: descriptions, creation with its fallbacks, colour keys, loss and
// recreation, masks.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "engine/app/GameException.h"
#include "engine/display/Fills.h"

using namespace platform;

TEST(SurfaceDescription, PitchKeyAndReset) {
  SurfaceDescription d(10, 4, PixelFormat::Rgb565Format());
  EXPECT_EQ(d.ComputePitch(), S_OK);
  EXPECT_EQ(d.pitch, 20);
  SurfaceDescription none(10, 4);
  EXPECT_EQ(none.ComputePitch(), E_FAIL);
  EXPECT_EQ(none.pitch, 0);
  d.SetColorKey(0x00FF00FFu);
  EXPECT_EQ(d.colorKeyPixel, 0xF81Fu);
  SurfaceDescription copy(d);
  EXPECT_TRUE(copy.HasColorKey());
  EXPECT_EQ(copy.colorKeyPixel, 0xF81Fu);
  d.SetColorKey(nullptr);
  EXPECT_FALSE(d.HasColorKey());
  EXPECT_EQ(d.colorKeyPixel, 0u);
  EXPECT_TRUE(copy.HasColorKey());
  copy.Reset();
  EXPECT_EQ(copy.width, 0u);
  EXPECT_FALSE(copy.HasColorKey());
  EXPECT_EQ(copy.pixelFormat.kind, Other);
}

TEST(Bitmap, TakesTheDisplayFormatWithoutOne) {
  DisplayFixture display;
  ddraw::SetDesktopFormat(ddraw::Format::Rgb565);
  Bitmap* b = MakeBitmap(display.dd, 7, 3, PixelFormat());
  EXPECT_EQ(b->GetDescription().pixelFormat.kind, Rgb565);
  EXPECT_EQ(b->GetDescription().pixelFormat.bitsPerPixel, 16);
  EXPECT_EQ(b->GetDescription().pitch, 16 + 12);  // row rounded to 4 bytes, plus padding
  EXPECT_EQ(b->GetDescription().kind, kSurfaceKindBitmap);
  b->Release();
}

TEST(Bitmap, CreationFallbacks) {
  DisplayFixture display;
  const SurfaceDescription video(16, 16, PixelFormat::Xrgb8888(), kPlacementVideo);
  const SurfaceDescription system(16, 16, PixelFormat::Xrgb8888(), kPlacementSystem);

  // Out of video memory: system memory, no error.
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 1, DDSCAPS_VIDEOMEMORY);
  Bitmap fallback(display.dd, video);
  ASSERT_TRUE(fallback.HasSurface());
  EXPECT_EQ(fallback.GetCreateResult(), 0);
  DDSURFACEDESC2 desc;
  desc.dwSize = kDdSurfaceDescSize;
  fallback.GetDirectDrawSurface()->GetSurfaceDesc(&desc);
  EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);

  // Too big in system memory: the error, no second try.
  int calls = ddraw::CallCount(ddraw::Call::CreateSurface);
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_TOOBIGSIZE, 1);
  Bitmap tooBig(display.dd, system);
  EXPECT_FALSE(tooBig.HasSurface());
  EXPECT_EQ(tooBig.GetCreateResult(), DDERR_TOOBIGSIZE);
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::CreateSurface), calls + 1);
  EXPECT_EQ(tooBig.Fill(0), E_FAIL);
  EXPECT_EQ(tooBig.Lock(), E_FAIL);
  EXPECT_EQ(tooBig.GetBits(), nullptr);
  EXPECT_EQ(tooBig.Recreate(), E_FAIL);
  EXPECT_EQ(tooBig.RestoreSurface(), 0);

  // Too big in video memory: tried again in system memory.
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_TOOBIGWIDTH, 1);
  Bitmap retried(display.dd, video);
  EXPECT_TRUE(retried.HasSurface());

  // Out of memory: the game's memory message.
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_OUTOFMEMORY, 2);
  try {
    Bitmap none(display.dd, video);
    FAIL() << "no exception";
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "ERROR - There is not enough memory to continue the game!\n");
    EXPECT_EQ(e.GetCode(), 0);
  }
  ddraw::ClearFaults();
  // A real allocation that cannot be had ends the same way.
  ddraw::SetMaxSurfaceSide(1 << 20);
  EXPECT_THROW(Bitmap(display.dd, SurfaceDescription(100000, 100000, PixelFormat::Xrgb8888(),
                                                     kPlacementSystem)),
               GameTextException);
}

TEST(Bitmap, ColorKeyFollowsTheFormat) {
  DisplayFixture display;
  ddraw::SetDesktopFormat(ddraw::Format::Rgb565);
  SurfaceDescription d(4, 4, PixelFormat(), kPlacementVideo);
  d.SetColorKey(0x00FF00FFu);  // set before the surface exists
  Bitmap b(display.dd, d);
  DDCOLORKEY key;
  ASSERT_EQ(b.GetDirectDrawSurface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xF81Fu);
  EXPECT_EQ(b.GetDescription().colorKeyPixel, 0xF81Fu);
  // The display goes to 32 bits: the recreated surface gets the key anew.
  ddraw::SetDesktopFormat(ddraw::Format::Xrgb8888);
  ASSERT_EQ(b.Recreate(), 0);
  EXPECT_EQ(b.GetDescription().pixelFormat.bitsPerPixel, 32);
  ASSERT_EQ(b.GetDirectDrawSurface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0x00FF00FFu);
  EXPECT_EQ(b.GetDescription().colorKeyPixel, 0x00FF00FFu);
  b.SetColorKey(nullptr);
  EXPECT_FALSE(b.GetDescription().HasColorKey());
  EXPECT_EQ(b.GetDirectDrawSurface()->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
}

TEST(Bitmap, LostSurfaceIsRecreatedByItsRestore) {
  DisplayFixture display;
  auto* b = new Bitmap(display.dd, SurfaceDescription(4, 4, PixelFormat::Xrgb8888(), kPlacementVideo));
  b->AddRef();
  ddraw::LoseSurfaces();
  EXPECT_EQ(b->Lock(), DDERR_SURFACELOST);
  b->Restore();
  EXPECT_EQ(b->GetDirectDrawSurface()->IsLost(), DD_OK);
  EXPECT_EQ(b->Lock(), 0);
  b->Unlock();
  b->Release();
}

TEST(Bitmap, WrapsAndFills) {
  DisplayFixture display;
  DDSURFACEDESC2 request;
  request.dwSize = kDdSurfaceDescSize;
  request.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  request.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  request.dwWidth = 3;
  request.dwHeight = 2;
  IDirectDrawSurface7* raw = nullptr;
  ASSERT_EQ(display.dd->CreateSurface(&request, &raw, nullptr), DD_OK);
  auto* wrapped = new Bitmap(raw);
  raw->Release();
  wrapped->AddRef();
  EXPECT_TRUE(wrapped->IsWrapped());
  EXPECT_EQ(wrapped->GetWidth(), 3u);
  EXPECT_EQ(wrapped->GetDescription().pixelFormat.kind, Bits32);
  EXPECT_EQ(wrapped->Fill(0x00123456u), 0);
  EXPECT_EQ(GetPixel(*wrapped, 2, 1), 0x00123456u);
  ddraw::InjectFault(ddraw::Call::Blt, DDERR_SURFACELOST);
  EXPECT_EQ(wrapped->Fill(0), DDERR_SURFACELOST);
  wrapped->Release();
}

TEST(Mask, BufferAndFill) {
  Mask m(3, 2);
  EXPECT_EQ(m.GetDescription().pitch, 3);
  EXPECT_EQ(m.GetDescription().kind, kSurfaceKindMask);
  EXPECT_EQ(m.GetDescription().pixelFormat.bitsPerPixel, 8);
  EXPECT_EQ(m.Fill(0x00000080u), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.GetBytes()[i], 0x80);
  EXPECT_EQ(m.Fill(0x00010203u), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.GetBytes()[i], 0x03);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reports a failed allocation itself
  EXPECT_THROW(Mask(1u << 20, 1u << 20), GameTextException);
#endif
}
