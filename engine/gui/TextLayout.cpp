// Line breaking (none, truncate, word wrap) and line placement of the labels.
#include "engine/gui/TextLayout.h"

#include <algorithm>

namespace {

// Truncation toward zero that saturates: a script can set a line height
// modifier that makes positions overflow, or one that is not a number.
int32_t Truncate(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483520.0f) return 2147483520;
  if (value <= -2147483520.0f) return -2147483520;
  return static_cast<int32_t>(value);
}

// The next line's running bottom, computed as the labels always have: in
// floating point and truncated.
int32_t NextLineBottom(int32_t y, int32_t charHeight) {
  return Truncate(static_cast<float>(y) + static_cast<float>(charHeight));
}

// The non-empty pieces of text between occurrences of delimiter.
std::vector<std::string> Words(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> words;
  if (delimiter.empty()) {
    if (!text.empty()) words.push_back(text);
    return words;
  }
  std::string::size_type pos = 0;
  while (pos < text.size()) {
    const std::string::size_type next = text.find(delimiter, pos);
    const std::string::size_type end = next == std::string::npos ? text.size() : next;
    if (end > pos) words.push_back(text.substr(pos, end - pos));
    if (next == std::string::npos) break;
    pos = next + delimiter.size();
  }
  return words;
}

// The widths of single characters, measured once each; a text's width is
// the sum of its characters' (TextMeasure), so a line can be measured as it
// grows and a long word cut in one pass over it.
class CharWidths {
 public:
  explicit CharWidths(const TextMeasure& measure) : measure_(measure) {}
  int64_t operator()(char c) const {
    const auto i = static_cast<unsigned char>(c);
    if (!known_[i]) {
      widths_[i] = measure_.TextWidth(std::string(1, c));
      known_[i] = true;
    }
    return widths_[i];
  }
  int64_t Of(const std::string& text) const {
    int64_t width = 0;
    for (char c : text) width += (*this)(c);
    return width;
  }

 private:
  const TextMeasure& measure_;
  mutable int32_t widths_[256] = {};
  mutable bool known_[256] = {};
};

}  // namespace

std::vector<std::string> SplitParagraphs(const std::string& text, char lineBreak) {
  std::vector<std::string> paragraphs;
  std::string::size_type pos = 0;
  for (;;) {
    const std::string::size_type next = text.find(lineBreak, pos);
    if (next == std::string::npos) {
      paragraphs.push_back(text.substr(pos));
      return paragraphs;
    }
    paragraphs.push_back(text.substr(pos, next - pos));
    pos = next + 1;
  }
}

void SplitLines(const std::string& text, char lineBreak, std::vector<std::string>& lines) {
  lines = SplitParagraphs(text, lineBreak);
}

void TruncateLines(const TextMeasure& measure, const std::string& text, char lineBreak,
                   const std::string& ellipsis, int32_t width, int32_t height,
                   std::vector<std::string>& lines) {
  lines.clear();
  const CharWidths widths(measure);
  const int64_t ellipsisWidth = widths.Of(ellipsis);
  const int32_t charHeight = measure.CharHeight();
  int32_t y = 0;
  for (const std::string& paragraph : SplitParagraphs(text, lineBreak)) {
    std::string line = paragraph;
    if (widths.Of(paragraph) > width) {
      // The smallest prefix that, with the ellipsis, reaches the width; the
      // line keeps one character less. The whole paragraph always qualifies.
      std::string::size_type k = 0;
      int64_t prefix = 0;  // the width of the first k characters
      while (k < paragraph.size() && prefix + ellipsisWidth < width) prefix += widths(paragraph[k++]);
      line = (k == 0 ? std::string() : paragraph.substr(0, k - 1)) + ellipsis;
    }
    y = NextLineBottom(y, charHeight);
    if (y > height) return;
    lines.push_back(line);
  }
}

