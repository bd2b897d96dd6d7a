// The string utilities.
#include "engine/base/StringUtils.h"

#include <cstdio>
#include <vector>

#include "engine/base/DynamicArray.h"

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsIdentifierChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

bool IsIdentifier(const std::string& text) {
  if (text.empty() || !(IsLetter(text[0]) || text[0] == '_')) return false;
  for (char c : text) {
    if (!IsIdentifierChar(c)) return false;
  }
  return true;
}

void FormatStringV(std::string& out, const char* format, va_list arguments) {
  out.clear();
  if (format == nullptr) return;
  std::vector<char> buffer;
  size_t size = 2048;
  for (int attempt = 1; attempt <= 6; ++attempt) {
    buffer.assign(size + 1, '\0');
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (length < 0) return;
    if (static_cast<size_t>(length) <= size) {
      out.assign(buffer.data(), static_cast<size_t>(length));
      return;
    }
    if (attempt == 6) {
      out.assign(buffer.data(), size);  // cut to the last try's size
      return;
    }
    size += 2048 + 2048 * static_cast<size_t>(attempt);
  }
}

void FormatString(std::string& out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatStringV(out, format, arguments);
  va_end(arguments);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void FormatWithString(std::string& out, const char* format, const std::string& text) {
  FormatString(out, format, text.c_str());
}

void FormatWithIntAndString(std::string& out, const char* format, int32_t number,
                            const std::string& text) {
  FormatString(out, format, number, text.c_str());
}
#pragma GCC diagnostic pop

std::string IntToString(int32_t n) { return std::to_string(n); }

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string& TrimLeft(std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  s.erase(0, i);
  return s;
}

std::string& TrimRight(std::string& s) {
  size_t n = s.size();
  while (n > 0 && IsSpace(s[n - 1])) --n;
  s.erase(n);
  return s;
}

std::string& TrimLeftChars(std::string& s, const std::string& set) {
  size_t first = s.find_first_not_of(set);
  s.erase(0, first == std::string::npos ? s.size() : first);
  return s;
}

std::string& TrimRightChars(std::string& s, const std::string& set) {
  size_t last = s.find_last_not_of(set);
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

int32_t CompareNoCase(const std::string& a, const std::string& b) {
  // Both texts read as zero-terminated, like the C strings they stand for.
  for (size_t i = 0;; ++i) {
    signed char ca = static_cast<signed char>(Lower(i < a.size() ? a[i] : '\0'));
    signed char cb = static_cast<signed char>(Lower(i < b.size() ? b[i] : '\0'));
    if (ca != cb || cb == '\0') return static_cast<int32_t>(cb) - static_cast<int32_t>(ca);
  }
}

bool StringEquals(const std::string& s, const std::string& text, bool caseSensitive) {
  if (caseSensitive) return s == text;
  return CompareNoCase(text, s) == 0;
}

std::string SubstringByCount(const std::string& s, int32_t pos, int32_t count) {
  if (pos < 0) pos = 0;
  if (count < 0) count = 0;
  if (static_cast<size_t>(pos) >= s.size()) return std::string();
  return s.substr(static_cast<size_t>(pos), static_cast<size_t>(count));
}

std::string SubstringByRange(const std::string& s, int32_t begin, int32_t end) {
  return SubstringByCount(s, begin, static_cast<int32_t>(static_cast<int64_t>(end) - begin));
}

int32_t EraseAt(std::string& s, int32_t pos, int32_t count) {
  if (pos < 0) pos = 0;
  if (count > 0 && static_cast<size_t>(pos) < s.size()) {
    s.erase(static_cast<size_t>(pos), static_cast<size_t>(count));
  }
  return static_cast<int32_t>(s.size());
}

int32_t InsertCharAt(std::string& s, int32_t pos, char c) {
  if (pos < 0) pos = 0;
  if (static_cast<size_t>(pos) >= s.size()) {
    s.push_back(c);
  } else {
    s.insert(s.begin() + pos, c);
  }
  return static_cast<int32_t>(s.size());
}

int32_t FindText(const std::string& s, const std::string& text, int32_t from) {
  if (from < 0) from = 0;
  size_t at = s.find(text, static_cast<size_t>(from));
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t RFindText(const std::string& s, const std::string& text, int32_t from) {
  size_t at = s.rfind(text, from < 0 ? std::string::npos : static_cast<size_t>(from));
  return at == std::string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t ReplaceAll(std::string& s, const std::string& pattern, const char* replacement) {
  if (pattern.empty()) return 0;
  const std::string with = replacement != nullptr ? replacement : "";
  int32_t count = 0;
  size_t at = s.find(pattern, 0);
  while (at != std::string::npos) {
    s.replace(at, pattern.size(), with);
    ++count;
    at = s.find(pattern, at + with.size());
  }
  return count;
}

int32_t ReplaceAll(std::string& s, const std::string& pattern, const std::string& replacement) {
  return ReplaceAll(s, pattern, replacement.c_str());
}

std::string& ToLowerCase(std::string& s) {
  for (char& c : s) c = Lower(c);
  return s;
}

StringTokenizer::StringTokenizer(const std::string& text, const std::string& delimiter)
    : text_(text), delimiter_(delimiter) {}

StringTokenizer::~StringTokenizer() = default;

bool StringTokenizer::HasMoreTokens() const {
  return static_cast<size_t>(position_) < text_.size();
}

std::string StringTokenizer::NextToken(const std::string& delimiter) {
  if (!HasMoreTokens()) return std::string();
  const size_t p = static_cast<size_t>(position_);
  const size_t d = delimiter.size();
  if (d == 0) {  // no splitting: the rest is one token
    position_ = static_cast<int32_t>(text_.size());
    return text_.substr(p);
  }
  if (text_.compare(p, d, delimiter) == 0) {
    position_ += static_cast<int32_t>(d);
    return delimiter;
  }
  int32_t next = FindText(text_, delimiter, position_);
  if (next < 0) {
    position_ = static_cast<int32_t>(text_.size());
    return text_.substr(p);
  }
  position_ = next;
  return text_.substr(p, static_cast<size_t>(next) - p);
}

std::string StringTokenizer::NextToken() { return NextToken(delimiter_); }

bool StringTokenizer::IsDelimiter(const std::string& text) const { return text == delimiter_; }

void SplitString(const std::string& s, ArrayString& target, char delimiter, bool trim,
                 bool keepEmpty, bool quotes) {
  size_t start = 0;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (quotes && c == '"') {
      size_t close = s.find('"', i + 1);
      i = close == std::string::npos ? s.size() : close + 1;
      continue;
    }
    if (c == delimiter) {
      std::string piece = s.substr(start, i - start);
      if (piece.empty()) {
        if (keepEmpty) target.AddElement(new std::string());
      } else {
        if (trim) TrimRightChars(TrimLeftChars(piece, " "), " ");
        target.AddElement(new std::string(piece));
      }
      start = i + 1;
    }
    ++i;
  }
  target.AddElement(new std::string(start < s.size() ? s.substr(start) : std::string()));
}

uint32_t HexToInt(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  size_t i = upper.compare(0, 2, "0X") == 0 ? 2 : 0;
  uint32_t value = 0;
  for (; i < upper.size(); ++i) {
    char c = upper[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * 16u + digit;
  }
  return value;
}

std::string FormatByteSize(int64_t count, int32_t decimals) {
  static const char* const kUnits[] = {" bytes", " KB", " MB", " GB", " TB"};
  double value = static_cast<double>(count);
  int unit = 0;
  while (value > 1000.0) {
    value /= 1024.0;
    ++unit;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), value);
  std::string text = buffer;
  if (unit < 5) text += kUnits[unit];
  return text;
}

std::string FormatTime(uint32_t ms, const std::string& pattern) {
  const uint32_t hours = (ms % 216000000u) / 3600000u;
  const uint32_t minutes = (ms % 3600000u) / 60000u;
  const uint32_t seconds = (ms % 60000u) / 1000u;
  const uint32_t hundredths = (ms % 1000u) / 10u;
  const uint32_t millis = ms % 1000u;
  auto number = [](const char* format, uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer);
  };
  std::string text = pattern;
  ReplaceAll(text, "hh", number("%02u", hours));
  ReplaceAll(text, "h", number("%u", hours));
  ReplaceAll(text, "mm", number("%02u", minutes));
  ReplaceAll(text, "m", number("%u", minutes));
  ReplaceAll(text, "ss", number("%02u", seconds));
  ReplaceAll(text, "s", number("%u", seconds));
  ReplaceAll(text, "dd", number("%02u", hundredths));
  ReplaceAll(text, "d", number("%u", hundredths));
  ReplaceAll(text, "eee", number("%03u", millis));
  ReplaceAll(text, "e", number("%u", millis));
  return text;
}
