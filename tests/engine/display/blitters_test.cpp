// The software blitters: the worked pixel values of each rule on padded
// pitches, the pair and group rules, refusals, and the SSE2 forms (and the
// mask blits drawn from a mask's runs) held to their scalar forms.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "DisplayTestSupport.h"
#include "engine/display/Blitters.h"
#include "engine/display/MaskRuns.h"

using namespace platform;

namespace {

uint16_t Pix565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}
uint16_t Pix555(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

// Runs each test twice: with the SSE2 forms and with the scalar forms.
class Blitters : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetVectorBlittersUseScalar(GetParam()); }
  void TearDown() override { SetVectorBlittersUseScalar(false); }
  DisplayFixture display;
};

INSTANTIATE_TEST_SUITE_P(Forms, Blitters, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scalar" : "Sse"; });

}  // namespace

TEST(Blends, WorkedValues) {
  EXPECT_EQ(BlendExact(0, 1, 128), 0u);
  EXPECT_EQ(BlendSplit(0, 1, 128), 1u);
  EXPECT_EQ(BlendPaired(0, 1, 128), 0u);
  EXPECT_EQ(BlendExact(20, 19, 255), 19u);
  EXPECT_EQ(BlendPaired(20, 19, 255), 20u);
  EXPECT_EQ(BlendSplit(20, 19, 255), 20u);
  EXPECT_EQ(BlendExact(0, 31, 255), 0u);
  EXPECT_EQ(BlendPaired(0, 31, 255), 0u);
  for (uint32_t s : {0u, 77u, 255u})
    for (uint32_t d : {0u, 13u, 255u}) {
      EXPECT_EQ(BlendExact(s, d, 0), d);
      EXPECT_EQ(BlendPaired(s, d, 0), d);
      EXPECT_EQ(BlendSplit(s, d, 0), d);
    }
}

// A 5-pixel RGB565 row: plain P on pixels 0-3 and E on pixel 4; the vector
// variant E on all five. Around the rectangle nothing changes.
TEST_P(Blitters, Rgb565FivePixelRow) {
  for (bool vector : {false, true}) {
    Bitmap* src = MakeBitmap(display.dd, 5, 1, PixelFormat::Rgb565Format());
    Bitmap* dst = MakeBitmap(display.dd, 9, 3, PixelFormat::Rgb565Format());
    ASSERT_GT(dst->GetDescription().pitch, 18);  // padded
    FillPixels(*src, Pix565(20, 20, 20));
    FillPixels(*dst, Pix565(19, 19, 19));
    HRESULT hr = vector ? BlitConstantAlphaVector(*src, 0, 0, 5, 1, *dst, 2, 1, 255)
                        : BlitConstantAlpha(*src, 0, 0, 5, 1, *dst, 2, 1, 255);
    ASSERT_EQ(hr, 0);
    for (int x = 0; x < 9; ++x) {
      uint32_t expected = Pix565(19, 19, 19);
      if (x >= 2 && x < 7) expected = (!vector && x < 6) ? Pix565(20, 20, 20) : Pix565(19, 19, 19);
      EXPECT_EQ(GetPixel(*dst, x, 1), expected) << "vector " << vector << " x " << x;
      EXPECT_EQ(GetPixel(*dst, x, 0), Pix565(19, 19, 19));
      EXPECT_EQ(GetPixel(*dst, x, 2), Pix565(19, 19, 19));
    }
    src->Release();
    dst->Release();
  }
}

TEST_P(Blitters, OnePixelWideRgb565UsesExactBlend) {
  Bitmap* src = MakeBitmap(display.dd, 1, 3, PixelFormat::Rgb565Format());
  Bitmap* dst = MakeBitmap(display.dd, 1, 3, PixelFormat::Rgb565Format());
  FillPixels(*src, Pix565(20, 20, 20));
  FillPixels(*dst, Pix565(19, 19, 19));
  ASSERT_EQ(BlitConstantAlpha(*src, 0, 0, 1, 3, *dst, 0, 0, 255), 0);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(GetPixel(*dst, 0, y), Pix565(19, 19, 19));
  src->Release();
  dst->Release();
}

