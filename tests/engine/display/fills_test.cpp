// Fills, lines, inversion, converting copies, mask combination and tints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "DisplayTestSupport.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Blitters.h"
#include "engine/display/Fills.h"

using namespace platform;

TEST(Fills, ColorThroughMask) {
  DisplayFixture display;
  Bitmap* b = MakeBitmap(display.dd, 4, 2, PixelFormat::Xrgb8888());
  FillPixels(*b, 0);
  Mask m(4, 2);
  m.Fill(255);
  // Alpha 255 and mask 255 blend with a' = 254: black under white is 0xFDFDFD.
  ASSERT_EQ(FillColorThroughMask(*b, m, 0, 0, 4, 2, 0, 0, 0x00FFFFFFu, 255), 0);
  EXPECT_EQ(GetPixel(*b, 3, 1) & 0xFFFFFF, 0xFDFDFDu);
  FillPixels(*b, 0x00102030u);
  ASSERT_EQ(FillColorThroughMask(*b, m, 0, 0, 4, 2, 0, 0, 0x00FFFFFFu, 0), 0);
  EXPECT_EQ(GetPixel(*b, 0, 0), 0x00102030u);
  // Clipped to the destination and to the mask.
  std::vector<uint8_t> before = RawBytes(*b);
  EXPECT_EQ(FillColorThroughMask(*b, m, 0, 0, 4, 2, 4, 0, 0x00FFFFFFu, 255), 0);
  EXPECT_EQ(FillColorThroughMask(*b, m, 3, 0, 4, 2, 0, 0, 0x00FFFFFFu, 255), 0);
  EXPECT_NE(GetPixel(*b, 0, 0), 0x00102030u);
  EXPECT_EQ(GetPixel(*b, 1, 0), 0x00102030u);
  (void)before;
  // RGB565 pairs: equal a' blend with P.
  Bitmap* w = MakeBitmap(display.dd, 3, 1, PixelFormat::Rgb565Format());
  FillPixels(*w, (19u << 11) | (19u << 5) | 19u);
  Mask full(3, 1);
  full.Fill(255);
  ASSERT_EQ(FillColorThroughMask(*w, full, 0, 0, 3, 1, 0, 0, (20u << 11) | (20u << 5) | 20u, 255), 0);
  uint32_t paired = BlendPaired(20, 19, 254), exact = BlendExact(20, 19, 254);
  EXPECT_EQ(GetPixel(*w, 0, 0), (paired << 11) | (paired << 5) | paired);
  EXPECT_EQ(GetPixel(*w, 2, 0), (exact << 11) | (exact << 5) | exact);
  // The whole-mask form covers exactly the mask's rectangle at (x, y).
  Bitmap* whole = MakeBitmap(display.dd, 4, 3, PixelFormat::Xrgb8888());
  FillPixels(*whole, 0);
  Mask shape(2, 2);
  shape.Fill(255);
  ASSERT_EQ(shape.FillColorThroughMaskWhole(*whole, 1, 1, 0x00FFFFFFu, 255), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(GetPixel(*whole, x, y) & 0xFFFFFF, (x >= 1 && x <= 2 && y >= 1) ? 0xFDFDFDu : 0u)
          << x << "," << y;
  whole->Release();
  ddraw::InjectFault(ddraw::Call::Lock, DDERR_SURFACELOST);
  ClearDirectDrawError();
  EXPECT_EQ(FillColorThroughMask(*w, full, 0, 0, 3, 1, 0, 0, 0, 255), DDERR_SURFACELOST);
  EXPECT_FALSE(GetDirectDrawError());  // returned, not recorded
  b->Release();
  w->Release();
}

TEST(Fills, RectanglesAndLines) {
  DisplayFixture display;
  Bitmap* b = MakeBitmap(display.dd, 8, 8, PixelFormat::Xrgb8888());
  FillPixels(*b, 0);
  FillRect(*b, -3, 0, 5, 1, 0x00FFFFFFu);
  EXPECT_EQ(GetPixel(*b, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(GetPixel(*b, 1, 0), 0x00FFFFFFu);
  EXPECT_EQ(GetPixel(*b, 2, 0), 0u);

  FillPixels(*b, 0);
  DrawRectOutline(*b, 0, 0, 1, 1, 0x1);
  int set = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) set += GetPixel(*b, x, y) != 0;
  EXPECT_EQ(set, 1);

  // (-2, -2, 5, 5): only the bottom and right edges, rows/columns 0..2.
  FillPixels(*b, 0);
  DrawRectOutline(*b, -2, -2, 5, 5, 0x1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool edge = (y == 2 && x <= 2) || (x == 2 && y <= 2);
      EXPECT_EQ(GetPixel(*b, x, y) != 0, edge) << x << "," << y;
    }
  // (1, 1, 0, 3): no horizontal edge, vertical edges at columns 1 and 0.
  FillPixels(*b, 0);
  DrawRectOutline(*b, 1, 1, 0, 3, 0x1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool edge = (x == 1 || x == 0) && y >= 1 && y <= 3;
      EXPECT_EQ(GetPixel(*b, x, y) != 0, edge) << x << "," << y;
    }

  // Alpha fill with the exact blend, the top byte kept.
  FillPixels(*b, 0xAB000000u);
  FillRectAlpha(*b, 0, 0, 8, 8, 0x00FF8000u, 128);
  EXPECT_EQ(GetPixel(*b, 5, 5), 0xAB000000u | (BlendExact(255, 0, 128) << 16) | (BlendExact(0x80, 0, 128) << 8));

  // Inversion, clipped.
  FillPixels(*b, 0x00FF00FFu);
  InvertRect(*b, 6, 6, 5, 5);
  EXPECT_EQ(GetPixel(*b, 7, 7), 0xFF00FF00u);
  EXPECT_EQ(GetPixel(*b, 5, 7), 0x00FF00FFu);

  // A lock failure raises the frame's flag and draws nothing.
  ClearDirectDrawError();
  ddraw::InjectFault(ddraw::Call::Lock, DDERR_SURFACELOST);
  EXPECT_EQ(FillRect(*b, 0, 0, 8, 8, 0), 0);
  EXPECT_TRUE(GetDirectDrawError());
  EXPECT_EQ(GetPixel(*b, 0, 0), 0x00FF00FFu);
  ClearDirectDrawError();
  b->Release();
}

TEST(Fills, ConvertCopy) {
  DisplayFixture display;
  Bitmap* s555 = MakeBitmap(display.dd, 2, 1, PixelFormat::Rgb555Format());
  Bitmap* d565 = MakeBitmap(display.dd, 2, 1, PixelFormat::Rgb565Format());
  SetPixel(*s555, 0, 0, 17u << 5);  // green 17 of 31
  ConvertCopyWholeSurface(*s555, *d565, 0, 0);
  EXPECT_EQ((GetPixel(*d565, 0, 0) >> 5) & 63, 34u);
  Bitmap* s32 = MakeBitmap(display.dd, 2, 1, PixelFormat::Argb8888());
  Bitmap* x32 = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
  SetPixel(*s32, 0, 0, 0xFFFFFFFFu);
  ConvertCopyWholeSurface(*s32, *d565, 0, 0);
  ConvertCopyWholeSurface(*d565, *x32, 0, 0);
  EXPECT_EQ(GetPixel(*x32, 0, 0), 0x00F8FCF8u);
  ConvertCopyWholeSurface(*s32, *x32, 1, 0);
  EXPECT_EQ(GetPixel(*x32, 1, 0), 0x00FFFFFFu);  // no alpha channel in the display format
  // Between identical formats the bits outside the channels are dropped too.
  Bitmap* t555 = MakeBitmap(display.dd, 2, 1, PixelFormat::Rgb555Format());
  SetPixel(*s555, 1, 0, 0x9234u);
  ConvertCopyWholeSurface(*s555, *t555, 0, 0);
  EXPECT_EQ(GetPixel(*t555, 1, 0), 0x1234u);
  Bitmap* y32 = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
  SetPixel(*x32, 0, 0, 0xAB123456u);
  ConvertCopyWholeSurface(*x32, *y32, 0, 0);
  EXPECT_EQ(GetPixel(*y32, 0, 0), 0x00123456u);
  t555->Release();
  y32->Release();
  s555->Release();
  d565->Release();
  s32->Release();
  x32->Release();
}

// A 32-bit source whose channels are whole bytes converts through tables:
// each pixel is still PackPixel of what UnpackPixel takes out of it, for
// every pair of formats, clipped and at offsets.
TEST(Fills, ConvertCopyOfByteChannelsPacksEveryChannel) {
  DisplayFixture display;
  auto format = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b, int32_t bits) {
    PixelFormat f;
    f.Set(a, r, g, b, bits);
    return f;
  };
  const PixelFormat sources[] = {PixelFormat::Argb8888(), PixelFormat::Xrgb8888(),
                                 format(0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 32),
                                 format(0x000000FFu, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 32)};
  const PixelFormat targets[] = {PixelFormat::Rgb565Format(), PixelFormat::Rgb555Format(),
                                 PixelFormat::Xrgb8888(), PixelFormat::Argb8888(),
                                 format(0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 32),
                                 format(0xF000, 0x0F00, 0x00F0, 0x000F, 16)};
  std::mt19937 random(7);
  for (size_t si = 0; si < std::size(sources); ++si) {
    for (size_t ti = 0; ti < std::size(targets); ++ti) {
      const PixelFormat& sf = sources[si];
      const PixelFormat& tf = targets[ti];
      Bitmap* source = MakeBitmap(display.dd, 7, 5, sf);
      Bitmap* target = MakeBitmap(display.dd, 6, 4, tf);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) SetPixel(*source, x, y, static_cast<uint32_t>(random()));
      const uint32_t fill = tf.bitsPerPixel == 16 ? 0x5A5Au : 0x5A5A5A5Au;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(*target, x, y, fill);
      // Five columns from (1, 1) land at (2, 1): the last column is clipped.
      ConvertCopy(*source, 1, 1, 5, 3, *target, 2, 1);
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
          uint32_t expected = fill;
          if (y >= 1 && x >= 2) {
            uint32_t a, r, g, b;
            UnpackPixel(sf, GetPixel(*source, x - 1, y), a, r, g, b);
            expected = PackPixel(tf, a, r, g, b);
          }
          EXPECT_EQ(GetPixel(*target, x, y), expected)
              << "source " << si << " target " << ti << " at " << x << "," << y;
        }
      }
      source->Release();
      target->Release();
    }
  }
}

