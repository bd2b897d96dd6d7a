// Line breaking and line placement of the text labels, apart from any font or
// surface: the label hands in a TextMeasure over its font and gets the lines,
// their pen origins and the rectangle they cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

// Vertical and horizontal alignment of a label's lines.
enum AlignV : int32_t { ALIGNV_TOP = 0, ALIGNV_CENTER = 1, ALIGNV_BOTTOM = 2 };
enum AlignH : int32_t { ALIGNH_LEFT = 0, ALIGNH_CENTER = 1, ALIGNH_RIGHT = 2 };

// How a label breaks its text into lines.
enum WrapStyle : int32_t { WRAPSTYLE_NONE = 0, WRAPSTYLE_TRUNCATE = 1, WRAPSTYLE_WORDWRAP = 2 };

// What the layout needs of a font.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The advance of the whole text, one char space after the last character
  // included: the sum of its characters' advances (the layout measures each
  // character once and adds them up).
  virtual int32_t TextWidth(const std::string& text) const = 0;
  // The height of one line of text.
  virtual int32_t CharHeight() const = 0;
};

// The text cut at every lineBreak, empty pieces kept: "a\n" gives "a" and "",
// an empty text gives one empty paragraph.
std::vector<std::string> SplitParagraphs(const std::string& text, char lineBreak);

// Each function below clears lines first. width and height are the label's
// size; a line is kept while the running count of line heights (char height
// each) stays at or below height.

// The paragraphs as they are, without limits.
void SplitLines(const std::string& text, char lineBreak, std::vector<std::string>& lines);

// Every paragraph wider than width is cut so that it ends in the ellipsis.
void TruncateLines(const TextMeasure& measure, const std::string& text, char lineBreak,
                   const std::string& ellipsis, int32_t width, int32_t height,
                   std::vector<std::string>& lines);

// Words separated by delimiter (matched as one string) are set on lines that
// stay narrower than width; a word too long for a line is cut into pieces.
// Runs of delimiters collapse; an empty paragraph gives an empty line that
// does not count toward the height. An empty delimiter sets each paragraph on
// one line.
void WordWrapLines(const TextMeasure& measure, const std::string& text, char lineBreak,
                   const std::string& delimiter, int32_t width, int32_t height,
                   std::vector<std::string>& lines);

// Places the lines (pen origins relative to the label's top-left corner) by
// the alignments; the lines are char height x modifier apart. bounds receives
// the rectangle that they cover, all zero without lines.
void PositionLines(const TextMeasure& measure, const std::vector<std::string>& lines,
                   int32_t alignV, int32_t alignH, float lineHeightModifier, int32_t width,
                   int32_t height, std::vector<Point>& origins, Rect& bounds);