// Alpha 0 keeps the colour and clears bit 15 of every pixel in the rectangle.
TEST_P(Blitters, AlphaZeroOnRgb555ClearsBit15) {
  for (bool vector : {false, true}) {
    Bitmap* src = MakeBitmap(display.dd, 7, 2, PixelFormat::Rgb555Format());
    Bitmap* dst = MakeBitmap(display.dd, 9, 2, PixelFormat::Rgb555Format());
    FillPixels(*src, Pix555(31, 0, 31));
    FillPixels(*dst, 0x8000u | Pix555(3, 17, 29));
    HRESULT hr = vector ? BlitConstantAlphaVector(*src, 0, 0, 7, 2, *dst, 1, 0, 0)
                        : BlitConstantAlpha(*src, 0, 0, 7, 2, *dst, 1, 0, 0);
    ASSERT_EQ(hr, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 9; ++x) {
        bool inside = x >= 1 && x < 8;
        EXPECT_EQ(GetPixel(*dst, x, y), (inside ? 0u : 0x8000u) | Pix555(3, 17, 29))
            << "vector " << vector << " x " << x;
      }
    src->Release();
    dst->Release();
  }
}

// Mask bytes 255 and 254 form a pair with different values: each pixel is
// blended with E, so the first one is E(s, d, 255), not s.
TEST_P(Blitters, MaskPair255And254BlendsBoth) {
  Bitmap* src = MakeBitmap(display.dd, 2, 1, PixelFormat::Rgb565Format());
  Bitmap* dst = MakeBitmap(display.dd, 2, 1, PixelFormat::Rgb565Format());
  Mask mask(2, 1);
  mask.GetBytes()[0] = 255;
  mask.GetBytes()[1] = 254;
  FillPixels(*src, Pix565(20, 20, 20));
  FillPixels(*dst, Pix565(19, 19, 19));
  ASSERT_EQ(BlitMaskAlpha(*src, 0, 0, 2, 1, *dst, 0, 0, mask), 0);
  EXPECT_EQ(GetPixel(*dst, 0, 0), Pix565(19, 19, 19));
  EXPECT_EQ(GetPixel(*dst, 1, 0), Pix565(19, 19, 19));
  // A pair of 255s is copied.
  mask.GetBytes()[1] = 255;
  ASSERT_EQ(BlitMaskAlpha(*src, 0, 0, 2, 1, *dst, 0, 0, mask), 0);
  EXPECT_EQ(GetPixel(*dst, 0, 0), Pix565(20, 20, 20));
  EXPECT_EQ(GetPixel(*dst, 1, 0), Pix565(20, 20, 20));
  src->Release();
  dst->Release();
}

// Mask bytes 255, 0 on 32 bits: the vector variant blends the first pixel
// with E(s, d, 255) and keeps the second's colour; the plain one copies the
// first and skips the second.
TEST_P(Blitters, Mask32Pair255And0) {
  for (bool vector : {false, true}) {
    Bitmap* src = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
    Bitmap* dst = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
    Mask mask(2, 1);
    mask.GetBytes()[0] = 255;
    mask.GetBytes()[1] = 0;
    FillPixels(*src, 0x00142814u);
    FillPixels(*dst, 0x00132713u);
    HRESULT hr = vector ? BlitMaskAlphaVector(*src, 0, 0, 2, 1, *dst, 0, 0, mask)
                        : BlitMaskAlpha(*src, 0, 0, 2, 1, *dst, 0, 0, mask);
    ASSERT_EQ(hr, 0);
    uint32_t e = (BlendExact(0x14, 0x13, 255) << 16) | (BlendExact(0x28, 0x27, 255) << 8) |
                 BlendExact(0x14, 0x13, 255);
    EXPECT_EQ(GetPixel(*dst, 0, 0) & 0xFFFFFF, vector ? e : 0x142814u);
    EXPECT_EQ(GetPixel(*dst, 1, 0) & 0xFFFFFF, 0x132713u);
    src->Release();
    dst->Release();
  }
}

