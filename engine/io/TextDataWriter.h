// TextDataWriter: writes the text form, values separated by ", " and lines
// ended by NewLine(0); the file ends right after its last value. Integers are
// decimal, unsigned integers "0x%08X", bytes "0x%02X", floats "%f" (always
// with a point, whatever the locale), strings in double quotes with C escapes,
// identifiers bare. Line ends are written as CR LF. The file replaces the old
// one at Close.
#pragma once

#include "engine/io/AtomicFile.h"
#include "engine/io/DataWriter.h"

class TextDataWriter : public DataWriter {
 public:
  TextDataWriter();
  ~TextDataWriter() override;

  void Open(const std::string& name) override;
  // Writes nothing more: a pending separator and line ends are dropped.
  void Close() override;
  void WriteInt(int32_t value) override;
  void WriteUInt(uint32_t value) override;
  void WriteByte(uint8_t value) override;
  void WriteFloat(float value) override;
  void WriteString(const std::string& value) override;
  void WriteIdentifier(const std::string& value) override;
  void NewLine(int32_t code) override;

  virtual void AddPendingNewLines(int32_t count);
  // Writes the pending separator and line ends before a value.
  virtual void BeginValue();
  // Marks a separator as pending after a value.
  virtual void EndValue();
  virtual void WriteSeparator();

 private:
  void Put(const std::string& text);
  // One value: its separator or pending line ends, the text, then the mark
  // that a separator is due.
  void PutValue(const std::string& text);

  AtomicFileWriter file_;
  bool used_ = false;
  int32_t separatorPending_ = 0;
  int32_t pendingNewLines_ = 0;
};
