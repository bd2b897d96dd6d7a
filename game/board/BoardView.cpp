// BoardView: layout of the board in pixels, the layer-by-layer paint with
// cover masks and shadows, the hit test and the previews.
#include "game/board/BoardView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Truncate.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/Image.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"
#include "game/views/GameResources.h"

namespace {

// Offsets and sizes come from the property files: far out of range they saturate.
int32_t Trunc(float v) { return TruncateToInt(v); }

// A mask of the size, or the same one when it already has it.
Mask* KeepOrMakeMask(Mask*& slot, int32_t width, int32_t height, const char* name) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (slot != nullptr && static_cast<int32_t>(slot->GetWidth()) == width &&
      static_cast<int32_t>(slot->GetHeight()) == height) {
    return slot;
  }
  if (slot != nullptr) slot->Release();
  slot = new Mask(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  slot->AddRef();
  if (name != nullptr) slot->SetName(name);
  return slot;
}

void ReleaseMask(Mask*& slot) {
  if (slot != nullptr) slot->Release();
  slot = nullptr;
}

// Edges are summed in 64 bits: absurd tile-set numbers put tiles near the
// ends of the int range.
bool Overlaps(int64_t ax, int64_t ay, int64_t aw, int64_t ah, const Rect& r) {
  return ax < int64_t{r.x} + r.width && r.x < ax + aw && ay < int64_t{r.y} + r.height &&
         r.y < ay + ah;
}

int32_t ClampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The smallest rectangle around every rectangle added to it.
struct Bounds {
  Bounds(int64_t x, int64_t y, int64_t w, int64_t h) : left(x), top(y), right(x + w), bottom(y + h) {}
  explicit Bounds(const Rect& r) : Bounds(r.x, r.y, r.width, r.height) {}
  void Add(int64_t x, int64_t y, int64_t w, int64_t h) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + w);
    bottom = std::max(bottom, y + h);
  }
  void Add(const Rect& r) { Add(r.x, r.y, r.width, r.height); }
  // The part of the bounds within [0, width) x [0, height).
  Rect Within(int32_t width, int32_t height) const {
    const int64_t l = std::max<int64_t>(left, 0);
    const int64_t t = std::max<int64_t>(top, 0);
    const int64_t r = std::min<int64_t>(right, width);
    const int64_t b = std::min<int64_t>(bottom, height);
    if (r <= l || b <= t) return Rect(0, 0, 0, 0);
    return Rect(static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r - l),
                static_cast<int32_t>(b - t));
  }
  // The bounds as a rectangle, cut to the int range.
  Rect Clamped() const {
    const int32_t l = ClampToInt(left);
    const int32_t t = ClampToInt(top);
    return Rect(l, t, ClampToInt(std::max<int64_t>(right - l, 0)),
                ClampToInt(std::max<int64_t>(bottom - t, 0)));
  }
  int64_t left, top, right, bottom;
};

}  // namespace

BoardView::BoardView() : Container(0.0f, 0.0f, 0, 0) {}

BoardView::~BoardView() {
  if (layout_ != nullptr) layout_->Release();
  if (tileSet_ != nullptr) tileSet_->Release();
  if (backBuffer_ != nullptr) backBuffer_->Release();
  ReleaseMask(shadowLayerMask_);
  ReleaseMask(outsideMask_);
  ReleaseMask(scratch_);
  ForgetTileMasks();
  if (repaintScratch_ != nullptr) repaintScratch_->Release();
  delete style_;
}

void BoardView::SetSize(int32_t width, int32_t height) {
  Container::SetSize(width, height);
  CenterBoard();
}

void BoardView::SetShadowStyle(ShadowStyle* style) {
  if (style != style_) delete style_;
  style_ = style;
  SetChanged(1);
}

void BoardView::SetTileSet(TileSet* tileSet) {
  if (tileSet != nullptr) tileSet->AddRef();
  if (tileSet_ != nullptr) tileSet_->Release();
  tileSet_ = tileSet;
  Relayout();
}

void BoardView::SetLayout(Layout* layout) {
  if (layout != nullptr) layout->AddRef();
  if (layout_ != nullptr) layout_->Release();
  layout_ = layout;
  Relayout();
}

void BoardView::SetFaceAlpha(uint8_t alpha) {
  if (alpha == faceAlpha_) return;
  SetChanged(1);
  faceAlpha_ = alpha;
}

void BoardView::SetLayerTinting(int32_t flag) {
  layerTinting_ = flag;
  SetChanged(1);
}

Bitmap* BoardView::GetTintedBackground(int32_t layer) const {
  const uint32_t count = tinted_.Size();
  if (count == 0) return nullptr;
  uint32_t index = layer < 0 ? 0u : static_cast<uint32_t>(layer);
  if (index >= count) index = count - 1;
  return tinted_.ElementAt(index);
}

