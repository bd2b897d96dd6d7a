// Layout: the board grid, its free rule, depth count, normalisation and the
// tile iterators.
#include "game/board/Layout.h"

#include <algorithm>

Layout::Layout(const Layout& other) : RefCounted() { Assign(other); }

Layout::~Layout() { Layout::Clear(); }

void Layout::Assign(const Layout& source) {
  if (&source == this) return;
  Resize(source.width_, source.height_, source.depth_);
  name_ = source.name_;
  title_ = source.title_;
  TileIterator it(source);
  while (it.HasNext()) {
    Tile* copy = new Tile(*it.Next());
    if (!AddTile(copy)) delete copy;  // cannot happen: same grid
  }
}

void Layout::Clear() {
  RemoveAll();
  cells_.clear();
  cells_.shrink_to_fit();
  width_ = height_ = depth_ = 0;
  tileCount_ = 0;
}

void Layout::RemoveAll() {
  for (Tile*& cell : cells_) {
    Tile* tile = cell;
    cell = nullptr;
    if (tile != nullptr) tile->Release();
  }
  tileCount_ = 0;
}

void Layout::Resize(int32_t width, int32_t height, int32_t depth) {
  Clear();
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  depth_ = std::max(depth, 0);
  cells_.assign(static_cast<size_t>(width_) * height_ * depth_, nullptr);
}

bool Layout::AddTileAt(int32_t x, int32_t y, int32_t layer, Tile* tile) {
  if (tile == nullptr) return false;
  if (x < 0 || y < 0 || layer < 0 || x > width_ - 2 || y > height_ - 2 || layer >= depth_) {
    return false;
  }
  // Hold the tile while its old cells are emptied: it may be placed already.
  tile->AddRef();
  RemoveTileAt(x, y, layer);
  RemoveTileAt(x + 1, y, layer);
  RemoveTileAt(x, y + 1, layer);
  RemoveTileAt(x + 1, y + 1, layer);
  tile->SetPosition(x, y, layer);
  for (int32_t dy = 0; dy < 2; ++dy) {
    for (int32_t dx = 0; dx < 2; ++dx) {
      tile->AddRef();
      SetCell(x + dx, y + dy, layer, tile);
    }
  }
  ++tileCount_;
  tile->Release();
  return true;
}

bool Layout::AddTile(Tile* tile) {
  if (tile == nullptr) return false;
  return AddTileAt(tile->GetX(), tile->GetY(), tile->GetLayer(), tile);
}

void Layout::RemoveTileAt(int32_t x, int32_t y, int32_t layer) {
  RemoveTile(GetTileAt(x, y, layer));
}

void Layout::RemoveTile(Tile* tile) {
  if (tile == nullptr) return;
  int32_t x = tile->GetX();
  int32_t y = tile->GetY();
  int32_t layer = tile->GetLayer();
  // Only a tile that really occupies its own position is taken off, so a
  // stray tile never empties another tile's cells.
  if (GetTileAt(x, y, layer) != tile) return;
  for (int32_t dy = 0; dy < 2; ++dy) {
    for (int32_t dx = 0; dx < 2; ++dx) {
      if (CellAt(x + dx, y + dy, layer) == tile) {
        SetCell(x + dx, y + dy, layer, nullptr);
        tile->Release();  // the last release may delete the tile
      }
    }
  }
  --tileCount_;
}

Tile* Layout::GetTileAt(int32_t x, int32_t y, int32_t layer) const {
  if (x < 0 || y < 0 || layer < 0 || x >= width_ || y >= height_ || layer >= depth_) {
    return nullptr;
  }
  return CellAt(x, y, layer);
}

bool isCellEmpty(const Layout& layout, int32_t x, int32_t y, int32_t layer) {
  const Tile* tile = layout.GetTileAt(x, y, layer);
  return tile == nullptr || tile->GetKind() == KIND_REMOVED;
}

bool Layout::IsTileFree(const Tile* tile) const {
  if (tile == nullptr) return false;
  int32_t x = tile->GetX();
  int32_t y = tile->GetY();
  int32_t layer = tile->GetLayer();
  bool leftFree =
      x == 0 || (isCellEmpty(*this, x - 1, y, layer) && isCellEmpty(*this, x - 1, y + 1, layer));
  bool rightFree = x >= width_ - 2 ||
                   (isCellEmpty(*this, x + 2, y, layer) && isCellEmpty(*this, x + 2, y + 1, layer));
  if (!leftFree && !rightFree) return false;
  if (layer >= depth_ - 1) return true;
  return isCellEmpty(*this, x, y, layer + 1) && isCellEmpty(*this, x + 1, y, layer + 1) &&
         isCellEmpty(*this, x, y + 1, layer + 1) && isCellEmpty(*this, x + 1, y + 1, layer + 1);
}

