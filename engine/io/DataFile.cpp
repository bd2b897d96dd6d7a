// The reader and writer facades: the form chosen once, then forwarding.
#include "engine/io/BinaryDataReader.h"
#include "engine/io/BinaryDataWriter.h"
#include "engine/io/DataFileReader.h"
#include "engine/io/DataFileWriter.h"
#include "engine/io/DataStreamFiles.h"
#include "engine/io/TextDataReader.h"
#include "engine/io/TextDataWriter.h"

DataFileReader::DataFileReader(int32_t format) : DataFileReader(format, UINT64_MAX) {}

DataFileReader::DataFileReader(int32_t format, uint64_t maxBytes) {
  if (format == DATAFORMAT_TEXT) {
    stream = new TextDataReader(maxBytes);
  } else if (format == DATAFORMAT_BINARY) {
    stream = new BinaryDataReader(maxBytes);
  }
}

DataFileReader::~DataFileReader() { delete stream; }

DataReader& DataFileReader::Inner() const {
  if (stream == nullptr) data_stream::Fail(data_stream::kCannotRead);
  return *stream;
}

void DataFileReader::Open(const std::string& name) {
  DataReader::Open(name);
  Inner().Open(name);
}

void DataFileReader::Close() { Inner().Close(); }
bool DataFileReader::IsEOF() const { return Inner().IsEOF(); }
int32_t DataFileReader::ReadInt() { return Inner().ReadInt(); }
uint32_t DataFileReader::ReadUInt() { return Inner().ReadUInt(); }
uint8_t DataFileReader::ReadByte() { return Inner().ReadByte(); }
float DataFileReader::ReadFloat() { return Inner().ReadFloat(); }
std::string DataFileReader::ReadString() { return Inner().ReadString(); }
std::string DataFileReader::ReadIdentifier() { return Inner().ReadIdentifier(); }

DataFileWriter::DataFileWriter(int32_t format) {
  if (format == DATAFORMAT_TEXT) {
    stream = new TextDataWriter();
  } else if (format == DATAFORMAT_BINARY) {
    stream = new BinaryDataWriter();
  }
}

DataFileWriter::~DataFileWriter() { delete stream; }

DataWriter& DataFileWriter::Inner() const {
  if (stream == nullptr) data_stream::Fail(data_stream::kCannotWrite);
  return *stream;
}

void DataFileWriter::Open(const std::string& name) {
  DataWriter::Open(name);
  Inner().Open(name);
}

void DataFileWriter::Close() { Inner().Close(); }
void DataFileWriter::WriteInt(int32_t value) { Inner().WriteInt(value); }
void DataFileWriter::WriteUInt(uint32_t value) { Inner().WriteUInt(value); }
void DataFileWriter::WriteByte(uint8_t value) { Inner().WriteByte(value); }
void DataFileWriter::WriteFloat(float value) { Inner().WriteFloat(value); }
void DataFileWriter::WriteString(const std::string& value) { Inner().WriteString(value); }
void DataFileWriter::WriteIdentifier(const std::string& value) { Inner().WriteIdentifier(value); }
void DataFileWriter::NewLine(int32_t code) { Inner().NewLine(code); }
