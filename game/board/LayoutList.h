// The layout list file: every board shape of the game in one binary file, read
// at start-up into the game resources' layout array.
//
// The file is a layout count followed by that many records: name, title
// (strings), width, height, depth, tile count (32-bit integers, most
// significant byte first) and per tile its anchor cell as three bytes (x, y,
// layer). Faces are not stored; the dealer gives them.
//
// A damaged file (ending inside a record, a negative or oversized count or
// size, a tile outside its record's grid, more tiles than a deal can hold) is
// rejected with a GameTextException that names the file, and the array is
// left as it was. Oversized means more than 1000 layouts, a side of more
// than 257 cells, a grid of more than 65536 cells or more than 2^20 cells
// in the whole list.
#pragma once

#include <string>

#include "engine/base/DynamicArray.h"
#include "game/board/Layout.h"

class DataReader;

// Reads every record of the file, normalises each layout and appends them to
// the array in file order. A file that cannot be opened raises the reader's
// "ERROR: Could not open file for reading.\n".
void ReadLayoutList(const std::string& fileName, CountedDynamicArray<Layout*>& layouts);

// Reads one record into an empty layout (not normalised). Throws
// GameTextException for a damaged record (see above).
void ReadLayout(DataReader& reader, Layout* layout);
