// corelib::String operations, number parsing and the index-error exits.
#include "services/corelib/String.h"

#include <gtest/gtest.h>

#include <climits>

using corelib::String;

namespace {

TEST(StringTest, CharacterGrowthDoublesPlusTwo) {
  String s("");
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 10; ++i) {
    s.Append(static_cast<char>('a' + i));
    if (capacities.empty() || capacities.back() != s.Capacity()) capacities.push_back(s.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{2, 6, 14}));
  EXPECT_STREQ(s.CStr(), "abcdefghij");
}

TEST(StringTest, AppendStringGrowsExactlyAndNumbersAreDecimal) {
  String s("ab");
  s.Append(String("cde"));
  EXPECT_EQ(s.Capacity(), 5u);
  s.Append(static_cast<int32_t>(-42));
  s.Append(INT32_MIN);
  EXPECT_STREQ(s.CStr(), "abcde-42-2147483648");
  s.Append(s);  // appending itself
  EXPECT_STREQ(s.CStr(), "abcde-42-2147483648abcde-42-2147483648");
  String t(nullptr);
  EXPECT_EQ(t.Length(), 0u);
  t.Assign(String("xyz"));
  EXPECT_STREQ(t.CStr(), "xyz");
  String bytes(3, "a\0b");
  EXPECT_EQ(bytes.Length(), 3u);
}

TEST(StringTest, SearchTable) {
  const String path("C:\\Games\\X\\game.exe");
  struct Case {
    const char* hay;
    const char* needle;
    uint32_t from;
    int32_t index;
    int32_t last;
  } cases[] = {
      {"abcabc", "bc", 0, 1, 4},
      {"abcabc", "bc", 2, 4, 4},
      {"abcd", "", 4, -1, -1},      // from == length: -1 even for an empty needle
      {"abcd", "", 1, 1, -1},       // empty needle found at from; LastIndexOf refuses it
      {"abcd", "abcde", 0, -1, -1},
      {"aaa", "aa", 0, 0, 1},
  };
  for (const auto& c : cases) {
    const String hay(c.hay);
    EXPECT_EQ(hay.IndexOf(String(c.needle), c.from), c.index) << c.hay << " " << c.needle;
    if (hay.Length()) {
      EXPECT_EQ(hay.LastIndexOf(String(c.needle), hay.Length() - 1), c.last)
          << c.hay << " " << c.needle;
    }
  }
  EXPECT_EQ(String("abcabc").LastIndexOf(String("bc"), 2), 1);
  EXPECT_EQ(String("abcabc").LastIndexOf(String("abc"), 1), -1);  // needle longer than from + 1
  EXPECT_EQ(path.LastIndexOf(String("\\"), path.Length() - 1), 10);
}

TEST(StringTest, PrefixSuffixAndEquality) {
  const String s("Software\\Kolvane");
  EXPECT_TRUE(s.StartsWith(String("Soft")));
  EXPECT_FALSE(s.StartsWith(String("Software\\Kolvane\\x")));
  EXPECT_TRUE(s.StartsWith(String("Kolvane"), 9));
  EXPECT_FALSE(s.StartsWith(String("Kolvane"), 10));
  EXPECT_TRUE(s.EndsWith(String("vane")));
  EXPECT_FALSE(s.EndsWith(String("xSoftware\\Kolvane")));
  EXPECT_TRUE(s.EqualsIgnoreCase(String("SOFTWARE\\kolvane")));
  EXPECT_FALSE(s.Equals(String("SOFTWARE\\kolvane")));
  EXPECT_TRUE(String(2, "a\0").Equals(String(2, "a\0")));
  EXPECT_FALSE(String(2, "a\0").Equals(String("a")));
}

TEST(StringTest, SlicingAndConversions) {
  EXPECT_STREQ(String("abcd").Substring(3, 1).CStr(), "bc");
  EXPECT_STREQ(String("abcd").Substring(2).CStr(), "cd");
  EXPECT_STREQ(String("abcd").Substring(4).CStr(), "");
  EXPECT_STREQ(String("a/b/c").Replace(String("/"), String("\\")).CStr(), "a\\b\\c");
  EXPECT_STREQ(String("aaa").Replace(String("a"), String("aa")).CStr(), "aaaaaa");
  EXPECT_STREQ(String("aaaa").Replace(String("aa"), String("b")).CStr(), "bb");
  EXPECT_STREQ(String("abc").Replace(String(""), String("x")).CStr(), "abc");
  EXPECT_STREQ(String("  \t\r\n").Trim().CStr(), "");
  EXPECT_STREQ(String("").Trim().CStr(), "");
  EXPECT_STREQ(String("\v a b \f").Trim().CStr(), "a b");
  EXPECT_STREQ(String("MiXed-\xC4").ToLowerCase().CStr(), "mixed-\xC4");
  EXPECT_STREQ(String("MiXed").ToUpperCase().CStr(), "MIXED");
}

TEST(StringDeathTest, IndexErrorsEndTheProcess) {
  EXPECT_EXIT(String("abcd").Substring(2, 5), testing::ExitedWithCode(1),
              "Index Out Of Bounds Exception w/ substring\\(2,5\\]:\nabcd\n");
  EXPECT_EXIT(String("abcd").CharAt(4), testing::ExitedWithCode(1),
              "Index Out Of Bounds Exception at \\[4\\] in:\nabcd\n");
  String s("ab");
  EXPECT_EXIT(s.CharAddress(7), testing::ExitedWithCode(1), "at \\[7\\]");
  EXPECT_EQ(String("abcd").CharAt(3), 'd');
}

TEST(StringTest, ParseIntTable) {
  struct Case {
    const char* text;
    int radix;  // -1: the atoi form
    int32_t value;
  } cases[] = {
      {"  42xyz", -1, 42},          {"-17", -1, -17},
      {"abc", -1, 0},               {"99999999999", -1, INT32_MAX},
      {"-99999999999", -1, INT32_MIN},
      {"0000003c", 16, 60},         {"ffffffff", 16, 0x7FFFFFFF},
      {"-ffffffff", 16, INT32_MIN}, {" +7fffffff", 16, 0x7FFFFFFF},
      {"80000000", 16, 0x7FFFFFFF}, {"-80000000", 16, INT32_MIN},
      {"12g4", 16, 0x12},           {"", 16, 0},
      {"101", 2, 5},                {"7", 99, 0},
  };
  for (const auto& c : cases) {
    const String text(c.text);
    const int32_t got = c.radix < 0 ? corelib::ParseInt(text) : corelib::ParseInt(text, c.radix);
    EXPECT_EQ(got, c.value) << c.text << " radix " << c.radix;
  }
}

TEST(StringTest, CurrentTimeMillisHasAnEmptyUpperHalf) {
  const int64_t t = corelib::CurrentTimeMillis();
  EXPECT_GE(t, 0);
  EXPECT_LE(t, static_cast<int64_t>(UINT32_MAX));
}

}  // namespace
