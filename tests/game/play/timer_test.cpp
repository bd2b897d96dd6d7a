// The clocks of both games, on the platform's fixed-step clock.
#include "game/play/Timer.h"

#include <gtest/gtest.h>

#include "platform/Timer.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetFixedStep(true); }
  void TearDown() override { platform::SetFixedStep(false); }
  void Advance(uint32_t ms) { platform::AdvanceFixedClock(ms); }
};

}  // namespace

TEST_F(TimerTest, SetAndParts) {
  Timer t;
  t.Set(1, 2, 3, 4);
  EXPECT_EQ(t.GetMilliseconds(), 3723004);
  EXPECT_EQ(t.GetHourPart(), 1);
  EXPECT_EQ(t.GetMinutePart(), 2);
  EXPECT_EQ(t.GetSecondPart(), 3);
  EXPECT_EQ(t.GetMillisecondPart(), 4);
  EXPECT_EQ(t.GetHundredthPart(), 0);
  EXPECT_EQ(t.Format("h:mm:ss"), "1:02:03");
  t.SetMilliseconds(216000000);
  EXPECT_EQ(t.GetHourPart(), 0);  // hours wrap at 60
}

TEST_F(TimerTest, RunningSpansAddUp) {
  Timer t;
  t.Start();
  Advance(300);
  t.Start();  // already running: startTime stays
  Advance(200);
  t.Stop();
  Advance(1000);
  EXPECT_EQ(t.GetMilliseconds(), 500);
  t.Start();
  Advance(250);
  EXPECT_EQ(t.GetMilliseconds(), 750);
  t.Stop();
  EXPECT_EQ(t.GetMilliseconds(), 750);
  t.SetMilliseconds(10000);  // keeps the stopped state
  Advance(100);
  EXPECT_EQ(t.GetMilliseconds(), 10000);
  t.Start();
  Advance(100);
  t.SetMilliseconds(t.GetMilliseconds() + 5000);  // a penalty while running
  Advance(100);
  EXPECT_EQ(t.GetMilliseconds(), 15200);
  EXPECT_TRUE(t.IsRunning());
}

TEST_F(TimerTest, CountdownRunsOutAndStops) {
  CountdownTimer c;
  c.SetMilliseconds(5000);
  c.Start();
  Advance(2000);
  EXPECT_EQ(c.GetMilliseconds(), 3000);
  Advance(3500);
  EXPECT_EQ(c.GetMilliseconds(), 0);
  EXPECT_FALSE(c.IsRunning());
  c.Start();
  Advance(100);
  EXPECT_EQ(c.GetMilliseconds(), 0);  // never negative
  // Stopped after running out unseen (a dialog opening in that frame): it
  // holds nothing, not less, so the time played stays the start value.
  c.SetMilliseconds(1000);
  c.Start();
  Advance(2500);
  c.Stop();
  EXPECT_EQ(c.GetMilliseconds(), 0);
  EXPECT_EQ(c.GetStartValue() - c.GetMilliseconds(), 1000);
}

TEST_F(TimerTest, CountdownAddSubtractRemaining) {
  CountdownTimer c;
  c.SetMilliseconds(10000);
  c.Start();
  Advance(4000);
  c.AddCapped(1500);
  EXPECT_EQ(c.GetMilliseconds(), 7500);
  c.AddCapped(60000);
  EXPECT_EQ(c.GetMilliseconds(), 10000);  // capped at the start value
  c.Subtract(25000);
  EXPECT_EQ(c.GetMilliseconds(), 0);
  c.SetRemaining(20000);  // may exceed the start value
  EXPECT_EQ(c.GetMilliseconds(), 20000);
  c.SetRemaining(-5);
  EXPECT_EQ(c.GetMilliseconds(), 0);
  c.SetRemaining(0, 1, 2, 3);
  EXPECT_EQ(c.GetMilliseconds(), 62003);
  c.Stop();
  c.Reset();  // back to the last SetMilliseconds value
  EXPECT_EQ(c.GetMilliseconds(), 10000);
  EXPECT_EQ(c.GetStartValue(), 10000);
}
