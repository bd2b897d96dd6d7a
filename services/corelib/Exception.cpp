// The message handling of corelib::IOException.
#include "services/corelib/Exception.h"

#include "services/corelib/String.h"

namespace corelib {

IOException::IOException() = default;

IOException::IOException(const String& message) : message_(new String(message)) {}

IOException::IOException(const char* message) : message_(new String(message)) {}

IOException::IOException(const IOException& other) : Exception(other), message_(other.message_) {
  if (message_) message_->AddRef();
}

IOException& IOException::operator=(const IOException& other) {
  if (this != &other) {
    if (other.message_) other.message_->AddRef();
    ReleaseObject(message_);
    message_ = other.message_;
  }
  return *this;
}

IOException::~IOException() { ReleaseObject(message_); }

std::string IOException::MessageText() const {
  return message_ ? message_->ToString() : std::string();
}

}  // namespace corelib