TEST(Fills, CombineMasks) {
  struct Case {
    int32_t op;
    uint8_t d, s;
    uint8_t expected;
  };
  const Case cases[] = {
      {kMaskOpCopy, 10, 200, 200},           {kMaskOpMax, 10, 200, 200},
      {kMaskOpMin, 10, 200, 10},             {kMaskOpMultiply, 128, 128, 64},
      {kMaskOpSubtract, 10, 200, 0},         {kMaskOpSubtract, 200, 10, 190},
      {kMaskOpSubtractInverse, 77, 255, 77}, {kMaskOpSubtractInverse, 77, 0, 0},
      {kMaskOpAdd, 200, 100, 44},            {2, 10, 200, 10},
      {4, 10, 200, 10},                      {0, 10, 200, 10},
  };
  for (const Case& c : cases) {
    Mask s(1, 1), d(1, 1);
    s.GetBytes()[0] = c.s;
    d.GetBytes()[0] = c.d;
    CombineMaskWhole(c.op, s, d, 0, 0);
    EXPECT_EQ(d.GetBytes()[0], c.expected) << "op " << c.op;
  }
  Mask s(2, 1), d(2, 1);
  s.GetBytes()[0] = 200;
  s.GetBytes()[1] = 200;
  d.Fill(0);
  CombineMaskScaled(kMaskOpCopy, s, Rect(0, 0, 2, 1), d, 0, 0, 2.0f);
  EXPECT_EQ(d.GetBytes()[0], 144);
  d.Fill(100);
  CombineMaskScaled(kMaskOpMax, s, Rect(0, 0, 2, 1), d, 0, 0, 0.8f);
  EXPECT_EQ(d.GetBytes()[0], 160);
  // Clipped on both masks: nothing outside either buffer.
  Mask big(4, 4), small(2, 2);
  big.Fill(1);
  small.Fill(9);
  CombineMask(kMaskOpCopy, small, 0, 0, 4, 4, big, 3, 3);
  EXPECT_EQ(big.GetBytes()[15], 9);
  EXPECT_EQ(big.GetBytes()[14], 1);
  FillMaskRect(big, 2, 2, 9, 9, 7);
  EXPECT_EQ(big.GetBytes()[10], 7);
  EXPECT_EQ(big.GetBytes()[9], 1);
  InvertMaskRect(big, -1, -1, 2, 2);
  EXPECT_EQ(big.GetBytes()[0], 254);
  EXPECT_EQ(big.GetBytes()[1], 1);
}

