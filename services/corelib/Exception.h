// The exceptions of the class library. They are thrown and caught by value;
// catch sites name the class, so the hierarchy matters:
//   Exception <- IOException <- InterruptedIOException
//   Exception <- EOFException   (end of data is not an I/O error)
#pragma once

#include "services/corelib/Object.h"

namespace corelib {

class String;

class Exception : public Object {
 public:
  Exception() = default;
};

class IOException : public Exception {
 public:
  IOException();
  // Keeps a copy of the message in a string object of its own.
  explicit IOException(const String& message);
  explicit IOException(const char* message);
  // A copy shares the message object (one more reference on it).
  IOException(const IOException& other);
  IOException& operator=(const IOException& other);
  ~IOException() override;

  // The message, or null.
  const String* Message() const { return message_; }
  // The message text, empty without a message.
  std::string MessageText() const;

 private:
  String* message_ = nullptr;
};

// A receive whose time-out expired.
class InterruptedIOException : public IOException {
 public:
  explicit InterruptedIOException(int32_t bytesTransferred) : bytesTransferred_(bytesTransferred) {}
  int32_t BytesTransferred() const { return bytesTransferred_; }

 private:
  int32_t bytesTransferred_;
};

class EOFException : public Exception {
 public:
  EOFException() = default;
};

}  // namespace corelib
