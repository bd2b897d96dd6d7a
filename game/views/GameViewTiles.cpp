// GameView: what the board's tiles show beside their own pictures: the
// cursor, the hints, and the effects of a removal (fade, flash, dust).
#include <cmath>

#include "engine/base/Random.h"
#include "engine/base/Truncate.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/Effect.h"
#include "engine/gui/Image.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"
#include "game/views/GameEffects.h"
#include "game/views/GameView.h"

namespace {

uint32_t Clamp255(float v) {
  if (!(v >= 0.0f)) return 0;  // also NaN
  if (v > 255.0f) return 255;
  return static_cast<uint32_t>(v);
}

}  // namespace

void GameView::ShowTileCursor(Tile* tile, int32_t valid) {
  CountedDynamicArray<Component*>* children = cursorLayer_->GetChildren();
  if (tile == nullptr) {
    if (children == nullptr) return;
    for (uint32_t i = 0; i < children->Size(); ++i) {
      Component* c = children->ElementAt(i);
      if (c->GetType() == COMPONENT_TYPE_FADELAYER) static_cast<GameLayer*>(c)->SetMode(LAYERMODE_FADE_OUT);
    }
    return;
  }
  bool matched = false;
  if (children != nullptr) {
    for (uint32_t i = 0; i < children->Size(); ++i) {
      Component* c = children->ElementAt(i);
      if (c->GetType() != COMPONENT_TYPE_FADELAYER) continue;
      auto* layer = static_cast<GameLayer*>(c);
      if (layer->IsAt(tile->GetX(), tile->GetY(), tile->GetLayer())) {
        layer->SetMode(LAYERMODE_FADE_IN);
        matched = true;
      } else {
        layer->SetMode(LAYERMODE_FADE_OUT);
      }
    }
  }
  if (matched || boardView_ == nullptr || boardView_->GetTileSet() == nullptr) return;
  TileSet* set = boardView_->GetTileSet();
  auto* layer = new FadeLayer(boardView_, TruncateToInt(set->GetTileWidth()),
                              TruncateToInt(set->GetTileHeight()));
  Mask* mask = layer->GetMask();
  boardView_->BuildTileMask(tile, mask);
  int32_t x = 0, y = 0;
  boardView_->GetTileViewPosition(tile, x, y);
  layer->SetPosition(static_cast<float>(x), static_cast<float>(y));
  Graphic* picture = layer->GetPicture();
  Graphic* cursor = valid != 0 ? set->GetValidCursor() : set->GetInvalidCursor();
  if (cursor != nullptr && picture->GetSurface() != nullptr) {
    BlitImageAt(*cursor, *picture->GetSurface(), 0, 0);
  }
  Graphic* shape = set->GetValidCursor();
  if (shape != nullptr && shape->GetMask() != nullptr && mask != nullptr) {
    InvertMask(*shape->GetMask());
    CombineMaskWhole(kMaskOpSubtract, *shape->GetMask(), *mask, 0, 0);
    InvertMask(*shape->GetMask());
  }
  layer->SetTile(tile);
  Image* faces = set->GetFaces();
  Graphic* facesGraphic = set->GetFacesGraphic();
  if (faces != nullptr && facesGraphic != nullptr) {
    faces->SetCurrentFrame(tile->GetFace());
    const Point& off = faces->GetCurrentFrameOffset();
    if (facesGraphic->GetMask() != nullptr && mask != nullptr) {
      CombineMaskScaled(kMaskOpMax, *facesGraphic->GetMask(),
                        Rect(off.x, off.y, faces->GetWidth(), faces->GetHeight()), *mask, 0, 0,
                        0.8f);
    }
    DrawImageFrameAt(faces, picture, 0, 0);
  }
  cursorLayer_->AddChild(layer);
}

void GameView::AddHintTile(Tile* tile) {
  if (tile == nullptr || boardView_ == nullptr || boardView_->GetTileSet() == nullptr) return;
  TileSet* set = boardView_->GetTileSet();
  auto* layer = new TintLayer(tile, TruncateToInt(set->GetTileImageWidth()),
                              TruncateToInt(set->GetTileImageHeight()));
  boardView_->BuildTileMask(tile, layer->GetMask());
  int32_t x = 0, y = 0;
  boardView_->GetTileViewPosition(tile, x, y);
  layer->SetPosition(static_cast<float>(x), static_cast<float>(y));
  layer->SetTile(tile);
  hintLayer_->AddChild(layer);
}

