// Motion helpers shared by the effects and the animated widgets: the direction
// of a vector, the eased share of a move, and a value that swings on a cosine.
#pragma once

#include <cstdint>

// The angle of (dx, dy) in radians, as atan2 gives it: dx = 0 yields +pi/2 or
// -pi/2 (the quotient is infinite), dx < 0 adds or subtracts pi.
float VectorAngle(float dx, float dy);

// The easing curves of a MoveEffect.
enum MoveEasing : int32_t {
  MOVEEASING_LINEAR = 0,
  MOVEEASING_EASE_IN = 1,
  MOVEEASING_EASE_OUT = 2,
  MOVEEASING_EASE_IN_OUT = 3,
};

// The share of the way done after elapsed of duration seconds with the given
// easing. A mode outside 0..3 moves linearly; a duration of 0 or less counts
// as the whole way done.
float EasedShare(int32_t easing, float elapsed, float duration);

// A value between minimum and maximum on a raised cosine: it starts at the
// minimum, reaches the maximum after half a period and returns after a whole
// one. Owners read the public fields directly.
class Oscillator {
 public:
  Oscillator(float minimumValue, float maximumValue, float periodSeconds);
  Oscillator(const Oscillator&) = default;
  Oscillator& operator=(const Oscillator&) = default;
  virtual ~Oscillator() = default;

  // Stores the bounds and restarts the cycle; the value is left alone.
  void SetRange(float minimumValue, float maximumValue);
  // Advances by dt seconds. The phase runs through one wrap per second
  // whatever the frequency (it wraps when it exceeds the frequency).
  void Update(float dt);

  float period;
  float frequency;
  float minimum = 0.0f;
  float maximum = 0.0f;
  float phase = 0.0f;
  float cycles = 0.0f;
  // Before the first Update the value is the minimum.
  float value = 0.0f;
  float amplitude = 0.0f;
};