void BoardView::BuildTintedBackgrounds() {
  tinted_.RemoveAllElements();
  if (tileSet_ == nullptr) return;
  Graphic* background = tileSet_->GetBackgroundGraphic();
  if (background == nullptr || background->GetSurface() == nullptr) return;
  Bitmap* source = background->GetSurface();
  const uint32_t w = source->GetWidth();
  const uint32_t h = source->GetHeight();
  // The colour and the amounts are the mix values truncated and taken as
  // bits: the small sets' -1.0 lightens toward white with the amounts 255,
  // 254, ... 247 from layer 1 up.
  const uint32_t color = static_cast<uint32_t>(static_cast<int64_t>(tileSet_->GetHeightMixColor()));
  platform::IDirectDraw7* dd = GetActiveDirectDraw();
  for (int32_t i = 0; i < kTintedLayers; ++i) {
    auto* copy = new Bitmap(dd, SurfaceDescription(w, h, PixelFormat(), kPlacementSystem));
    tinted_.AddElement(copy);
    if (!copy->HasSurface()) continue;
    HardwareBlit(*source, Rect(0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)), *copy, 0,
                 0);
    if (i > 0) {
      const auto amount = static_cast<uint8_t>(
          TruncateToInt(static_cast<float>(i) * tileSet_->GetHeightMixStrength()));
      ColorizeSurface(*copy, color & 0xFFFFFFu, amount);
    }
  }
}

void BoardView::ComputeOrigin() {
  const float tw = tileSet_->GetTileWidth();
  const float th = tileSet_->GetTileHeight();
  const float lox = std::fabs(tileSet_->GetLayerOffsetX());
  const float loy = std::fabs(tileSet_->GetLayerOffsetY());
  int32_t ox = 0;
  int32_t oy = 0;
  for (int32_t y = 0; y < layout_->GetHeight(); ++y) {
    for (int32_t x = 0; x < layout_->GetWidth(); ++x) {
      const int32_t h = layout_->GetStackHeight(x, y);
      if (h <= 0) continue;
      const float cx = static_cast<float>(x) * tw * 0.5f - lox * static_cast<float>(h - 1);
      if (static_cast<float>(ox) >= cx) ox = Trunc(cx);
      const float cy = static_cast<float>(y) * th * 0.5f - loy * static_cast<float>(h - 1);
      if (static_cast<float>(oy) >= cy) oy = Trunc(cy);
    }
  }
  // In float: the most negative origin has no int magnitude.
  origin_.x = Trunc(std::fabs(tileSet_->GetShadowOffsetX()) + std::fabs(static_cast<float>(ox)));
  origin_.y = Trunc(std::fabs(static_cast<float>(oy)));
}

void BoardView::GetBoardPixelSize(int32_t& width, int32_t& height) {
  width = 0;
  height = 0;
  if (layout_ == nullptr || tileSet_ == nullptr) return;
  const float tw = tileSet_->GetTileWidth();
  const float th = tileSet_->GetTileHeight();
  const float iw = tileSet_->GetTileImageWidth();
  const float ih = tileSet_->GetTileImageHeight();
  Mask* shadow = tileSet_->GetShadowMask();
  // Without a shadow mask the shadow adds nothing to the size.
  const float sw = shadow != nullptr ? static_cast<float>(shadow->GetWidth()) : iw;
  const float sh = shadow != nullptr ? static_cast<float>(shadow->GetHeight()) : ih;
  width = Trunc(static_cast<float>(layout_->GetWidth()) * tw * 0.5f +
                static_cast<float>(origin_.x) + (iw - tw) + (sw - iw));
  height = Trunc(static_cast<float>(layout_->GetHeight()) * th * 0.5f +
                 static_cast<float>(origin_.y) + (ih - th) + (sh - ih) +
                 tileSet_->GetShadowOffsetY());
  // Absurd tile-set numbers give no absurd back buffer: the board is cut at
  // a size far beyond what a page shows.
  width = std::clamp(width, 0, kMaxBoardSide);
  height = std::clamp(height, 0, kMaxBoardSide);
}

void BoardView::CreateBackBuffer(int32_t width, int32_t height) {
  if (backBuffer_ != nullptr) backBuffer_->Release();
  backBuffer_ = new Graphic();
  backBuffer_->AddRef();
  if (width <= 0 || height <= 0) return;
  backBuffer_->CreateSurface(GetActiveDirectDraw(),
                             SurfaceDescription(static_cast<uint32_t>(width),
                                                static_cast<uint32_t>(height), PixelFormat(),
                                                kPlacementSystem));
  if (backBuffer_->GetSurface() != nullptr) {
    backBuffer_->GetSurface()->SetName("BUFFER_IMAGE_BITMAP");
    backBuffer_->GetSurface()->Fill(0);
  }
}

void BoardView::CenterBoard() {
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  centerX_ = w == 0 ? 0 : (w - boardWidth_) / 2;
  if (h == 0) {
    centerY_ = 0;
  } else {
    centerY_ = (h - boardHeight_) / 2;
    if (centerY_ < 2) centerY_ = 2;
  }
}