void GameView::RemoveHintTile(Tile* tile) {
  if (tile == nullptr) return;
  CountedDynamicArray<Component*>* children = hintLayer_->GetChildren();
  if (children == nullptr) return;
  for (uint32_t i = 0; i < children->Size(); ++i) {
    auto* layer = dynamic_cast<GameLayer*>(children->ElementAt(i));
    if (layer != nullptr && layer->GetSource() == tile) layer->Finish();
  }
}

void GameView::FadeTileOut(Tile* tile, float speed, int32_t dust, int32_t& x, int32_t& y) {
  TileSet* set = boardView_->GetTileSet();
  boardView_->GetTileViewPosition(tile, x, y);
  auto* fade = new FadeOutLayer(boardView_, TruncateToInt(set->GetTileImageWidth()),
                                TruncateToInt(set->GetTileImageHeight()), speed);
  boardView_->BuildTileMask(tile, fade->GetMask());
  boardView_->CopyTileImage(tile, fade->GetPicture());
  fade->SetPosition(static_cast<float>(x), static_cast<float>(y));
  fade->SetTile(tile);
  effectLayer_->AddChild(fade);
  if (dust != 0) SpawnDust(x, y);
}

void GameView::ShowTileRemoval(Tile* tile, int32_t flash, int32_t dust) {
  if (tile == nullptr) return;
  if (EffectsOn() && boardView_ != nullptr && boardView_->GetTileSet() != nullptr) {
    TileSet* set = boardView_->GetTileSet();
    int32_t x = 0, y = 0;
    FadeTileOut(tile, 2.5f, dust, x, y);
    if (flash != 0) {
      auto* glow = new FadeOutLayer(boardView_, TruncateToInt(set->GetTileWidth()),
                                    TruncateToInt(set->GetTileHeight()), 2.0f);
      boardView_->BuildFaceMask(tile, glow->GetMask());
      if (Bitmap* surface = glow->GetPicture()->GetSurface()) {
        const auto color = static_cast<uint32_t>(static_cast<int64_t>(set->GetFaceColor()));
        surface->Fill(ColorToPixel(color & 0xFFFFFFu, surface->GetDescription().pixelFormat));
      }
      glow->SetPosition(static_cast<float>(x), static_cast<float>(y));
      glow->SetTile(tile);
      particleLayer_->AddChild(glow);
    }
  }
  if (boardView_ != nullptr) boardView_->RepaintAroundTile(tile);
}

void GameView::ShowTileEffect(Tile* tile, float speed, int32_t dust) {
  if (tile == nullptr) return;
  if (EffectsOn() && boardView_ != nullptr && boardView_->GetTileSet() != nullptr) {
    int32_t x = 0, y = 0;
    FadeTileOut(tile, speed, dust, x, y);
  }
  ComponentIterator it(cursorLayer_);
  while (it.HasNext()) it.Next()->SetChanged(1);
  if (boardView_ != nullptr) boardView_->RepaintAroundTile(tile);
}

void GameView::SpawnDust(int32_t x, int32_t y) {
  Random* random = GetGlobalRandom();
  for (int i = 0; i < 2; ++i) {
    const float v = 1.0f + 0.6f * random->NextFloat() - 0.3f;
    const uint32_t color = (Clamp255(232.0f * v) << 16) | (Clamp255(152.0f * v) << 8) |
                           Clamp255(94.0f * v);
    auto* particle = new DustParticle(color);
    particle->SetPosition(static_cast<float>(x), static_cast<float>(y));
    const int32_t dy = random->NextInt(200) - 100;
    const int32_t dx = random->NextInt(200) - 100;
    new MoveEffect(particle, static_cast<float>(x + dx), static_cast<float>(y + dy),
                   70.0f * random->NextFloat(), 2, 1);
    particleLayer_->AddChild(particle);
  }
}
