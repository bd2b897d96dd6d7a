// Zodiac: birth-date check and sign indices.
#include "game/dialogs/Zodiac.h"

#include <langinfo.h>
#include <locale.h>

namespace {

void DayAndMonth(const std::string& pattern, int32_t first, int32_t second, int32_t& day,
                 int32_t& month) {
  if (!pattern.empty() && pattern[0] == 'd') {
    day = first;
    month = second;
  } else {
    day = second;
    month = first;
  }
}

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t month, int32_t year) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

}  // namespace

bool IsValidBirthDate(const std::string& pattern, int32_t first, int32_t second, int32_t year) {
  if (first < 1 || second < 1 || year < 1910) return false;
  int32_t day = 0, month = 0;
  DayAndMonth(pattern, first, second, day, month);
  if (month > 12) return false;
  return day <= DaysInMonth(month, year);
}

int32_t WesternSignIndex(const std::string& pattern, int32_t first, int32_t second) {
  int32_t day = 0, month = 0;
  DayAndMonth(pattern, first, second, day, month);
  // The first day of each sign, by sign index; sign i begins in month i + 1.
  static const int32_t kFirstDay[12] = {20, 19, 21, 20, 21, 21, 23, 23, 23, 23, 22, 22};
  if (month < 1 || month > 12) return 11;
  const int32_t index = month - 1;
  if (day >= kFirstDay[index]) return index;
  return (index + 11) % 12;
}

int32_t ChineseSignIndex(const std::string& pattern, int32_t first, int32_t second, int32_t year,
                         int32_t* extra) {
  int32_t day = 0, month = 0;
  DayAndMonth(pattern, first, second, day, month);
  int32_t y = year;
  if (month == 1 || month == 2) --y;
  if (extra != nullptr) *extra = -1;
  return ((y - 1900) % 12 + 12) % 12;
}

std::string DatePatternFromFormat(const std::string& format, const std::string& fallback) {
  // Expand the composite conversions first: %D is %m/%d/%y, %F is %Y-%m-%d.
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    char c = format[i + 1];
    // Skip the glibc flags and the E / O modifiers.
    size_t j = i + 1;
    while (j < format.size() && (format[j] == '-' || format[j] == '_' || format[j] == '0' ||
                                 format[j] == '^' || format[j] == '#' || format[j] == 'E' ||
                                 format[j] == 'O')) {
      ++j;
    }
    if (j >= format.size()) break;
    c = format[j];
    if (c == 'd' || c == 'e') return "dd/MM/yyyy";
    if (c == 'm' || c == 'b' || c == 'B' || c == 'h' || c == 'D' || c == 'F') return "MM/dd/yyyy";
    if (c == '%') ++i;
  }
  return fallback;
}

std::string LocaleDatePattern(const std::string& fallback) {
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return fallback;
  const char* format = nl_langinfo_l(D_FMT, locale);
  std::string result = DatePatternFromFormat(format != nullptr ? format : "", fallback);
  freelocale(locale);
  return result;
}
