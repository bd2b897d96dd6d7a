// The readable text form of board layouts and its compilation into the
// binary layout list that the game reads.
//
// Text form, line by line ('#' at the start of a line makes it a comment):
//   layout NAME        starts a layout; NAME (A-Z, 0-9, _) is its key
//   title Some Title   the display title: the rest of the line, may be empty
//   layer N            the following lines, up to a blank line or the next
//                      keyword, are the cell rows of layer N (row 0 first):
//                      one character per cell column, 'X' marks the anchor
//                      (upper-left cell) of a tile, '.' or ' ' marks none
//   tile X Y N         one tile by its anchor cell
// A tile covers its anchor cell and the cells right, below and below right,
// so tiles side by side sit two columns apart.
//
// Binary layout list: a count, then per layout its name, title, width,
// height, depth, tile count and one (x, y, layer) byte triple per tile;
// integers are 4 bytes with the most significant first, strings a 4-byte
// length and the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextTile {
  int x;
  int y;
  int layer;
  int line;  // where it was given, for messages
};

struct TextLayout {
  std::string name;
  std::string title;
  std::vector<TextTile> tiles;
  std::string file;
  int line = 0;
};

// Parses one text file's layouts, appending them to out. Appends one message
// "file:line: text" per error to errors; returns false when there was any.
bool ParseLayoutText(const std::string& text, const std::string& fileName,
                     std::vector<TextLayout>& out, std::vector<std::string>& errors);

// Checks every layout (names unique and well formed, tiles not overlapping in
// a layer, a count that is a multiple of 4 from 4 to 144, coordinates that fit
// a byte, and no tile under a higher one with an empty layer between them in
// any cell they share). Returns false and appends messages when one fails.
bool CheckLayouts(const std::vector<TextLayout>& layouts, std::vector<std::string>& errors);

// The binary layout list of the layouts, in order.
std::string CompileLayoutList(const std::vector<TextLayout>& layouts);
