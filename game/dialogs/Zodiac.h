// Zodiac: the birth-date check and the western and Chinese sign of a birth
// date. The date pattern says the order of the two first fields: a pattern
// whose first character is 'd' puts the day first and the month second,
// anything else the month first.
#pragma once

#include <cstdint>
#include <string>

// Whether the fields make a real calendar date (29 February only in leap
// years) in a year from 1910 on.
bool IsValidBirthDate(const std::string& pattern, int32_t first, int32_t second, int32_t year);
// 0..11 by day and month: 0 from 20 January to 18 February, ..., 11 from 22
// December to 19 January. Only valid dates are meaningful.
int32_t WesternSignIndex(const std::string& pattern, int32_t first, int32_t second);
// (y - 1900) mod 12 in 0..11 where y is the year, one less for births in
// January and February; *extra (when given) becomes -1.
int32_t ChineseSignIndex(const std::string& pattern, int32_t first, int32_t second, int32_t year,
                         int32_t* extra = nullptr);

// The first-two-fields order of the user's locale (LC_TIME, D_FMT), as a
// pattern: "dd/MM/yyyy" when the day comes before the month, else
// "MM/dd/yyyy"; fallback when the locale's format names neither.
std::string LocaleDatePattern(const std::string& fallback);
// The same for a given strftime-style date format (for example "%d.%m.%Y").
std::string DatePatternFromFormat(const std::string& format, const std::string& fallback);