TEST(Fills, TintAndColorize) {
  DisplayFixture display;
  Bitmap* b = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
  SetPixel(*b, 0, 0, 0x00FFFFFFu);
  SetPixel(*b, 1, 0, 0x00000000u);
  TintSurface(*b, 0x000000u, 1.0f);
  EXPECT_EQ(GetPixel(*b, 0, 0), 0u);
  EXPECT_EQ(GetPixel(*b, 1, 0), 0u);
  SetPixel(*b, 0, 0, 0x00804020u);
  ColorizeSurface(*b, 0x00FF0000u, 0);
  EXPECT_EQ(GetPixel(*b, 0, 0), 0x00804020u);
  // Strength 255 uses the full luminance: k = lum = 0x48.
  ColorizeSurface(*b, 0x00FFFFFFu, 255);
  int32_t lum = (0x80 + 0x40 + 0x20) / 3;
  auto expect = [&](int32_t c) { return c + ((255 - c) * lum) / 256; };
  EXPECT_EQ(GetPixel(*b, 0, 0), (static_cast<uint32_t>(expect(0x80)) << 16) |
                                    (static_cast<uint32_t>(expect(0x40)) << 8) |
                                    static_cast<uint32_t>(expect(0x20)));
  // 16 bits go through the format; factors above 1 clamp at 255.
  Bitmap* w = MakeBitmap(display.dd, 1, 1, PixelFormat::Rgb565Format());
  SetPixel(*w, 0, 0, 0xFFFF);
  TintSurface(*w, 0x00FFFFFFu, 3.0f);
  EXPECT_EQ(GetPixel(*w, 0, 0), 0xFFFFu);
  b->Release();
  w->Release();
}

