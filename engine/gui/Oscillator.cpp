// VectorAngle, the easing curves and the Oscillator.
#include "engine/gui/Oscillator.h"

#include <cmath>

namespace {

// The curves are defined with single-precision constants.
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

float VectorAngle(float dx, float dy) {
  if (dx == 0.0f) {
    // atan of an infinite quotient; a zero vector points along +y like 0/0
    // would under the sign rule of atan2.
    return dy < 0.0f ? -kHalfPi : kHalfPi;
  }
  float angle = std::atan(dy / dx);
  if (dx < 0.0f) angle += dy >= 0.0f ? kPi : -kPi;
  return angle;
}

float EasedShare(int32_t easing, float elapsed, float duration) {
  if (!(duration > 0.0f)) return 1.0f;
  const float t = elapsed / duration;
  switch (easing) {
    case MOVEEASING_EASE_IN:
      return 1.0f + std::sin(kHalfPi * t + kThreeHalfPi);
    case MOVEEASING_EASE_OUT:
      return std::sin(kHalfPi * t);
    case MOVEEASING_EASE_IN_OUT:
      return (1.0f + std::sin(kPi * t + kThreeHalfPi)) / 2.0f;
    default:
      return t;
  }
}

Oscillator::Oscillator(float minimumValue, float maximumValue, float periodSeconds)
    : period(periodSeconds), frequency(periodSeconds != 0.0f ? 1.0f / periodSeconds : 0.0f) {
  SetRange(minimumValue, maximumValue);
  value = minimumValue;
}

void Oscillator::SetRange(float minimumValue, float maximumValue) {
  minimum = minimumValue;
  maximum = maximumValue;
  amplitude = maximumValue - minimumValue;
  cycles = 0.0f;
  phase = 0.0f;
}

void Oscillator::Update(float dt) {
  const float d = dt * frequency;
  phase += d;
  cycles += d;
  // A frequency of 0 or less would never bring the phase back down.
  if (!std::isfinite(phase)) phase = 0.0f;
  if (frequency > 0.0f) {
    while (phase > frequency) phase -= frequency;
  }
  value = minimum + amplitude * (1.0f - std::cos(kTwoPi * cycles)) / 2.0f;
}