bool Layout::IsNotFullyCovered(const Tile* tile) const {
  if (tile == nullptr) return false;
  int32_t x = tile->GetX();
  int32_t y = tile->GetY();
  int32_t above = tile->GetLayer() + 1;
  if (tile->GetLayer() >= depth_ - 1) return true;
  return GetTileAt(x, y, above) == nullptr || GetTileAt(x + 1, y, above) == nullptr ||
         GetTileAt(x, y + 1, above) == nullptr || GetTileAt(x + 1, y + 1, above) == nullptr;
}

int32_t Layout::GetStackHeight(int32_t x, int32_t y) const {
  int32_t height = 0;
  for (int32_t layer = 0; layer < depth_; ++layer) {
    if (GetTileAt(x, y, layer) != nullptr) height = layer + 1;
  }
  return height;
}

void Layout::CollectFreeTiles(DynamicArray<Tile*>& list) const {
  TileIterator it(*this);
  while (it.HasNext()) {
    Tile* tile = it.Next();
    if (IsTileFree(tile)) list.AddElement(tile);
  }
}

void Layout::Normalize() {
  if (tileCount_ == 0) {
    Clear();
    return;
  }
  int32_t minX = width_, minY = height_, minLayer = depth_;
  int32_t maxX = 0, maxY = 0, maxLayer = 0;
  TileIterator it(*this);
  while (it.HasNext()) {
    const Tile* tile = it.Next();
    minX = std::min(minX, tile->GetX());
    minY = std::min(minY, tile->GetY());
    minLayer = std::min(minLayer, tile->GetLayer());
    maxX = std::max(maxX, tile->GetX());
    maxY = std::max(maxY, tile->GetY());
    maxLayer = std::max(maxLayer, tile->GetLayer());
  }
  Layout copy(*this);
  Resize(maxX - minX + 2, maxY - minY + 2, maxLayer - minLayer + 1);
  TileIterator source(copy);
  while (source.HasNext()) {
    const Tile* tile = source.Next();
    Tile* moved = new Tile(*tile);
    if (!AddTileAt(tile->GetX() - minX, tile->GetY() - minY, tile->GetLayer() - minLayer, moved)) {
      delete moved;  // cannot happen: the new grid holds every tile
    }
  }
}

void Layout::ClearVisitFlags() const {
  for (Tile* tile : cells_) {
    if (tile != nullptr) tile->SetVisited(0);
  }
}

int32_t Layout::CountTilesBeneath(Tile* tile) const {
  if (tile == nullptr || tile->GetVisited() != 0) return 0;
  tile->SetVisited(1);
  int32_t layer = tile->GetLayer();
  if (layer == 0) return 0;
  int32_t x = tile->GetX();
  int32_t y = tile->GetY();
  int32_t count = 0;
  const int32_t dx[4] = {0, 1, 0, 1};
  const int32_t dy[4] = {0, 0, 1, 1};
  for (int32_t i = 0; i < 4; ++i) {
    Tile* below = GetTileAt(x + dx[i], y + dy[i], layer - 1);
    if (below != nullptr && below->GetVisited() == 0) count += 1 + CountTilesBeneath(below);
  }
  return count;
}

TileIterator::TileIterator(const Layout& layout, int32_t firstLayer, int32_t endLayer)
    : layout_(layout) {
  size_t layerCells = static_cast<size_t>(layout.width_) * layout.height_;
  firstLayer = std::clamp(firstLayer, 0, layout.depth_);
  endLayer = std::clamp(endLayer, firstLayer, layout.depth_);
  index_ = layerCells * firstLayer;
  end_ = layerCells * endLayer;
}

Tile* TileIterator::Fetch() {
  size_t width = static_cast<size_t>(layout_.width_);
  size_t height = static_cast<size_t>(layout_.height_);
  while (index_ < end_) {
    size_t i = index_++;
    Tile* tile = layout_.cells_[i];
    if (tile == nullptr) continue;
    size_t column = i % width;
    size_t row = (i / width) % height;
    if (static_cast<size_t>(tile->GetX()) == column && static_cast<size_t>(tile->GetY()) == row) {
      return tile;
    }
  }
  return nullptr;
}

bool TileIterator::HasNext() {
  if (ahead_ == nullptr) ahead_ = Fetch();
  return ahead_ != nullptr;
}

Tile* TileIterator::Next() {
  Tile* tile = ahead_ != nullptr ? ahead_ : Fetch();
  ahead_ = nullptr;
  return tile;
}

LayerIterator::LayerIterator(const Layout& layout, int32_t layer)
    : TileIterator(layout, layer, layer + 1) {}
