// The dealer: pair list, removal simulation, hand-out, reshuffle and the
// proximity order of the build animation.
#include "game/board/Dealer.h"

#include <cfloat>
#include <cmath>

#include "platform/Timer.h"
#include "platform/Window.h"

namespace {

const char kUnsolvableText[] = "The level generated is not solvable.\nPlease inform high command!";
const char kUnsolvableCaption[] = "Red alert";

void ShowUnsolvableBox() {
  platform::MessageBoxA(nullptr, kUnsolvableText, kUnsolvableCaption, platform::MB_ICONERROR);
}

UnsolvableDealHandler g_unsolvableHandler = ShowUnsolvableBox;

// The millisecond clock that seeds every deal and shuffle.
int64_t MillisecondClock() { return static_cast<int64_t>(platform::timeGetTime()); }

int32_t PackPair(int32_t first, int32_t second) { return (first << 8) | second; }
int32_t FirstOf(int32_t pair) { return pair >> 8; }
int32_t SecondOf(int32_t pair) { return pair & 0xFF; }

// Empties `order` for a new placement and collects every tile of the layout
// into `all`, marked undealt.
void StartPlacing(Layout* layout, DynamicArray<Tile*>& order, DynamicArray<Tile*>& all) {
  order.RemoveAllElements();
  order.EnsureCapacity(static_cast<uint32_t>(layout->GetTileCount()));
  TileIterator it(*layout);
  while (it.HasNext()) {
    Tile* tile = it.Next();
    tile->SetKind(KIND_UNDEALT);
    all.AddElement(tile);
  }
}

// Pairs the faces of one group at random: take one at NextInt(remaining), then
// another. An odd face left over (never in a real game) stays unpaired.
void PairGroup(DynamicArray<int32_t>& faces, Random& random, DynamicArray<int32_t>& pairs) {
  while (faces.Size() >= 2) {
    int32_t first = faces.RemoveElementAt(static_cast<uint32_t>(random.NextInt(faces.Size())));
    int32_t second = faces.RemoveElementAt(static_cast<uint32_t>(random.NextInt(faces.Size())));
    pairs.AddElement(PackPair(first, second));
  }
}

// Moves the pairs into a random order: copy, empty, then take the copy's
// element at NextInt(remaining) to the end, again and again.
void ShufflePairs(DynamicArray<int32_t>& pairs, Random& random) {
  DynamicArray<int32_t> copy(pairs);
  pairs.RemoveAllElements();
  copy.ShuffleInto(random, pairs);
}

// The candidate nearest to the reference; the earliest wins ties.
Tile* Nearest(const DynamicArray<Tile*>& candidates, const Tile* reference) {
  double best = FLT_MAX;
  Tile* nearest = nullptr;
  for (Tile* t : candidates) {
    double d = TileDistance(reference, t);
    if (d < best) {
      best = d;
      nearest = t;
    }
  }
  return nearest;
}

bool InWindow(double distance, float low, float high) {
  return static_cast<double>(low) <= distance && distance <= static_cast<double>(high);
}

// Hands the pairs out along the order, last pair first; stops when the pairs
// run out (only a board with an odd face count could do that).
void HandOut(const DynamicArray<Tile*>& order, DynamicArray<int32_t>& pairs) {
  for (uint32_t i = 0; i + 1 < order.Size() && pairs.Size() != 0; i += 2) {
    int32_t pair = pairs.RemoveLast();
    SetTileFace(order.ElementAt(i), FirstOf(pair));
    SetTileFace(order.ElementAt(i + 1), SecondOf(pair));
  }
}

// Simulations with fresh permutations of the same random source until one
// empties the board or the attempts run out.
bool PlaceSolvableWithRetries(Layout* layout, DynamicArray<Tile*>& order, Random& random,
                              const SetupParameters& parameters) {
  for (int32_t attempt = 0; attempt < kMaxDealAttempts; ++attempt) {
    if (PlaceSolvable(layout, order, random, parameters)) return true;
  }
  return false;
}

}  // namespace

UnsolvableDealHandler SetUnsolvableDealHandler(UnsolvableDealHandler handler) {
  UnsolvableDealHandler previous = g_unsolvableHandler;
  g_unsolvableHandler = handler != nullptr ? handler : ShowUnsolvableBox;
  return previous;
}

double TileDistance(const Tile* a, const Tile* b) {
  double dx = 0.5 * a->GetX() - 0.5 * b->GetX();
  double dy = 0.75 * a->GetY() - 0.75 * b->GetY();
  return std::sqrt(dx * dx + dy * dy);
}

