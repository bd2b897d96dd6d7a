// DataFileWriter: the writer facade that picks the file form from a
// DataFormat (0 text, 1 binary) and forwards every operation to the stream it
// holds and owns. The inner stream is public: callers may write their file
// headers through it directly and then continue through the facade.
#pragma once

#include "engine/io/DataWriter.h"

class DataFileWriter : public DataWriter {
 public:
  // Any format other than 0 or 1 creates no stream; every operation of such a
  // facade then throws "ERROR: Could not open file for writing.\n".
  explicit DataFileWriter(int32_t format);
  ~DataFileWriter() override;

  void Open(const std::string& name) override;
  void Close() override;
  void WriteInt(int32_t value) override;
  void WriteUInt(uint32_t value) override;
  void WriteByte(uint8_t value) override;
  void WriteFloat(float value) override;
  void WriteString(const std::string& value) override;
  void WriteIdentifier(const std::string& value) override;
  void NewLine(int32_t code) override;

  DataWriter* stream = nullptr;

 private:
  DataWriter& Inner() const;
};
