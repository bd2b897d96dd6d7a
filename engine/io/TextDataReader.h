// TextDataReader: reads the text form written by TextDataWriter, token by
// token. Blanks are space, tab and line feed; CR LF reads as one line feed,
// so files with either line end read alike. Numbers never fail to parse: a
// plain token reads as its sign and leading decimal digits (0 without any), a
// decimal one as its leading decimal number; values beyond 32 bits wrap
// modulo 2^32. No locale is consulted.
#pragma once

#include <cstdio>

#include "engine/io/DataReader.h"

// The kinds of token that ReadToken returns.
enum DataTokenKind : int32_t {
  DATATOKEN_PLAIN = 2,        // digits and more, or the empty field
  DATATOKEN_DECIMAL = 3,      // a plain token with a point
  DATATOKEN_STRING = 4,       // a quoted string, unescaped, without quotes
  DATATOKEN_IDENTIFIER = 5,
  DATATOKEN_HEXADECIMAL = 6,  // starts with 0x
  DATATOKEN_LIST = 7,         // an opening bracket and the character after it
};

class TextDataReader : public DataReader {
 public:
  // A file larger than maxBytes is refused at Open.
  explicit TextDataReader(uint64_t maxBytes = UINT64_MAX);
  ~TextDataReader() override;

  void Open(const std::string& name) override;
  void Close() override;
  // True once a read met the end of the file.
  bool IsEOF() const override;
  int32_t ReadInt() override;
  uint32_t ReadUInt() override;
  uint8_t ReadByte() override;
  float ReadFloat() override;
  // Strings and identifiers.
  std::string ReadString() override;
  std::string ReadIdentifier() override;

  // The next token into token; returns its kind (DataTokenKind).
  virtual int32_t ReadToken(std::string& token);
  // One character; false (and the end-of-file flag) at the end.
  virtual bool ReadChar(char& c);
  // Skips blanks up to a comma or the end of the file; anything else throws
  // "ERROR: No delimiter found.\n".
  virtual void ExpectDelimiter();

 private:
  // The integer a numeric token stands for, as 32 bits.
  uint32_t NumericBits();

  uint64_t maxBytes_;
  std::FILE* file_ = nullptr;
  bool used_ = false;
  int32_t eof_ = 0;
};
