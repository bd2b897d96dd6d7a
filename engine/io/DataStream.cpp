// The base reader and writer: file names and the chaining operators.
#include "engine/io/DataReader.h"
#include "engine/io/DataWriter.h"

DataReader::~DataReader() = default;

const std::string& DataReader::GetFileName() const { return fileName_; }

void DataReader::Open(const std::string& name) { fileName_ = name; }

DataReader& DataReader::operator>>(std::string& value) {
  value = ReadString();
  return *this;
}

DataReader& DataReader::operator>>(float& value) {
  value = ReadFloat();
  return *this;
}

DataReader& DataReader::operator>>(uint32_t& value) {
  value = ReadUInt();
  return *this;
}

DataReader& DataReader::operator>>(uint8_t& value) {
  value = ReadByte();
  return *this;
}

DataReader& DataReader::operator>>(int32_t& value) {
  value = ReadInt();
  return *this;
}

std::string DataFilePath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

DataWriter::~DataWriter() = default;

const std::string& DataWriter::GetFileName() const { return fileName_; }

void DataWriter::Open(const std::string& name) { fileName_ = name; }

DataWriter& DataWriter::operator<<(LineEndCode code) {
  NewLine(code);
  return *this;
}

DataWriter& DataWriter::operator<<(const std::string& value) {
  WriteString(value);
  return *this;
}

DataWriter& DataWriter::operator<<(float value) {
  WriteFloat(value);
  return *this;
}

DataWriter& DataWriter::operator<<(uint32_t value) {
  WriteUInt(value);
  return *this;
}

DataWriter& DataWriter::operator<<(uint8_t value) {
  WriteByte(value);
  return *this;
}

DataWriter& DataWriter::operator<<(int32_t value) {
  WriteInt(value);
  return *this;
}
