// Line breaking and placement with a font whose every character advances 10
// pixels and whose lines are 10 pixels high.
#include "engine/gui/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class TenPixelMeasure : public TextMeasure {
 public:
  int32_t TextWidth(const std::string& text) const override {
    return static_cast<int32_t>(text.size()) * 10;
  }
  int32_t CharHeight() const override { return 10; }
};

using Lines = std::vector<std::string>;

Lines Wrap(const std::string& text, int32_t width, int32_t height = 1000) {
  Lines lines;
  WordWrapLines(TenPixelMeasure(), text, '\n', " ", width, height, lines);
  return lines;
}

Lines Truncate(const std::string& text, int32_t width, int32_t height = 1000) {
  Lines lines;
  TruncateLines(TenPixelMeasure(), text, '\n', "...", width, height, lines);
  return lines;
}

TEST(TextLayoutTest, SplitKeepsEmptyParagraphs) {
  EXPECT_EQ(SplitParagraphs("a\n", '\n'), (Lines{"a", ""}));
  EXPECT_EQ(SplitParagraphs("", '\n'), (Lines{""}));
  EXPECT_EQ(SplitParagraphs("a\n\nb", '\n'), (Lines{"a", "", "b"}));
  Lines lines{"old"};
  SplitLines("x\ny", '\n', lines);
  EXPECT_EQ(lines, (Lines{"x", "y"}));
}

TEST(TextLayoutTest, WordWrapNeedsStrictlyLessThanTheWidth) {
  EXPECT_EQ(Wrap("aa bb cc", 45), (Lines{"aa", "bb", "cc"}));
  EXPECT_EQ(Wrap("aa bb cc", 51), (Lines{"aa bb", "cc"}));
  // Exactly the width does not fit either.
  EXPECT_EQ(Wrap("aa bb cc", 50), (Lines{"aa", "bb", "cc"}));
}

TEST(TextLayoutTest, WordWrapBreaksAWordLongerThanTheLine) {
  EXPECT_EQ(Wrap("abcdef", 35), (Lines{"abc", "def"}));
  EXPECT_EQ(Wrap("x abcdefgh", 35), (Lines{"x", "abc", "def", "gh"}));
  // Not even one character fits: the wrap ends there.
  EXPECT_EQ(Wrap("aa\nbbb", 10), (Lines{}));
  EXPECT_EQ(Wrap("abc", 0), (Lines{}));
}

TEST(TextLayoutTest, WordWrapCollapsesDelimitersAndKeepsEmptyParagraphs) {
  EXPECT_EQ(Wrap("  aa   bb ", 100), (Lines{"aa bb"}));
  EXPECT_EQ(Wrap("aa\n\nbb", 100, 20), (Lines{"aa", "", "bb"}));
  EXPECT_EQ(Wrap("   ", 100), (Lines{}));
  EXPECT_EQ(Wrap("", 100), (Lines{""}));
}

TEST(TextLayoutTest, WordWrapWithAnEmptyDelimiterKeepsParagraphsWhole) {
  Lines lines;
  WordWrapLines(TenPixelMeasure(), "ab cd", '\n', "", 100, 100, lines);
  EXPECT_EQ(lines, (Lines{"ab cd"}));
}

TEST(TextLayoutTest, TruncateEndsInTheEllipsis) {
  EXPECT_EQ(Truncate("abcdef", 45), (Lines{"a..."}));
  EXPECT_EQ(Truncate("abcde", 45), (Lines{"a..."}));
  // A paragraph exactly as wide as the label is kept whole.
  EXPECT_EQ(Truncate("abcd", 40), (Lines{"abcd"}));
  // Even the ellipsis alone does not fit.
  EXPECT_EQ(Truncate("abcdef", 20), (Lines{"..."}));
  EXPECT_EQ(Truncate("a\n\nbcdefgh", 45), (Lines{"a", "", "b..."}));
}

TEST(TextLayoutTest, HeightLimitKeepsTheLinesThatFit) {
  EXPECT_EQ(Truncate("a\nb\nc\nd", 100, 25), (Lines{"a", "b"}));
  EXPECT_EQ(Wrap("aa bb cc dd", 25, 25), (Lines{"aa", "bb"}));
  EXPECT_EQ(Truncate("a\nb", 100, 20), (Lines{"a", "b"}));
  EXPECT_EQ(Truncate("a", 100, 9), (Lines{}));
}

struct AlignCase {
  int32_t alignH;
  int32_t expectedX;
};

TEST(TextLayoutTest, HorizontalAlignment) {
  // A 31-pixel line needs a measure of its own.
  class OddMeasure : public TextMeasure {
   public:
    int32_t TextWidth(const std::string&) const override { return 31; }
    int32_t CharHeight() const override { return 10; }
  };
  for (const AlignCase& c : {AlignCase{ALIGNH_LEFT, 0}, AlignCase{ALIGNH_CENTER, 34},
                             AlignCase{ALIGNH_RIGHT, 69}, AlignCase{7, 0}}) {
    std::vector<Point> origins;
    Rect bounds;
    PositionLines(OddMeasure(), Lines{"x"}, ALIGNV_TOP, c.alignH, 1.0f, 100, 100, origins, bounds);
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].x, c.expectedX) << "alignH " << c.alignH;
    EXPECT_EQ(bounds.x, c.expectedX);
    EXPECT_EQ(bounds.width, 31);
  }
}