namespace {

// TintSurface's rule written out per pixel on 0x00RRGGBB channels.
uint32_t TintReference(uint32_t color, uint32_t tint, float factor) {
  int32_t c[3] = {static_cast<int32_t>((color >> 16) & 0xFF),
                  static_cast<int32_t>((color >> 8) & 0xFF), static_cast<int32_t>(color & 0xFF)};
  const int32_t t[3] = {static_cast<int32_t>((tint >> 16) & 0xFF),
                        static_cast<int32_t>((tint >> 8) & 0xFF), static_cast<int32_t>(tint & 0xFF)};
  for (int32_t& v : c) {
    const double product = std::trunc(static_cast<double>(v) * factor);
    v = (product > 255.0 || product < 0.0) ? 255 : static_cast<int32_t>(product);
  }
  const int32_t lum = (c[0] + c[1] + c[2]) / 3;
  for (int i = 0; i < 3; ++i)
    c[i] += static_cast<int32_t>(std::floor((t[i] - c[i]) * lum / 256.0));
  return (static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) |
         static_cast<uint32_t>(c[2]);
}

}  // namespace

// FillRectAlpha keeps a 16-bit format's alpha bit in both forms: on
// ARGB1555, pixel 0xA9E5 blended with 0x7502A8 at alpha 230 gives 0xB833
// (red 21 -> 14, green 15 -> 1, blue 5 -> 19, bit 15 kept).
TEST(Fills, FillRectAlphaKeepsTheAlphaBitOfArgb1555) {
  DisplayFixture display;
  PixelFormat argb1555;
  argb1555.Set(0x8000, 0x7C00, 0x03E0, 0x001F, 16);
  for (bool scalar : {false, true}) {
    SCOPED_TRACE(scalar ? "scalar" : "vector");
    Bitmap* bitmap = MakeBitmap(display.dd, 19, 1, argb1555);
    for (int x = 0; x < 19; ++x) SetPixel(*bitmap, x, 0, 0xA9E5);
    SetVectorBlittersUseScalar(scalar);
    ASSERT_EQ(FillRectAlpha(*bitmap, 1, 0, 17, 1, 0x7502A8, 230), 0);
    SetVectorBlittersUseScalar(false);
    EXPECT_EQ(GetPixel(*bitmap, 0, 0), 0xA9E5u);
    for (int x = 1; x < 18; ++x) EXPECT_EQ(GetPixel(*bitmap, x, 0), 0xB833u) << x;
    EXPECT_EQ(GetPixel(*bitmap, 18, 0), 0xA9E5u);
    bitmap->Release();
  }
}