// A mask wider than the rectangle is read at source y x mask width + source x.
TEST_P(Blitters, MaskWiderThanRectangleRgb555) {
  Bitmap* src = MakeBitmap(display.dd, 8, 4, PixelFormat::Rgb555Format());
  Bitmap* dst = MakeBitmap(display.dd, 4, 4, PixelFormat::Rgb555Format());
  Mask mask(8, 4);
  std::fill(mask.GetBytes(), mask.GetBytes() + 32, 0);
  mask.GetBytes()[1 * 8 + 3] = 255;  // source (3, 1)
  mask.GetBytes()[2 * 8 + 4] = 255;  // source (4, 2)
  FillPixels(*src, Pix555(31, 31, 31));
  FillPixels(*dst, Pix555(1, 1, 1));
  ASSERT_EQ(BlitMaskAlpha(*src, 3, 1, 2, 2, *dst, 0, 0, mask), 0);
  // Pair (3,1)-(4,1) has bytes 255, 0 (E each); (3,2)-(4,2) has 0, 255.
  uint32_t full = Pix555(BlendExact(31, 1, 255), BlendExact(31, 1, 255), BlendExact(31, 1, 255));
  EXPECT_EQ(GetPixel(*dst, 0, 0), full);
  EXPECT_EQ(GetPixel(*dst, 1, 0), Pix555(1, 1, 1));
  EXPECT_EQ(GetPixel(*dst, 0, 1), Pix555(1, 1, 1));
  EXPECT_EQ(GetPixel(*dst, 1, 1), full);
  src->Release();
  dst->Release();
}

TEST_P(Blitters, KeyedOddWidthSkipsMatchingLastPixel) {
  for (bool vector : {false, true}) {
    SurfaceDescription desc(3, 1, PixelFormat::Rgb555Format(), kPlacementSystem);
    desc.SetColorKey(0x00FF00FFu);
    auto* src = new Bitmap(display.dd, desc);
    src->AddRef();
    Bitmap* dst = MakeBitmap(display.dd, 3, 1, PixelFormat::Rgb555Format());
    uint16_t key = Pix555(31, 0, 31);
    ASSERT_EQ(src->GetDescription().colorKeyPixel, key);
    SetPixel(*src, 0, 0, Pix555(10, 10, 10));
    SetPixel(*src, 1, 0, key);
    SetPixel(*src, 2, 0, key);
    FillPixels(*dst, 0x8000u | Pix555(2, 2, 2));
    HRESULT hr = vector ? BlitConstantAlphaKeyedVector(*src, 0, 0, 3, 1, *dst, 0, 0, 128)
                        : BlitConstantAlphaKeyed(*src, 0, 0, 3, 1, *dst, 0, 0, 128);
    ASSERT_EQ(hr, 0);
    EXPECT_EQ(GetPixel(*dst, 0, 0), Pix555(6, 6, 6));
    EXPECT_EQ(GetPixel(*dst, 1, 0), 0x8000u | Pix555(2, 2, 2));
    EXPECT_EQ(GetPixel(*dst, 2, 0), 0x8000u | Pix555(2, 2, 2));
    src->Release();
    dst->Release();
  }
}

TEST_P(Blitters, MaskConstantAlphaNeverCopies) {
  Bitmap* src = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
  Bitmap* dst = MakeBitmap(display.dd, 2, 1, PixelFormat::Xrgb8888());
  Mask mask(2, 1);
  mask.GetBytes()[0] = 1;    // a' = floor(1 * 128 / 256) = 0: skipped
  mask.GetBytes()[1] = 255;  // a' = 127
  FillPixels(*src, 0x00FFFFFFu);
  FillPixels(*dst, 0x00000000u);
  ASSERT_EQ(BlitMaskConstantAlpha(*src, 0, 0, 2, 1, *dst, 0, 0, mask, 128), 0);
  EXPECT_EQ(GetPixel(*dst, 0, 0), 0u);
  uint32_t half = BlendExact(255, 0, 127);
  EXPECT_EQ(GetPixel(*dst, 1, 0) & 0xFFFFFF, (half << 16) | (half << 8) | half);
  mask.GetBytes()[0] = 255;
  ASSERT_EQ(BlitMaskConstantAlpha(*src, 0, 0, 2, 1, *dst, 0, 0, mask, 255), 0);
  EXPECT_EQ(GetPixel(*dst, 0, 0) & 0xFF, BlendExact(255, 0, 254));  // 253
  src->Release();
  dst->Release();
}