void BoardView::Relayout() {
  ForgetTileMasks();
  if (layout_ == nullptr || tileSet_ == nullptr) return;
  BuildTintedBackgrounds();
  ComputeOrigin();
  GetBoardPixelSize(boardWidth_, boardHeight_);
  CreateBackBuffer(boardWidth_, boardHeight_);
  CenterBoard();
  const int32_t iw = Trunc(tileSet_->GetTileImageWidth());
  const int32_t ih = Trunc(tileSet_->GetTileImageHeight());
  ReleaseMask(outsideMask_);
  KeepOrMakeMask(outsideMask_, iw, ih, nullptr);
  outsideMask_->Fill(0);
  if (Mask* shape = tileSet_->GetBackgroundMask()) CombineMaskWhole(kMaskOpCopy, *shape, *outsideMask_, 0, 0);
  InvertMask(*outsideMask_);
  SetChanged(1);
}

void BoardView::RestoreSelf() {
  if (shadowLayerMask_ != nullptr) shadowLayerMask_->CheckRestore();
  if (backBuffer_ != nullptr) backBuffer_->CheckRestore();
  // The scratch picture of the repaints around a tile was made on the
  // display of then, and a restore makes it again on that one: the next
  // repaint makes a new one on the display of now.
  if (repaintScratch_ != nullptr) repaintScratch_->Release();
  repaintScratch_ = nullptr;
  if (outsideMask_ != nullptr) outsideMask_->CheckRestore();
  ForgetTileMasks();
  BuildTintedBackgrounds();
  SetChanged(1);
}

void BoardView::TilePositionF(int32_t x, int32_t y, int32_t z, float& px, float& py) const {
  px = tileSet_->GetTileWidth() * 0.5f * static_cast<float>(x) +
       static_cast<float>(z) * tileSet_->GetLayerOffsetX() + static_cast<float>(origin_.x);
  py = tileSet_->GetTileHeight() * 0.5f * static_cast<float>(y) +
       static_cast<float>(z) * tileSet_->GetLayerOffsetY() + static_cast<float>(origin_.y);
}

void BoardView::GetTilePosition(const Tile* tile, int32_t& x, int32_t& y) const {
  x = 0;
  y = 0;
  if (tile == nullptr || tileSet_ == nullptr) return;
  float px = 0.0f, py = 0.0f;
  TilePositionF(tile->GetX(), tile->GetY(), tile->GetLayer(), px, py);
  x = Trunc(px);
  y = Trunc(py);
}

void BoardView::GetTileImageRect(const Tile* tile, int32_t& x, int32_t& y, int32_t& w,
                                 int32_t& h) const {
  GetTilePosition(tile, x, y);
  w = tileSet_ != nullptr ? Trunc(tileSet_->GetTileImageWidth()) : 0;
  h = tileSet_ != nullptr ? Trunc(tileSet_->GetTileImageHeight()) : 0;
}

void BoardView::GetTileBounds(const Tile* tile, int32_t& x, int32_t& y, int32_t& w,
                              int32_t& h) const {
  x = y = w = h = 0;
  if (tile == nullptr || tileSet_ == nullptr) return;
  float px = 0.0f, py = 0.0f;
  TilePositionF(tile->GetX(), tile->GetY(), tile->GetLayer(), px, py);
  x = Trunc(static_cast<float>(Trunc(px)) + tileSet_->GetShadowOffsetX());
  y = Trunc(static_cast<float>(Trunc(py)) + tileSet_->GetShadowOffsetY());
  const int32_t iw = Trunc(tileSet_->GetTileImageWidth());
  const int32_t ih = Trunc(tileSet_->GetTileImageHeight());
  Mask* shadow = tileSet_->GetShadowMask();
  const int32_t sw = shadow != nullptr ? static_cast<int32_t>(shadow->GetWidth()) : 0;
  const int32_t sh = shadow != nullptr ? static_cast<int32_t>(shadow->GetHeight()) : 0;
  w = iw > sw ? iw : sw;
  h = ih > sh ? ih : sh;
}

void BoardView::GetTileViewPosition(const Tile* tile, int32_t& x, int32_t& y) const {
  int32_t tx = 0, ty = 0;
  GetTilePosition(tile, tx, ty);
  x = Trunc(static_cast<float>(centerX_) + GetX() + static_cast<float>(tx));
  y = Trunc(static_cast<float>(centerY_) + GetY() + static_cast<float>(ty));
}

void BoardView::CopyTileImage(const Tile* tile, Graphic* target) {
  if (tile == nullptr || target == nullptr || target->GetSurface() == nullptr ||
      backBuffer_ == nullptr || backBuffer_->GetSurface() == nullptr) {
    return;
  }
  int32_t x = 0, y = 0, w = 0, h = 0;
  GetTileImageRect(tile, x, y, w, h);
  HardwareBlit(*backBuffer_->GetSurface(), Rect(x, y, w, h), *target->GetSurface(), 0, 0);
}

