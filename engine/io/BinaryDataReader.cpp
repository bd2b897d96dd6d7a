// The binary reader over a buffered file, with the end of the file checked
// before every value.
#include "engine/io/BinaryDataReader.h"

#include <cstring>

#include "engine/io/DataStreamFiles.h"

BinaryDataReader::BinaryDataReader(uint64_t maxBytes) : maxBytes_(maxBytes) {}

BinaryDataReader::~BinaryDataReader() {
  if (file_ != nullptr) std::fclose(file_);
}

void BinaryDataReader::Open(const std::string& name) {
  DataReader::Open(name);
  if (used_) data_stream::Fail(data_stream::kFileNotClosed);
  file_ = data_stream::OpenInput(name, &size_, maxBytes_);
  if (file_ == nullptr) data_stream::Fail(data_stream::kCannotRead);
  used_ = true;
  position_ = 0;
  eof_ = false;
}

void BinaryDataReader::Close() {
  if (file_ == nullptr) data_stream::Fail(data_stream::kCannotClose);
  int result = std::fclose(file_);
  file_ = nullptr;
  if (result != 0) data_stream::Fail(data_stream::kCannotClose);
}

bool BinaryDataReader::IsEOF() const { return eof_ || (file_ != nullptr && position_ >= size_); }

void BinaryDataReader::ReadBytes(void* into, size_t count) {
  if (file_ == nullptr) data_stream::Fail(data_stream::kUnexpectedEnd);
  if (static_cast<long long>(count) > size_ - position_) {
    eof_ = true;
    data_stream::Fail(data_stream::kUnexpectedEnd);
  }
  if (count != 0 && std::fread(into, 1, count, file_) != count) {
    eof_ = true;  // the file shrank while we read it
    data_stream::Fail(data_stream::kUnexpectedEnd);
  }
  position_ += static_cast<long long>(count);
}

uint32_t BinaryDataReader::ReadUInt() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

int32_t BinaryDataReader::ReadInt() { return static_cast<int32_t>(ReadUInt()); }

uint8_t BinaryDataReader::ReadByte() {
  uint8_t b;
  ReadBytes(&b, 1);
  return b;
}

float BinaryDataReader::ReadFloat() {
  uint8_t b[4];
  ReadBytes(b, 4);
  uint32_t bits =
      uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

std::string BinaryDataReader::ReadString() {
  uint32_t length = ReadUInt();
  if (static_cast<long long>(length) > size_ - position_) {
    eof_ = true;
    data_stream::Fail(data_stream::kUnexpectedEnd);
  }
  std::string text(length, '\0');
  ReadBytes(text.empty() ? nullptr : &text[0], length);
  return text;
}

std::string BinaryDataReader::ReadIdentifier() { return ReadString(); }