Layout* CreateLevel(const Layout& source, const SetupParameters* parameters) {
  Layout* level = new Layout(source);
  DealLayout(level, parameters);
  return level;
}

void DealLayout(Layout* layout, const SetupParameters* parameters) {
  if (layout == nullptr) return;
  if (layout->GetWidth() == 0 || layout->GetHeight() == 0 || layout->GetDepth() == 0) return;
  Random random(MillisecondClock());
  DealLayout(layout, parameters, random);
}

void DealLayout(Layout* layout, const SetupParameters* parameters, Random& random,
                DynamicArray<Tile*>* orderOut) {
  if (layout == nullptr) return;
  if (layout->GetWidth() == 0 || layout->GetHeight() == 0 || layout->GetDepth() == 0) return;
  int32_t tileCount = layout->GetTileCount();
  if (tileCount % 4 != 0 || tileCount > kMaxDealtTiles) return;

  DynamicArray<int32_t> pairs(kMaxDealtTiles / 2);
  DynamicArray<int32_t> regular(kRegularFaceCount * 4);
  for (int32_t face : REGULAR_FACES) {
    for (int32_t copy = 0; copy < 4; ++copy) regular.AddElement(face);
  }
  while (regular.Size() != 0) {
    int32_t first = regular.RemoveLast();
    int32_t second = regular.RemoveLast();
    pairs.AddElement(PackPair(first, second));
  }
  for (const int32_t* group : {GROUP_A_FACES, GROUP_B_FACES}) {
    DynamicArray<int32_t> faces(kGroupFaceCount);
    for (int32_t i = 0; i < kGroupFaceCount; ++i) faces.AddElement(group[i]);
    PairGroup(faces, random, pairs);
  }
  ShufflePairs(pairs, random);

  DynamicArray<Tile*> order(static_cast<uint32_t>(tileCount));
  if (parameters != nullptr) {
    if (!PlaceSolvableWithRetries(layout, order, random, *parameters)) g_unsolvableHandler();
  } else {
    PlaceRandom(layout, order, random);
  }
  HandOut(order, pairs);
  if (orderOut != nullptr) {
    orderOut->RemoveAllElements();
    for (Tile* t : order) orderOut->AddElement(t);
  }
}

bool PlaceSolvable(Layout* layout, DynamicArray<Tile*>& order, Random& random,
                   const SetupParameters& parameters) {
  DynamicArray<Tile*> all(static_cast<uint32_t>(layout->GetTileCount()) + 1);
  StartPlacing(layout, order, all);
  DynamicArray<Tile*> remaining(all.Size() + 1);
  all.ShuffleInto(random, remaining);

  DynamicArray<Tile*> free(all.Size() + 1);
  DynamicArray<Tile*> window(all.Size() + 1);
  Tile* previousFirst = nullptr;
  while (remaining.Size() != 0) {
    free.RemoveAllElements();
    window.RemoveAllElements();
    int32_t maxDepth = 0;
    Tile* deepest = nullptr;
    for (Tile* t : remaining) {
      if (!layout->IsTileFree(t)) continue;
      free.AddElement(t);
      // The same as Layout::ClearVisitFlags: `all` holds every placed tile.
      for (Tile* placed : all) placed->SetVisited(0);
      int32_t depth = layout->CountTilesBeneath(t) + 1;
      if (depth > maxDepth) {
        maxDepth = depth;
        deepest = t;
      }
      if (previousFirst == nullptr ||
          InWindow(TileDistance(previousFirst, t), parameters.radius1, parameters.radius2)) {
        window.AddElement(t);
      }
    }

    if (free.Size() < 2) {
      while (remaining.Size() != 0) {
        Tile* t = remaining.RemoveElementAt(static_cast<uint32_t>(random.NextInt(remaining.Size())));
        order.AddElement(t);
        t->SetKind(KIND_REMOVED);
      }
      return false;
    }

    Tile* first = nullptr;
    if (static_cast<uint32_t>(maxDepth) * 2 >= remaining.Size()) {
      first = deepest;
    } else {
      const DynamicArray<Tile*>& candidates = window.Size() != 0 ? window : free;
      if (parameters.strategy == 1 && previousFirst != nullptr) {
        first = Nearest(candidates, previousFirst);
      } else {
        first = candidates.ElementAt(static_cast<uint32_t>(random.NextInt(candidates.Size())));
      }
    }
    first->SetKind(KIND_REMOVED);
    order.AddElement(first);
    free.RemoveElement(first);
    remaining.RemoveElement(first);

    window.RemoveAllElements();
    for (Tile* t : free) {
      if (InWindow(TileDistance(first, t), parameters.radius3, parameters.radius4)) {
        window.AddElement(t);
      }
    }
    const DynamicArray<Tile*>& candidates = window.Size() != 0 ? window : free;
    Tile* second = nullptr;
    if (parameters.strategy == 1) {
      second = Nearest(candidates, first);
    } else {
      second = candidates.ElementAt(static_cast<uint32_t>(random.NextInt(candidates.Size())));
    }
    second->SetKind(KIND_REMOVED);
    previousFirst = first;
    order.AddElement(second);
    free.RemoveElement(second);
    remaining.RemoveElement(second);
  }
  return true;
}