void BoardView::PrepareShadowMask(int32_t width, int32_t height) {
  KeepOrMakeMask(shadowLayerMask_, width, height, "SHADOW_LAYER_MASK");
  shadowLayerMask_->Fill(0);
}

bool BoardView::CoverOffset(int32_t cx, int32_t cy, int32_t cz, int32_t tileX, int32_t tileY,
                            int32_t tileZ, int32_t& ox, int32_t& oy) const {
  Tile* n = layout_->GetTileAt(cx, cy, cz);
  if (n == nullptr || n->GetKind() == KIND_REMOVED) return false;
  if (n->GetX() != cx || n->GetY() != cy) return false;
  float nx = 0.0f, ny = 0.0f, tx = 0.0f, ty = 0.0f;
  TilePositionF(cx, cy, cz, nx, ny);
  TilePositionF(tileX, tileY, tileZ, tx, ty);
  ox = Trunc(nx - tx);
  oy = Trunc(ny - ty);
  return true;
}

void BoardView::AddCover(int32_t cx, int32_t cy, int32_t cz, Mask* mask, int32_t tileX,
                         int32_t tileY, int32_t tileZ) {
  if (mask == nullptr || layout_ == nullptr || tileSet_ == nullptr) return;
  Mask* shape = tileSet_->GetBackgroundMask();
  if (shape == nullptr) return;
  int32_t ox = 0, oy = 0;
  if (!CoverOffset(cx, cy, cz, tileX, tileY, tileZ, ox, oy)) return;
  CombineMaskWhole(kMaskOpMax, *shape, *mask, ox, oy);
}

template <class Fn>
void BoardView::ForEachCoverCell(const Tile& tile, Fn cover) const {
  const int32_t x = tile.GetX();
  const int32_t y = tile.GetY();
  const int32_t z = tile.GetLayer();
  static const int32_t kSameLayer[7][2] = {{2, -1}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {-1, 2}};
  for (const auto& d : kSameLayer) cover(x + d[0], y + d[1], z);
  for (int32_t zz = z + 1; zz < layout_->GetDepth(); ++zz) {
    for (int32_t cy = y - 1; cy <= y + 2; ++cy) {
      for (int32_t cx = x - 1; cx <= x + 2; ++cx) cover(cx, cy, zz);
    }
  }
}

void BoardView::BuildCoverMask(Tile* tile, Mask* mask) {
  if (mask == nullptr) return;
  mask->Fill(0);
  if (tile == nullptr || layout_ == nullptr) return;
  const int32_t x = tile->GetX(), y = tile->GetY(), z = tile->GetLayer();
  ForEachCoverCell(*tile, [&](int32_t cx, int32_t cy, int32_t cz) {
    AddCover(cx, cy, cz, mask, x, y, z);
  });
  InvertMask(*mask);
}

void BoardView::BuildTileMask(Tile* tile, Mask* mask) {
  if (mask == nullptr) return;
  Mask* shape = tileSet_ != nullptr ? tileSet_->GetBackgroundMask() : nullptr;
  if (shape == nullptr || tile == nullptr || layout_ == nullptr ||
      shape->GetWidth() != mask->GetWidth() || shape->GetHeight() != mask->GetHeight()) {
    BuildCoverMask(tile, mask);
    if (shape != nullptr) CombineMaskWhole(kMaskOpSubtractInverse, *shape, *mask, 0, 0);
    return;
  }
  CollectCovers(*tile, coverOffsets_);
  ShapeLessCovers(*shape, coverOffsets_, *mask);
}

void BoardView::CollectCovers(const Tile& tile, std::vector<int32_t>& offsets) const {
  offsets.clear();
  const int32_t x = tile.GetX(), y = tile.GetY(), z = tile.GetLayer();
  ForEachCoverCell(tile, [&](int32_t cx, int32_t cy, int32_t cz) {
    int32_t ox = 0, oy = 0;
    if (!CoverOffset(cx, cy, cz, x, y, z, ox, oy)) return;
    offsets.push_back(ox);
    offsets.push_back(oy);
  });
}

void BoardView::ShapeLessCovers(Mask& shape, const std::vector<int32_t>& offsets, Mask& mask) {
  // The inverted cover cut to the shape, 255 - c less 255 - s, is s - c
  // (at least 0): the shape less the covering shapes, without the inversion,
  // and the shape itself when nothing covers the tile.
  if (offsets.empty()) {
    CombineMaskWhole(kMaskOpCopy, shape, mask, 0, 0);
    return;
  }
  mask.Fill(0);
  for (size_t i = 0; i + 1 < offsets.size(); i += 2) {
    CombineMaskWhole(kMaskOpMax, shape, mask, offsets[i], offsets[i + 1]);
  }
  SourceMinusMask(shape, mask);
}

