// The motion helpers: vector angles, easing curves and the oscillator.
#include "engine/gui/Oscillator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(OscillatorTest, VectorAngleFollowsAtan2) {
  EXPECT_FLOAT_EQ(VectorAngle(-1, 0), 3.1415927f);
  EXPECT_FLOAT_EQ(VectorAngle(-1, -1), -3.0f * 3.1415927f / 4.0f);
  EXPECT_FLOAT_EQ(VectorAngle(0, 1), 1.5707964f);
  EXPECT_FLOAT_EQ(VectorAngle(0, -1), -1.5707964f);
  EXPECT_FLOAT_EQ(VectorAngle(1, 1), 3.1415927f / 4.0f);
}

TEST(OscillatorTest, EasingCurves) {
  EXPECT_FLOAT_EQ(EasedShare(MOVEEASING_LINEAR, 0.25f, 0.5f), 0.5f);
  EXPECT_NEAR(EasedShare(MOVEEASING_EASE_OUT, 0.25f, 0.5f), 0.70710677f, 1e-6);
  EXPECT_NEAR(EasedShare(MOVEEASING_EASE_IN, 0.25f, 0.5f), 1.0f - 0.70710677f, 1e-6);
  EXPECT_NEAR(EasedShare(MOVEEASING_EASE_IN_OUT, 0.25f, 0.5f), 0.5f, 1e-6);
  for (int mode = 0; mode < 4; ++mode) {
    EXPECT_NEAR(EasedShare(mode, 0.0f, 2.0f), 0.0f, 1e-6) << mode;
    EXPECT_NEAR(EasedShare(mode, 2.0f, 2.0f), 1.0f, 1e-6) << mode;
  }
  EXPECT_FLOAT_EQ(EasedShare(99, 1.0f, 4.0f), 0.25f);
  EXPECT_FLOAT_EQ(EasedShare(MOVEEASING_LINEAR, 0.0f, 0.0f), 1.0f);
}

TEST(OscillatorTest, SwingsFromMinimumToMaximumAndBack) {
  Oscillator osc(0.0f, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(osc.frequency, 0.5f);
  EXPECT_FLOAT_EQ(osc.value, 0.0f);
  for (int i = 0; i < 10; ++i) osc.Update(0.1f);
  EXPECT_NEAR(osc.value, 1.0f, 1e-5);
  for (int i = 0; i < 10; ++i) osc.Update(0.1f);
  EXPECT_NEAR(osc.value, 0.0f, 1e-5);
}

TEST(OscillatorTest, PhaseWrapsAtTheFrequency) {
  // The caret's settings: cycles grow by 1.5 a second, the phase drops by
  // 1.5 whenever it exceeds it.
  Oscillator osc(0.0f, 1.0f, 1.0f);
  osc.period = 2.0f / 3.0f;
  osc.frequency = 1.5f;
  osc.Update(0.4f);
  EXPECT_NEAR(osc.phase, 0.6f, 1e-6);
  osc.Update(0.7f);
  EXPECT_NEAR(osc.phase, 0.15f, 1e-5);
  EXPECT_NEAR(osc.cycles, 1.65f, 1e-5);
  osc.SetRange(2.0f, 4.0f);
  EXPECT_FLOAT_EQ(osc.phase, 0.0f);
  EXPECT_FLOAT_EQ(osc.cycles, 0.0f);
  EXPECT_FLOAT_EQ(osc.amplitude, 2.0f);
}

TEST(OscillatorTest, DegenerateValuesDoNotHang) {
  Oscillator zero(0.0f, 1.0f, 0.0f);
  zero.Update(0.1f);
  Oscillator negative(0.0f, 1.0f, -1.0f);
  negative.Update(0.1f);
  Oscillator huge(0.0f, 1.0f, 1.0f);
  huge.Update(INFINITY);
  EXPECT_FLOAT_EQ(huge.phase, 0.0f);
}

}  // namespace
