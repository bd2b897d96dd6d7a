// DataReader: the abstract typed input stream, read in a text form (comma-
// separated tokens) or a binary form (big-endian integers, length-prefixed
// strings). Every error is a GameTextException with code 0. A stream serves
// one file: it is created closed, opened once, read, closed and destroyed.
// Destructors close a file that is still open and never throw.
#pragma once

#include <cstdint>
#include <string>

// The two file forms of the typed data streams.
enum DataFormat : int32_t {
  DATAFORMAT_TEXT = 0,
  DATAFORMAT_BINARY = 1,
};

class DataReader {
 public:
  DataReader() = default;
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;
  virtual ~DataReader();

  virtual const std::string& GetFileName() const;
  // The base version only stores the name.
  virtual void Open(const std::string& name);
  virtual void Close() = 0;
  virtual bool IsEOF() const = 0;
  virtual int32_t ReadInt() = 0;
  virtual uint32_t ReadUInt() = 0;
  virtual uint8_t ReadByte() = 0;
  virtual float ReadFloat() = 0;
  virtual std::string ReadString() = 0;
  virtual std::string ReadIdentifier() = 0;

  // Each stores the matching read's result and returns the stream.
  virtual DataReader& operator>>(std::string& value);
  virtual DataReader& operator>>(float& value);
  virtual DataReader& operator>>(uint32_t& value);
  virtual DataReader& operator>>(uint8_t& value);
  virtual DataReader& operator>>(int32_t& value);

 private:
  std::string fileName_;
};

// File names in the game's own texts use backslashes as folder separators
// ("savegames\\name_classic.sav"); the streams open them with slashes.
std::string DataFilePath(const std::string& name);