Mask* BoardView::CachedTileMask(Tile* tile, Mask* scratch) {
  Mask* shape = tileSet_->GetBackgroundMask();
  if (shape == nullptr || shape->GetWidth() != scratch->GetWidth() ||
      shape->GetHeight() != scratch->GetHeight()) {
    BuildTileMask(tile, scratch);
    return scratch;
  }
  // A tile's mask depends only on where the tiles covering it lie.
  CollectCovers(*tile, coverOffsets_);
  const int32_t cell =
      (tile->GetLayer() * layout_->GetHeight() + tile->GetY()) * layout_->GetWidth() + tile->GetX();
  CachedMask& cached = tileMasks_[cell];
  if (cached.mask != nullptr && cached.covers == coverOffsets_) return cached.mask;
  if (cached.mask == nullptr) {
    cached.mask = new Mask(shape->GetWidth(), shape->GetHeight());
    cached.mask->AddRef();
  }
  cached.covers = coverOffsets_;
  ShapeLessCovers(*shape, cached.covers, *cached.mask);
  return cached.mask;
}

void BoardView::ForgetTileMasks() {
  for (auto& entry : tileMasks_) entry.second.mask->Release();
  tileMasks_.clear();
}

void BoardView::BuildFaceMask(Tile* tile, Mask* mask) {
  if (mask == nullptr) return;
  BuildCoverMask(tile, mask);
  if (tileSet_ == nullptr || tile == nullptr) return;
  Image* faces = tileSet_->GetFaces();
  Graphic* graphic = tileSet_->GetFacesGraphic();
  if (faces == nullptr || graphic == nullptr || graphic->GetMask() == nullptr) return;
  faces->SetCurrentFrame(tile->GetFace());
  const Point& off = faces->GetCurrentFrameOffset();
  CombineMask(kMaskOpSubtractInverse, *graphic->GetMask(), off.x, off.y, faces->GetWidth(),
              faces->GetHeight(), *mask, 0, 0);
}

Rect BoardView::TileFootprint(int32_t x, int32_t y, int32_t z) const {
  float fx = 0.0f, fy = 0.0f;
  TilePositionF(x, y, z, fx, fy);
  const int32_t px = Trunc(fx);
  const int32_t py = Trunc(fy);
  // The tinted backgrounds are copies of the background, of its size.
  Bounds b(px, py, Trunc(tileSet_->GetTileImageWidth()), Trunc(tileSet_->GetTileImageHeight()));
  if (Graphic* background = tileSet_->GetBackgroundGraphic()) {
    b.Add(px, py, background->GetWidth(), background->GetHeight());
  }
  if (Image* faces = tileSet_->GetFaces()) b.Add(px, py, faces->GetWidth(), faces->GetHeight());
  if (Mask* shadow = tileSet_->GetShadowMask()) {
    b.Add(Trunc(static_cast<float>(px) + tileSet_->GetShadowOffsetX()),
          Trunc(static_cast<float>(py) + tileSet_->GetShadowOffsetY()),
          static_cast<int32_t>(shadow->GetWidth()), static_cast<int32_t>(shadow->GetHeight()));
  }
  if (Mask* cutout = tileSet_->GetShadowCutoutMask()) {
    b.Add(px, py, static_cast<int32_t>(cutout->GetWidth()), static_cast<int32_t>(cutout->GetHeight()));
  }
  return b.Clamped();
}

void BoardView::RepaintAroundTile(const Tile* tile) {
  if (IsChanged()) return;
  if (tile == nullptr || layout_ == nullptr || tileSet_ == nullptr) {
    SetChanged(1);
    return;
  }
  // The tiles whose look the tile changes: those whose visible shape it cuts
  // (it is their right or lower neighbour, or lies above them) and those it
  // covers; all of them lie on its layer or below, anchored up to two cells
  // to its left and above.
  const int32_t x = tile->GetX(), y = tile->GetY(), z = tile->GetLayer();
  Bounds b(TileFootprint(x, y, z));
  for (int32_t cz = 0; cz <= z && cz < layout_->GetDepth(); ++cz) {
    for (int32_t cy = y - 2; cy <= y + 1; ++cy) {
      for (int32_t cx = x - 2; cx <= x + 1; ++cx) {
        const Tile* n = layout_->GetTileAt(cx, cy, cz);
        if (n == nullptr || n->GetX() != cx || n->GetY() != cy) continue;
        b.Add(TileFootprint(cx, cy, cz));
      }
    }
  }
  // A blended pixel can depend on the mask bytes of its pair or group of
  // four, counted from the first pixel of its blit: the pixels up to three
  // columns beside a changed one may change as well.
  constexpr int64_t kBlendReach = 3;
  b.left -= kBlendReach;
  b.right += kBlendReach;
  const Rect area = b.Within(boardWidth_, boardHeight_);
  if (area.width <= 0 || area.height <= 0) return;
  // Many areas, or areas that add up to half the board, cost more than a
  // whole repaint.
  constexpr size_t kMostPendingAreas = 16;
  int64_t pixels = int64_t{area.width} * area.height;
  for (const Rect& r : pendingAreas_) pixels += int64_t{r.width} * r.height;
  if (pendingAreas_.size() >= kMostPendingAreas ||
      2 * pixels > int64_t{boardWidth_} * boardHeight_) {
    pendingAreas_.clear();
    SetChanged(1);
    return;
  }
  pendingAreas_.push_back(area);
}