void WordWrapLines(const TextMeasure& measure, const std::string& text, char lineBreak,
                   const std::string& delimiter, int32_t width, int32_t height,
                   std::vector<std::string>& lines) {
  lines.clear();
  const CharWidths widths(measure);
  const int32_t charHeight = measure.CharHeight();
  const int64_t delimiterWidth = widths.Of(delimiter);
  int32_t y = 0;

  // Breaks an over-long line (curWidth wide) into pieces that fit; false
  // when not even one character fits, which ends the whole wrap.
  auto splitLongLine = [&](std::string& cur, int64_t& curWidth) {
    std::string::size_type from = 0;  // the rest of cur starts here
    while (curWidth >= width) {
      // The smallest k for which the first k characters of the rest reach
      // the width; the piece keeps one character less.
      std::string::size_type k = 0;
      int64_t prefix = 0, piece = 0;  // widths of the first k and k - 1
      while (from + k < cur.size() && prefix < width) {
        piece = prefix;
        prefix += widths(cur[from + k++]);
      }
      if (k <= 1) return false;
      lines.push_back(cur.substr(from, k - 1));
      from += k - 1;
      curWidth -= piece;
    }
    cur.erase(0, from);
    return true;
  };

  for (const std::string& paragraph : SplitParagraphs(text, lineBreak)) {
    if (paragraph.empty()) {
      lines.emplace_back();
      continue;
    }
    std::string cur;
    int64_t curWidth = 0;
    for (const std::string& word : Words(paragraph, delimiter)) {
      const int64_t wordWidth = widths.Of(word);
      if (cur.empty()) {
        cur = word;
        curWidth = wordWidth;
      } else if (curWidth + delimiterWidth + wordWidth < width) {
        cur += delimiter;
        cur += word;
        curWidth += delimiterWidth + wordWidth;
        continue;
      } else {
        y = NextLineBottom(y, charHeight);
        if (y > height) return;
        lines.push_back(cur);
        cur = word;
        curWidth = wordWidth;
      }
      if (!splitLongLine(cur, curWidth)) return;
    }
    if (!cur.empty()) {
      y = NextLineBottom(y, charHeight);
      if (y > height) return;
      lines.push_back(cur);
    }
  }
}

void PositionLines(const TextMeasure& measure, const std::vector<std::string>& lines,
                   int32_t alignV, int32_t alignH, float lineHeightModifier, int32_t width,
                   int32_t height, std::vector<Point>& origins, Rect& bounds) {
  origins.clear();
  bounds = Rect(0, 0, 0, 0);
  if (lines.empty()) return;

  const int32_t charHeight = measure.CharHeight();
  const float lineHeight = static_cast<float>(charHeight) * lineHeightModifier;
  const float count = static_cast<float>(lines.size());
  const float block = static_cast<float>(charHeight) + (count - 1.0f) * lineHeight;
  float top = 0.0f;
  if (alignV == ALIGNV_CENTER) {
    top = static_cast<float>(Truncate((static_cast<float>(height) - block) * 0.5f));
  } else if (alignV == ALIGNV_BOTTOM) {
    top = static_cast<float>(Truncate(static_cast<float>(height) - block));
  }

  int32_t minX = 0;
  int32_t maxWidth = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int32_t lineWidth = measure.TextWidth(lines[i]);
    // In 64 bits: a script may give the label any int as its width.
    int64_t x = 0;
    if (alignH == ALIGNH_CENTER) {
      x = (static_cast<int64_t>(width) - lineWidth) / 2;
    } else if (alignH == ALIGNH_RIGHT) {
      x = static_cast<int64_t>(width) - lineWidth;
    }
    if (x < INT32_MIN) x = INT32_MIN;
    const int32_t y = Truncate(static_cast<float>(i) * lineHeight + top);
    origins.emplace_back(static_cast<int32_t>(x), y);
    minX = i == 0 ? static_cast<int32_t>(x) : std::min(minX, static_cast<int32_t>(x));
    maxWidth = std::max(maxWidth, lineWidth);
  }
  bounds = Rect(minX, origins[0].y, maxWidth, Truncate(count * lineHeight));
}
