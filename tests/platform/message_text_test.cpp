// Message-box texts are wrapped to the lines a screen has room for.
#include "platform/MessageText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(MessageText, LinesBreakAtSpacesKeepTheirBreaksAndCutOverlongWords) {
  const struct {
    const char* text;
    int columns;
    const char* wrapped;
  } cases[] = {
      {"short", 10, "short"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"one two  three", 7, "one two\nthree"},  // a run of spaces breaks like one
      {"first\n\nsecond line here", 11, "first\n\nsecond line\nhere"},
      {"/a/very/long/path/name ok", 8, "/a/very/\nlong/pat\nh/name\nok"},
      {"exactly8 exactly8", 8, "exactly8\nexactly8"},
      {"", 8, ""},
      // UTF-8 sequences count as one character each.
      {"J\xC3\xB6ns J\xC3\xB6ns", 9, "J\xC3\xB6ns J\xC3\xB6ns"},
      {"\xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6", 4, "\xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6\n\xC3\xB6"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::WrapMessageText(c.text, c.columns, 100), c.wrapped) << c.text;
}

TEST(MessageText, TooManyLinesEndInAnEllipsis) {
  EXPECT_EQ(platform::WrapMessageText("a b c d e", 3, 2), "a b\nc...");
  EXPECT_EQ(platform::WrapMessageText("abcdefgh ij", 6, 1), "abc...");
  EXPECT_EQ(platform::WrapMessageText("1\n2\n3", 6, 3), "1\n2\n3");
}

TEST(MessageText, TheLimitsLeaveTheBoxOnSmallAndLargeScreens) {
  // The game's own report question: one paragraph of 175 characters.
  const std::string question =
      "Tilvaran ran into a problem and has to close.\nA report about it, with the start of the game's log, can be "
      "sent to the makers of Tilvaran; it helps them find the cause. Sending needs an Internet "
      "connection.\n\nSend the report to the makers?";
  for (const auto& screen : {std::pair<int, int>{640, 480}, {1024, 768}, {320, 240}, {3840, 2160}}) {
    int columns = 0, lines = 0;
    platform::MessageTextLimits(screen.first, screen.second, &columns, &lines);
    EXPECT_LE(columns, 64);
    EXPECT_GE(lines, 4);
    const std::vector<std::string> wrapped = Lines(platform::WrapMessageText(question, columns, lines));
    if (screen.second >= 480) {
      EXPECT_EQ(wrapped.front(), "Tilvaran ran into a problem and has to close.") << screen.first;
      EXPECT_EQ(wrapped.back(), "Send the report to the makers?") << screen.first;
    }
    EXPECT_LE(static_cast<int>(wrapped.size()), lines) << screen.first;
    for (const std::string& line : wrapped) EXPECT_LE(static_cast<int>(line.size()), columns) << line;
  }
}
