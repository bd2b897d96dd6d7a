// Effect and MoveEffect.
#include "engine/gui/Effect.h"

#include <cmath>
#include <typeinfo>

Effect::Effect(Component* target, float speed, int32_t removeWhenFinished)
    : speed_(speed), removeWhenFinished_(removeWhenFinished) {
  if (target != nullptr) target->AddChild(this);
}

bool Effect::GetAppearance(Appearance&) const {
  return typeid(*this) == typeid(Effect) || typeid(*this) == typeid(MoveEffect);
}

Effect::~Effect() { delete callback_; }

void Effect::SetSpeed(float speed) {
  speed_ = speed;
  SetDirty(1);
}

void Effect::SetRemoveWhenFinished(int32_t flag) {
  removeWhenFinished_ = flag;
  SetDirty(1);
}

void Effect::SetFinished(int32_t flag) {
  finished_ = flag;
  if (flag != 0 && removeWhenFinished_ != 0) SetObsolete(1);
  if (callback_ != nullptr && finished_ != 0) callback_->Invoke();
  // Only a finished effect takes its target with it; clearing the flag must
  // not remove a component that is still in use.
  if (finished_ != 0 && removeTarget_ != 0 && GetParent() != nullptr) GetParent()->SetObsolete(1);
  SetDirty(1);
}

void Effect::SetCallback(EffectCallback* callback) {
  if (callback == callback_) return;
  delete callback_;
  callback_ = callback;
}

MoveEffect::MoveEffect(Component* target, float endX, float endY, float speed, int32_t easing,
                       int32_t removeWhenFinished)
    : Effect(target, speed, removeWhenFinished), end_(endX, endY), easing_(easing) {
  auto* container = dynamic_cast<Container*>(target);
  if (container != nullptr) {
    SetStart(container->GetX(), container->GetY());
  } else {
    SetStart(endX, endY);
  }
}

void MoveEffect::Prepare() {
  elapsed_ = 0.0f;
  const float dx = end_.x - start_.x;
  const float dy = end_.y - start_.y;
  distance_ = std::sqrt(dx * dx + dy * dy);
  // A zero distance finishes at the first update; a zero speed on a real
  // distance would never arrive, so it arrives at once as well.
  duration_ = distance_ == 0.0f || speed_ == 0.0f ? 0.0f : distance_ / speed_;
  if (!std::isfinite(duration_) || duration_ < 0.0f) duration_ = 0.0f;
  const float angle = VectorAngle(dx, dy);
  deltaX_ = std::trunc(start_.x) == std::trunc(end_.x)
                ? 0.0f
                : std::cos(angle) * distance_;
  deltaY_ = std::trunc(start_.y) == std::trunc(end_.y)
                ? 0.0f
                : std::sin(angle) * distance_;
}

void MoveEffect::SetStart(float x, float y) {
  start_ = FloatPoint(x, y);
  Prepare();
}

void MoveEffect::SetDuration(float ms) {
  const float dx = end_.x - start_.x;
  const float dy = end_.y - start_.y;
  SetSpeed(std::sqrt(dx * dx + dy * dy) / (ms * 0.001f));
}

void MoveEffect::SetSpeed(float speed) {
  speed_ = speed;
  Prepare();
}

void MoveEffect::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  if (finished_ != 0) return;
  elapsed_ += frameInfo.timeStep;
  auto* parent = dynamic_cast<Container*>(GetParent());
  if (elapsed_ < duration_) {
    const float p = EasedShare(easing_, elapsed_, duration_);
    if (parent != nullptr) parent->SetPosition(start_.x + p * deltaX_, start_.y + p * deltaY_);
  } else {
    if (parent != nullptr) parent->SetPosition(end_.x, end_.y);
    elapsed_ = duration_;
    SetFinished(1);
  }
}
