// The exception classes: message copies and exact printf-style formatting.
#include "engine/app/GameException.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/MessageText.h"

namespace {

// printf-style formatting measured first, so nothing is ever cut.
std::string FormatExact(const char* format, ...) {
  if (format == nullptr) return std::string();
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string result;
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return result;
}

// An argument is input the error quotes (a name, a value read from a file):
// a bounded part of it.
std::string Quoted(const char* text) {
  return platform::QuoteInput(text != nullptr ? text : "");
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

GameException::~GameException() = default;

GameTextException::GameTextException(int32_t code, const char* text)
    : code_(code), message_(OrEmpty(text)) {}

GameTextException::GameTextException(int32_t code, const std::string& text)
    : code_(code), message_(text) {}

GameTextException::GameTextException(int32_t code, const char* format, const char* argument)
    : code_(code), message_(FormatExact(format, Quoted(argument).c_str())) {}

GameTextException::GameTextException(int32_t code, const char* format, const char* first,
                                     const char* second)
    : code_(code),
      message_(FormatExact(format, Quoted(first).c_str(), Quoted(second).c_str())) {}

GameTextException::~GameTextException() = default;

int32_t GameTextException::GetCode() const { return code_; }

const char* GameTextException::GetMessage() const { return message_.c_str(); }
