// Layout: the board of a game, a three-dimensional grid of cells (columns,
// rows, layers) in which every tile covers 2 x 2 cells of one layer, with the
// free rule, the covering test, the stack height and the depth count; and the
// two iterators over its tiles.
//
// Invariants: each of the four cells of a placed tile holds one reference to
// it; a cell holds at most one tile; a placed tile lies inside the grid
// (0 <= x <= width - 2, 0 <= y <= height - 2, 0 <= layer < depth). AddTileAt
// refuses a position outside the grid and stores nothing then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"
#include "engine/base/RefCounted.h"
#include "game/board/Tile.h"

class Layout : public RefCounted {
 public:
  // Empty: no cells, no tiles, empty name and title.
  Layout() = default;
  // A copy of every tile of the source, in TileIterator order (see Assign).
  Layout(const Layout& other);
  Layout& operator=(const Layout&) = delete;
  ~Layout() override;

  // Resize to the source's grid, copy name and title and add a copy of every
  // source tile in TileIterator order.
  virtual void Assign(const Layout& source);
  // RemoveAll, then frees the grid: width, height, depth and tile count 0.
  virtual void Clear();
  // Empties every cell (releasing its reference); tile count 0.
  virtual void RemoveAll();
  // Clear, then a grid of width x height x depth empty cells; name and title
  // stay. Negative sizes count as 0.
  virtual void Resize(int32_t width, int32_t height, int32_t depth);
  // Takes off whatever overlaps the tile's four cells in that layer, then
  // stores the tile in them and sets its position and key. Returns false and
  // stores nothing when the tile would not lie inside the grid or is null.
  virtual bool AddTileAt(int32_t x, int32_t y, int32_t layer, Tile* tile);
  // AddTileAt at the tile's own position.
  virtual bool AddTile(Tile* tile);
  virtual void RemoveTileAt(int32_t x, int32_t y, int32_t layer);
  // Empties the four cells of the tile's own position; nothing for null or
  // for a tile that is not placed there.
  virtual void RemoveTile(Tile* tile);
  // The tile occupying the cell; null when it is empty or outside the grid.
  virtual Tile* GetTileAt(int32_t x, int32_t y, int32_t layer) const;
  // A side (left or right) and the top are free (isCellEmpty).
  virtual bool IsTileFree(const Tile* tile) const;
  // On the top layer, or at least one cell right above holds no tile of any
  // kind.
  virtual bool IsNotFullyCovered(const Tile* tile) const;
  virtual int32_t GetTileCount() const { return tileCount_; }
  virtual const std::string& GetName() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  virtual const std::string& GetTitle() const { return title_; }
  virtual void SetTitle(const std::string& title) { title_ = title; }
  // layer + 1 of the highest layer whose cell (x, y) holds a tile; 0 for none.
  virtual int32_t GetStackHeight(int32_t x, int32_t y) const;
  // Appends every free tile in TileIterator order; the list is not emptied.
  virtual void CollectFreeTiles(DynamicArray<Tile*>& list) const;
  // Moves the tiles so that the smallest column, row and layer become 0 and
  // shrinks the grid to them plus one spare column and row. A layout without
  // tiles is cleared (grid 0 x 0 x 0).
  virtual void Normalize();
  // visited = 0 on every placed tile.
  virtual void ClearVisitFlags() const;
  // The number of distinct tiles under the tile (of any kind), counting only
  // tiles whose visited flag is clear; sets the flag on every tile it counts.
  virtual int32_t CountTilesBeneath(Tile* tile) const;

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetDepth() const { return depth_; }

 private:
  friend class TileIterator;
  friend class LayerIterator;

  Tile* CellAt(int32_t x, int32_t y, int32_t layer) const {
    return cells_[static_cast<size_t>((layer * height_ + y) * width_ + x)];
  }
  void SetCell(int32_t x, int32_t y, int32_t layer, Tile* tile) {
    cells_[static_cast<size_t>((layer * height_ + y) * width_ + x)] = tile;
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t depth_ = 0;
  std::vector<Tile*> cells_;
  int32_t tileCount_ = 0;
  std::string name_;
  std::string title_;
};

// True when the cell is outside the grid, empty or holds a KIND_REMOVED tile.
bool isCellEmpty(const Layout& layout, int32_t x, int32_t y, int32_t layer);

// Every placed tile once, at its anchor cell: layer by layer from 0, row by
// row, column by column. Call Next once after each HasNext that returned true.
// The layout must not change while the iterator walks it.
class TileIterator {
 public:
  explicit TileIterator(const Layout& layout) : TileIterator(layout, 0, layout.depth_) {}
  bool HasNext();
  // The tile fetched by HasNext, else the next one; null at the end.
  Tile* Next();

 protected:
  TileIterator(const Layout& layout, int32_t firstLayer, int32_t endLayer);

 private:
  Tile* Fetch();

  const Layout& layout_;
  size_t index_;
  size_t end_;
  Tile* ahead_ = nullptr;
};

// The tiles of one layer in the same order.
class LayerIterator : public TileIterator {
 public:
  LayerIterator(const Layout& layout, int32_t layer);
};
