// TileSet: one tile design (backgrounds, faces, shadows, cursors, board
// backgrounds) with its metrics, as the board view draws it. The game
// resources build three full-size and three small sets at start-up.
#pragma once

#include <string>

#include "engine/base/RefCounted.h"

class Graphic;
class Image;
class Mask;

// Number of face frames in a faces strip.
constexpr int kTileSetFaceFrames = 45;

class TileSet : public RefCounted {
 public:
  // Every field zero or null.
  TileSet() = default;
  TileSet(const TileSet&) = delete;
  TileSet& operator=(const TileSet&) = delete;
  ~TileSet() override;

  // Stores metrics, names and pictures. The cursors and the arcade
  // background are taken only when not null (a null keeps the previous one);
  // the classic background and both masks are always replaced. Any graphic
  // or mask may be null: whatever needs it then draws nothing.
  void Init(const std::string& id, const std::string& displayName, Graphic* background,
            Graphic* faces, Graphic* validCursor, Graphic* invalidCursor,
            Graphic* classicBackground, Graphic* arcadeBackground, Mask* shadowMask,
            Mask* shadowCutoutMask, float tileWidth, float tileHeight, float shadowOffsetX,
            float shadowOffsetY, float layerOffsetX, float layerOffsetY, float heightMixColor,
            float heightMixStrength, float faceColor);

  float GetTileWidth() const { return tileWidth_; }
  float GetTileHeight() const { return tileHeight_; }
  float GetTileImageWidth() const { return tileImageWidth_; }
  float GetTileImageHeight() const { return tileImageHeight_; }
  float GetShadowOffsetX() const { return shadowOffsetX_; }
  float GetShadowOffsetY() const { return shadowOffsetY_; }
  float GetLayerOffsetX() const { return layerOffsetX_; }
  float GetLayerOffsetY() const { return layerOffsetY_; }
  float GetHeightMixColor() const { return heightMixColor_; }
  float GetHeightMixStrength() const { return heightMixStrength_; }
  float GetFaceColor() const { return faceColor_; }
  const std::string& GetId() const { return id_; }
  const std::string& GetDisplayName() const { return displayName_; }

  // The faces strip (45 frames of tile width x tile height) and the
  // background (one frame); null before Init.
  Image* GetFaces() const { return faces_; }
  Image* GetBackground() const { return background_; }
  // The graphics behind the two Images (null when none).
  Graphic* GetFacesGraphic() const;
  Graphic* GetBackgroundGraphic() const;
  // The tile shape: the background graphic's mask (null when none).
  Mask* GetBackgroundMask() const;
  Mask* GetShadowMask() const { return shadowMask_; }
  Mask* GetShadowCutoutMask() const { return shadowCutoutMask_; }
  Graphic* GetValidCursor() const { return validCursor_; }
  Graphic* GetInvalidCursor() const { return invalidCursor_; }
  Graphic* GetClassicBackground() const { return classicBackground_; }
  Graphic* GetArcadeBackground() const { return arcadeBackground_; }

 private:
  float tileWidth_ = 0.0f;
  float tileHeight_ = 0.0f;
  float tileImageWidth_ = 0.0f;
  float tileImageHeight_ = 0.0f;
  float shadowOffsetX_ = 0.0f;
  float shadowOffsetY_ = 0.0f;
  float layerOffsetX_ = 0.0f;
  float layerOffsetY_ = 0.0f;
  float heightMixColor_ = 0.0f;
  float heightMixStrength_ = 0.0f;
  float faceColor_ = 0.0f;
  std::string id_;
  std::string displayName_;
  Image* faces_ = nullptr;
  Image* background_ = nullptr;
  Mask* shadowMask_ = nullptr;
  Mask* shadowCutoutMask_ = nullptr;
  Graphic* validCursor_ = nullptr;
  Graphic* invalidCursor_ = nullptr;
  Graphic* classicBackground_ = nullptr;
  Graphic* arcadeBackground_ = nullptr;
};
