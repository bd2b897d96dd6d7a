// BinaryDataWriter: writes the binary form (see BinaryDataReader): a plain
// concatenation of the values with no separators, tags or padding. The file
// replaces the old one at Close.
#pragma once

#include "engine/io/AtomicFile.h"
#include "engine/io/DataWriter.h"

class BinaryDataWriter : public DataWriter {
 public:
  BinaryDataWriter();
  ~BinaryDataWriter() override;

  void Open(const std::string& name) override;
  void Close() override;
  void WriteInt(int32_t value) override;
  void WriteUInt(uint32_t value) override;
  void WriteByte(uint8_t value) override;
  void WriteFloat(float value) override;
  void WriteString(const std::string& value) override;
  void WriteIdentifier(const std::string& value) override;
  // Writes nothing: the binary form has no lines.
  void NewLine(int32_t code) override;
  // count bytes unchanged.
  virtual void WriteRaw(const void* bytes, size_t count);

 private:
  AtomicFileWriter file_;
  bool used_ = false;
};