// The SSE2 forms of the colour fill through a mask, of FillRectAlpha and of
// the scaled mask blit give the pixels of their scalar forms on random
// pictures (mask bytes 0, 255, equal pairs and others; every width from 1 to
// 48, so tails on either side of the groups of eight), at 32 bits with and
// without alpha, RGB565, RGB555 and ARGB1555, away from the corners of the
// source, the mask and the destination (whose pixels around the rectangle
// must stay as they were); the tint's table gives the rule's pixels.
TEST(Fills, VectorFormsMatchTheScalarRules) {
  DisplayFixture display;
  std::mt19937 random(23);
  PixelFormat argb1555;
  argb1555.Set(0x8000, 0x7C00, 0x03E0, 0x001F, 16);
  const PixelFormat formats[] = {PixelFormat::Xrgb8888(), PixelFormat::Argb8888(),
                                 PixelFormat::Rgb565Format(), PixelFormat::Rgb555Format(),
                                 argb1555};
  // Where the rectangle lies in the destination, the mask and the source.
  const int dx = 3, dy = 1, mx = 2, my = 2, sx = 1, sy = 1;
  for (const PixelFormat& format : formats) {
    const uint32_t pixelMask = format.bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int width = 1; width <= 48; ++width) {
      const int height = 3;
      const auto dw = static_cast<uint32_t>(width + dx + 2),
                 dh = static_cast<uint32_t>(height + dy + 1);
      Bitmap* src =
          MakeBitmap(display.dd, static_cast<uint32_t>(width + sx + 2), height + sy + 1, format);
      Bitmap* dstA = MakeBitmap(display.dd, dw, dh, format);
      Bitmap* dstB = MakeBitmap(display.dd, dw, dh, format);
      Mask mask(static_cast<uint32_t>(width + mx + 1), height + my + 1);
      const int maskBytes = static_cast<int>(mask.GetWidth() * mask.GetHeight());
      for (int i = 0; i < maskBytes; i += 2) {
        const uint32_t kind = random() % 4;
        const uint8_t first = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(random());
        mask.GetBytes()[i] = first;
        if (i + 1 < maskBytes)
          mask.GetBytes()[i + 1] = random() % 2 == 0 ? first : static_cast<uint8_t>(random());
      }
      for (int op = 0; op < 3; ++op) {
        for (uint32_t y = 0; y < src->GetHeight(); ++y)
          for (uint32_t x = 0; x < src->GetWidth(); ++x)
            SetPixel(*src, static_cast<int>(x), static_cast<int>(y), random() & pixelMask);
        for (uint32_t y = 0; y < dh; ++y)
          for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t d = random() & pixelMask;
            SetPixel(*dstA, static_cast<int>(x), static_cast<int>(y), d);
            SetPixel(*dstB, static_cast<int>(x), static_cast<int>(y), d);
          }
        const auto alpha = static_cast<uint8_t>(op == 0 ? 255 : random());
        const uint32_t color = random();
        auto run = [&](Bitmap& dst) {
          switch (op) {
            case 0:
            case 1:
              ASSERT_EQ(FillColorThroughMask(dst, mask, mx, my, width, height, dx, dy,
                                             color & pixelMask, alpha),
                        0);
              ASSERT_EQ(BlitMaskConstantAlpha(*src, sx, sy, width, height, dst, dx, dy, mask,
                                              static_cast<uint8_t>(~alpha)),
                        0);
              break;
            default:
              FillRectAlpha(dst, dx, dy + 1, width, height - 1, color & 0xFFFFFFu, alpha);
              FillRectAlpha(dst, dx + width / 3, dy, width, 1, ~color & 0xFFFFFFu, 255);
              break;
          }
        };
        SetVectorBlittersUseScalar(false);
        run(*dstA);
        SetVectorBlittersUseScalar(true);
        run(*dstB);
        SetVectorBlittersUseScalar(false);
        for (uint32_t y = 0; y < dh; ++y)
          for (uint32_t x = 0; x < dw; ++x)
            ASSERT_EQ(GetPixel(*dstA, static_cast<int>(x), static_cast<int>(y)),
                      GetPixel(*dstB, static_cast<int>(x), static_cast<int>(y)))
                << "bits " << format.bitsPerPixel << " alpha mask " << format.alphaMask
                << " red mask " << format.redMask << " width " << width << " op " << op << " at "
                << x << "," << y;
      }
      // The tint against its rule, through the format's unpacking and packing.
      const float factors[] = {0.6f, 1.0f, 1.2f, 1.7f, 0.3333f};
      for (float factor : factors) {
        const uint32_t tint = random() & 0xFFFFFFu;
        std::vector<uint32_t> before;
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            SetPixel(*dstA, x, y, random() & pixelMask);
            before.push_back(GetPixel(*dstA, x, y));
          }
        TintSurface(*dstA, tint, factor);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            const uint32_t was = before[static_cast<size_t>(y * width + x)];
            const uint32_t expected =
                format.bitsPerPixel == 32
                    ? TintReference(was, tint, factor)
                    : ColorToPixel(TintReference(PixelToColor(format, was), tint, factor), format);
            ASSERT_EQ(GetPixel(*dstA, x, y), expected)
                << "bits " << format.bitsPerPixel << " factor " << factor << " at " << x << "," << y;
          }
      }
      src->Release();
      dstA->Release();
      dstB->Release();
    }
  }
}

