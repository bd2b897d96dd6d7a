// BinaryDataReader: reads the binary form: 32-bit integers most significant
// byte first, single bytes, floats as their four IEEE bytes least significant
// first, strings (and identifiers) as a 32-bit length and that many bytes.
// It never reads past the end of the file: a value that would, or a string
// length larger than the bytes that remain, throws "ERROR: Unexpected end of
// file.\n", so a truncated or damaged file is rejected, not half-read.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/io/DataReader.h"

class BinaryDataReader : public DataReader {
 public:
  // A file larger than maxBytes is refused at Open, as one that cannot be
  // opened is.
  explicit BinaryDataReader(uint64_t maxBytes = UINT64_MAX);
  ~BinaryDataReader() override;

  void Open(const std::string& name) override;
  void Close() override;
  // True once every byte of the file was read, or a read ran past the end.
  bool IsEOF() const override;
  int32_t ReadInt() override;
  uint32_t ReadUInt() override;
  uint8_t ReadByte() override;
  float ReadFloat() override;
  std::string ReadString() override;
  // A string, without any check.
  std::string ReadIdentifier() override;

 private:
  void ReadBytes(void* into, size_t count);

  uint64_t maxBytes_;
  std::FILE* file_ = nullptr;
  bool used_ = false;
  bool eof_ = false;
  long long size_ = 0;
  long long position_ = 0;
};