void BoardView::RepaintArea(Graphic* target, int32_t sx, int32_t sy, const Rect& area) {
  // Every tile that draws on the area is painted whole, as a whole repaint
  // paints it (blends at 16 bits and the vector blends at 32 bits take
  // pixels in pairs or groups of four from the start of each blit and fill),
  // into a scratch picture of the region those tiles cover, started on an
  // even column so that the pairs fall as in a whole repaint; then only the
  // area is copied into the back buffer.
  Bounds b(area);
  TileIterator it(*layout_);
  while (it.HasNext()) {
    const Tile* tile = it.Next();
    const Rect f = TileFootprint(tile->GetX(), tile->GetY(), tile->GetLayer());
    if (Overlaps(f.x, f.y, f.width, f.height, area)) b.Add(f);
  }
  // Even columns at both ends.
  b.left &= ~int64_t{1};
  b.right += b.right & 1;
  const Rect region = b.Within(boardWidth_, boardHeight_);
  if (region.width <= 0 || region.height <= 0) return;

  if (repaintScratch_ == nullptr || repaintScratch_->GetSurface() == nullptr ||
      repaintScratch_->GetWidth() < region.width || repaintScratch_->GetHeight() < region.height) {
    if (repaintScratch_ != nullptr) repaintScratch_->Release();
    repaintScratch_ = new Graphic();
    repaintScratch_->AddRef();
    repaintScratch_->CreateSurface(
        GetActiveDirectDraw(),
        SurfaceDescription(static_cast<uint32_t>(region.width), static_cast<uint32_t>(region.height),
                           PixelFormat(), kPlacementSystem));
  }
  Bitmap* scratch = repaintScratch_->GetSurface();
  if (scratch == nullptr) {
    SetChanged(1);
    return;
  }
  FillRect(*scratch, 0, 0, region.width, region.height, 0);
  int32_t srcX = sx + region.x, srcY = sy + region.y, w = region.width, h = region.height;
  int32_t dx = 0, dy = 0;
  if (!ClipBlitSource(srcX, srcY, w, h, dx, dy, static_cast<int32_t>(target->GetWidth()),
                      static_cast<int32_t>(target->GetHeight()))) {
    HardwareBlit(*target->GetSurface(), Rect(srcX, srcY, w, h), *scratch, dx, dy);
  }
  Paint(repaintScratch_, -region.x, -region.y, region);
  HardwareBlit(*scratch, Rect(area.x - region.x, area.y - region.y, area.width, area.height),
               *backBuffer_->GetSurface(), area.x, area.y);
}