namespace {

// The mask operations' rules for one destination byte d and source byte s.
uint8_t MaskRule(int32_t op, int32_t d, int32_t s) {
  switch (op) {
    case kMaskOpCopy: return static_cast<uint8_t>(s);
    case kMaskOpMax: return static_cast<uint8_t>(std::max(d, s));
    case kMaskOpMin: return static_cast<uint8_t>(std::min(d, s));
    case kMaskOpMultiply: return static_cast<uint8_t>(d * s / 256);
    case kMaskOpSubtract: return static_cast<uint8_t>(std::max(d - s, 0));
    case kMaskOpSubtractInverse: return static_cast<uint8_t>(std::max(d - (255 - s), 0));
    case kMaskOpAdd: return static_cast<uint8_t>((d + s) % 256);
    default: return static_cast<uint8_t>(d);
  }
}

}  // namespace

// The colour fill through a mask on narrow rectangles, as text draws its
// glyphs: RGB565 and RGB555 take whole rows a step where the destination's
// row and the mask hold the step's pixels after the rectangle. Every width
// from 1 to 20 at odd and even columns, odd and even heights, away from the
// edges and against the right edges of the destination and of the mask
// (where a step would reach past them), cut by the destination's clip, at
// alpha 255 and others, onto pixels with every bit at random (RGB555's top
// bit too), gives the scalar rules' pixels and changes nothing outside the
// rectangle, the rows' padding included.
TEST(Fills, NarrowColorFillsMatchTheScalarRules) {
  DisplayFixture display;
  std::mt19937 random(51);
  constexpr int kDestWidth = 40, kDestHeight = 10, kMaskWidth = 36, kMaskHeight = 9;
  // Rows like a glyph strip's: some empty, the others 0, 255, soft bytes
  // and equal pairs.
  Mask mask(kMaskWidth, kMaskHeight);
  for (int y = 0; y < kMaskHeight; ++y) {
    uint8_t* row = mask.GetBytes() + y * kMaskWidth;
    for (int x = 0; x < kMaskWidth; ++x) {
      const uint32_t kind = random() % 4;
      row[x] = y % 4 == 0 || kind == 0 ? 0
               : kind == 1             ? 255
               : kind == 2 && x > 0    ? row[x - 1]
                                       : static_cast<uint8_t>(random());
    }
  }
  auto setRaw = [](Bitmap& b, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(b.Lock(), 0);
    std::memcpy(b.GetBits(), bytes.data(), bytes.size());
    b.Unlock();
  };
  for (const PixelFormat& format : {PixelFormat::Rgb565Format(), PixelFormat::Rgb555Format()}) {
    Bitmap* dstA = MakeBitmap(display.dd, kDestWidth, kDestHeight, format);
    Bitmap* dstB = MakeBitmap(display.dd, kDestWidth, kDestHeight, format);
    std::vector<uint8_t> start = RawBytes(*dstA);
    for (int width = 1; width <= 20; ++width)
      for (int height : {1, 4, 5})
        for (int place = 0; place < 5; ++place)
          for (bool clipped : {false, true})
            for (bool opaque : {true, false}) {
              // Away from the edges at an odd and an even column; short of
              // the destination's right edge by less than a step, from the
              // mask's last row; against the destination's right and bottom
              // edges; from the end of the mask's last row.
              const int dx = place == 0 || place == 4 ? 3
                             : place == 1           ? 4
                             : place == 2           ? kDestWidth - width - 3
                                                    : kDestWidth - width;
              const int dy = place == 3 ? kDestHeight - height : place % 2;
              const int mx = place == 2 ? 5 : place == 4 ? kMaskWidth - width : place % 2 + 1;
              const int my = place == 2 || place == 4 ? kMaskHeight - height : place % 2;
              const uint8_t alpha = opaque ? 255 : static_cast<uint8_t>(1 + random() % 254);
              const uint32_t color = random() & 0xFFFFu;
              for (uint8_t& b : start) b = static_cast<uint8_t>(random());
              const Rect clip(dx + 1, dy + 1, std::max(width - 2, 1), height);
              auto run = [&](Bitmap& dst, bool scalar) {
                setRaw(dst, start);
                dst.SetClip(clipped ? &clip : nullptr);
                SetVectorBlittersUseScalar(scalar);
                EXPECT_EQ(FillColorThroughMask(dst, mask, mx, my, width, height, dx, dy, color, alpha), 0);
                SetVectorBlittersUseScalar(false);
                dst.SetClip(nullptr);
              };
              run(*dstA, false);
              run(*dstB, true);
              const std::vector<uint8_t> a = RawBytes(*dstA), b = RawBytes(*dstB);
              const auto at = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
              ASSERT_EQ(static_cast<size_t>(at), a.size())
                  << "red " << format.redMask << " width " << width << " height " << height << " at " << dx << ","
                  << dy << " from " << mx << "," << my << " clipped " << clipped << " alpha " << int{alpha}
                  << ": byte " << at << " of the pitch " << dstA->GetDescription().pitch;
            }
    dstA->Release();
    dstB->Release();
  }
}

