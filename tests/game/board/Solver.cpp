// The exact board solver of the tests.
#include "tests/game/board/Solver.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "game/board/Layout.h"

namespace {

constexpr int kMaxTiles = 192;
using State = std::array<uint64_t, 3>;

struct StateHash {
  size_t operator()(const State& s) const {
    uint64_t h = s[0] * 0x9E3779B97F4A7C15ULL;
    h ^= (s[1] + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
    h ^= (s[2] + 0x165667B19E3779F9ULL) * 0x94D049BB133111EBULL;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

bool Has(const State& s, int i) { return (s[i >> 6] >> (i & 63)) & 1; }
void Drop(State& s, int i) { s[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
bool Empty(const State& s) { return (s[0] | s[1] | s[2]) == 0; }

struct SolverTile {
  int x, y, layer;
  int matchClass;  // equal classes match; -1 never matches
  std::vector<int> left, right, above;
  int dependents = 0;  // tiles this one blocks
};

class Search {
 public:
  Search(std::vector<SolverTile> tiles, int64_t limit, std::vector<std::pair<int, int>> guess)
      : tiles_(std::move(tiles)), limit_(limit), guess_(std::move(guess)) {}

  SolveResult Run() {
    State start{0, 0, 0};
    for (size_t i = 0; i < tiles_.size(); ++i) start[i >> 6] |= uint64_t{1} << (i & 63);
    SolveResult result;
    result.solved = Visit(start);
    result.gaveUp = gaveUp_;
    result.nodes = nodes_;
    if (result.solved) result.moves.assign(path_.rbegin(), path_.rend());
    return result;
  }

 private:
  bool AllGone(const State& s, const std::vector<int>& list) const {
    for (int j : list) {
      if (Has(s, j)) return false;
    }
    return true;
  }

  bool IsFree(const State& s, int i) const {
    const SolverTile& t = tiles_[i];
    if (!AllGone(s, t.above)) return false;
    return AllGone(s, t.left) || AllGone(s, t.right);
  }

  // Depth-first; on success path_ holds the moves, last move first.
  bool Visit(State s) {
    if (Empty(s)) return true;
    if (gaveUp_) return false;
    if (++nodes_ > limit_) {
      gaveUp_ = true;
      return false;
    }
    if (dead_.count(s) != 0) return false;

    // Free tiles by class.
    std::vector<int> free;
    for (size_t i = 0; i < tiles_.size(); ++i) {
      if (Has(s, static_cast<int>(i)) && IsFree(s, static_cast<int>(i))) {
        free.push_back(static_cast<int>(i));
      }
    }
    // A class whose remaining tiles are all free is cleared at once: those
    // tiles pair only among themselves and taking tiles off frees, never
    // blocks, so this loses no solution.
    for (int i : free) {
      int cls = tiles_[i].matchClass;
      if (cls < 0) continue;
      std::vector<int> members;
      bool allFree = true;
      for (size_t j = 0; j < tiles_.size(); ++j) {
        if (!Has(s, static_cast<int>(j)) || tiles_[j].matchClass != cls) continue;
        members.push_back(static_cast<int>(j));
        if (!IsFree(s, static_cast<int>(j))) allFree = false;
      }
      if (allFree && members.size() % 2 == 0) {
        State next = s;
        for (int m : members) Drop(next, m);
        if (Visit(next)) {
          for (size_t k = members.size(); k >= 2; k -= 2) path_.push_back({members[k - 2], members[k - 1]});
          return true;
        }
        dead_.insert(s);
        return false;
      }
    }

    std::vector<std::pair<int, int>> moves;
    // The guess's first move still possible here goes first.
    std::pair<int, int> guessed{-1, -1};
    for (const auto& g : guess_) {
      if (Has(s, g.first) && Has(s, g.second)) {
        guessed = g;
        break;
      }
    }
    for (size_t a = 0; a < free.size(); ++a) {
      for (size_t b = a + 1; b < free.size(); ++b) {
        int i = free[a], j = free[b];
        if (tiles_[i].matchClass >= 0 && tiles_[i].matchClass == tiles_[j].matchClass) {
          moves.push_back({i, j});
        }
      }
    }
    auto score = [&](const std::pair<int, int>& m) {
      bool isGuess = (m.first == guessed.first && m.second == guessed.second) ||
                     (m.first == guessed.second && m.second == guessed.first);
      return (isGuess ? 100000 : 0) + tiles_[m.first].dependents + tiles_[m.second].dependents;
    };
    std::stable_sort(moves.begin(), moves.end(),
                     [&](const auto& p, const auto& q) { return score(p) > score(q); });
    for (const auto& move : moves) {
      State next = s;
      Drop(next, move.first);
      Drop(next, move.second);
      if (Visit(next)) {
        path_.push_back(move);
        return true;
      }
      if (gaveUp_) return false;
    }
    dead_.insert(s);
    return false;
  }

  std::vector<SolverTile> tiles_;
  int64_t limit_;
  int64_t nodes_ = 0;
  bool gaveUp_ = false;
  std::unordered_set<State, StateHash> dead_;
  std::vector<std::pair<int, int>> path_;
  std::vector<std::pair<int, int>> guess_;
};

// Faces 27..30 and 36..39 form two groups that match within themselves; 35
// and anything outside 0..42 matches nothing.
int MatchClassOf(int face) {
  if (face >= 27 && face <= 30) return 100;
  if (face >= 36 && face <= 39) return 101;
  if (face < 0 || face > 42 || face == 35) return -1;
  return face;
}

// Does the 2 x 2 block at (ax, ay) share a cell with the column pair (cx, cx)
// rows (cy, cy + 1)?
bool CoversColumn(const SolverTile& t, int column, int row) {
  bool inColumn = t.x == column || t.x + 1 == column;
  bool inRows = t.y <= row + 1 && row <= t.y + 1;
  return inColumn && inRows;
}

}  // namespace

SolveResult SolveBoard(const Layout& layout, int64_t nodeLimit,
                       const std::vector<std::pair<const Tile*, const Tile*>>& guess) {
  std::vector<SolverTile> tiles;
  std::vector<const Tile*> byIndex;
  TileIterator it(layout);
  while (it.HasNext()) {
    const Tile* tile = it.Next();
    byIndex.push_back(tile);
    SolverTile t;
    t.x = tile->GetX();
    t.y = tile->GetY();
    t.layer = tile->GetLayer();
    bool playable = tile->GetKind() >= KIND_REGULAR && tile->GetKind() <= KIND_GROUP_B;
    t.matchClass = playable ? MatchClassOf(tile->GetFace()) : -1;
    tiles.push_back(t);
  }
  if (tiles.size() > static_cast<size_t>(kMaxTiles)) return SolveResult{};
  for (size_t i = 0; i < tiles.size(); ++i) {
    SolverTile& t = tiles[i];
    for (size_t j = 0; j < tiles.size(); ++j) {
      if (i == j) continue;
      const SolverTile& o = tiles[j];
      if (o.layer == t.layer && CoversColumn(o, t.x - 1, t.y)) t.left.push_back(static_cast<int>(j));
      if (o.layer == t.layer && CoversColumn(o, t.x + 2, t.y)) t.right.push_back(static_cast<int>(j));
      bool overlaps = o.x <= t.x + 1 && t.x <= o.x + 1 && o.y <= t.y + 1 && t.y <= o.y + 1;
      if (o.layer == t.layer + 1 && overlaps) t.above.push_back(static_cast<int>(j));
    }
  }
  for (SolverTile& t : tiles) {
    for (int j : t.left) tiles[j].dependents++;
    for (int j : t.right) tiles[j].dependents++;
    for (int j : t.above) tiles[j].dependents++;
  }
  auto indexOf = [&](const Tile* t) {
    for (size_t i = 0; i < byIndex.size(); ++i) {
      if (byIndex[i] == t) return static_cast<int>(i);
    }
    return -1;
  };
  std::vector<std::pair<int, int>> guessed;
  for (const auto& g : guess) {
    int a = indexOf(g.first), b = indexOf(g.second);
    if (a >= 0 && b >= 0) guessed.push_back({a, b});
  }
  return Search(std::move(tiles), nodeLimit, std::move(guessed)).Run();
}
