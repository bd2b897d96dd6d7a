// Helpers of the board tests: a holder for counted objects and small layouts
// built from tile positions.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "game/board/Layout.h"

// Holds one reference for its lifetime.
template <class T>
class Held {
 public:
  explicit Held(T* object = nullptr) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (object_ != nullptr) object_->Release();
  }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  T* get() const { return object_; }

 private:
  T* object_;
};

struct TilePos {
  int x;
  int y;
  int layer;
};

// A layout of the given grid with a fresh tile at every position (in order).
inline Layout* MakeLayout(int width, int height, int depth, const std::vector<TilePos>& tiles) {
  Layout* layout = new Layout();
  layout->Resize(width, height, depth);
  for (const TilePos& p : tiles) {
    Tile* tile = new Tile();
    if (!layout->AddTileAt(p.x, p.y, p.layer, tile)) delete tile;
  }
  return layout;
}

inline Layout* MakeLayout(int width, int height, int depth, std::initializer_list<TilePos> tiles) {
  return MakeLayout(width, height, depth, std::vector<TilePos>(tiles));
}

// Gives every tile the same regular face so that none counts as removed.
inline void GiveFaces(Layout& layout, int face = 0) {
  TileIterator it(layout);
  while (it.HasNext()) SetTileFace(it.Next(), face);
}
