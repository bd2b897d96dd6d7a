// DataFileReader: the reader facade that picks the file form from a
// DataFormat (0 text, 1 binary) and forwards every operation to the stream it
// holds and owns. The inner stream is public: callers may read their file
// headers through it directly and then continue through the facade.
#pragma once

#include "engine/io/DataReader.h"

class DataFileReader : public DataReader {
 public:
  // Any format other than 0 or 1 creates no stream; every operation of such a
  // facade then throws "ERROR: Could not open file for reading.\n".
  explicit DataFileReader(int32_t format);
  // The same for a file of at most maxBytes bytes: a larger one is refused at
  // Open, as one that cannot be opened is.
  DataFileReader(int32_t format, uint64_t maxBytes);
  ~DataFileReader() override;

  void Open(const std::string& name) override;
  void Close() override;
  bool IsEOF() const override;
  int32_t ReadInt() override;
  uint32_t ReadUInt() override;
  uint8_t ReadByte() override;
  float ReadFloat() override;
  std::string ReadString() override;
  std::string ReadIdentifier() override;

  DataReader* stream = nullptr;

 private:
  DataReader& Inner() const;
};
