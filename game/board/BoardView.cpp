// BoardView: layout of the board in pixels, where each tile stands, the
// tinted backgrounds, the hit test and the previews. The paint is in
// BoardViewPaint.cpp.
#include "game/board/BoardView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Truncate.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "game/board/BoardViewInternal.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"
#include "game/views/GameResources.h"

using board_view_detail::KeepOrMakeMask;
using board_view_detail::Trunc;

namespace {

void ReleaseMask(Mask*& slot) {
  if (slot != nullptr) slot->Release();
  slot = nullptr;
}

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