// Every unscaled mask operation, the inversion and the subtraction from a
// shape give each byte its rule
// once, on random masks of widths either side of the 8- and 16-byte groups:
// whole masks (one run of rows) and rectangles inside larger masks, with
// the bytes around them untouched.
TEST(Fills, MaskOperationsGiveEveryByteItsRule) {
  std::mt19937 random(7);
  const int32_t ops[] = {kMaskOpCopy,     kMaskOpMax,           kMaskOpMin,          kMaskOpMultiply,
                         kMaskOpSubtract, kMaskOpSubtractInverse, kMaskOpAdd};
  auto fill = [&](Mask& m) {
    for (uint32_t i = 0; i < m.GetWidth() * m.GetHeight(); ++i) {
      const uint32_t kind = random() % 4;
      m.GetBytes()[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(random());
    }
  };
  for (int32_t width = 1; width <= 50; ++width) {
    const int32_t height = 3;
    for (int32_t op : ops) {
      for (int inside = 0; inside < 2; ++inside) {
        const int32_t pad = inside != 0 ? 3 : 0;
        Mask source(static_cast<uint32_t>(width + 2 * pad), height + pad);
        Mask dest(static_cast<uint32_t>(width + 2 * pad + 1), height + 2 * pad);
        fill(source);
        fill(dest);
        const std::vector<uint8_t> before(dest.GetBytes(),
                                          dest.GetBytes() + dest.GetWidth() * dest.GetHeight());
        const int32_t sx = pad, sy = pad / 2, dx = pad + 1, dy = pad;
        CombineMask(op, source, sx, sy, width, height, dest, dx, dy);
        for (int32_t y = 0; y < static_cast<int32_t>(dest.GetHeight()); ++y)
          for (int32_t x = 0; x < static_cast<int32_t>(dest.GetWidth()); ++x) {
            const size_t at = static_cast<size_t>(y) * dest.GetWidth() + static_cast<size_t>(x);
            const bool covered = x >= dx && x < dx + width && y >= dy && y < dy + height;
            const uint8_t s = covered ? source.GetBytes()[static_cast<size_t>(y - dy + sy) *
                                                              source.GetWidth() +
                                                          static_cast<size_t>(x - dx + sx)]
                                      : 0;
            ASSERT_EQ(dest.GetBytes()[at], covered ? MaskRule(op, before[at], s) : before[at])
                << "op " << op << " width " << width << " inside " << inside << " at " << x
                << "," << y;
          }
      }
    }
    Mask mask(static_cast<uint32_t>(width + 2), height + 2);
    fill(mask);
    const std::vector<uint8_t> before(mask.GetBytes(),
                                      mask.GetBytes() + mask.GetWidth() * mask.GetHeight());
    InvertMaskRect(mask, 1, 1, width, height);
    for (int32_t y = 0; y < height + 2; ++y)
      for (int32_t x = 0; x < width + 2; ++x) {
        const size_t at = static_cast<size_t>(y * (width + 2) + x);
        const bool inside = x >= 1 && x <= width && y >= 1 && y <= height;
        ASSERT_EQ(mask.GetBytes()[at], inside ? static_cast<uint8_t>(~before[at]) : before[at])
            << "width " << width << " at " << x << "," << y;
      }
    // The destination taken from the source over the corner they share.
    Mask shape(static_cast<uint32_t>(width), height), cut(static_cast<uint32_t>(width + 1), height + 1);
    fill(shape);
    fill(cut);
    const std::vector<uint8_t> uncut(cut.GetBytes(), cut.GetBytes() + cut.GetWidth() * cut.GetHeight());
    SourceMinusMask(shape, cut);
    for (int32_t y = 0; y < height + 1; ++y)
      for (int32_t x = 0; x < width + 1; ++x) {
        const size_t at = static_cast<size_t>(y * (width + 1) + x);
        const bool inside = x < width && y < height;
        const int32_t s = inside ? shape.GetBytes()[y * width + x] : 0;
        ASSERT_EQ(cut.GetBytes()[at], inside ? std::max(s - uncut[at], 0) : uncut[at])
            << "width " << width << " at " << x << "," << y;
      }
    Mask whole(static_cast<uint32_t>(width), height);
    fill(whole);
    const uint8_t first = whole.GetBytes()[0], lastByte = whole.GetBytes()[width * height - 1];
    InvertMask(whole);
    ASSERT_EQ(whole.GetBytes()[0], static_cast<uint8_t>(~first));
    ASSERT_EQ(whole.GetBytes()[width * height - 1], static_cast<uint8_t>(~lastByte));
  }
}

// FillRect of every width from 1 to 48 at every column modulo 4, and of
// whole surfaces whose rows lie back to back (no padding) or not, at 32 bits
// and RGB565: the rectangle takes the colour's pixel, every other byte
// (padding included) stays.
TEST(Fills, FillRectOfEveryWidthAndOffset) {
  for (int padding : {0, 12}) {
    DisplayFixture display(padding);
    for (const PixelFormat& format : {PixelFormat::Xrgb8888(), PixelFormat::Rgb565Format()}) {
      const int bytes = format.bitsPerPixel / 8;
      const uint32_t color = 0x00336699u;
      const uint32_t pixel = ColorToPixel(color, format);
      for (int width = 1; width <= 48; ++width) {
        Bitmap* b = MakeBitmap(display.dd, static_cast<uint32_t>(width + 3), 4, format);
        const int pitch = b->GetDescription().pitch;
        struct Part {
          int x, y, w, h;
        };
        std::vector<Part> parts{{0, 0, width + 3, 4}};
        for (int x = 0; x <= 3; ++x) parts.push_back({x, 1, width, 2});
        for (const Part& part : parts) {
          FillPixels(*b, 0x00A5A5A5u);
          std::vector<uint8_t> expected = RawBytes(*b);
          for (int y = part.y; y < part.y + part.h; ++y)
            for (int x = part.x; x < part.x + part.w; ++x)
              std::memcpy(&expected[static_cast<size_t>(y * pitch + x * bytes)], &pixel,
                          static_cast<size_t>(bytes));
          ASSERT_EQ(FillRect(*b, part.x, part.y, part.w, part.h, color), 0);
          ASSERT_EQ(RawBytes(*b), expected) << "bits " << format.bitsPerPixel << " padding " << padding
                                            << " width " << part.w << " at " << part.x;
        }
        b->Release();
      }
    }
  }
}
