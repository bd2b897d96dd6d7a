// TileSet: storing a design's pictures and metrics.
#include "game/board/TileSet.h"

#include "engine/base/Truncate.h"
#include "engine/display/Graphic.h"
#include "engine/gui/Image.h"

namespace {

template <class T>
void Replace(T*& slot, T* value) {
  if (value != nullptr) value->AddRef();
  T* old = slot;
  slot = value;
  if (old != nullptr) old->Release();
}

}  // namespace

TileSet::~TileSet() {
  Replace<Image>(faces_, nullptr);
  Replace<Image>(background_, nullptr);
  Replace<Mask>(shadowMask_, nullptr);
  Replace<Mask>(shadowCutoutMask_, nullptr);
  Replace<Graphic>(validCursor_, nullptr);
  Replace<Graphic>(invalidCursor_, nullptr);
  Replace<Graphic>(classicBackground_, nullptr);
  Replace<Graphic>(arcadeBackground_, nullptr);
}

void TileSet::Init(const std::string& id, const std::string& displayName, Graphic* background,
                   Graphic* faces, Graphic* validCursor, Graphic* invalidCursor,
                   Graphic* classicBackground, Graphic* arcadeBackground, Mask* shadowMask,
                   Mask* shadowCutoutMask, float tileWidth, float tileHeight,
                   float shadowOffsetX, float shadowOffsetY, float layerOffsetX,
                   float layerOffsetY, float heightMixColor, float heightMixStrength,
                   float faceColor) {
  tileWidth_ = tileWidth;
  tileHeight_ = tileHeight;
  shadowOffsetX_ = shadowOffsetX;
  shadowOffsetY_ = shadowOffsetY;
  layerOffsetX_ = layerOffsetX;
  layerOffsetY_ = layerOffsetY;
  heightMixColor_ = heightMixColor;
  heightMixStrength_ = heightMixStrength;
  faceColor_ = faceColor;
  id_ = id;
  displayName_ = displayName;
  if (validCursor != nullptr) Replace(validCursor_, validCursor);
  if (invalidCursor != nullptr) Replace(invalidCursor_, invalidCursor);
  if (arcadeBackground != nullptr) Replace(arcadeBackground_, arcadeBackground);
  Replace(classicBackground_, classicBackground);
  Replace(shadowMask_, shadowMask);
  Replace(shadowCutoutMask_, shadowCutoutMask);

  const bool hasSurface = background != nullptr && background->GetSurface() != nullptr;
  tileImageWidth_ = hasSurface ? static_cast<float>(background->GetWidth()) : 0.0f;
  tileImageHeight_ = hasSurface ? static_cast<float>(background->GetHeight()) : 0.0f;

  auto* back = new Image(nullptr, 0, 0, 0, 0, 1, IMAGESTRIP_DIRECTION_VERT);
  if (background != nullptr) {
    back->SetImage(background, 0, 0, background->GetWidth(), background->GetHeight(), 1,
                   IMAGESTRIP_DIRECTION_VERT);
  }
  back->SetAnimationDirection(ANIMATIONDIRECTION_STATIC);
  Replace(background_, back);

  auto* strip = new Image(nullptr, 0, 0, 0, 0, 1, IMAGESTRIP_DIRECTION_VERT);
  if (faces != nullptr) {
    strip->SetImage(faces, 0, 0, TruncateToInt(tileWidth), TruncateToInt(tileHeight),
                    kTileSetFaceFrames, IMAGESTRIP_DIRECTION_CONTINUOUS);
  }
  strip->SetAnimationDirection(ANIMATIONDIRECTION_STATIC);
  Replace(faces_, strip);
}

Graphic* TileSet::GetFacesGraphic() const { return faces_ != nullptr ? faces_->GetImage() : nullptr; }

Graphic* TileSet::GetBackgroundGraphic() const {
  return background_ != nullptr ? background_->GetImage() : nullptr;
}

Mask* TileSet::GetBackgroundMask() const {
  Graphic* g = GetBackgroundGraphic();
  return g != nullptr ? g->GetMask() : nullptr;
}