void BoardView::Paint(Graphic* target, int32_t x, int32_t y, const Rect& clip) {
  if (target == nullptr || layout_ == nullptr || tileSet_ == nullptr || style_ == nullptr) return;
  Bitmap* dest = target->GetSurface();
  if (style_->shadowsOn) {
    PrepareShadowMask(dest != nullptr ? static_cast<int32_t>(dest->GetWidth()) : 0, clip.height);
  }
  const int32_t iw = Trunc(tileSet_->GetTileImageWidth());
  const int32_t ih = Trunc(tileSet_->GetTileImageHeight());
  Mask* m = KeepOrMakeMask(scratch_, iw, ih, nullptr);
  Graphic* background = tileSet_->GetBackgroundGraphic();
  Graphic* facesGraphic = tileSet_->GetFacesGraphic();
  Image* faces = tileSet_->GetFaces();
  Mask* shadow = tileSet_->GetShadowMask();
  Mask* cutout = tileSet_->GetShadowCutoutMask();
  const Rect shiftedClip(clip.x + x, clip.y + y, clip.width, clip.height);

  for (int32_t z = 0; z < layout_->GetDepth(); ++z) {
    drawList_.RemoveAllElements();
    LayerIterator it(*layout_, z);
    while (it.HasNext()) {
      Tile* tile = it.Next();
      int32_t bx = 0, by = 0, bw = 0, bh = 0;
      GetTileBounds(tile, bx, by, bw, bh);
      if (Overlaps(bx, by, bw, bh, clip)) drawList_.AddElement(tile);
    }
    const uint32_t count = drawList_.Size();

    if (style_->tilesOn && dest != nullptr) {
      for (uint32_t i = 0; i < count; ++i) {
        Tile* tile = drawList_.ElementAt(i);
        if (tile->GetKind() == KIND_REMOVED) continue;
        Bitmap* source = layerTinting_ ? GetTintedBackground(z)
                                       : (background != nullptr ? background->GetSurface() : nullptr);
        if (source == nullptr || !source->HasSurface()) continue;
        int32_t px = 0, py = 0;
        GetTilePosition(tile, px, py);
        Mask* tileMask = CachedTileMask(tile, m);
        const int32_t sw = static_cast<int32_t>(source->GetWidth());
        const int32_t sh = static_cast<int32_t>(source->GetHeight());
        const int32_t left = px > clip.x ? px : clip.x;
        const int32_t top = py > clip.y ? py : clip.y;
        const int32_t right = px + sw < clip.x + clip.width ? px + sw : clip.x + clip.width;
        const int32_t bottom = py + sh < clip.y + clip.height ? py + sh : clip.y + clip.height;
        if (right <= left || bottom <= top) continue;
        BlitSurface(*source, left - px, top - py, right - left, bottom - top, *dest, x + left,
                    y + top, tileMask);
      }
    }

    if (style_->facesOn && faceAlpha_ != 0 && facesGraphic != nullptr && faces != nullptr) {
      if (BlitOptions* options = facesGraphic->GetBlitOptions()) {
        if (faceAlpha_ == 255) {
          options->flags = kBlitMaskAlpha;
        } else {
          options->flags = kBlitMaskAlpha | kBlitConstantAlpha;
          options->alpha = faceAlpha_;
        }
      }
      for (uint32_t i = 0; i < count; ++i) {
        Tile* tile = drawList_.ElementAt(i);
        int32_t px = 0, py = 0;
        GetTilePosition(tile, px, py);
        if (tile->GetKind() != KIND_REMOVED) {
          if (!layout_->IsNotFullyCovered(tile)) continue;
          faces->SetCurrentFrame(tile->GetFace());
          const Point& off = faces->GetCurrentFrameOffset();
          BlitImageClipped(*facesGraphic, off.x, off.y, *target, px + x, py + y,
                           faces->GetWidth(), faces->GetHeight(), shiftedClip);
        } else if (dest != nullptr) {
          DrawRectOutline(*dest, px + x, py + y, faces->GetWidth(), faces->GetHeight(), 0x0000FF);
        }
      }
    }

    if (style_->shadowsOn && shadowLayerMask_ != nullptr) {
      if (shadow != nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
          Tile* tile = drawList_.ElementAt(i);
          if (tile->GetKind() == KIND_REMOVED) continue;
          int32_t px = 0, py = 0;
          GetTilePosition(tile, px, py);
          CombineMaskWhole(kMaskOpMax, *shadow, *shadowLayerMask_,
                           x + Trunc(static_cast<float>(px) + tileSet_->GetShadowOffsetX()),
                           y + Trunc(static_cast<float>(py) + tileSet_->GetShadowOffsetY()));
        }
      }
      if (cutout != nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
          Tile* tile = drawList_.ElementAt(i);
          if (tile->GetKind() == KIND_REMOVED) continue;
          int32_t px = 0, py = 0;
          GetTilePosition(tile, px, py);
          CombineMaskWhole(kMaskOpSubtract, *cutout, *shadowLayerMask_, px + x, py + y);
        }
      }
    }
  }
  drawList_.RemoveAllElements();

  if (style_->shadowsOn && shadowLayerMask_ != nullptr && dest != nullptr) {
    const uint32_t pixel = ColorToPixel(static_cast<uint32_t>(style_->shadowColor) & 0xFFFFFFu,
                                        dest->GetDescription().pixelFormat);
    FillColorThroughMask(*dest, *shadowLayerMask_, shiftedClip.x, shiftedClip.y,
                         shiftedClip.width, shiftedClip.height, shiftedClip.x, shiftedClip.y,
                         pixel, style_->shadowAlpha);
  }
}

void BoardView::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  if (target == nullptr || target->GetSurface() == nullptr || backBuffer_ == nullptr ||
      backBuffer_->GetSurface() == nullptr || layout_ == nullptr || tileSet_ == nullptr ||
      style_ == nullptr) {
    return;
  }
  const int32_t sx = GetScreenX() + centerX_;
  const int32_t sy = GetScreenY() + centerY_;
  if (IsChanged()) {
    Bitmap* buffer = backBuffer_->GetSurface();
    buffer->Fill(0);
    int32_t srcX = sx, srcY = sy, w = boardWidth_, h = boardHeight_, dx = 0, dy = 0;
    if (!ClipBlitSource(srcX, srcY, w, h, dx, dy, static_cast<int32_t>(target->GetWidth()),
                        static_cast<int32_t>(target->GetHeight()))) {
      HardwareBlit(*target->GetSurface(), Rect(srcX, srcY, w, h), *buffer, dx, dy);
    }
    Paint(backBuffer_, 0, 0, Rect(0, 0, boardWidth_, boardHeight_));
    SetChanged(0);
    pendingAreas_.clear();
  } else if (!pendingAreas_.empty()) {
    for (const Rect& area : pendingAreas_) RepaintArea(target, sx, sy, area);
    pendingAreas_.clear();
  }
  BlitImageAt(*backBuffer_, *target->GetSurface(), sx, sy);
}