bool PlaceRandom(Layout* layout, DynamicArray<Tile*>& order, Random& random) {
  DynamicArray<Tile*> all(static_cast<uint32_t>(layout->GetTileCount()) + 1);
  StartPlacing(layout, order, all);
  all.ShuffleInto(random, order);
  return true;
}

bool Reshuffle(Layout* layout, const SetupParameters* parameters) {
  Random random(MillisecondClock());
  return Reshuffle(layout, parameters, random);
}

bool Reshuffle(Layout* layout, const SetupParameters* parameters, Random& random,
               DynamicArray<Tile*>* orderOut) {
  if (layout == nullptr) return false;
  DynamicArray<int32_t> regular(kMaxDealtTiles);
  DynamicArray<int32_t> groupA(kGroupFaceCount);
  DynamicArray<int32_t> groupB(kGroupFaceCount);
  TileIterator it(*layout);
  while (it.HasNext()) {
    const Tile* tile = it.Next();
    switch (tile->GetKind()) {
      case KIND_REGULAR: regular.AddElement(tile->GetFace()); break;
      case KIND_GROUP_A: groupA.AddElement(tile->GetFace()); break;
      case KIND_GROUP_B: groupB.AddElement(tile->GetFace()); break;
      default: break;
    }
  }

  DynamicArray<int32_t> pairs(kMaxDealtTiles / 2);
  while (regular.Size() != 0) {
    int32_t face = regular.RemoveElementAt(static_cast<uint32_t>(random.NextInt(regular.Size())));
    // A face without a partner (never in a real game) is left out.
    if (regular.RemoveElement(face)) pairs.AddElement(PackPair(face, face));
  }
  PairGroup(groupA, random, pairs);
  PairGroup(groupB, random, pairs);
  ShufflePairs(pairs, random);

  DynamicArray<Tile*> order(static_cast<uint32_t>(layout->GetTileCount()) + 1);
  bool solved = false;
  if (parameters != nullptr) {
    solved = PlaceSolvableWithRetries(layout, order, random, *parameters);
  } else {
    PlaceRandom(layout, order, random);
  }
  HandOut(order, pairs);
  if (orderOut != nullptr) {
    orderOut->RemoveAllElements();
    for (Tile* t : order) orderOut->AddElement(t);
  }
  return solved;
}

void OrderFreeTilesByProximity(CountedDynamicArray<Tile*>& out, Layout* layout) {
  if (layout == nullptr) return;
  Random& random = *GetGlobalRandom();
  Tile* previous = nullptr;
  while (layout->GetTileCount() > 0) {
    CountedDynamicArray<Tile*> free;
    layout->CollectFreeTiles(free);
    if (free.Size() == 0) break;  // cannot happen: the top layer's leftmost tile is free
    Tile* pick = nullptr;
    if (previous == nullptr) {
      pick = free.ElementAt(static_cast<uint32_t>(random.NextInt(free.Size())));
    } else {
      double best = 10000.0;
      while (free.Size() != 0) {
        uint32_t k = static_cast<uint32_t>(random.NextInt(free.Size()));
        Tile* t = free.ElementAt(k);
        double dx = t->GetX() - previous->GetX();
        double dy = t->GetY() - previous->GetY();
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
          best = d;
          pick = t;
        }
        free.RemoveElementAt(k);  // the layout still holds the tile
      }
      if (pick == nullptr) break;  // every free tile 10000 cells away: impossible
    }
    out.AddElement(pick);
    layout->RemoveTile(pick);
    previous = pick;
  }
}
