// Wrapping of message-box texts.
#include "platform/MessageText.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// A box's font at its usual size is about 6 to 7 pixels a character; the
// estimate leaves room for wide letters. Lines are about 15 pixels apart.
constexpr int kCharWidth = 9;
constexpr int kLineHeight = 20;
constexpr int kSideRoom = 48;     // the box's margins and frame
constexpr int kOtherRoom = 120;   // the title bar, margins and the buttons
constexpr int kMostColumns = 64;  // a comfortable line even on wide screens
constexpr int kFewestColumns = 16;
constexpr int kFewestLines = 4;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CharCount(const std::string& s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

// The byte offset after the first `count` characters of s.
size_t Advance(const std::string& s, int count) {
  size_t i = 0;
  while (i < s.size() && count > 0) {
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
    --count;
  }
  return i;
}

void WrapParagraph(const std::string& paragraph, int columns, std::vector<std::string>& lines) {
  std::string line;
  int lineChars = 0;
  size_t i = 0;
  bool any = false;
  while (i < paragraph.size()) {
    if (paragraph[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = paragraph.find(' ', i);
    if (end == std::string::npos) end = paragraph.size();
    std::string word = paragraph.substr(i, end - i);
    i = end;
    int wordChars = CharCount(word);
    while (wordChars > columns) {
      // A word longer than a line takes whole lines of its own.
      if (lineChars > 0) {
        lines.push_back(line);
        line.clear();
        lineChars = 0;
      }
      const size_t cut = Advance(word, columns);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
      wordChars -= columns;
      any = true;
    }
    if (word.empty()) continue;
    if (lineChars > 0 && lineChars + 1 + wordChars > columns) {
      lines.push_back(line);
      line.clear();
      lineChars = 0;
    }
    if (lineChars > 0) {
      line += ' ';
      ++lineChars;
    }
    line += word;
    lineChars += wordChars;
  }
  if (lineChars > 0 || !any) lines.push_back(line);
}

}  // namespace

std::string QuoteInput(const std::string& text) {
  if (text.size() <= kMaxQuotedBytes) return text;
  size_t end = kMaxQuotedBytes;
  while (end > 0 && IsContinuation(text[end])) --end;
  return text.substr(0, end) + "...";
}

std::string WrapMessageText(const std::string& text, int columns, int maxLines) {
  columns = std::max(columns, 4);
  maxLines = std::max(maxLines, 1);
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    WrapParagraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start), columns,
                  lines);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (static_cast<int>(lines.size()) > maxLines) {
    lines.resize(static_cast<size_t>(maxLines));
    std::string& last = lines.back();
    last.erase(Advance(last, columns - 3));
    last += "...";
  }
  std::string out;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (n > 0) out += '\n';
    out += lines[n];
  }
  return out;
}

void MessageTextLimits(int screenWidth, int screenHeight, int* columns, int* lines) {
  *columns = std::clamp((screenWidth - kSideRoom) / kCharWidth, kFewestColumns, kMostColumns);
  *lines = std::max((screenHeight - kOtherRoom) / kLineHeight, kFewestLines);
}

}  // namespace platform