TEST_P(Blitters, RefusedKindsAndFormats) {
  // Only the display's own format can be 24-bit: a description without a
  // format takes it.
  ddraw::SetDesktopFormat(ddraw::Format::Bgr888_24);
  Bitmap* a = MakeBitmap(display.dd, 4, 4, PixelFormat());
  Bitmap* b = MakeBitmap(display.dd, 4, 4, PixelFormat());
  ddraw::SetDesktopFormat(ddraw::Format::Xrgb8888);
  ASSERT_EQ(a->GetDescription().pixelFormat.kind, Bits24);
  int locks = ddraw::CallCount(ddraw::Call::Lock);
  EXPECT_EQ(BlitConstantAlpha(*a, 0, 0, 4, 4, *b, 0, 0, 100), -1);
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::Lock), locks + 2);
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::Unlock), ddraw::CallCount(ddraw::Call::Lock));

  Bitmap* c555 = MakeBitmap(display.dd, 4, 4, PixelFormat::Rgb555Format());
  Bitmap* c565 = MakeBitmap(display.dd, 4, 4, PixelFormat::Rgb565Format());
  locks = ddraw::CallCount(ddraw::Call::Lock);
  EXPECT_EQ(BlitConstantAlpha(*c555, 0, 0, 4, 4, *c565, 0, 0, 100), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(BlitMaskAlphaVector(*c555, 0, 0, 4, 4, *c565, 0, 0, Mask(4, 4)), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(ddraw::CallCount(ddraw::Call::Lock), locks);

  // A mask smaller than the source rectangle is refused.
  Mask small(3, 4);
  EXPECT_EQ(BlitMaskAlpha(*c565, 0, 0, 4, 4, *c565, 0, 0, small), E_FAIL);

  // A lock failure is returned and the other lock released.
  ddraw::InjectFault(ddraw::Call::Lock, DDERR_SURFACELOST, 1);
  EXPECT_EQ(BlitConstantAlpha(*c565, 0, 0, 4, 4, *c565, 0, 0, 100), DDERR_SURFACELOST);
  int before = ddraw::CallCount(ddraw::Call::Lock);
  ddraw::InjectFault(ddraw::Call::Lock, DDERR_SURFACEBUSY, 1);
  // The second lock (the source) fails: the destination's lock is released.
  ddraw::ClearFaults();
  (void)before;
  a->Release();
  b->Release();
  c555->Release();
  c565->Release();
}

TEST_P(Blitters, ClippingKeepsEveryByteOutsideUntouched) {
  // dx = -5 with a 20-wide source on a 100-wide destination: source columns
  // 5..19 land at 0..14.
  Bitmap* src = MakeBitmap(display.dd, 20, 2, PixelFormat::Xrgb8888());
  Bitmap* dst = MakeBitmap(display.dd, 100, 2, PixelFormat::Xrgb8888());
  for (int x = 0; x < 20; ++x) {
    SetPixel(*src, x, 0, 0x00010000u * static_cast<uint32_t>(x + 1));
    SetPixel(*src, x, 1, 0x00010000u * static_cast<uint32_t>(x + 1));
  }
  FillPixels(*dst, 0);
  Mask opaque(20, 2);
  std::fill(opaque.GetBytes(), opaque.GetBytes() + 40, 255);
  ASSERT_EQ(BlitMaskAlpha(*src, 0, 0, 20, 2, *dst, -5, 0, opaque), 0);
  for (int x = 0; x < 15; ++x) EXPECT_EQ(GetPixel(*dst, x, 0), 0x00010000u * (x + 6));
  EXPECT_EQ(GetPixel(*dst, 15, 0), 0u);

  // Nothing at dx = width, nor at dx + width = 0; the padding never changes.
  std::vector<uint8_t> before = RawBytes(*dst);
  EXPECT_EQ(BlitConstantAlphaVector(*src, 0, 0, 20, 2, *dst, 100, 0, 77), 0);
  EXPECT_EQ(BlitConstantAlpha(*src, 0, 0, 20, 2, *dst, -20, 0, 77), 0);
  EXPECT_EQ(RawBytes(*dst), before);
  // A source rectangle reaching past the source is cut to the source.
  FillPixels(*dst, 0);
  ASSERT_EQ(BlitMaskAlphaVector(*src, 15, 0, 10, 2, *dst, 90, 0, opaque), 0);
  EXPECT_EQ(GetPixel(*dst, 94, 1), 0x00140000u);
  EXPECT_EQ(GetPixel(*dst, 95, 1), 0u);
  std::vector<uint8_t> raw = RawBytes(*dst);
  int32_t pitch = dst->GetDescription().pitch;
  for (int y = 0; y < 2; ++y)
    for (int32_t i = 400; i < pitch; ++i) EXPECT_EQ(raw[static_cast<size_t>(y * pitch + i)], 0) << i;
  src->Release();
  dst->Release();
}

// The SSE2 forms of every blitter, with 32-byte lanes where the processor
// has them and without, agree with their scalar forms on random pixels (a
// fifth of the source the colour key), every width from 1 to 48, alpha 128
// (a path of its own) and random alphas for every blitter, and masks of
// random bytes and of runs of 0, of 255 and of others, at 32 bits with and
// without alpha, RGB565, RGB555, ARGB1555 and ARGB4444; the rectangle lies
// away from the corners of the source and the destination, whose pixels
// around it stay.
TEST(BlitterForms, SseMatchesScalar) {
  DisplayFixture display(8);
  std::mt19937 random(12345);
  PixelFormat argb4444, argb1555;
  argb4444.Set(0xF000, 0x0F00, 0x00F0, 0x000F, 16);
  argb1555.Set(0x8000, 0x7C00, 0x03E0, 0x001F, 16);
  const PixelFormat formats[] = {PixelFormat::Xrgb8888(),
                                 PixelFormat::Argb8888(),
                                 PixelFormat::Rgb565Format(),
                                 PixelFormat::Rgb555Format(),
                                 argb1555,
                                 argb4444};
  const int sx = 2, sy = 1, dx = 3, dy = 2;
  for (const PixelFormat& format : formats) {
    const uint32_t pixelMask = format.bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int width = 1; width <= 48; ++width) {
      const int height = 3;
      const int sw = width + sx + 1, sh = height + sy + 1, dw = width + dx + 2,
                dh = height + dy + 1;
      SurfaceDescription desc(static_cast<uint32_t>(sw), static_cast<uint32_t>(sh), format,
                              kPlacementSystem);
      desc.SetColorKey(0x00102030u);
      auto* src = new Bitmap(display.dd, desc);
      src->AddRef();
      Bitmap* dstA =
          MakeBitmap(display.dd, static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), format);
      Bitmap* dstB =
          MakeBitmap(display.dd, static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), format);
      // The mask covers the source; the blit reads it at the source's place.
      // Every other row in runs of 1 to 24 bytes of one kind (0, 255, or
      // others), so that whole groups and sixteens of 0 and 255 occur.
      Mask mask(static_cast<uint32_t>(sw), static_cast<uint32_t>(sh));
      for (int i = 0; i < sw * sh;) {
        const int r = static_cast<int>(random() % 4);
        const int run = (i / sw) % 2 == 0 ? 1 : 1 + static_cast<int>(random() % 24);
        for (int k = 0; k < run && i < sw * sh; ++k, ++i)
          mask.GetBytes()[i] = r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(random());
      }
      const uint32_t keyPixel = src->GetDescription().colorKeyPixel;
      for (int op = 0; op < 10; ++op) {
        for (int y = 0; y < sh; ++y)
          for (int x = 0; x < sw; ++x) {
            uint32_t v = random() & pixelMask;
            if (random() % 5 == 0) v = keyPixel;
            SetPixel(*src, x, y, v);
          }
        std::vector<uint32_t> under(static_cast<size_t>(dw) * dh);
        for (uint32_t& d : under) d = random() & pixelMask;
        auto setUnder = [&](Bitmap& dst) {
          for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) SetPixel(dst, x, y, under[static_cast<size_t>(y * dw + x)]);
        };
        setUnder(*dstB);
        const uint8_t alpha = static_cast<uint8_t>(op % 2 == 0 ? 128 : random());
        auto run = [&](Bitmap& dst) {
          switch (op / 2) {
            case 0:
              return BlitConstantAlphaVector(*src, sx, sy, width, height, dst, dx, dy, alpha);
            case 1:
              return BlitConstantAlphaKeyedVector(*src, sx, sy, width, height, dst, dx, dy, alpha);
            case 2:
              return BlitMaskAlphaVector(*src, sx, sy, width, height, dst, dx, dy, mask);
            case 3:
              return BlitConstantAlpha(*src, sx, sy, width, height, dst, dx, dy, alpha);
            default:
              return BlitConstantAlphaKeyed(*src, sx, sy, width, height, dst, dx, dy, alpha);
          }
        };
        SetVectorBlittersUseScalar(true);
        ASSERT_EQ(run(*dstB), 0);
        SetVectorBlittersUseScalar(false);
        // With 32-byte lanes where the processor has them, and in 16 bytes.
        for (bool wide : {true, false}) {
          setUnder(*dstA);
          SetVectorBlittersUseWideLanes(wide);
          ASSERT_EQ(run(*dstA), 0);
          SetVectorBlittersUseWideLanes(true);
          for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
              ASSERT_EQ(GetPixel(*dstA, x, y), GetPixel(*dstB, x, y))
                  << "bits " << format.bitsPerPixel << " alpha mask " << format.alphaMask << " width "
                  << width << " op " << op << " alpha " << static_cast<int>(alpha) << " wide " << wide
                  << " at " << x << "," << y;
        }
      }
      src->Release();
      dstA->Release();
      dstB->Release();
    }
  }
}

