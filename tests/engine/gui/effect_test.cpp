// MoveEffect paths and the finishing rules of Effect.
#include "engine/gui/Effect.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace {

using gui_test::Frame;

class CountingCallback : public EffectCallback {
 public:
  explicit CountingCallback(int* calls) : calls_(calls) {}
  void Invoke() override { ++*calls_; }

 private:
  int* calls_;
};

TEST(EffectTest, LinearMoveReachesTheEndAndRemovesItself) {
  auto* parent = new Container(0.0f, 0.0f, 10, 10);
  parent->AddRef();
  auto* move = new MoveEffect(parent, 100.0f, 0.0f, 200.0f, MOVEEASING_LINEAR, 1);
  EXPECT_EQ(parent->GetChildCount(), 1);
  const float expected[] = {20.0f, 40.0f, 60.0f, 80.0f};
  for (float x : expected) {
    parent->Update(nullptr, Frame(100));
    EXPECT_NEAR(parent->GetX(), x, 1e-3);
    EXPECT_FALSE(move->IsFinished());
  }
  parent->Update(nullptr, Frame(100));
  EXPECT_FLOAT_EQ(parent->GetX(), 100.0f);
  EXPECT_TRUE(move->IsFinished());
  EXPECT_TRUE(move->IsObsolete());
  parent->Update(nullptr, Frame(100));
  EXPECT_EQ(parent->GetChildCount(), 0);
  parent->Release();
}

TEST(EffectTest, EaseOutAndFrozenAxis) {
  auto* parent = new Container(0.0f, 0.0f, 10, 10);
  parent->AddRef();
  new MoveEffect(parent, 100.0f, 0.0f, 200.0f, MOVEEASING_EASE_OUT, 0);
  parent->Update(nullptr, Frame(100));
  parent->Update(nullptr, Frame(100));
  parent->Update(nullptr, Frame(50));
  EXPECT_NEAR(parent->GetX(), 70.71f, 0.01f);
  parent->Release();

  auto* other = new Container(10.2f, 5.0f, 10, 10);
  other->AddRef();
  auto* move = new MoveEffect(other, 10.8f, 50.0f, 45.0f, MOVEEASING_LINEAR, 0);
  other->Update(nullptr, Frame(100));
  EXPECT_FLOAT_EQ(other->GetX(), 10.2f);
  for (int i = 0; i < 20 && !move->IsFinished(); ++i) other->Update(nullptr, Frame(100));
  EXPECT_FLOAT_EQ(other->GetX(), 10.8f);
  EXPECT_FLOAT_EQ(other->GetY(), 50.0f);
  other->Release();
}

TEST(EffectTest, SetDurationSetsTheSpeedAndRestarts) {
  auto* parent = new Container(0.0f, 0.0f, 10, 10);
  parent->AddRef();
  auto* move = new MoveEffect(parent, 100.0f, 0.0f, 50.0f, MOVEEASING_LINEAR, 0);
  parent->Update(nullptr, Frame(100));
  move->SetDuration(500.0f);
  EXPECT_FLOAT_EQ(move->GetSpeed(), 200.0f);
  EXPECT_FLOAT_EQ(move->GetElapsed(), 0.0f);
  EXPECT_FLOAT_EQ(move->GetDurationSeconds(), 0.5f);
  parent->Release();
}

TEST(EffectTest, ZeroDistanceAndZeroSpeedFinishAtOnce) {
  auto* parent = new Container(5.0f, 5.0f, 10, 10);
  parent->AddRef();
  auto* still = new MoveEffect(parent, 5.0f, 5.0f, 100.0f, MOVEEASING_EASE_IN_OUT, 0);
  auto* stuck = new MoveEffect(parent, 50.0f, 5.0f, 0.0f, MOVEEASING_LINEAR, 0);
  parent->Update(nullptr, Frame(16));
  EXPECT_TRUE(still->IsFinished());
  EXPECT_TRUE(stuck->IsFinished());
  EXPECT_FLOAT_EQ(parent->GetX(), 50.0f);
  parent->Release();
}

TEST(EffectTest, FinishingCallsTheCallbackAndRemovesTheTargetOnlyWhenFinished) {
  auto* root = new Container(0.0f, 0.0f, 10, 10);
  root->AddRef();
  auto* target = new Container(0.0f, 0.0f, 10, 10);
  root->AddChild(target);
  auto* effect = new Effect(target, 1.0f, 0);
  int calls = 0;
  effect->SetCallback(new CountingCallback(&calls));
  effect->SetRemoveTarget(1);
  effect->SetFinished(0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(target->IsObsolete());
  effect->SetFinished(1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(target->IsObsolete());
  EXPECT_FALSE(effect->IsObsolete());
  root->Update(nullptr, Frame(16));
  EXPECT_EQ(root->GetChildCount(), 0);
  root->Release();
}

}  // namespace

namespace {

TEST(EffectTest, NotifyingEffectTellsItsListenersWhenItLeaves) {
  auto* target = new Container(0.0f, 0.0f, 10, 10);
  target->AddRef();
  auto* move = new MoveEffect(nullptr, 30.0f, 0.0f, 300.0f, MOVEEASING_EASE_IN_OUT, 1);
  gui_test::EventRecorder events;
  move->SetNotifying(1);
  move->AddListener(&events);
  target->AddChild(move);
  move->SetStart(target->GetX(), target->GetY());
  EXPECT_EQ(events.Count(GUI_EVENT_CHILD_ADDED), 1);
  target->Update(nullptr, Frame(50));
  EXPECT_NEAR(target->GetX(), 15.0f, 1e-3);  // half the time: half the way
  target->Update(nullptr, Frame(50));
  EXPECT_FLOAT_EQ(target->GetX(), 30.0f);
  EXPECT_EQ(events.Count(GUI_EVENT_CHILD_REMOVED), 0);
  target->Update(nullptr, Frame(50));
  EXPECT_EQ(events.Count(GUI_EVENT_CHILD_REMOVED), 1);
  EXPECT_EQ(target->GetChildCount(), 0u);
  target->Release();
}

}  // namespace
