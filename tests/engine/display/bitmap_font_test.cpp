// The bitmap font: glyph discovery in both layouts, trims, measuring, the
// text loop and colour codes, on small generated images.
#include <gtest/gtest.h>

#include <cstring>

#include "DisplayTestSupport.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"

namespace {

const uint32_t kWhite = 0x00FFFFFF;

// A Graphic whose display surface is an XRGB8888 picture of width x height,
// all black; with withMask also a zeroed Mask blitted through (flag 4).
Graphic* MakeImage(platform::IDirectDraw7* dd, uint32_t width, uint32_t height, bool withMask) {
  Graphic* image = new Graphic();
  image->AddRef();
  Bitmap* surface = MakeBitmap(dd, width, height, PixelFormat::Xrgb8888());
  FillPixels(*surface, 0);
  image->SetSurface(surface);
  surface->Release();
  if (withMask) {
    Mask* mask = new Mask(width, height);
    std::memset(mask->GetBytes(), 0, static_cast<size_t>(width) * height);
    image->SetMask(mask);
    image->GetBlitOptions()->flags = 0x4;
  }
  return image;
}

void SetMask(Graphic* image, int32_t x, int32_t y, uint8_t value) {
  Mask* mask = image->GetMask();
  mask->GetBytes()[static_cast<size_t>(y) * mask->GetWidth() + x] = value;
}

TEST(BitmapFont, BottomRowLayout) {
  DisplayFixture display;
  // Glyph 'a' ends at column 4, 'b' at 10, 'c' at 11 (a glyph of width 1);
  // a black pixel never ends a glyph.
  Graphic* image = MakeImage(display.dd, 14, 6, false);
  for (int x : {4, 10, 11}) SetPixel(*image->GetSurface(), x, 5, kWhite);
  SetPixel(*image->GetSurface(), 2, 2, kWhite);  // ink above the bottom row
  BitmapFont* font = new BitmapFont(image, "abcd");
  font->AddRef();
  ASSERT_EQ(font->GetGlyphs().size(), 3u);  // 'd' found no end pixel
  EXPECT_EQ(font->GetGlyphs()[0].x, 0);
  EXPECT_EQ(font->GetGlyphs()[0].width, 5);
  EXPECT_EQ(font->GetGlyphs()[0].height, 5);
  EXPECT_EQ(font->GetGlyphs()[1].x, 5);
  EXPECT_EQ(font->GetGlyphs()[1].width, 6);
  EXPECT_EQ(font->GetGlyphs()[2].x, 11);
  EXPECT_EQ(font->GetGlyphs()[2].width, 1);
  EXPECT_EQ(font->GetLineSpace(), 6);
  EXPECT_EQ(font->GetSpaceWidth(), 14 / 4);
  EXPECT_EQ(font->GetCharHeight(), 5);
  EXPECT_EQ(font->GetCharSpace(), 1);

  // Measuring: widths + char space each; ' ' is space width + char space.
  EXPECT_EQ(font->GetTextWidth("ab"), 13);
  EXPECT_EQ(font->GetTextWidth(" "), 3 + 1);
  EXPECT_EQ(font->GetTextWidth(""), 0);
  EXPECT_EQ(font->GetTextHeight(""), 6);
  EXPECT_EQ(font->GetTextHeight("a\nb\n"), 18);
  EXPECT_EQ(font->GetCharWidth('d'), 0);  // no glyph: unsupported
  EXPECT_EQ(font->GetTextWidth("dz\n"), 3);
  EXPECT_EQ(font->GetTextWidth("a\nb"), 5 + 1 + 1 + 6 + 1);
  EXPECT_EQ(font->GetSubstringWidth("abab", 1, 3), 7 + 6);
  EXPECT_EQ(font->GetSubstringWidth("abab", 3, 1), 0);
  EXPECT_EQ(font->GetGraphic(), image);
  EXPECT_EQ(image->GetRefCount(), 2);
  font->Release();
  EXPECT_EQ(image->GetRefCount(), 1);

  // A character listed twice has the glyph of its first place; a byte past
  // 127 is a character like any other.
  BitmapFont* twice = new BitmapFont(image, "a\xE9" "a");
  twice->AddRef();
  EXPECT_EQ(twice->GetCharWidth('a'), 5);
  EXPECT_EQ(twice->GetCharWidth(0xE9), 6);
  EXPECT_EQ(twice->GetTextWidth("a\xE9" "a"), 6 + 7 + 6);
  twice->Release();
  image->Release();
}

TEST(BitmapFont, GapLayout) {
  DisplayFixture display;
  // Rows 0-2 hold glyphs, the value at (0, 3) closes the row.
  Graphic* image = MakeImage(display.dd, 12, 4, true);
  for (int y = 0; y < 3; ++y) {
    SetMask(image, 2, y, 200);   // glyph 0: columns 2-3
    SetMask(image, 3, y, 200);
    SetMask(image, 6, y, 90);    // glyph 1: columns 6-8
    SetMask(image, 8, y, 90);
    SetMask(image, 11, y, 255);  // touches the right edge: dropped
  }
  SetMask(image, 7, 0, 30);
  SetMask(image, 1, 1, 255);  // columns 0 and 1 never belong to a glyph
  SetMask(image, 0, 3, 255);
  BitmapFont font(image, "xyz");
  ASSERT_EQ(font.GetGlyphs().size(), 2u);
  EXPECT_EQ(font.GetGlyphs()[0].x, 2);
  EXPECT_EQ(font.GetGlyphs()[0].width, 2);
  EXPECT_EQ(font.GetGlyphs()[0].height, 3);
  EXPECT_EQ(font.GetGlyphs()[1].x, 6);
  EXPECT_EQ(font.GetGlyphs()[1].width, 3);
  EXPECT_EQ(font.GetLineSpace(), 3);
  EXPECT_EQ(font.GetSpaceWidth(), (2 + 3) / 2);
  EXPECT_EQ(font.GetCharWidth('z'), 0);

  // Trims over rows 1-2 (baseline 4, height 2): glyph 1 reads ink, gap,
  // ink there, so its right trim is the inner gap.
  font.ComputeTrims(4, 2);
  EXPECT_EQ(font.GetLeftTrim('x'), 0);
  EXPECT_EQ(font.GetRightTrim('x'), 0);
  EXPECT_EQ(font.GetLeftTrim('y'), 0);
  EXPECT_EQ(font.GetRightTrim('y'), 1);
  EXPECT_EQ(font.GetTextWidth("y"), 3 - 0 - 1 + 1);
  image->Release();
}

TEST(BitmapFont, LeftTrimShiftsTheGlyphAndLinesRestartAtX) {
  DisplayFixture display;
  Graphic* image = MakeImage(display.dd, 12, 4, true);
  // Glyph 'b' spans columns 2-5 with ink from column 4 on: left trim 2.
  for (int y = 0; y < 3; ++y) {
    SetMask(image, 2, y, y == 0 ? 50 : 0);
    SetMask(image, 3, y, y == 0 ? 50 : 0);
    SetMask(image, 4, y, 255);
    SetMask(image, 5, y, 255);
  }
  SetMask(image, 0, 3, 255);
  for (int y = 0; y < 3; ++y)
    for (int x = 2; x < 6; ++x) SetPixel(*image->GetSurface(), x, y, 0x00102030u + x);
  BitmapFont font(image, "b");
  ASSERT_EQ(font.GetGlyphs().size(), 1u);
  font.ComputeTrims(4, 2);
  EXPECT_EQ(font.GetLeftTrim('b'), 2);

  Bitmap* dst = MakeBitmap(display.dd, 40, 40, PixelFormat::Xrgb8888());
  FillPixels(*dst, 0x00ABCDEFu);
  font.DrawTextOpaque(dst, 10, 20, "b\nb");
  // The glyph's first column (2) lands 2 pixels left of the pen.
  EXPECT_EQ(GetPixel(*dst, 8, 20), 0x00102032u);
  EXPECT_EQ(GetPixel(*dst, 11, 22), 0x00102035u);
  EXPECT_EQ(GetPixel(*dst, 8, 20 + 3), 0x00102032u);  // next line at x again
  EXPECT_EQ(GetPixel(*dst, 7, 20), 0x00ABCDEFu);
  dst->Release();
  image->Release();
}

TEST(BitmapFont, ColourCodes) {
  DisplayFixture display;
  Graphic* image = MakeImage(display.dd, 8, 4, true);
  for (int y = 0; y < 3; ++y) {
    SetMask(image, 2, y, 255);  // 'a': column 2
    SetMask(image, 4, y, 255);  // 'b': column 4
  }
  SetMask(image, 0, 3, 255);
  BitmapFont font(image, "ab");
  ASSERT_EQ(font.GetGlyphs().size(), 2u);
  Bitmap* dst = MakeBitmap(display.dd, 30, 5, PixelFormat::Xrgb8888());
  FillPixels(*dst, 0);
  // Each glyph is one column wide and advances 2.
  font.DrawTextColorCodes(dst, 0, 0, "a^00FF00^b^^a^FF", 0x00FF0000u, 255);
  auto channel = [&](int x, int shift) { return (GetPixel(*dst, x, 1) >> shift) & 0xFF; };
  EXPECT_GT(channel(0, 16), 200u);  // red
  EXPECT_GT(channel(2, 8), 200u);   // green after the code
  EXPECT_EQ(GetPixel(*dst, 4, 1), 0u);  // '^^' switches to black
  EXPECT_EQ(GetPixel(*dst, 6, 1), 0u);  // an unclosed code ends the drawing

  FillPixels(*dst, 0);
  font.DrawTextColorStripCodes(dst, 0, 0, "a^00FF00^b", 0x000000FFu, 255);
  EXPECT_GT(channel(0, 0), 200u);
  EXPECT_GT(channel(2, 0), 200u);  // codes skipped, colour unchanged

  // A code with an alpha byte also sets the alpha.
  FillPixels(*dst, 0);
  font.DrawTextColorCodes(dst, 0, 0, "^8000FF00^a", 0x00FF0000u, 255);
  uint32_t green = channel(0, 8);
  EXPECT_GT(green, 100u);
  EXPECT_LT(green, 160u);

  // Into a mask: only for an image blitted through its mask.
  Mask target(8, 4);
  std::memset(target.GetBytes(), 0, 32);
  font.DrawTextToMask(&target, 0, 0, "a", kMaskOpCopy);
  EXPECT_EQ(target.GetBytes()[8 * 1 + 0], 255);
  image->GetBlitOptions()->flags = 0;
  std::memset(target.GetBytes(), 0, 32);
  font.DrawTextToMask(&target, 0, 0, "a", kMaskOpCopy);
  EXPECT_EQ(target.GetBytes()[8 * 1 + 0], 0);
  image->GetBlitOptions()->flags = 0x4;

  EXPECT_EQ(font.GetTextWidthStripCodes("a^FF0000^b"), font.GetTextWidth("ab") + 1);
  EXPECT_EQ(font.GetTextWidthStripCodes("a^b"), font.GetTextWidth("a^b"));
  dst->Release();
  image->Release();
}

// Metrics at the coordinate bound over texts far longer than a page: the
// widths and heights come out as the nearest 32-bit values, and drawing
// them moves the pen past any surface without overflow.
TEST(BitmapFont, LongTextsAtTheBoundOfTheMetricsMeasureWithoutOverflow) {
  DisplayFixture display;
  Graphic* image = MakeImage(display.dd, 14, 6, false);
  for (int x : {4, 10}) SetPixel(*image->GetSurface(), x, 5, kWhite);
  BitmapFont font(image, "ab");
  const std::string text(100000, 'a');
  const std::string lines(100000, '\n');
  for (int32_t space : {32767, -32767}) {
    font.SetCharSpace(space);
    font.SetSpaceWidth(space);
    font.SetLineSpace(space);
    const int32_t limit = space > 0 ? INT32_MAX : INT32_MIN;
    EXPECT_EQ(font.GetTextWidth(text), limit);
    EXPECT_EQ(font.GetTextWidth(std::string(100000, ' ')), limit);
    EXPECT_EQ(font.GetTextWidthStripCodes(text + "^FF^"), limit);
    EXPECT_EQ(font.GetTextHeight(lines), limit);
    Bitmap* target = MakeBitmap(display.dd, 16, 16, PixelFormat::Xrgb8888());
    font.DrawText(target, 0, 0, text + "\n" + lines + "b", 255);
    target->Release();
  }
  image->Release();
}

TEST(BitmapFont, FontsWithoutGlyphsHaveZeroMetrics) {
  DisplayFixture display;
  Graphic* empty = new Graphic();
  empty->AddRef();
  BitmapFont none(empty, "abc");
  EXPECT_TRUE(none.GetGlyphs().empty());
  EXPECT_EQ(none.GetCharHeight(), 0);
  EXPECT_EQ(none.GetLineSpace(), 0);
  EXPECT_EQ(none.GetTextWidth("abc"), 3);
  none.ComputeTrims(5, 3);
  none.DrawText(nullptr, 0, 0, "abc", 255);

  Graphic* image = MakeImage(display.dd, 6, 3, false);
  BitmapFont noCharacters(image, "");
  EXPECT_EQ(noCharacters.GetSpaceWidth(), 0);
  BitmapFont noEndPixels(image, "ab");
  EXPECT_TRUE(noEndPixels.GetGlyphs().empty());
  Graphic* tiny = MakeImage(display.dd, 1, 1, true);
  SetMask(tiny, 0, 0, 255);
  BitmapFont gaps(tiny, "a");  // bottom-right mask value set: bottom-row layout
  EXPECT_EQ(gaps.GetGlyphs().size(), 0u);
  tiny->Release();
  image->Release();
  empty->Release();
}

}  // namespace
