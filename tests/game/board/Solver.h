// An exact solver of dealt boards, written apart from the dealer so that it
// can prove the dealer's promise: a depth-first search over removals of free
// matching pairs, with memoisation of the positions already found dead. It
// works from the tiles' positions and faces alone, with its own geometry.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class Layout;
class Tile;

struct SolveResult {
  bool solved = false;
  bool gaveUp = false;  // the node limit was reached before an answer
  int64_t nodes = 0;
  // The removals of a solution, as indexes into the TileIterator order.
  std::vector<std::pair<int, int>> moves;
};

// Looks for a complete clearing of the board. Tiles of kind KIND_REMOVED or
// KIND_UNDEALT make a board unsolvable (they never match). A guess (pairs of
// tiles, for example the dealer's removal order) is only tried first: every
// move of it is checked like any other, so it proves nothing by itself.
SolveResult SolveBoard(const Layout& layout, int64_t nodeLimit = 2000000,
                       const std::vector<std::pair<const Tile*, const Tile*>>& guess = {});
