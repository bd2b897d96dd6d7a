// Image frame offsets, animation timing and the guards against bad values.
#include "engine/gui/Image.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace {

using gui_test::Frame;

Image* MakeImage(int32_t frames, int32_t width, int32_t height) {
  auto* image = new Image(nullptr, 0, 0, 0, 0, 1, IMAGESTRIP_DIRECTION_VERT);
  image->AddRef();
  image->SetSize(width, height);
  image->SetFrameCount(frames);
  return image;
}

TEST(ImageTest, VerticalFrameOffsetsWrap) {
  Image* image = MakeImage(4, 20, 10);
  image->SetCurrentFrame(6);
  EXPECT_EQ(image->GetCurrentFrame(), 2);
  EXPECT_EQ(image->GetCurrentFrameOffset().x, 0);
  EXPECT_EQ(image->GetCurrentFrameOffset().y, 20);
  image->SetCurrentFrame(-1);
  EXPECT_EQ(image->GetCurrentFrame(), 3);
  image->Release();
}

TEST(ImageTest, LoopTimingCarriesTheRemainder) {
  Image* image = MakeImage(3, 10, 10);
  image->SetAnimationSpeed(50);
  image->SetAnimationDirection(ANIMATIONDIRECTION_UP);
  image->Update(nullptr, Frame(30));
  EXPECT_EQ(image->GetCurrentFrame(), 0);
  image->Update(nullptr, Frame(30));
  EXPECT_EQ(image->GetCurrentFrame(), 1);
  EXPECT_EQ(image->GetElapsedTime(), 10);
  image->Update(nullptr, Frame(100));
  EXPECT_EQ(image->GetCurrentFrame(), 0);
  EXPECT_EQ(image->GetElapsedTime(), 10);
  image->Release();
}

TEST(ImageTest, SwitchStyleTurnsBackAtTheEnds) {
  Image* image = MakeImage(3, 10, 10);
  image->SetAnimationSpeed(10);
  image->SetAnimationDirection(ANIMATIONDIRECTION_UP);
  image->SetAnimationStyle(ANIMATIONSTYLE_SWITCH);
  std::vector<int32_t> frames;
  for (int i = 0; i < 7; ++i) {
    image->Update(nullptr, Frame(10));
    frames.push_back(image->GetCurrentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 1, 0, 1, 2, 1}));
  image->Release();
}

TEST(ImageTest, FramesPerSecond) {
  Image* image = MakeImage(1, 10, 10);
  image->SetAnimationSpeedFPS(60.0f);
  EXPECT_EQ(image->GetAnimationSpeed(), 16);
  image->SetAnimationSpeedFPS(30.0f);
  EXPECT_EQ(image->GetAnimationSpeed(), 33);
  image->Release();
}

TEST(ImageTest, BadValuesNeitherHangNorCrash) {
  Image* image = MakeImage(0, 10, 10);
  EXPECT_EQ(image->GetFrameCount(), 1);
  image->SetAnimationSpeed(0);
  EXPECT_EQ(image->GetAnimationSpeed(), 1);
  image->SetAnimationSpeed(-5);
  image->SetAnimationDirection(ANIMATIONDIRECTION_DOWN);
  image->Update(nullptr, Frame(100));
  EXPECT_EQ(image->GetCurrentFrame(), 0);
  for (float fps : {0.0f, -3.0f, 1e9f}) {
    image->SetAnimationSpeedFPS(fps);
    EXPECT_GE(image->GetAnimationSpeed(), 1);
    image->Update(nullptr, Frame(100));
  }
  // A continuous strip without a picture has no frames per row.
  auto* strip = new Image(nullptr, 0, 0, 0, 0, 1, IMAGESTRIP_DIRECTION_CONTINUOUS);
  strip->AddRef();
  strip->SetSize(30, 10);
  strip->SetFrameCount(5);
  strip->SetCurrentFrame(4);
  EXPECT_EQ(strip->GetCurrentFrame(), 4);
  strip->Draw(nullptr, Frame(16));
  strip->Release();
  image->Release();
}

}  // namespace
