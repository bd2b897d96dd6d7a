// Game view effects: small self-running components of the play screen.
// GameLayer is an image with its own picture, mask and alpha tied to one tile
// cell; its kinds are FadeLayer (the tile cursor), FadeOutLayer (a picture
// fading out) and TintLayer (a hint highlight re-tinting the board under a
// tile every frame). DustParticle is a small coloured mask that fades out;
// FloatingLabel is the pulsing pop-up label. Each ends by becoming obsolete.
#pragma once

#include <cstdint>

#include "engine/gui/BoxLabel.h"
#include "engine/gui/Container.h"
#include "engine/gui/Image.h"

class Mask;
class RefCounted;
class Tile;

constexpr uint32_t COMPONENT_TYPE_FADELAYER = 0x40000001;
constexpr uint32_t COMPONENT_TYPE_FADEOUTLAYER = 0x40000002;
constexpr uint32_t COMPONENT_TYPE_TINTLAYER = 0x40000003;

// The cursor's fade modes.
constexpr int32_t LAYERMODE_FADE_IN = 1;
constexpr int32_t LAYERMODE_FADE_OUT = 3;

class GameLayer : public Image {
 public:
  // A picture of width x height in the display format with a clear mask,
  // drawn through its mask with a constant alpha. Holds a reference on the
  // source (may be null).
  GameLayer(RefCounted* source, int32_t width, int32_t height);
  ~GameLayer() override;

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Its picture through its mask at its alpha (a tint layer tints it anew
  // at every draw: not known).
  bool GetAppearance(Appearance& out) const override;

  virtual Mask* GetMask() const;
  virtual void SetTile(const Tile* tile);
  virtual void SetCell(int32_t x, int32_t y, int32_t layer);
  virtual int32_t IsAt(int32_t x, int32_t y, int32_t layer) const;
  virtual void SetMode(int32_t mode) { mode_ = mode; }
  virtual int32_t GetMode() const { return mode_; }
  virtual void SetIntensity(float intensity) { intensity_ = intensity; }
  virtual float GetIntensity() const { return intensity_; }
  virtual RefCounted* GetSource() const { return source_; }
  virtual void Finish();

  // The layer's own picture and its constant alpha.
  Graphic* GetPicture() const { return picture_; }
  uint8_t GetAlpha() const;
  void SetAlpha(uint8_t alpha);

 protected:
  void RestoreSelf() override;

 private:
  RefCounted* source_;
  Graphic* picture_ = nullptr;
  float intensity_ = 0.0f;
  int32_t cellX_ = 0;
  int32_t cellY_ = 0;
  int32_t cellLayer_ = 0;
  int32_t mode_ = 0;
};

class FadeLayer : public GameLayer {
 public:
  FadeLayer(RefCounted* source, int32_t width, int32_t height);
  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
};

class FadeOutLayer : public GameLayer {
 public:
  FadeOutLayer(RefCounted* source, int32_t width, int32_t height, float speed);
  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  float GetSpeed() const { return speed_; }

 private:
  float speed_;
};

class TintLayer : public GameLayer {
 public:
  TintLayer(RefCounted* source, int32_t width, int32_t height);
  // No animation of its own: the view sets the intensity.
  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
};

class DustParticle : public Container {
 public:
  explicit DustParticle(uint32_t color);
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Where its mask lies; it fades at every draw: not known.
  bool GetAppearance(Appearance& out) const override;
  float GetAlpha() const { return alpha_; }
  float GetFadeSpeed() const { return fadeSpeed_; }
  uint32_t GetColor() const { return color_; }

 private:
  float alpha_ = 1.0f;
  float startAlpha_ = 0.6f;
  float faded_ = 0.0f;
  float fadeSpeed_;
  uint32_t color_;
};

class FloatingLabel : public PulseLabel {
 public:
  FloatingLabel(BitmapFont* font, int32_t wrapStyle, const LabelBufferOptions* options);
};
