// Widgets drawn into surfaces: the frames of a button and an image, the box
// of a box label, the caret, the fade.
#include <gtest/gtest.h>

#include "GuiDrawSupport.h"
#include "GuiTestSupport.h"
#include "engine/gui/Button.h"
#include "engine/gui/Transition.h"

namespace {

using gui_test::DrawFixture;
using gui_test::Frame;
using gui_test::PixelAt;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kFrameColors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A strip of four 6 x 4 frames, one colour each, one under the other.
Graphic* MakeButtonStrip(DrawFixture& display) {
  Graphic* strip = display.MakeGraphic(6, 16, kBlack);
  for (int i = 0; i < 4; ++i) gui_test::Fill(strip, 0, 4 * i, 6, 4, kFrameColors[i]);
  return strip;
}

TEST(DrawTest, ButtonShowsTheFrameOfItsState) {
  DrawFixture display;
  Graphic* strip = MakeButtonStrip(display);
  Graphic* target = display.MakeGraphic(20, 12, kBlack);
  auto* button = new Button(strip, 0, 0, 6, 4, 0);
  button->AddRef();
  button->SetPosition(5.0f, 3.0f);
  const std::vector<std::pair<uint32_t, char>> legend = {
      {kBlack, '.'}, {0xFF0000, 'n'}, {0x00FF00, 'h'}, {0x0000FF, 'p'}, {0xFFFFFF, 'd'}};

  button->Draw(target, Frame(16));
  EXPECT_EQ(gui_test::Picture(target, 4, 2, 8, 6, legend),
            (std::vector<std::string>{"........", ".nnnnnn.", ".nnnnnn.", ".nnnnnn.",
                                      ".nnnnnn.", "........"}));
  button->OnMouseMove(6, 4, 0);
  button->Draw(target, Frame(16));
  EXPECT_EQ(PixelAt(target, 5, 3), 0x00FF00u);
  button->OnLeftButtonDown(6, 4, 1, 0);
  button->Draw(target, Frame(16));
  EXPECT_EQ(PixelAt(target, 10, 6), 0x0000FFu);
  button->SetButtonEnabled(0);
  button->Draw(target, Frame(16));
  EXPECT_EQ(PixelAt(target, 10, 6), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(target, 11, 6), kBlack);

  button->Release();
  target->Release();
  strip->Release();
}

TEST(DrawTest, ImageWithoutAGraphicDrawsNothing) {
  DrawFixture display;
  Graphic* target = display.MakeGraphic(10, 10, 0x123456);
  auto* image = new Image(nullptr, 0, 0, 4, 4, 1, IMAGESTRIP_DIRECTION_VERT);
  image->AddRef();
  image->SetSize(4, 4);
  image->Draw(target, Frame(16));
  EXPECT_EQ(PixelAt(target, 0, 0), 0x123456u);
  image->Release();
  target->Release();
}

TEST(DrawTest, ClippedImageDrawsInsideTheClipOnly) {
  DrawFixture display;
  Graphic* strip = MakeButtonStrip(display);
  Graphic* target = display.MakeGraphic(20, 12, kBlack);
  auto* image = new Image(strip, 0, 0, 6, 4, 4, IMAGESTRIP_DIRECTION_VERT);
  image->AddRef();
  image->SetPosition(2.0f, 2.0f);
  image->SetClipRectActive(1);
  image->GetClipRect() = Rect(4, 2, 2, 4);
  image->Draw(target, Frame(16));
  EXPECT_EQ(PixelAt(target, 3, 3), kBlack);
  EXPECT_EQ(PixelAt(target, 4, 3), 0xFF0000u);
  EXPECT_EQ(PixelAt(target, 5, 3), 0xFF0000u);
  EXPECT_EQ(PixelAt(target, 6, 3), kBlack);
  image->Release();
  target->Release();
  strip->Release();
}

TEST(DrawTest, FadeBlendsTheNewPictureOverTheOld) {
  DrawFixture display;
  Graphic* screen = display.MakeGraphic(8, 8, 0xFF0000);
  auto* fade = new FadeTransition(nullptr, 0.5f);
  fade->AddRef();
  fade->CreateImages(8, 8);
  ASSERT_NE(fade->GetOldImage(), nullptr);
  gui_test::Fill(fade->GetOldImage(), 0, 0, 8, 8, 0x000000);
  gui_test::Fill(fade->GetNewImage(), 0, 0, 8, 8, 0xFFFFFF);
  for (int i = 0; i < 12; ++i) fade->Update(nullptr, Frame(20));  // progress 0.48
  fade->Draw(screen, Frame(20));
  const uint32_t grey = PixelAt(screen, 3, 3);
  EXPECT_NEAR(static_cast<int>(grey & 0xFF), 122, 2);
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
  fade->Release();
  screen->Release();
}

}  // namespace

namespace {

// Counts its updates and paints the whole target in its colour.
class Painter : public Component {
 public:
  explicit Painter(uint32_t color) : color_(color) {}
  void UpdateSelf(Graphic*, const FrameInfo&) override { ++updates; }
  void DrawSelf(Graphic* target, const FrameInfo&) override {
    gui_test::Fill(target, 0, 0, target->GetWidth(), target->GetHeight(), color_);
  }
  int updates = 0;

 private:
  uint32_t color_;
};

TEST(TransitionSceneTest, CapturesOnceThenFadesThenRunsAgain) {
  DrawFixture display;
  Graphic* screen = display.MakeGraphic(640, 480, 0x0000FF);
  auto* scene = new TransitionScene(nullptr, "SCENE_TEST");
  scene->AddRef();
  auto* painter = new Painter(0xFFFFFF);
  scene->AddChild(painter);

  scene->StartTransition(new FadeTransition(scene, 0.125f));
  EXPECT_EQ(scene->IsTransitionActive(), 1);
  scene->Update(screen, Frame(20));  // into the new image
  EXPECT_EQ(painter->updates, 1);
  scene->Draw(screen, Frame(20));  // capture: nothing drawn on the screen
  EXPECT_EQ(PixelAt(screen, 10, 10), 0x0000FFu);
  EXPECT_EQ(PixelAt(scene->GetTransition()->GetOldImage(), 10, 10), 0x0000FFu);
  EXPECT_EQ(PixelAt(scene->GetTransition()->GetNewImage(), 10, 10), 0xFFFFFFu);

  int frames = 0;
  while (frames < 10) {
    scene->Update(screen, Frame(25));
    if (!scene->IsTransitionActive()) break;
    scene->Draw(screen, Frame(25));
    ++frames;
  }
  // Five blended frames (the fifth at alpha 255), then the scene again.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(painter->updates, 2);
  scene->Draw(screen, Frame(20));
  EXPECT_EQ(PixelAt(screen, 10, 10), 0xFFFFFFu);
  scene->Release();
  screen->Release();
}

}  // namespace
