// The class library's text: a mutable, reference-counted string of bytes
// with a length and a capacity, plus the library's number parsers and its
// millisecond clock.
//
// Characters are bytes without an encoding; comparisons compare bytes; case
// changes touch only A-Z and a-z. The buffer always holds capacity + 1
// bytes and a NUL behind the last character.
//
// Index errors are not exceptions: CharAt and Substring with an index out of
// range write one line to the standard error stream and end the process
// with exit code 1. Callers compute their indexes within bounds.
#pragma once

#include <cstdint>
#include <string>

#include "services/corelib/Object.h"

namespace corelib {

class String : public Object {
 public:
  String() : String(static_cast<const char*>(nullptr)) {}
  // Null gives the empty string; capacity = length = the text's length.
  String(const char* text);  // NOLINT: texts convert implicitly, as literals do
  String(uint32_t length, const char* bytes);
  explicit String(const std::string& text);
  // A fresh object with a copy of the characters; capacity = length.
  String(const String& other);
  String& operator=(const String& other) {
    Assign(other);
    return *this;
  }
  ~String() override;

  // Copies the other's characters; grows to exactly its length when needed.
  void Assign(const String& other);

  // Growth by one character: capacity x 2 + 2.
  void Append(char c);
  // The decimal text of the value.
  void Append(int32_t value);
  // Growth to exactly the new length when needed.
  void Append(const String& other);
  void Append(const char* text) { Append(String(text)); }

  char CharAt(uint32_t index) const;
  char* CharAddress(uint32_t index);

  bool Equals(const String& other) const;
  bool EqualsIgnoreCase(const String& other) const;
  bool StartsWith(const String& prefix) const;
  bool StartsWith(const String& prefix, uint32_t offset) const;
  bool EndsWith(const String& suffix) const;
  // -1 when not found (and always when from >= length).
  int32_t IndexOf(const String& needle, uint32_t from = 0) const;
  int32_t LastIndexOf(const String& needle, uint32_t from) const;
  int32_t LastIndexOf(const String& needle) const;
  // The bytes from begin up to, not including, end; the two are swapped
  // when begin > end.
  String Substring(uint32_t begin, uint32_t end) const;
  String Substring(uint32_t begin) const;
  String ToLowerCase() const;
  String ToUpperCase() const;
  // Without leading and trailing blank, tab, LF, VT, FF and CR.
  String Trim() const;
  // Every non-overlapping occurrence of `from`, left to right; inserted text
  // is never scanned again. An empty `from` gives an unchanged copy.
  String Replace(const String& from, const String& to) const;

  uint32_t Length() const { return length_; }
  uint32_t Capacity() const { return capacity_; }
  const char* CStr() const { return chars_; }
  std::string ToString() const override { return std::string(chars_, length_); }

 private:
  void Reserve(uint32_t capacity);

  char* chars_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

// atoi rules: leading white space, an optional sign, decimal digits; no
// digits gives 0. Values beyond the 32-bit range clamp to its limits.
int32_t ParseInt(const String& text);
// strtol rules in the given radix (2..36, or 0 for a C prefix), clamped to
// the signed 32-bit range: "ffffffff" in radix 16 gives 0x7FFFFFFF.
int32_t ParseInt(const String& text, int radix);
// Seconds x 1000 + microseconds / 1000 of the system time, wrapped to
// 32 bits, upper half 0. A seed, not a clock for measuring.
int64_t CurrentTimeMillis();

}  // namespace corelib
