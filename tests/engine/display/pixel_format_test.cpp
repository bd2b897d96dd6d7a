// Pixel formats: shifts, losses, kinds, the truncating conversions and the
// format names.
#include <gtest/gtest.h>

#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "platform/DirectDraw.h"

TEST(PixelFormat, ShiftsLossesAndKinds) {
  PixelFormat f565 = PixelFormat::Rgb565Format();
  EXPECT_EQ(f565.redShift, 11);
  EXPECT_EQ(f565.redLoss, 3);
  EXPECT_EQ(f565.greenShift, 5);
  EXPECT_EQ(f565.greenLoss, 2);
  EXPECT_EQ(f565.blueShift, 0);
  EXPECT_EQ(f565.blueLoss, 3);
  EXPECT_EQ(f565.alphaShift, 0);
  EXPECT_EQ(f565.alphaLoss, 8);
  EXPECT_EQ(f565.kind, Rgb565);
  PixelFormat f555 = PixelFormat::Rgb555Format();
  EXPECT_EQ(f555.redShift, 10);
  EXPECT_EQ(f555.greenLoss, 3);
  EXPECT_EQ(f555.kind, Rgb555);
  PixelFormat x32 = PixelFormat::Xrgb8888();
  EXPECT_EQ(x32.redShift, 16);
  EXPECT_EQ(x32.redLoss, 0);
  EXPECT_EQ(x32.alphaLoss, 8);
  EXPECT_EQ(x32.kind, Bits32);

  struct Case {
    uint32_t a, r, g, b;
    int32_t bits;
    PixelKind kind;
  };
  const Case cases[] = {
      {0x8000, 0x7C00, 0x03E0, 0x001F, 16, Rgb555},  // alpha takes no part
      {0xF000, 0x0F00, 0x00F0, 0x000F, 16, Other16},
      {0xFF, 0xFF, 0xFF, 0xFF, 8, Other},
      {0, 0xFF, 0xFF00, 0xFF0000, 24, Bits24},
  };
  for (const Case& c : cases) {
    PixelFormat f;
    f.Set(c.a, c.r, c.g, c.b, c.bits);
    EXPECT_EQ(f.kind, c.kind) << c.bits;
  }
  PixelFormat fresh;
  EXPECT_EQ(fresh.kind, Other);
  EXPECT_EQ(fresh.bitsPerPixel, 0);
  platform::DDPIXELFORMAT fifteen;
  fifteen.dwRGBBitCount = 15;
  fifteen.dwRBitMask = 0x7C00;
  fifteen.dwGBitMask = 0x03E0;
  fifteen.dwBBitMask = 0x001F;
  PixelFormat f15;
  f15.SetFromDirectDraw(fifteen);
  EXPECT_EQ(f15.bitsPerPixel, 0);
  EXPECT_EQ(f15.kind, Other);
}

TEST(PixelFormat, Conversions) {
  const PixelFormat f565 = PixelFormat::Rgb565Format();
  uint32_t a, r, g, b;
  UnpackPixel(f565, 0xFFFF, a, r, g, b);
  EXPECT_EQ(r, 248u);
  EXPECT_EQ(g, 252u);
  EXPECT_EQ(b, 248u);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(PixelToColor(f565, 0xFFFF), 0x00F8FCF8u);
  EXPECT_EQ(ColorToPixel(0xFFFFFFFFu, f565), 0xFFFFu);
  EXPECT_EQ(ColorToPixel(0x00F8FCF8u, f565), 0xFFFFu);
  EXPECT_EQ(ColorToPixel(0x00123456u, f565), 0x11AAu);
  EXPECT_EQ(ColorToPixel(0x80FF0000u, PixelFormat::Xrgb8888()), 0x00FF0000u);
  EXPECT_EQ(ColorToPixel(0x01020408u, PixelFormat::MaskFormat()), 0x0Fu);
  EXPECT_EQ(PixelToColor(PixelFormat::Argb8888(), 0x80112233u), 0x80112233u);
  // PackPixel takes channels beyond 8 bits; the mask keeps what fits.
  EXPECT_EQ(PackPixel(PixelFormat::Xrgb8888(), 0, 0x1FF, 0, 0), 0x00FF0000u);
}

TEST(PixelFormat, Names) {
  EXPECT_EQ(PixelFormatName(PixelFormat::Rgb565Format()), "R5G6B5");
  EXPECT_EQ(PixelFormatName(PixelFormat::Rgb555Format()), "R5G5B5");
  EXPECT_EQ(PixelFormatName(PixelFormat::Argb8888()), "R8G8B8");
  PixelFormat bgr;
  bgr.Set(0, 0xFF, 0xFF00, 0xFF0000, 24);
  EXPECT_EQ(PixelFormatName(bgr), "B8G8R8");
  PixelFormat grb;
  grb.Set(0, 0x0F0, 0xF00, 0x00F, 16);
  EXPECT_EQ(PixelFormatName(grb), "G4R4B4");
  PixelFormat empty;
  empty.Set(0, 0, 0, 0, 0);
  EXPECT_EQ(PixelFormatName(empty), "???");
}
