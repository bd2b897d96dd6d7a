// Image: frame selection, animation stepping and drawing.
#include "engine/gui/Image.h"

#include <typeinfo>

#include "engine/display/Graphic.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/ScreenChanges.h"

namespace {

// origin + size * index, saturated to the int range (scripts may set frame
// counts and sizes whose products do not fit).
int32_t FrameOffset(int32_t origin, int32_t size, int32_t index) {
  const int64_t value = static_cast<int64_t>(origin) + static_cast<int64_t>(size) * index;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

Image::Image(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
             int32_t frameHeight, int32_t frames, int32_t stripDirection)
    : Widget(0.0f, 0.0f, 0, 0) {
  SetFlag(0, 1);
  SetType(COMPONENT_TYPE_IMAGE);
  if (graphic != nullptr) {
    SetImage(graphic, stripX, stripY, frameWidth, frameHeight, frames, stripDirection);
  }
}

Image::~Image() { ReleaseImage(); }

void Image::SetAnimationSpeed(int32_t ms) {
  animationSpeed_ = ms < 1 ? 1 : ms;
  SetDirty(1);
}

void Image::SetAnimationSpeedFPS(float fps) {
  // 0 or fewer frames per second (or a rate too high to measure) cannot be
  // turned into a period; such a rate steps as slowly or as fast as allowed.
  const float ms = fps > 0.0f ? 1000.0f / fps : 2147483647.0f;
  animationSpeed_ = ms >= 2147483647.0f ? 2147483647 : static_cast<int32_t>(ms);
  if (animationSpeed_ < 1) animationSpeed_ = 1;
  SetDirty(1);
}

void Image::SetCurrentFrame(int32_t frame) {
  const int32_t count = frameCount_ < 1 ? 1 : frameCount_;
  int32_t f = frame % count;
  if (f < 0) f += count;
  currentFrame_ = f;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  switch (stripDirection_) {
    case IMAGESTRIP_DIRECTION_VERT:
      currentFrameOffset_ = Point(stripOrigin_.x, FrameOffset(stripOrigin_.y, h, f));
      break;
    case IMAGESTRIP_DIRECTION_HOR:
      currentFrameOffset_ = Point(FrameOffset(stripOrigin_.x, w, f), stripOrigin_.y);
      break;
    case IMAGESTRIP_DIRECTION_CONTINUOUS: {
      const int32_t stripWidth = gui_display::Width(image_);
      int32_t perRow = w > 0 ? stripWidth / w : 0;
      if (perRow < 1) perRow = 1;
      currentFrameOffset_ = Point(FrameOffset(stripOrigin_.x, w, f % perRow),
                                  FrameOffset(stripOrigin_.y, h, f / perRow));
      break;
    }
    default:
      break;
  }
}

void Image::SetFrameCount(int32_t count) {
  frameCount_ = count < 1 ? 1 : count;
  SetDirty(1);
}

void Image::SetClipRectActive(int32_t flag) {
  clipActive_ = flag;
  SetDirty(1);
}

void Image::SetAnimationDirection(int32_t direction) {
  animationDirection_ = direction;
  SetDirty(1);
}

void Image::SetAnimationStyle(int32_t style) {
  animationStyle_ = style;
  SetDirty(1);
}

void Image::SetImage(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
                     int32_t frameHeight, int32_t frames, int32_t stripDirection) {
  gui_display::Hold(graphic);
  ReleaseImage();
  image_ = graphic;
  stripDirection_ = stripDirection;
  stripOrigin_ = Point(stripX, stripY);
  frameCount_ = frames < 1 ? 1 : frames;
  if (frameCount_ == 1) animationDirection_ = ANIMATIONDIRECTION_STATIC;
  if (frameWidth == 0 && frameHeight == 0) {
    SetSize(gui_display::Width(image_), gui_display::Height(image_));
  } else {
    SetSize(frameWidth, frameHeight);
  }
  SetCurrentFrame(0);
}

void Image::ReleaseImage() {
  if (image_ != nullptr) {
    Graphic* old = image_;
    image_ = nullptr;
    gui_display::Drop(old);
  }
}

void Image::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  const int32_t shown = currentFrame_;
  UpdateAnimation(frameInfo);
  if (currentFrame_ != shown) ScreenChanges::NoteChange();
}

void Image::UpdateAnimation(const FrameInfo& frameInfo) {
  elapsedTime_ += static_cast<int32_t>(frameInfo.elapsedMilliseconds);
  const int32_t speed = animationSpeed_ < 1 ? 1 : animationSpeed_;
  while (elapsedTime_ >= speed) {
    int32_t f = GetCurrentFrame();
    elapsedTime_ -= speed;
    if (animationDirection_ == ANIMATIONDIRECTION_UP) {
      ++f;
      if (f >= frameCount_) {
        if (animationStyle_ == ANIMATIONSTYLE_SWITCH) {
          animationDirection_ = ANIMATIONDIRECTION_DOWN;
          f = frameCount_ - 1;
        } else {
          f = 0;
        }
      }
      SetCurrentFrame(f);
    }
    if (animationDirection_ == ANIMATIONDIRECTION_DOWN) {
      --f;
      if (f < 0) {
        if (animationStyle_ == ANIMATIONSTYLE_SWITCH) {
          animationDirection_ = ANIMATIONDIRECTION_UP;
          f = 1;
        } else {
          f = frameCount_ - 1;
        }
      }
      SetCurrentFrame(f);
    }
  }
}

void DrawImageFrameAt(Image* image, Graphic* target, int32_t x, int32_t y) {
  if (image == nullptr || target == nullptr) return;
  Graphic* graphic = image->GetImage();
  if (graphic == nullptr) return;
  const Point& offset = image->GetCurrentFrameOffset();
  gui_display::DrawFrame(graphic, offset.x, offset.y, image->GetWidth(), image->GetHeight(), target,
                         x, y, image->IsClipRectActive() ? &image->GetClipRect() : nullptr);
}

void Image::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  DrawImageFrameAt(this, target, GetScreenX(), GetScreenY());
  if (g_debugFrames) DrawDebugFrame(target);
}

bool Image::GetAppearance(Appearance& out) const {
  return typeid(*this) == typeid(Image) && AddFrameAppearance(out);
}

bool Image::AddFrameAppearance(Appearance& out) const {
  if (image_ == nullptr) return true;
  int32_t x = 0, y = 0;
  GetScreenPosition(x, y);
  out.area = Rect(x, y, GetWidth(), GetHeight());
  if (clipActive_) out.area = RectIntersection(out.area, clipRect_);
  out.Add(image_);
  out.Add(uint64_t{static_cast<uint32_t>(currentFrameOffset_.x)} << 32 |
          static_cast<uint32_t>(currentFrameOffset_.y));
  out.Add(out.area);
  return true;
}

void Image::RestoreSelf() {
  gui_display::CheckRestore(image_);
}
