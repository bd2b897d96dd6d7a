// DataWriter: the abstract typed output stream (text or binary form). The
// writers build the whole file and put it in place only at Close, through a
// temporary file that is renamed over the old one, so a failed or abandoned
// write never damages an existing file. Every error is a GameTextException
// with code 0. Destructors drop an unclosed file's data and never throw.
#pragma once

#include <cstdint>
#include <string>

// The line-end code of operator<<; the game ends its lines with LINE_END.
enum LineEndCode : int32_t {
  LINE_END = 0,
};

class DataWriter {
 public:
  DataWriter() = default;
  DataWriter(const DataWriter&) = delete;
  DataWriter& operator=(const DataWriter&) = delete;
  virtual ~DataWriter();

  virtual const std::string& GetFileName() const;
  // The base version only stores the name.
  virtual void Open(const std::string& name);
  virtual void Close() = 0;
  virtual void WriteInt(int32_t value) = 0;
  virtual void WriteUInt(uint32_t value) = 0;
  virtual void WriteByte(uint8_t value) = 0;
  virtual void WriteFloat(float value) = 0;
  virtual void WriteString(const std::string& value) = 0;
  // Throws "ERROR: Not a identifier value.\n" for a text that is no
  // identifier, writing nothing.
  virtual void WriteIdentifier(const std::string& value) = 0;
  // Code 0 ends the line (text form only); other codes do nothing.
  virtual void NewLine(int32_t code) = 0;

  // Each calls the matching write and returns the stream.
  virtual DataWriter& operator<<(LineEndCode code);
  virtual DataWriter& operator<<(const std::string& value);
  virtual DataWriter& operator<<(float value);
  virtual DataWriter& operator<<(uint32_t value);
  virtual DataWriter& operator<<(uint8_t value);
  virtual DataWriter& operator<<(int32_t value);
  // A literal is a string, not a pointer.
  DataWriter& operator<<(const char* value) { return *this << std::string(value); }

 private:
  std::string fileName_;
};
