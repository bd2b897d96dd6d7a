// The text writer: separators, pending line ends and string escapes.
#include "engine/io/TextDataWriter.h"

#include <charconv>
#include <cstdio>

#include "engine/base/StringUtils.h"
#include "engine/io/DataStreamFiles.h"

TextDataWriter::TextDataWriter() = default;

TextDataWriter::~TextDataWriter() = default;  // an unclosed file is dropped

void TextDataWriter::Open(const std::string& name) {
  if (used_) data_stream::Fail(data_stream::kFileNotClosed);
  DataWriter::Open(name);
  if (!file_.Open(DataFilePath(name))) data_stream::Fail(data_stream::kCannotWrite);
  used_ = true;
}

void TextDataWriter::Close() {
  if (!file_.IsOpen() || !file_.Commit()) data_stream::Fail(data_stream::kCannotClose);
}

void TextDataWriter::Put(const std::string& text) { file_.Write(text); }

void TextDataWriter::AddPendingNewLines(int32_t count) { pendingNewLines_ += count; }

void TextDataWriter::WriteSeparator() { Put(", "); }

void TextDataWriter::BeginValue() {
  if (separatorPending_ != 0) {
    WriteSeparator();
    separatorPending_ = 0;
  }
  for (int32_t i = 0; i < pendingNewLines_; ++i) Put("\r\n");
  pendingNewLines_ = 0;
}

void TextDataWriter::EndValue() { separatorPending_ = 1; }

void TextDataWriter::PutValue(const std::string& text) {
  BeginValue();
  Put(text);
  EndValue();
}

void TextDataWriter::WriteInt(int32_t value) { PutValue(std::to_string(value)); }

void TextDataWriter::WriteUInt(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
  PutValue(buffer);
}

void TextDataWriter::WriteByte(uint8_t value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(value));
  PutValue(buffer);
}

void TextDataWriter::WriteFloat(float value) {
  // "%f" of the value widened to double, without the locale's decimal mark.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                              std::chars_format::fixed, 6);
  PutValue(std::string(buffer, result.ptr));
}

void TextDataWriter::WriteString(const std::string& value) {
  std::string text = "\"";
  for (char c : value) {
    switch (c) {
      case '\a': text += "\\a"; break;
      case '\b': text += "\\b"; break;
      case '\t': text += "\\t"; break;
      case '\n': text += "\\n"; break;
      case '\v': text += "\\v"; break;
      case '\f': text += "\\f"; break;
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      default: text += c; break;
    }
  }
  text += '"';
  PutValue(text);
}

void TextDataWriter::WriteIdentifier(const std::string& value) {
  if (!IsIdentifier(value)) data_stream::Fail(data_stream::kNotIdentifier);
  PutValue(value);
}

void TextDataWriter::NewLine(int32_t code) {
  if (code == 0) AddPendingNewLines(1);
}
