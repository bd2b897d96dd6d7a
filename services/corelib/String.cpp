// corelib::String: growth, search, slicing and conversions.
#include "services/corelib/String.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ace/OS_NS_sys_time.h>
#include <ace/Time_Value.h>

namespace corelib {

namespace {

char LowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char* NewBuffer(uint32_t capacity) {
  char* buffer = new char[static_cast<size_t>(capacity) + 1];
  buffer[0] = '\0';
  return buffer;
}

[[noreturn]] void IndexError(const std::string& line, const char* chars, uint32_t length) {
  std::fprintf(stderr, "%s", line.c_str());
  std::fwrite(chars, 1, length, stderr);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  std::exit(1);
}

int32_t Clamp(long long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

String::String(const char* text) {
  length_ = capacity_ = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
  chars_ = NewBuffer(capacity_);
  if (length_) std::memcpy(chars_, text, length_);
  chars_[length_] = '\0';
}

String::String(uint32_t length, const char* bytes) {
  length_ = capacity_ = bytes ? length : 0;
  chars_ = NewBuffer(capacity_);
  if (length_) std::memcpy(chars_, bytes, length_);
  chars_[length_] = '\0';
}

String::String(const std::string& text)
    : String(static_cast<uint32_t>(text.size()), text.data()) {}

String::String(const String& other) : Object(other) {
  length_ = capacity_ = other.length_;
  chars_ = NewBuffer(capacity_);
  std::memcpy(chars_, other.chars_, length_ + 1);
}

String::~String() { delete[] chars_; }

void String::Reserve(uint32_t capacity) {
  char* buffer = NewBuffer(capacity);
  std::memcpy(buffer, chars_, length_ + 1);
  delete[] chars_;
  chars_ = buffer;
  capacity_ = capacity;
}

void String::Assign(const String& other) {
  if (this == &other) return;
  if (capacity_ < other.length_) {
    delete[] chars_;
    chars_ = NewBuffer(other.length_);
    capacity_ = other.length_;
  }
  std::memcpy(chars_, other.chars_, other.length_ + 1);
  length_ = other.length_;
}

void String::Append(char c) {
  if (length_ == capacity_) Reserve(capacity_ * 2 + 2);
  chars_[length_++] = c;
  chars_[length_] = '\0';
}

void String::Append(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  Append(String(text));
}

void String::Append(const String& other) {
  const uint32_t otherLength = other.length_;  // `other` may be this string
  const uint32_t newLength = length_ + otherLength;
  if (newLength > capacity_) Reserve(newLength);
  std::memmove(chars_ + length_, other.chars_, otherLength);
  length_ = newLength;
  chars_[length_] = '\0';
}

char String::CharAt(uint32_t index) const {
  if (index >= length_) {
    IndexError("Index Out Of Bounds Exception at [" + std::to_string(index) + "] in:\n", chars_,
               length_);
  }
  return chars_[index];
}

char* String::CharAddress(uint32_t index) {
  if (index >= length_) {
    IndexError("Index Out Of Bounds Exception at [" + std::to_string(index) + "] in:\n", chars_,
               length_);
  }
  return chars_ + index;
}

bool String::Equals(const String& other) const {
  return length_ == other.length_ && std::memcmp(chars_, other.chars_, length_) == 0;
}

bool String::EqualsIgnoreCase(const String& other) const {
  return ToLowerCase().Equals(other.ToLowerCase());
}

bool String::StartsWith(const String& prefix) const {
  if (prefix.length_ > length_) return false;
  return StartsWith(prefix, 0);
}

bool String::StartsWith(const String& prefix, uint32_t offset) const {
  if (prefix.length_ > length_ || offset > length_ - prefix.length_) return false;
  return std::memcmp(chars_ + offset, prefix.chars_, prefix.length_) == 0;
}

bool String::EndsWith(const String& suffix) const {
  if (suffix.length_ > length_) return false;
  return std::memcmp(chars_ + length_ - suffix.length_, suffix.chars_, suffix.length_) == 0;
}

int32_t String::IndexOf(const String& needle, uint32_t from) const {
  if (from >= length_) return -1;
  if (needle.length_ == 0) return static_cast<int32_t>(from);
  for (uint32_t p = from; p + needle.length_ <= length_; ++p) {
    if (std::memcmp(chars_ + p, needle.chars_, needle.length_) == 0) return static_cast<int32_t>(p);
  }
  return -1;
}

int32_t String::LastIndexOf(const String& needle, uint32_t from) const {
  if (needle.length_ == 0 || from >= length_ || needle.length_ > from + 1) return -1;
  uint32_t p = from;
  if (p + needle.length_ > length_) p = length_ - needle.length_;
  for (;;) {
    if (std::memcmp(chars_ + p, needle.chars_, needle.length_) == 0) return static_cast<int32_t>(p);
    if (p == 0) return -1;
    --p;
  }
}

int32_t String::LastIndexOf(const String& needle) const {
  if (length_ == 0) return -1;
  return LastIndexOf(needle, length_ - 1);
}

String String::Substring(uint32_t begin, uint32_t end) const {
  if (begin > end) {
    const uint32_t t = begin;
    begin = end;
    end = t;
  }
  if (end > length_) {
    IndexError("Index Out Of Bounds Exception w/ substring(" + std::to_string(begin) + "," +
                   std::to_string(end) + "]:\n",
               chars_, length_);
  }
  return String(end - begin, chars_ + begin);
}

String String::Substring(uint32_t begin) const { return Substring(begin, length_); }

String String::ToLowerCase() const {
  String out(*this);
  for (uint32_t i = 0; i < out.length_; ++i) out.chars_[i] = LowerByte(out.chars_[i]);
  return out;
}

String String::ToUpperCase() const {
  String out(*this);
  for (uint32_t i = 0; i < out.length_; ++i) out.chars_[i] = UpperByte(out.chars_[i]);
  return out;
}

String String::Trim() const {
  uint32_t begin = 0;
  uint32_t end = length_;
  while (begin < end && IsBlank(chars_[begin])) ++begin;
  while (end > begin && IsBlank(chars_[end - 1])) --end;
  return String(end - begin, chars_ + begin);
}

String String::Replace(const String& from, const String& to) const {
  if (from.length_ == 0) return String(*this);
  String out("");
  uint32_t p = 0;
  while (p < length_) {
    if (p + from.length_ <= length_ && std::memcmp(chars_ + p, from.chars_, from.length_) == 0) {
      out.Append(to);
      p += from.length_;
    } else {
      out.Append(chars_[p]);
      ++p;
    }
  }
  return out;
}

int32_t ParseInt(const String& text) {
  errno = 0;
  return Clamp(std::strtoll(text.CStr(), nullptr, 10));
}

int32_t ParseInt(const String& text, int radix) {
  if (radix != 0 && (radix < 2 || radix > 36)) return 0;
  errno = 0;
  return Clamp(std::strtoll(text.CStr(), nullptr, radix));
}

int64_t CurrentTimeMillis() {
  const ACE_Time_Value now = ACE_OS::gettimeofday();
  const uint32_t ms = static_cast<uint32_t>(now.sec()) * 1000u + static_cast<uint32_t>(now.usec() / 1000);
  return static_cast<int64_t>(ms);
}

}  // namespace corelib
