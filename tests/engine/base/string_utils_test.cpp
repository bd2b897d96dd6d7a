// The string utilities, mostly as tables of cases.
#include "engine/base/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"

namespace {

std::vector<std::string> Split(const std::string& s, char delimiter, bool trim, bool keepEmpty,
                               bool quotes) {
  ArrayString target;
  target.SetOwnsElements(1);
  SplitString(s, target, delimiter, trim, keepEmpty, quotes);
  std::vector<std::string> pieces;
  for (std::string* piece : target) pieces.push_back(*piece);
  return pieces;
}

std::vector<std::string> Tokens(const std::string& text, const std::string& delimiter) {
  StringTokenizer tokenizer(text, delimiter);
  std::vector<std::string> tokens;
  for (int guard = 0; tokenizer.HasMoreTokens() && guard < 100; ++guard) {
    tokens.push_back(tokenizer.NextToken());
  }
  EXPECT_EQ(tokenizer.NextToken(), "");
  return tokens;
}

}  // namespace

TEST(StringUtils, FormatterTriesGrowingBuffersAndCutsAt43008) {
  std::string out;
  FormatString(out, "%d-%s-%.2f", 42, "x", 1.5);
  EXPECT_EQ(out, "42-x-1.50");
  const size_t lengths[] = {0, 2047, 2048, 2049, 6144, 10000, 43008, 50000};
  for (size_t length : lengths) {
    std::string argument(length, 'k');
    FormatString(out, "%s", argument.c_str());
    EXPECT_EQ(out, argument.substr(0, 43008)) << length;
  }
  std::string tenThousand(10000, 'w');
  FormatWithString(out, "<%s>", tenThousand);
  EXPECT_EQ(out, "<" + tenThousand + ">");
  FormatWithIntAndString(out, "%d: %s", -7, "seven");
  EXPECT_EQ(out, "-7: seven");
  EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
}

TEST(StringUtils, Trimming) {
  std::string s = "   ab";
  EXPECT_EQ(TrimLeft(s), "ab");
  s = "\t ";
  EXPECT_EQ(TrimRight(s), "");
  s = " \r\n\v\fx y\t\r";
  EXPECT_EQ(TrimRight(TrimLeft(s)), "x y");
  s = "  a b ";
  EXPECT_EQ(TrimLeftChars(s, " "), "a b ");
  EXPECT_EQ(TrimRightChars(s, " "), "a b");
  s = "xxyx";
  EXPECT_EQ(TrimLeftChars(s, "xy"), "");
  s = "xxyx";
  EXPECT_EQ(TrimRightChars(s, "xy"), "");
}

TEST(StringUtils, CaseInsensitiveComparison) {
  EXPECT_EQ(CompareNoCase("Hello", "hELLO"), 0);
  EXPECT_NE(CompareNoCase("Hello", "Hell"), 0);
  EXPECT_NE(CompareNoCase("Hell", "Hello"), 0);
  EXPECT_EQ(CompareNoCase("a", "b"), 1);  // b minus a
  EXPECT_EQ(CompareNoCase("", ""), 0);
  EXPECT_TRUE(StringEquals("Ab", "aB", false));
  EXPECT_FALSE(StringEquals("Ab", "aB", true));
  EXPECT_TRUE(StringEquals("Ab", "Ab", true));
  std::string s = "MiXeD 1\xC4";
  EXPECT_EQ(ToLowerCase(s), "mixed 1\xC4");  // only A to Z
}

TEST(StringUtils, ClampedSubstringsAndEdits) {
  const struct {
    int32_t pos, count;
    const char* expected;
  } cases[] = {{1, 10, "bc"}, {5, 1, ""}, {3, 1, ""}, {-2, 2, "ab"}, {1, -1, ""}, {0, 3, "abc"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SubstringByCount("abc", c.pos, c.count), c.expected) << c.pos << "," << c.count;
  }
  EXPECT_EQ(SubstringByRange("abcdef", 1, 3), "bc");
  EXPECT_EQ(SubstringByRange("abcdef", 3, 1), "");

  std::string s = "abc";
  EXPECT_EQ(InsertCharAt(s, 9, 'x'), 4);
  EXPECT_EQ(s, "abcx");
  EXPECT_EQ(InsertCharAt(s, 0, 'y'), 5);
  EXPECT_EQ(s, "yabcx");
  EXPECT_EQ(InsertCharAt(s, -3, 'z'), 6);
  EXPECT_EQ(s, "zyabcx");
  EXPECT_EQ(EraseAt(s, 4, 100), 4);
  EXPECT_EQ(s, "zyab");
  EXPECT_EQ(EraseAt(s, -1, 1), 3);
  EXPECT_EQ(s, "yab");
  EXPECT_EQ(EraseAt(s, 3, 1), 3);
}

