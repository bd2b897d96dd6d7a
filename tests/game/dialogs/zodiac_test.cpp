// Birth-date check and signs: leap years, month lengths, the year bound,
// both field orders, the sign boundaries, the Chinese year from March, and
// the locale's field order.
#include <gtest/gtest.h>

#include "game/dialogs/Zodiac.h"

namespace {

const std::string kDayFirst = "dd/MM/yyyy";
const std::string kMonthFirst = "MM/dd/yyyy";

TEST(Zodiac, BirthDatesAreCheckedWithTheCalendar) {
  struct Case {
    int32_t day, month, year;
    bool valid;
  };
  const Case cases[] = {
      {29, 2, 1944, true},  {29, 2, 1943, false}, {31, 4, 1980, false}, {30, 4, 1980, true},
      {31, 12, 1999, true}, {29, 2, 2000, true},  {29, 2, 1900, false}, {29, 2, 2100, false},
      {1, 1, 1910, true},   {31, 12, 1909, false}, {0, 5, 1980, false}, {5, 0, 1980, false},
      {32, 1, 1980, false}, {1, 13, 1980, false}, {15, 6, 9999, true},  {28, 2, 1911, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." + std::to_string(c.year));
    EXPECT_EQ(IsValidBirthDate(kDayFirst, c.day, c.month, c.year), c.valid);
    EXPECT_EQ(IsValidBirthDate(kMonthFirst, c.month, c.day, c.year), c.valid);
  }
  EXPECT_FALSE(IsValidBirthDate(kDayFirst, 2, 29, 1944)) << "month 29";
  EXPECT_TRUE(IsValidBirthDate(kMonthFirst, 2, 29, 1944));
  EXPECT_FALSE(IsValidBirthDate(kDayFirst, -3, 2, 1944));
}

TEST(Zodiac, WesternSignsChangeOnTheirFirstDays) {
  struct Case {
    int32_t day, month, sign;
  };
  const Case cases[] = {
      {19, 1, 11}, {20, 1, 0},  {18, 2, 0},  {19, 2, 1},  {29, 2, 1},  {20, 3, 1},
      {21, 3, 2},  {19, 4, 2},  {20, 4, 3},  {20, 5, 3},  {21, 5, 4},  {20, 6, 4},
      {21, 6, 5},  {22, 7, 5},  {23, 7, 6},  {22, 8, 6},  {23, 8, 7},  {22, 9, 7},
      {23, 9, 8},  {22, 10, 8}, {23, 10, 9}, {21, 11, 9}, {22, 11, 10}, {21, 12, 10},
      {22, 12, 11}, {31, 12, 11}, {1, 1, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month));
    EXPECT_EQ(WesternSignIndex(kDayFirst, c.day, c.month), c.sign);
    EXPECT_EQ(WesternSignIndex(kMonthFirst, c.month, c.day), c.sign);
  }
}

TEST(Zodiac, TheChineseYearBeginsInMarch) {
  int32_t extra = 5;
  EXPECT_EQ(ChineseSignIndex(kDayFirst, 15, 2, 1950, &extra), 1);
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(ChineseSignIndex(kDayFirst, 15, 3, 1950), 2);
  EXPECT_EQ(ChineseSignIndex(kMonthFirst, 3, 15, 1950), 2);
  EXPECT_EQ(ChineseSignIndex(kMonthFirst, 1, 31, 1950), 1);
  EXPECT_EQ(ChineseSignIndex(kDayFirst, 1, 3, 1912), 0);
  EXPECT_EQ(ChineseSignIndex(kDayFirst, 1, 3, 1913), 1);
  EXPECT_EQ(ChineseSignIndex(kDayFirst, 1, 1, 1910), 9) << "1909 is (9) in 0..11";
  EXPECT_EQ(ChineseSignIndex(kDayFirst, 1, 12, 2023), 3);
}

TEST(Zodiac, TheLocaleFormatDecidesTheFieldOrder) {
  EXPECT_EQ(DatePatternFromFormat("%m/%d/%y", "x"), kMonthFirst);
  EXPECT_EQ(DatePatternFromFormat("%d.%m.%Y", "x"), kDayFirst);
  EXPECT_EQ(DatePatternFromFormat("%d/%m/%Y", "x"), kDayFirst);
  EXPECT_EQ(DatePatternFromFormat("%Y-%m-%d", "x"), kMonthFirst);
  EXPECT_EQ(DatePatternFromFormat("%D", "x"), kMonthFirst);
  EXPECT_EQ(DatePatternFromFormat("%e %B %Y", "x"), kDayFirst);
  EXPECT_EQ(DatePatternFromFormat("%-d.%-m.%Y", "x"), kDayFirst);
  EXPECT_EQ(DatePatternFromFormat("%%d %m", "x"), kMonthFirst);
  EXPECT_EQ(DatePatternFromFormat("", "fallback"), "fallback");
  const std::string pattern = LocaleDatePattern(kMonthFirst);
  EXPECT_TRUE(pattern == kDayFirst || pattern == kMonthFirst) << pattern;
}

}  // namespace
