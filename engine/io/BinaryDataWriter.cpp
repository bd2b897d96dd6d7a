// The binary writer over the whole-file writer.
#include "engine/io/BinaryDataWriter.h"

#include <cstring>

#include "engine/base/StringUtils.h"
#include "engine/io/DataStreamFiles.h"

BinaryDataWriter::BinaryDataWriter() = default;

BinaryDataWriter::~BinaryDataWriter() = default;  // an unclosed file is dropped

void BinaryDataWriter::Open(const std::string& name) {
  if (used_) data_stream::Fail(data_stream::kFileNotClosed);
  DataWriter::Open(name);
  if (!file_.Open(DataFilePath(name))) data_stream::Fail(data_stream::kCannotWrite);
  used_ = true;
}

void BinaryDataWriter::Close() {
  if (!file_.IsOpen() || !file_.Commit()) data_stream::Fail(data_stream::kCannotClose);
}

void BinaryDataWriter::WriteRaw(const void* bytes, size_t count) {
  // Writing to a stream that holds no file is an error of the caller; the
  // bytes have nowhere to go and are dropped (Close then reports it).
  file_.Write(bytes, count);
}

void BinaryDataWriter::WriteUInt(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  WriteRaw(b, 4);
}

void BinaryDataWriter::WriteInt(int32_t value) { WriteUInt(static_cast<uint32_t>(value)); }

void BinaryDataWriter::WriteByte(uint8_t value) { WriteRaw(&value, 1); }

void BinaryDataWriter::WriteFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const uint8_t b[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                        static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  WriteRaw(b, 4);
}

void BinaryDataWriter::WriteString(const std::string& value) {
  WriteUInt(static_cast<uint32_t>(value.size()));
  WriteRaw(value.data(), value.size());
}

void BinaryDataWriter::WriteIdentifier(const std::string& value) {
  if (!IsIdentifier(value)) data_stream::Fail(data_stream::kNotIdentifier);
  WriteString(value);
}

void BinaryDataWriter::NewLine(int32_t /*code*/) {}