TEST(StringUtils, SearchAndReplace) {
  EXPECT_EQ(FindText("abcabc", "bc", 0), 1);
  EXPECT_EQ(FindText("abcabc", "bc", 2), 4);
  EXPECT_EQ(FindText("abcabc", "x", 0), -1);
  EXPECT_EQ(FindText("abc", "c", 10), -1);
  EXPECT_EQ(RFindText("abcabc", "bc", 3), 1);
  EXPECT_EQ(RFindText("abcabc", "bc", 4), 4);
  EXPECT_EQ(RFindText("abcabc", "bc"), 4);
  EXPECT_EQ(RFindText("abcabc", "bc", 0), -1);

  const struct {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
    int32_t count;
  } cases[] = {
      {"aaaa", "aa", "a", "aa", 2},   {"aa", "a", "aa", "aaaa", 2}, {"abc", "", "x", "abc", 0},
      {"a.b.c", ".", nullptr, "abc", 2}, {"xyz", "q", "r", "xyz", 0},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(ReplaceAll(s, c.pattern, c.replacement), c.count) << c.text;
    EXPECT_EQ(s, c.expected) << c.text;
  }
}

TEST(StringUtils, TokenizerReturnsPiecesAndDelimiters) {
  EXPECT_EQ(Tokens("a  b", " "), (std::vector<std::string>{"a", " ", " ", "b"}));
  EXPECT_EQ(Tokens("to be", " "), (std::vector<std::string>{"to", " ", "be"}));
  EXPECT_EQ(Tokens("x--y--", "--"), (std::vector<std::string>{"x", "--", "y", "--"}));
  EXPECT_EQ(Tokens("a b", ""), (std::vector<std::string>{"a b"}));  // never loops
  EXPECT_TRUE(Tokens("", " ").empty());
  StringTokenizer t("a,b", " ");
  EXPECT_EQ(t.NextToken(","), "a");
  EXPECT_TRUE(t.IsDelimiter(" "));
  EXPECT_FALSE(t.IsDelimiter(","));
}

TEST(StringUtils, SplitStringCases) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Split("a,,b", ',', false, true, false), (V{"a", "", "b"}));
  EXPECT_EQ(Split("a,,b", ',', false, false, false), (V{"a", "b"}));
  EXPECT_EQ(Split("a,b,", ',', false, true, false), (V{"a", "b", ""}));
  EXPECT_EQ(Split("a,b,", ',', false, false, false), (V{"a", "b", ""}));
  EXPECT_EQ(Split("", ',', false, false, false), (V{""}));
  EXPECT_EQ(Split(" a , b ", ',', true, false, false), (V{"a", " b "}));  // last piece untrimmed
  EXPECT_EQ(Split("tilvaran \"C:/My Games/x.dat\"  -w", ' ', true, false, true),
            (V{"tilvaran", "\"C:/My Games/x.dat\"", "-w"}));
  EXPECT_EQ(Split("a \"open end", ' ', true, false, true), (V{"a", "\"open end"}));
  EXPECT_EQ(Split("line1\n\nline3", '\n', false, true, false), (V{"line1", "", "line3"}));
}

TEST(StringUtils, HexToInt) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {{"0xff", 255},         {"0XFF", 255},   {"1A2g", 418},    {"123456789", 0x23456789},
               {"", 0},               {"0x", 0},       {"zz", 0},        {"0xFFFFFFFF", 0xFFFFFFFFu},
               {"0x0000002A", 42}};
  for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
}

TEST(StringUtils, ByteSizesAndTimes) {
  EXPECT_EQ(FormatByteSize(1000, 0), "1000 bytes");
  EXPECT_EQ(FormatByteSize(1001, 2), "0.98 KB");
  EXPECT_EQ(FormatByteSize(1536, 1), "1.5 KB");
  EXPECT_EQ(FormatByteSize(67108864, 0), "64 MB");
  EXPECT_EQ(FormatByteSize(0, 0), "0 bytes");
  EXPECT_EQ(FormatByteSize(INT64_MAX, 0).find(" TB"), std::string::npos);  // beyond the units

  const struct {
    uint32_t ms;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {3723000, "h:mm:ss", "1:02:03"}, {3723000, "m:ss", "2:03"}, {216000000, "h", "0"},
      {1234, "ss.dd", "01.23"},        {1234, "eee", "234"},      {5, "eee", "005"},
      {59999, "s.d", "59.99"},         {36000000, "hh", "10"},    {1234, "e", "234"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.ms, c.pattern), c.expected) << c.pattern;
}

TEST(StringUtils, CharacterClasses) {
  EXPECT_TRUE(IsIdentifier("_a9"));
  EXPECT_TRUE(IsIdentifier("Tiles"));
  EXPECT_FALSE(IsIdentifier("9lives"));
  EXPECT_FALSE(IsIdentifier(""));
  EXPECT_FALSE(IsIdentifier("ab-c"));
  EXPECT_TRUE(IsBlank('\n'));
  EXPECT_FALSE(IsBlank('\r'));
  EXPECT_FALSE(IsLetter('\xE4'));
}
