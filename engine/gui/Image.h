// Image: the component that shows and animates one frame of an image strip.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/gui/Widget.h"

class Graphic;

// How the frames lie in the Graphic.
enum ImageStripDirection : int32_t {
  IMAGESTRIP_DIRECTION_VERT = 0,
  IMAGESTRIP_DIRECTION_HOR = 1,
  IMAGESTRIP_DIRECTION_CONTINUOUS = 2,
};

enum AnimationDirection : int32_t {
  ANIMATIONDIRECTION_STATIC = 0,
  ANIMATIONDIRECTION_UP = 1,
  ANIMATIONDIRECTION_DOWN = 2,
};

enum AnimationStyle : int32_t {
  ANIMATIONSTYLE_LOOP = 0,
  ANIMATIONSTYLE_SWITCH = 1,
};

// An Image draws the current frame of a strip of equally sized frames at its
// screen position; its size is the size of one frame. While updated it steps
// through the frames every "animation speed" milliseconds.
//
// Values that scripts can set are kept sane: the speed is at least 1 ms, the
// frame count at least 1, a negative frame wraps into range, and a
// continuous strip narrower than one frame counts as one frame per row.
class Image : public Widget {
 public:
  Image(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
        int32_t frameHeight, int32_t frames, int32_t stripDirection);
  ~Image() override;

  virtual int32_t GetAnimationSpeed() const { return animationSpeed_; }
  virtual void SetAnimationSpeed(int32_t ms);
  virtual void SetAnimationSpeedFPS(float fps);
  virtual int32_t GetCurrentFrame() const { return currentFrame_; }
  virtual void SetCurrentFrame(int32_t frame);
  virtual int32_t GetFrameCount() const { return frameCount_; }
  virtual void SetFrameCount(int32_t count);
  virtual Point& GetCurrentFrameOffset() { return currentFrameOffset_; }
  virtual int32_t IsClipRectActive() const { return clipActive_; }
  virtual void SetClipRectActive(int32_t flag);
  virtual Rect& GetClipRect() { return clipRect_; }
  virtual int32_t GetAnimationDirection() const { return animationDirection_; }
  virtual void SetAnimationDirection(int32_t direction);
  virtual int32_t GetAnimationStyle() const { return animationStyle_; }
  virtual void SetAnimationStyle(int32_t style);
  virtual void SetImage(Graphic* graphic, int32_t stripX, int32_t stripY, int32_t frameWidth,
                        int32_t frameHeight, int32_t frames, int32_t stripDirection);
  virtual Graphic* GetImage() const { return image_; }
  virtual void ReleaseImage();

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  bool GetAppearance(Appearance& out) const override;

  const Point& GetStripOrigin() const { return stripOrigin_; }
  int32_t GetStripDirection() const { return stripDirection_; }
  int32_t GetElapsedTime() const { return elapsedTime_; }

 protected:
  void RestoreSelf() override;
  // The appearance of the frame DrawSelf draws: the picture, the frame,
  // its place and size, its clip.
  bool AddFrameAppearance(Appearance& out) const;

 private:
  // Moves the frame on by the time elapsed.
  void UpdateAnimation(const FrameInfo& frameInfo);
  Point stripOrigin_;
  Point currentFrameOffset_;
  int32_t stripDirection_ = IMAGESTRIP_DIRECTION_VERT;
  int32_t frameCount_ = 1;
  int32_t currentFrame_ = 0;
  int32_t animationSpeed_ = 17;
  int32_t elapsedTime_ = 0;
  int32_t animationDirection_ = ANIMATIONDIRECTION_STATIC;
  int32_t animationStyle_ = ANIMATIONSTYLE_LOOP;
  Graphic* image_ = nullptr;
  int32_t clipActive_ = 0;
  Rect clipRect_;
};

// Draws image's current frame at (x, y) on target as Image::DrawSelf does,
// without the debug frame; for Images that are not in the tree.
void DrawImageFrameAt(Image* image, Graphic* target, int32_t x, int32_t y);