bool BoardView::GetAppearance(Appearance& out) const {
  if (backBuffer_ == nullptr || layout_ == nullptr || tileSet_ == nullptr || style_ == nullptr) return true;
  const int32_t sx = GetScreenX() + centerX_, sy = GetScreenY() + centerY_;
  out.area = RectUnion(Rect(sx, sy, boardWidth_, boardHeight_),
                       Rect(sx, sy, static_cast<int32_t>(backBuffer_->GetWidth()),
                            static_cast<int32_t>(backBuffer_->GetHeight())));
  if (IsRepaintPending()) return false;
  out.Add(backBuffer_);
  out.Add(out.area);
  return true;
}

Tile* BoardView::HitTest(int32_t x, int32_t y) {
  if (layout_ == nullptr || tileSet_ == nullptr || style_ == nullptr) return nullptr;
  const float halfW = tileSet_->GetTileWidth() * 0.5f;
  const float halfH = tileSet_->GetTileHeight() * 0.5f;
  if (halfW <= 0.0f || halfH <= 0.0f) return nullptr;
  const float lox = tileSet_->GetLayerOffsetX();
  const float loy = tileSet_->GetLayerOffsetY();
  const float iw = tileSet_->GetTileImageWidth();
  const float ih = tileSet_->GetTileImageHeight();
  const int32_t lx = Trunc(static_cast<float>(x) - (static_cast<float>(centerX_) + GetX()) -
                           static_cast<float>(origin_.x));
  const int32_t ly = Trunc(static_cast<float>(y) - (static_cast<float>(centerY_) + GetY()) -
                           static_cast<float>(origin_.y));
  const float flx = static_cast<float>(lx);
  const float fly = static_cast<float>(ly);
  for (int32_t z = layout_->GetDepth() - 1; z >= 0; --z) {
    const float fz = static_cast<float>(z);
    const int32_t cx = Trunc((flx - lox * fz) / halfW);
    const int32_t cy = Trunc((fly - loy * fz) / halfH);
    if (cx < 0 || cx >= layout_->GetWidth() || cy < 0 || cy >= layout_->GetHeight()) continue;
    if (Tile* t = layout_->GetTileAt(cx, cy, z)) return t;
    auto inX = [&](const Tile* t) {
      return flx <= halfW * static_cast<float>(t->GetX()) + fz * lox + iw;
    };
    auto inY = [&](const Tile* t) {
      return fly <= halfH * static_cast<float>(t->GetY()) + fz * loy + ih;
    };
    if (cx > 0) {
      if (Tile* l = layout_->GetTileAt(cx - 1, cy, z)) {
        if (inX(l)) return l;
        continue;
      }
    }
    if (cy > 0) {
      if (Tile* u = layout_->GetTileAt(cx, cy - 1, z)) {
        if (inY(u)) return u;
        continue;
      }
    }
    if (cx > 0 && cy > 0) {
      if (Tile* d = layout_->GetTileAt(cx - 1, cy - 1, z)) {
        if (inX(d) && inY(d)) return d;
      }
    }
  }
  return nullptr;
}

BoardView* MakeTileRowPreview(TileSet* tileSet, uint8_t alpha, int32_t color, int32_t shadows,
                              const std::vector<int32_t>& faces) {
  auto* view = new BoardView();
  auto* style = new ShadowStyle();
  style->shadowsOn = shadows;
  style->shadowAlpha = alpha;
  style->shadowColor = color;
  view->SetShadowStyle(style);
  auto* layout = new Layout();
  layout->AddRef();
  layout->Resize(2 * static_cast<int32_t>(faces.size()), 2, 1);
  for (size_t i = 0; i < faces.size(); ++i) {
    auto* tile = new Tile();
    SetTileFace(tile, faces[i]);
    layout->AddTileAt(2 * static_cast<int32_t>(i), 0, 0, tile);
  }
  view->SetLayout(layout);
  layout->Release();
  view->SetTileSet(tileSet);
  return view;
}

BoardView* MakeLayoutPreview(const std::string& layoutName, TileSet* tileSet, uint8_t alpha,
                             int32_t color, int32_t shadows) {
  auto* view = new BoardView();
  auto* style = new ShadowStyle();
  style->shadowsOn = shadows;
  style->shadowAlpha = alpha;
  style->shadowColor = color;
  view->SetShadowStyle(style);
  Layout* layout = CreateLevel(layoutName, nullptr);
  if (layout != nullptr) layout->AddRef();
  view->SetLayout(layout);
  if (layout != nullptr) layout->Release();
  view->SetTileSet(tileSet);
  return view;
}
