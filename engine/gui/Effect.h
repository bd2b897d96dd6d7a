// Effects: components that act on their parent (the target) over time and
// finish by themselves, and MoveEffect, which slides the target along an
// eased path.
#pragma once

#include <cstdint>

#include "engine/gui/Component.h"
#include "engine/gui/Container.h"
#include "engine/gui/Oscillator.h"

// Called once when an effect finishes; the effect owns it.
class EffectCallback {
 public:
  virtual ~EffectCallback() = default;
  virtual void Invoke() = 0;
};

// An Effect is a child of its target, so it is updated whenever the target
// is. On finishing it can set itself obsolete (its parent then removes it),
// set the target obsolete, and call its callback.
class Effect : public Component {
 public:
  // Adds the effect to target's children when target is not null.
  Effect(Component* target, float speed, int32_t removeWhenFinished);
  ~Effect() override;
  // An effect draws nothing: it changes its target.
  bool GetAppearance(Appearance& out) const override;

  virtual void SetSpeed(float speed);
  virtual void SetRemoveWhenFinished(int32_t flag);
  virtual int32_t GetRemoveWhenFinished() const { return removeWhenFinished_; }
  virtual void SetRemoveTarget(int32_t flag) { removeTarget_ = flag; }
  virtual int32_t GetRemoveTarget() const { return removeTarget_; }
  // Stores the flag; a set flag removes the effect (when asked to), calls
  // the callback and removes the target (when asked to). Clearing the flag
  // removes nothing.
  virtual void SetFinished(int32_t flag);
  // Deletes the previous callback, then keeps this one.
  virtual void SetCallback(EffectCallback* callback);
  virtual EffectCallback* GetCallback() const { return callback_; }

  float GetSpeed() const { return speed_; }
  int32_t IsFinished() const { return finished_; }

 protected:
  float speed_;
  int32_t finished_ = 0;
  int32_t removeWhenFinished_;
  int32_t removeTarget_ = 0;
  EffectCallback* callback_ = nullptr;
};

// Slides its target (a Container) from where it stood at construction to an
// end point at a speed in pixels per second, with one of the MoveEasing
// curves. The motion always ends exactly at the end point.
class MoveEffect : public Effect {
 public:
  MoveEffect(Component* target, float endX, float endY, float speed, int32_t easing,
             int32_t removeWhenFinished);

  virtual void SetEasing(int32_t mode) { easing_ = mode; }
  virtual int32_t GetEasing() const { return easing_; }
  // Restarts the motion: elapsed 0, distance, duration and delta again.
  virtual void Prepare();
  virtual void SetStart(float x, float y);
  // Sets the speed so that the motion takes ms milliseconds.
  virtual void SetDuration(float ms);

  void SetSpeed(float speed) override;
  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;

  const FloatPoint& GetStart() const { return start_; }
  const FloatPoint& GetEnd() const { return end_; }
  float GetDurationSeconds() const { return duration_; }
  float GetElapsed() const { return elapsed_; }

 private:
  FloatPoint end_;
  FloatPoint start_;
  float elapsed_ = 0.0f;
  float duration_ = 0.0f;
  float distance_ = 0.0f;
  float deltaX_ = 0.0f;
  float deltaY_ = 0.0f;
  int32_t easing_;
};
