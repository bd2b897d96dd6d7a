// BoardView's paint: the board layer by layer into its back buffer, with
// the cover masks of the tiles above and the shadows, the repaint of the
// part around one tile, and the draw of the back buffer onto the page.
#include "game/board/BoardView.h"

#include <algorithm>
#include <cstdint>

#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/Image.h"
#include "game/board/BoardViewInternal.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"

using board_view_detail::KeepOrMakeMask;
using board_view_detail::Trunc;

namespace {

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
