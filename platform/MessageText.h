// The text of a message box laid out for the screen it is shown on.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The most of a piece of input (a name, a value, a script's message) that
// an error text quotes.
constexpr size_t kMaxQuotedBytes = 256;

// The text as an error quotes it: whole up to kMaxQuotedBytes bytes, else
// its first bytes up to that bound (a UTF-8 sequence is not cut) followed by
// "...".
std::string QuoteInput(const std::string& text);

// The text with its lines broken at spaces so that none holds more than
// `columns` characters (a longer word is cut), counting UTF-8 sequences as
// one character; the line breaks of the text stay. At most maxLines lines
// are kept: when there were more, the last kept line ends in "...".
std::string WrapMessageText(const std::string& text, int columns, int maxLines);

// The columns and lines a message box's text may take so that the whole box
// (its title, margins and buttons too) fits a screen of the size.
void MessageTextLimits(int screenWidth, int screenHeight, int* columns, int* lines);

}  // namespace platform
