// corelib::DataInputStream.
#include "services/corelib/DataInputStream.h"

#include <cstring>

#include "services/corelib/Exception.h"

namespace corelib {

DataInputStream::DataInputStream(int32_t length, const void* data)
    : length_(length > 0 && data ? length : 0), data_(new uint8_t[length_ > 0 ? length_ : 1]) {
  if (length_ > 0) std::memcpy(data_, data, static_cast<size_t>(length_));
}

DataInputStream::~DataInputStream() { delete[] data_; }

void DataInputStream::Need(int32_t n) const {
  if (n > length_ - position_) throw EOFException();
}

int8_t DataInputStream::ReadByte() {
  Need(1);
  return static_cast<int8_t>(data_[position_++]);
}

String DataInputStream::ReadLine() {
  if (position_ >= length_) throw EOFException();
  const int32_t start = position_;
  while (position_ < length_) {
    const uint8_t c = data_[position_];
    if (c == '\n') {
      String line(static_cast<uint32_t>(position_ - start), reinterpret_cast<char*>(data_ + start));
      ++position_;
      return line;
    }
    if (c == '\r') {
      String line(static_cast<uint32_t>(position_ - start), reinterpret_cast<char*>(data_ + start));
      ++position_;
      if (position_ < length_ && data_[position_] == '\n') ++position_;
      return line;
    }
    ++position_;
  }
  return String(static_cast<uint32_t>(position_ - start), reinterpret_cast<char*>(data_ + start));
}

int32_t DataInputStream::ReadShort() {
  Need(2);
  const int32_t value = data_[position_] * 256 + data_[position_ + 1];
  position_ += 2;
  return value;
}

int32_t DataInputStream::ReadInt() {
  Need(4);
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | data_[position_ + i];
  position_ += 4;
  return static_cast<int32_t>(value);
}

bool DataInputStream::ReadBoolean() {
  Need(1);
  return data_[position_++] != 0;
}

int64_t DataInputStream::ReadLong() {
  Need(8);
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | data_[position_ + i];
  position_ += 8;
  return static_cast<int64_t>(value);
}

double DataInputStream::ReadDouble() {
  Need(8);
  double value;
  std::memcpy(&value, data_ + position_, 8);
  position_ += 8;
  return value;
}

int32_t DataInputStream::Read(void* buffer, int32_t n) {
  if (n < 1) return 0;
  Need(n);
  std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

}  // namespace corelib