TEST(TextLayoutTest, LineHeightModifierAndVerticalCentre) {
  std::vector<Point> origins;
  Rect bounds;
  PositionLines(TenPixelMeasure(), Lines{"a", "bb", "c"}, ALIGNV_CENTER, ALIGNH_LEFT, 1.5f, 100,
                100, origins, bounds);
  ASSERT_EQ(origins.size(), 3u);
  EXPECT_EQ(origins[0].y, 30);
  EXPECT_EQ(origins[1].y, 45);
  EXPECT_EQ(origins[2].y, 60);
  EXPECT_EQ(bounds.y, 30);
  EXPECT_EQ(bounds.width, 20);
  EXPECT_EQ(bounds.height, 45);

  PositionLines(TenPixelMeasure(), Lines{"a", "b"}, ALIGNV_BOTTOM, ALIGNH_LEFT, 1.0f, 100, 100,
                origins, bounds);
  EXPECT_EQ(origins[0].y, 80);
  EXPECT_EQ(origins[1].y, 90);
}

TEST(TextLayoutTest, AbsurdModifiersSaturate) {
  std::vector<Point> origins;
  Rect bounds;
  for (float modifier : {1e30f, -1e30f, NAN, INFINITY}) {
    PositionLines(TenPixelMeasure(), Lines{"a", "b", "c"}, ALIGNV_CENTER, ALIGNH_LEFT, modifier,
                  100, 100, origins, bounds);
    EXPECT_EQ(origins.size(), 3u);
  }
}

TEST(TextLayoutTest, NoLinesGiveEmptyBounds) {
  std::vector<Point> origins{Point(1, 1)};
  Rect bounds(1, 2, 3, 4);
  PositionLines(TenPixelMeasure(), Lines{}, ALIGNV_CENTER, ALIGNH_CENTER, 1.0f, 100, 100, origins,
                bounds);
  EXPECT_TRUE(origins.empty());
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.y, 0);
  EXPECT_EQ(bounds.width, 0);
  EXPECT_EQ(bounds.height, 0);
}

}  // namespace

namespace {

// Word wrap of random texts: every line is narrower than the label, no
// line starts or ends with the delimiter, and the lines hold the words in
// their order (long words cut into pieces).
TEST(TextLayoutTest, RandomWordWrapKeepsEveryWordInOrder) {
  uint32_t seed = 99;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const uint32_t length = next(60);
    for (uint32_t i = 0; i < length; ++i) {
      const uint32_t pick = next(10);
      text += pick < 2 ? ' ' : static_cast<char>('a' + next(26));
    }
    const auto width = static_cast<int32_t>(20 + next(100));
    Lines lines = Wrap(text, width);
    std::string joined;
    std::string expected;
    for (char c : text) {
      if (c != ' ') expected += c;
    }
    for (const std::string& line : lines) {
      EXPECT_LT(static_cast<int32_t>(line.size()) * 10, width) << '"' << text << '"';
      if (!line.empty()) {
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
      }
      for (char c : line) {
        if (c != ' ') joined += c;
      }
    }
    EXPECT_EQ(joined, expected) << '"' << text << "\" at width " << width;
  }
}

}  // namespace

// A measure that counts the characters it is asked to measure, with 'z' and
// the blank taking no room (characters the font does not have, with no char
// space).
class CountingMeasure : public TextMeasure {
 public:
  int32_t TextWidth(const std::string& text) const override {
    measured += static_cast<int64_t>(text.size());
    int32_t width = 0;
    for (char c : text) width += c == 'z' || c == ' ' ? 0 : 10;
    return width;
  }
  int32_t CharHeight() const override { return 10; }
  mutable int64_t measured = 0;
};

TEST(TextLayoutTest, LongTextsAreMeasuredOnceOver) {
  // A long word cut into pieces, a long line of characters that take no
  // room, and a long paragraph to truncate: the same lines as ever, each
  // character measured a few times at most (not once per piece or word).
  const std::string word(20000, 'a');
  std::string blanks;
  for (int i = 0; i < 5000; ++i) blanks += "zz ";
  blanks += "abcdefghijklmn";
  const std::string paragraph = std::string(20000, 'z') + std::string(50, 'b');
  const std::string total = word + blanks + paragraph;

  CountingMeasure measure;
  Lines pieces, wrapped, truncated;
  WordWrapLines(measure, word, '\n', " ", 100, 1000, pieces);
  WordWrapLines(measure, blanks, '\n', " ", 100, 1000, wrapped);
  TruncateLines(measure, paragraph, '\n', "...", 100, 1000, truncated);
  EXPECT_LE(measure.measured, 4 * static_cast<int64_t>(total.size()));

  ASSERT_EQ(pieces.size(), 20000u / 9 + 1);
  EXPECT_EQ(pieces.front(), std::string(9, 'a'));
  EXPECT_EQ(pieces.back(), std::string(20000 % 9, 'a'));
  // Every "zz" fits on the first line; the last word is cut after 9.
  ASSERT_EQ(wrapped.size(), 3u);
  EXPECT_EQ(wrapped[0].size(), 5000u * 3 - 1);
  EXPECT_EQ(wrapped[1], "abcdefghi");
  EXPECT_EQ(wrapped[2], "jklmn");
  // 7 b's and the ellipsis reach 100.
  EXPECT_EQ(truncated, (Lines{std::string(20000, 'z') + "bbbbbb..."}));
}