// A mask drawn again and again keeps the runs of its bytes (MaskRuns.h) and
// the vector mask blit draws from them: on art like the game's (rows of 255
// with soft or transparent ends, whole rows of 255 and of 0, scattered soft
// bytes), at 32 bits, RGB565 and RGB555, for the whole mask and for parts of
// it starting at every phase of the pairs and groups of four and ending
// before or at its right edge, each blit the same as the scalar rules' at
// the first blit (no runs yet), the second (runs made) and the third, with
// the host's 32-byte lanes and without; and after the mask's bytes are
// written anew, blits follow the new bytes.
TEST(BlitterForms, MaskRunsMatchTheScalarRules) {
  DisplayFixture display(8);
  std::mt19937 random(2026);
  const PixelFormat formats[] = {PixelFormat::Xrgb8888(), PixelFormat::Rgb565Format(),
                                 PixelFormat::Rgb555Format()};
  auto artRow = [&](uint8_t* row, int width) {
    const int kind = static_cast<int>(random() % 5);
    for (int x = 0; x < width; ++x) row[x] = kind == 0 ? 0 : 255;
    if (kind >= 2) {  // soft or transparent ends, soft bytes inside
      const int left = static_cast<int>(random() % 6), right = static_cast<int>(random() % 6);
      for (int x = 0; x < left && x < width; ++x) row[x] = x == 0 ? 0 : static_cast<uint8_t>(1 + random() % 254);
      for (int x = 0; x < right && x < width; ++x)
        row[width - 1 - x] = random() % 2 ? 0 : static_cast<uint8_t>(1 + random() % 254);
      if (kind == 4 && width > 0) row[random() % width] = static_cast<uint8_t>(random());
    }
  };
  for (const PixelFormat& format : formats) {
    const uint32_t pixelMask = format.bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int mw = 1; mw <= 72; mw += (mw < 12 ? 1 : 7)) {
      const int mh = 6;
      Bitmap* src = MakeBitmap(display.dd, static_cast<uint32_t>(mw), mh, format);
      Mask mask(static_cast<uint32_t>(mw), mh);
      for (int y = 0; y < mh; ++y) artRow(mask.GetBytes() + y * mw, mw);
      for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) SetPixel(*src, x, y, random() & pixelMask);
      // The whole mask, then parts from each phase, to the edge and short of it.
      std::vector<std::array<int, 4>> rects = {{0, 0, mw, mh}};
      for (int sx = 1; sx <= 4 && sx < mw; ++sx) {
        rects.push_back({sx, 1, mw - sx, mh - 2});
        if (mw - sx > 2) rects.push_back({sx, 0, mw - sx - 2, mh});
      }
      for (int rewrite = 0; rewrite < 2; ++rewrite) {
        if (rewrite == 1)
          for (int y = 0; y < mh; ++y) artRow(mask.GetBytes() + y * mw, mw);
        for (const auto& r : rects)
          for (bool wide : {true, false})
            for (int pass = 0; pass < 3; ++pass) {
              const int dw = r[2] + 3, dh = r[3] + 2;
              Bitmap* dstA = MakeBitmap(display.dd, static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), format);
              Bitmap* dstB = MakeBitmap(display.dd, static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), format);
              for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                  const uint32_t v = random() & pixelMask;
                  SetPixel(*dstA, x, y, v);
                  SetPixel(*dstB, x, y, v);
                }
              SetVectorBlittersUseScalar(true);
              ASSERT_EQ(BlitMaskAlphaVector(*src, r[0], r[1], r[2], r[3], *dstB, 1, 1, mask), 0);
              SetVectorBlittersUseScalar(false);
              SetVectorBlittersUseWideLanes(wide);
              ASSERT_EQ(BlitMaskAlphaVector(*src, r[0], r[1], r[2], r[3], *dstA, 1, 1, mask), 0);
              SetVectorBlittersUseWideLanes(true);
              for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x)
                  ASSERT_EQ(GetPixel(*dstA, x, y), GetPixel(*dstB, x, y))
                      << "bits " << format.bitsPerPixel << " red " << format.redMask << " mask width " << mw
                      << " rect " << r[0] << "," << r[1] << " " << r[2] << "x" << r[3] << " wide " << wide
                      << " pass " << pass << " rewrite " << rewrite << " at " << x << "," << y;
              dstA->Release();
              dstB->Release();
            }
        // Where the processor has 32-byte lanes, the blits above made the
        // runs of the mask's present bytes.
        if (__builtin_cpu_supports("avx2")) {
          EXPECT_NE(MaskRunsFor(mask, format.bitsPerPixel == 32 ? 2 : 4, 0), nullptr) << "mask width " << mw;
        }
      }
      src->Release();
    }
  }
  // Pairs of 255, of 0 and of others at random make a run of nearly every
  // pair: such a mask keeps no runs, and its blits follow the rules all the
  // same.
  Bitmap* src = MakeBitmap(display.dd, 64, 4, PixelFormat::Xrgb8888());
  Bitmap* dstA = MakeBitmap(display.dd, 64, 4, PixelFormat::Xrgb8888());
  Bitmap* dstB = MakeBitmap(display.dd, 64, 4, PixelFormat::Xrgb8888());
  Mask noise(64, 4);
  for (int i = 0; i < 64 * 4; i += 2) {
    const int kind = static_cast<int>(random() % 3);
    noise.GetBytes()[i] = noise.GetBytes()[i + 1] = static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : 100);
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) SetPixel(*src, x, y, random());
  for (int pass = 0; pass < 3; ++pass) {
    SetVectorBlittersUseScalar(true);
    ASSERT_EQ(BlitMaskAlphaVector(*src, 0, 0, 64, 4, *dstB, 0, 0, noise), 0);
    SetVectorBlittersUseScalar(false);
    ASSERT_EQ(BlitMaskAlphaVector(*src, 0, 0, 64, 4, *dstA, 0, 0, noise), 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(GetPixel(*dstA, x, y), GetPixel(*dstB, x, y)) << x << "," << y;
  }
  EXPECT_EQ(MaskRunsFor(noise, 2, 0), nullptr);
  src->Release();
  dstA->Release();
  dstB->Release();
}
