// Game view effects: their pictures and per-frame animation.
#include "game/views/GameEffects.h"

#include <cmath>
#include <typeinfo>

#include "engine/app/FrameInfo.h"
#include "engine/base/Random.h"
#include "engine/base/Truncate.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/Tile.h"

GameLayer::GameLayer(RefCounted* source, int32_t width, int32_t height)
    : Image(nullptr, 0, 0, 0, 0, 1, IMAGESTRIP_DIRECTION_VERT), source_(source) {
  if (source_ != nullptr) source_->AddRef();
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  picture_ = new Graphic();
  picture_->AddRef();
  if (width > 0 && height > 0) {
    picture_->CreateSurface(GetActiveDirectDraw(),
                            SurfaceDescription(static_cast<uint32_t>(width),
                                               static_cast<uint32_t>(height), PixelFormat(),
                                               kPlacementSystem));
  }
  auto* mask = new Mask(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  mask->Fill(0);
  picture_->SetMask(mask);
  picture_->GetBlitOptions()->flags = kBlitMaskAlpha | kBlitConstantAlpha;
  picture_->GetBlitOptions()->alpha = 255;
  SetImage(picture_, 0, 0, width, height, 1, IMAGESTRIP_DIRECTION_VERT);
}

GameLayer::~GameLayer() {
  if (source_ != nullptr) source_->Release();
  if (picture_ != nullptr) picture_->Release();
}

bool GameLayer::GetAppearance(Appearance& out) const {
  const std::type_info& type = typeid(*this);
  return (type == typeid(GameLayer) || type == typeid(FadeLayer) || type == typeid(FadeOutLayer)) &&
         AddFrameAppearance(out);
}

void GameLayer::UpdateSelf(Graphic* target, const FrameInfo& frameInfo) {
  Image::UpdateSelf(target, frameInfo);
  intensity_ += 3.0f * frameInfo.timeStep;
  SetAlpha(static_cast<uint8_t>(TruncateToInt((std::cos(intensity_) + 1.0f) / 2.0f * 255.0f)));
}

Mask* GameLayer::GetMask() const { return picture_ != nullptr ? picture_->GetMask() : nullptr; }

void GameLayer::SetTile(const Tile* tile) {
  if (tile != nullptr) SetCell(tile->GetX(), tile->GetY(), tile->GetLayer());
}

void GameLayer::SetCell(int32_t x, int32_t y, int32_t layer) {
  cellX_ = x;
  cellY_ = y;
  cellLayer_ = layer;
}

int32_t GameLayer::IsAt(int32_t x, int32_t y, int32_t layer) const {
  return x == cellX_ && y == cellY_ && layer == cellLayer_ ? 1 : 0;
}

void GameLayer::Finish() { SetObsolete(1); }

uint8_t GameLayer::GetAlpha() const { return picture_->GetBlitOptions()->alpha; }

void GameLayer::SetAlpha(uint8_t alpha) { picture_->GetBlitOptions()->alpha = alpha; }

void GameLayer::RestoreSelf() {
  if (picture_ != nullptr) picture_->CheckRestore();
}

FadeLayer::FadeLayer(RefCounted* source, int32_t width, int32_t height)
    : GameLayer(source, width, height) {
  SetType(COMPONENT_TYPE_FADELAYER);
  SetAlpha(0);
  SetMode(LAYERMODE_FADE_IN);
}

void FadeLayer::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  float intensity = GetIntensity();
  if (GetMode() == LAYERMODE_FADE_IN) {
    if (intensity < 1.0f) {
      intensity += 3.0f * frameInfo.timeStep;
      if (intensity > 1.0f) intensity = 1.0f;
    } else {
      intensity = 1.0f;
    }
  } else if (GetMode() == LAYERMODE_FADE_OUT) {
    intensity -= 4.0f * frameInfo.timeStep;
    if (intensity <= 0.0f) {
      intensity = 0.0f;
      SetObsolete(1);
    }
  } else {
    return;
  }
  SetIntensity(intensity);
  SetAlpha(static_cast<uint8_t>(TruncateToInt(intensity * 200.0f)));
}

FadeOutLayer::FadeOutLayer(RefCounted* source, int32_t width, int32_t height, float speed)
    : GameLayer(source, width, height), speed_(speed) {
  SetType(COMPONENT_TYPE_FADEOUTLAYER);
  SetAlpha(255);
  SetIntensity(1.0f);
}

void FadeOutLayer::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  float intensity = GetIntensity() - speed_ * frameInfo.timeStep;
  if (intensity <= 0.0f) {
    intensity = 0.0f;
    Finish();
  }
  SetIntensity(intensity);
  SetAlpha(static_cast<uint8_t>(TruncateToInt(intensity * 255.0f)));
}

TintLayer::TintLayer(RefCounted* source, int32_t width, int32_t height)
    : GameLayer(source, width, height) {
  SetType(COMPONENT_TYPE_TINTLAYER);
  SetAlpha(255);
  SetIntensity(1.0f);
}

void TintLayer::UpdateSelf(Graphic* /*target*/, const FrameInfo& /*frameInfo*/) {}

void TintLayer::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  Graphic* picture = GetPicture();
  if (target != nullptr && target->GetSurface() != nullptr && picture->GetSurface() != nullptr) {
    HardwareBlit(*target->GetSurface(),
                 Rect(GetScreenX(), GetScreenY(), picture->GetWidth(), picture->GetHeight()),
                 *picture->GetSurface(), 0, 0);
    TintSurface(*picture->GetSurface(), 0xFFF2B3, GetIntensity());
  }
  SetAlpha(255);
  Image::DrawSelf(target, frameInfo);
}

DustParticle::DustParticle(uint32_t color)
    : Container(0.0f, 0.0f, 0, 0),
      fadeSpeed_((0.9f + 0.1f * GetGlobalRandom()->NextFloat()) * 0.7f),
      color_(color) {}

bool DustParticle::GetAppearance(Appearance& out) const {
  if (const Mask* mask = ::GetMask("MASK_DUST"))
    out.area = Rect(TruncateToInt(GetX()), TruncateToInt(GetY()), static_cast<int32_t>(mask->GetWidth()),
                    static_cast<int32_t>(mask->GetHeight()));
  return false;
}

void DustParticle::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  faded_ += fadeSpeed_ * frameInfo.timeStep;
  alpha_ = startAlpha_ - faded_;
  if (alpha_ <= 0.0f) {
    alpha_ = 0.0f;
    SetObsolete(1);
  }
  Mask* mask = ::GetMask("MASK_DUST");
  if (mask == nullptr || target == nullptr || target->GetSurface() == nullptr) return;
  Bitmap* dest = target->GetSurface();
  const uint32_t pixel = ColorToPixel(color_ & 0xFFFFFFu, dest->GetDescription().pixelFormat);
  mask->FillColorThroughMaskWhole(*dest, TruncateToInt(GetX()), TruncateToInt(GetY()), pixel,
                                  static_cast<uint8_t>(TruncateToInt(alpha_ * 255.0f)));
}

FloatingLabel::FloatingLabel(BitmapFont* font, int32_t wrapStyle, const LabelBufferOptions* options)
    : PulseLabel(font, 3, wrapStyle, options) {}
