// The text reader's tokenizer and typed reads.
#include "engine/io/TextDataReader.h"

#include <charconv>
#include <cmath>

#include "engine/base/StringUtils.h"
#include "engine/io/DataStreamFiles.h"

namespace {

const char kNotNumeric[] = "ERROR: Not a numeric value.\n";
const char kNotFloat[] = "ERROR: Not a floating point value.\n";
const char kNotString[] = "ERROR: Not a string value.\n";
const char kNoDelimiter[] = "ERROR: No delimiter found.\n";
const char kBadIdentifierChar[] = "ERROR: Invalide identifier character.\n";

// Optional sign and leading decimal digits, modulo 2^32; 0 without digits.
uint32_t LeadingInteger(const std::string& token) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) {
    negative = token[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(token[i] - '0');
  }
  return negative ? 0u - value : value;
}

// The leading decimal number (sign, digits, point, digits, exponent); 0
// without one. Out-of-range magnitudes become infinite or zero.
double LeadingDecimal(const std::string& token) {
  const char* first = token.data();
  const char* last = first + token.size();
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  if (first == last || *first == '+' || *first == '-') return 0.0;
  double value = 0.0;
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow by the exponent's sign.
    std::string rest(first, last);
    size_t e = rest.find_first_of("eE");
    bool small = e != std::string::npos && e + 1 < rest.size() && rest[e + 1] == '-';
    value = small ? 0.0 : HUGE_VAL;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// Truncation toward zero, modulo 2^32 (NaN and infinities give 0).
uint32_t DoubleToBits(double value) {
  if (!std::isfinite(value)) return 0;
  double truncated = std::trunc(value);
  double wrapped = std::fmod(truncated, 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<uint32_t>(wrapped);
}

}  // namespace

TextDataReader::TextDataReader(uint64_t maxBytes) : maxBytes_(maxBytes) {}

TextDataReader::~TextDataReader() {
  if (file_ != nullptr) std::fclose(file_);
}

void TextDataReader::Open(const std::string& name) {
  DataReader::Open(name);
  if (used_) data_stream::Fail(data_stream::kFileNotClosed);
  file_ = data_stream::OpenInput(name, nullptr, maxBytes_);
  if (file_ == nullptr) data_stream::Fail(data_stream::kCannotRead);
  used_ = true;
  eof_ = 0;
}

void TextDataReader::Close() {
  if (file_ == nullptr) data_stream::Fail(data_stream::kCannotClose);
  int result = std::fclose(file_);
  file_ = nullptr;
  if (result != 0) data_stream::Fail(data_stream::kCannotClose);
}

bool TextDataReader::IsEOF() const { return eof_ != 0; }

bool TextDataReader::ReadChar(char& c) {
  int read = file_ != nullptr ? std::getc(file_) : EOF;
  if (read == EOF) {
    eof_ = 1;
    return false;
  }
  if (read == '\r') {
    int next = std::getc(file_);
    if (next == '\n') {
      read = '\n';
    } else if (next != EOF) {
      std::ungetc(next, file_);
    }
  }
  c = static_cast<char>(read);
  return true;
}

void TextDataReader::ExpectDelimiter() {
  char c;
  while (ReadChar(c)) {
    if (c == ',') return;
    if (!IsBlank(c)) data_stream::Fail(kNoDelimiter);
  }
}

int32_t TextDataReader::ReadToken(std::string& token) {
  token.clear();
  char c;
  do {
    if (!ReadChar(c)) return DATATOKEN_PLAIN;
  } while (IsBlank(c));

  int32_t state;
  if (c == ',') return DATATOKEN_PLAIN;  // an empty field
  if (IsLetter(c) || c == '_') {
    token += c;
    state = DATATOKEN_IDENTIFIER;
  } else if (c == '[') {
    state = DATATOKEN_LIST;
  } else if (c == '"') {
    state = DATATOKEN_STRING;
  } else if (c == '.') {
    token += c;
    state = DATATOKEN_DECIMAL;
  } else {
    token += c;
    state = DATATOKEN_PLAIN;
  }

  while (ReadChar(c)) {
    switch (state) {
      case DATATOKEN_PLAIN:
        if (c == ',') return state;
        if (IsBlank(c)) {
          ExpectDelimiter();
          return state;
        }
        if (c == 'x' && token == "0") {
          state = DATATOKEN_HEXADECIMAL;
        } else if (c == '.') {
          state = DATATOKEN_DECIMAL;
        }
        token += c;
        break;
      case DATATOKEN_DECIMAL:
      case DATATOKEN_HEXADECIMAL:
        if (c == ',') return state;
        if (IsBlank(c)) {
          ExpectDelimiter();
          return state;
        }
        token += c;
        break;
      case DATATOKEN_STRING:
        if (c == '"') {
          ExpectDelimiter();
          return state;
        }
        if (c == '\\') {
          char escaped;
          if (!ReadChar(escaped)) {
            token += '\\';  // a backslash at the very end stands for itself
            return state;
          }
          switch (escaped) {
            case 'a': c = '\a'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'v': c = '\v'; break;
            default: c = escaped; break;
          }
        }
        token += c;
        break;
      case DATATOKEN_IDENTIFIER:
        if (c == ',') return state;
        if (IsBlank(c)) {
          ExpectDelimiter();
          return state;
        }
        if (!IsIdentifierChar(c)) data_stream::Fail(kBadIdentifierChar);
        token += c;
        break;
      default:  // a list opener: the character after the bracket is dropped
        ExpectDelimiter();
        return state;
    }
  }
  return state;  // the end of the file ends any token, an open string too
}

uint32_t TextDataReader::NumericBits() {
  std::string token;
  switch (ReadToken(token)) {
    case DATATOKEN_PLAIN: return LeadingInteger(token);
    case DATATOKEN_DECIMAL: return DoubleToBits(LeadingDecimal(token));
    case DATATOKEN_HEXADECIMAL: return HexToInt(token);
    default: data_stream::Fail(kNotNumeric);
  }
}

int32_t TextDataReader::ReadInt() { return static_cast<int32_t>(NumericBits()); }

uint32_t TextDataReader::ReadUInt() { return NumericBits(); }

uint8_t TextDataReader::ReadByte() { return static_cast<uint8_t>(NumericBits()); }

float TextDataReader::ReadFloat() {
  std::string token;
  switch (ReadToken(token)) {
    case DATATOKEN_PLAIN: return static_cast<float>(static_cast<int32_t>(LeadingInteger(token)));
    case DATATOKEN_DECIMAL: return static_cast<float>(LeadingDecimal(token));
    case DATATOKEN_HEXADECIMAL: return static_cast<float>(HexToInt(token));
    default: data_stream::Fail(kNotFloat);
  }
}

std::string TextDataReader::ReadString() {
  std::string token;
  int32_t kind = ReadToken(token);
  if (kind != DATATOKEN_STRING && kind != DATATOKEN_IDENTIFIER) data_stream::Fail(kNotString);
  return token;
}

std::string TextDataReader::ReadIdentifier() {
  std::string token;
  if (ReadToken(token) != DATATOKEN_IDENTIFIER) data_stream::Fail(data_stream::kNotIdentifier);
  return token;
}
