// String utilities on byte strings (Windows Latin-1, one byte per character):
// printf-style formatting into strings, trimming, case-insensitive comparison,
// clamped substring and edit functions, search and replace, tokenizing and
// splitting, hexadecimal parsing, and formatting of byte counts and times.
// Nothing here throws on its own: out-of-range positions are clamped. Case
// mapping and character classes are ASCII only, and number formatting does
// not depend on the locale.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

class ArrayString;

// --- Character classes (ASCII only) -----------------------------------------

// Space, tab and line feed.
bool IsBlank(char c);
// A to Z, a to z.
bool IsLetter(char c);
// A to Z, a to z, 0 to 9, underscore.
bool IsIdentifierChar(char c);
// Non-empty, a letter or underscore first, identifier characters after.
bool IsIdentifier(const std::string& text);

// --- Formatting ---------------------------------------------------------------

// printf-style formatting into out. Tries buffers of 2048, 6144, 12288, 20480,
// 30720 and 43008 characters; a text longer than that is cut to its first
// 43008 characters. The argument list is copied for every try.
void FormatStringV(std::string& out, const char* format, va_list arguments);
void FormatString(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// format with the string's characters as the one argument.
void FormatWithString(std::string& out, const char* format, const std::string& text);
// format with the integer, then the string's characters, as the two arguments.
void FormatWithIntAndString(std::string& out, const char* format, int32_t number,
                            const std::string& text);
// "%d" of n.
std::string IntToString(int32_t n);

// --- Trimming (in place; each returns s) ----------------------------------------

// White space: space, tab, line feed, vertical tab, form feed, carriage return.
std::string& TrimLeft(std::string& s);
std::string& TrimRight(std::string& s);
// Removes leading or trailing bytes that occur in set.
std::string& TrimLeftChars(std::string& s, const std::string& set);
std::string& TrimRightChars(std::string& s, const std::string& set);

// --- Comparison ---------------------------------------------------------------

// Walks both texts, lower-casing each byte, until a pair differs or b ends,
// and returns lower(b[i]) - lower(a[i]) as signed bytes: 0 exactly when the
// texts are equal apart from case.
int32_t CompareNoCase(const std::string& a, const std::string& b);
// Plain equality with caseSensitive set, else CompareNoCase(text, s) == 0.
bool StringEquals(const std::string& s, const std::string& text, bool caseSensitive);

// --- Substrings and edits ---------------------------------------------------------

// Negative pos or count count as 0; the count is cut at the end; a pos past
// the end gives "".
std::string SubstringByCount(const std::string& s, int32_t pos, int32_t count);
// SubstringByCount(s, begin, end - begin).
std::string SubstringByRange(const std::string& s, int32_t begin, int32_t end);
// Removes up to count bytes from pos (a negative pos counts as 0); returns the
// new length.
int32_t EraseAt(std::string& s, int32_t pos, int32_t count);
// Inserts c before pos; a pos at or past the end appends (a negative pos counts
// as 0). Returns the new length.
int32_t InsertCharAt(std::string& s, int32_t pos, char c);
// The first occurrence of text at or after from (negative counts as 0), or -1.
int32_t FindText(const std::string& s, const std::string& text, int32_t from = 0);
// The last occurrence of text that starts at or before from, or -1. A negative
// from searches the whole string.
int32_t RFindText(const std::string& s, const std::string& text, int32_t from = -1);
// Replaces every occurrence of pattern from the left, never searching the
// inserted text again; an empty pattern replaces nothing, a null replacement
// is "". Returns the number of replacements.
int32_t ReplaceAll(std::string& s, const std::string& pattern, const char* replacement);
int32_t ReplaceAll(std::string& s, const std::string& pattern, const std::string& replacement);
// Lower-cases A to Z in place; returns s.
std::string& ToLowerCase(std::string& s);

// --- Tokenizing and splitting ---------------------------------------------------

// Splits a text at a delimiter text, returning the delimiters as tokens of
// their own, so that joining all tokens gives the text back: "to be" with " "
// gives "to", " ", "be". An empty delimiter does not split: the rest of the
// text is one token.
class StringTokenizer {
 public:
  StringTokenizer(const std::string& text, const std::string& delimiter);
  virtual ~StringTokenizer();

  virtual bool HasMoreTokens() const;
  virtual std::string NextToken(const std::string& delimiter);
  // NextToken with the stored delimiter text.
  virtual std::string NextToken();
  virtual bool IsDelimiter(const std::string& text) const;

 private:
  std::string text_;
  std::string delimiter_;
  int32_t position_ = 0;
};

// Appends the pieces of s between delimiter characters to target as new
// strings. An empty piece is added only with keepEmpty; with trim, spaces are
// removed from both ends of a non-empty piece; with quotes, delimiters between
// double quotes do not split (the quotes stay in the piece). The rest after
// the last delimiter is always added, untrimmed, even when empty.
void SplitString(const std::string& s, ArrayString& target, char delimiter, bool trim,
                 bool keepEmpty, bool quotes);

// --- Conversions ----------------------------------------------------------------

// Hexadecimal digits after an optional 0x or 0X, up to the first other byte;
// only the last eight digits count. "" gives 0.
uint32_t HexToInt(const std::string& text);
// count divided by 1024 while above 1000, with decimals fixed decimals and the
// unit " bytes", " KB", " MB", " GB" or " TB".
std::string FormatByteSize(int64_t count, int32_t decimals);
// Fills pattern with the parts of ms: hh/h hours (wrapping after 60 hours),
// mm/m minutes, ss/s seconds, dd/d hundredths, eee/e milliseconds.
std::string FormatTime(uint32_t ms, const std::string& pattern);
