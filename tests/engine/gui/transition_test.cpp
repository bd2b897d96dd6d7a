// The fade's progress and alpha sequence.
#include "engine/gui/Transition.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace {

using gui_test::Frame;

class FinishCounter : public TransitionListener {
 public:
  void OnTransitionFinished() override { ++finished; }
  int finished = 0;
};

TEST(FadeTransitionTest, HalfSecondAtTwentyMillisecondsAFrame) {
  FinishCounter listener;
  auto* fade = new FadeTransition(&listener, 0.5f);
  fade->AddRef();
  std::vector<int32_t> alphas;
  for (int i = 0; i < 25; ++i) {
    fade->Update(nullptr, Frame(20));
    alphas.push_back(fade->GetAlpha());
    EXPECT_EQ(listener.finished, i == 24 ? 1 : 0) << "frame " << i + 1;
  }
  EXPECT_EQ(alphas[0], 10);
  EXPECT_EQ(alphas[1], 20);
  EXPECT_EQ(alphas[2], 30);
  EXPECT_EQ(alphas[3], 40);
  EXPECT_EQ(alphas[4], 51);
  EXPECT_EQ(alphas[5], 61);
  EXPECT_EQ(alphas[23], 244);
  EXPECT_EQ(alphas[24], 255);
  for (std::size_t i = 1; i < alphas.size(); ++i) {
    const int32_t rise = alphas[i] - alphas[i - 1];
    EXPECT_TRUE(rise == 10 || rise == 11) << "frame " << i + 1 << " rises by " << rise;
  }
  fade->Release();
}

TEST(FadeTransitionTest, ZeroDurationFinishesAtOnce) {
  FinishCounter listener;
  auto* fade = new FadeTransition(&listener, 0.0f);
  fade->AddRef();
  fade->Update(nullptr, Frame(16));
  EXPECT_EQ(listener.finished, 1);
  EXPECT_EQ(fade->GetAlpha(), 255);
  fade->Release();
}

}  // namespace
