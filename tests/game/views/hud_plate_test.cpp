// A layer drawn through its plate shows what drawing the background and the
// layer onto the screen shows, wherever its components stand, also when one
// draws past its rectangle (the plate then gives way for good) and when a
// layer that looks the same is not drawn again; the play background's cut
// covers the screen less its holes, each pixel once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ViewFixtures.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/gui/Container.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/Image.h"
#include "game/scenes/PlayBackground.h"
#include "game/views/HudPlate.h"
#include "platform/DirectDrawDevice.h"

using namespace view_test;

namespace {

constexpr int32_t kWidth = 96, kHeight = 64;

// A block of one colour, `past` pixels wider than the container on each side.
class Block : public Container {
 public:
  Block(float x, float y, int32_t w, int32_t h, uint32_t color, int32_t past = 0)
      : Container(x, y, w, h), color_(color), past_(past) {}
  void DrawSelf(Graphic* target, const FrameInfo&) override {
    FillRect(*target->GetSurface(), GetScreenX() - past_, GetScreenY() - past_, GetWidth() + 2 * past_,
             GetHeight() + 2 * past_, color_);
  }
  void SetColor(uint32_t color) { color_ = color; }

 private:
  uint32_t color_;
  int32_t past_;
};

// A background of stripes, so that a pixel taken from the wrong place shows.
Graphic* MakeBackground() {
  Graphic* g = MakeGraphic(kWidth, kHeight, 0x102030, false);
  for (int32_t y = 0; y < kHeight; y += 3) Fill(g, 0, y, kWidth, 1, 0x405060 + static_cast<uint32_t>(y));
  for (int32_t x = 0; x < kWidth; x += 5) Fill(g, x, 0, 1, kHeight, 0x706050 + static_cast<uint32_t>(x));
  return g;
}

std::vector<uint32_t> Pixels(Graphic* g) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) out.push_back(PixelAt(g, x, y));
  return out;
}

class HudPlateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    background = MakeBackground();
    screen = MakeGraphic(kWidth, kHeight, 0, false);
    reference = MakeGraphic(kWidth, kHeight, 0, false);
    layer = new Component();
    layer->AddRef();
  }
  void TearDown() override {
    layer->Release();
    reference->Release();
    screen->Release();
    background->Release();
  }

  PlateBackground Backdrop() const { return PlateBackground{background, 0, 0, kWidth, kHeight, 0, 0}; }

  // One frame as the play screen draws it: the background less the part
  // the plate takes (when it takes one), then the layer; and the same frame
  // drawn whole onto the reference. Returns whether the plate was promised.
  bool Frame(const Rect& covered) {
    FrameInfo info;
    Rect part;
    const bool promised = plate.Promise(layer, screen, Backdrop(), covered, {}, part);
    RectangleCut cut;
    std::vector<Rect> holes = {covered};
    if (promised) holes.push_back(part);
    cut.Cut(Rect(0, 0, kWidth, kHeight), holes);
    for (const Rect& piece : cut.Pieces())
      gui_display::DrawFrame(background, 0, 0, kWidth, kHeight, screen, 0, 0, &piece);
    // The board's part: one colour, drawn whole every frame.
    Fill(screen, covered.x, covered.y, covered.width, covered.height, 0x00FF00);
    plate.Draw(layer, screen, info);

    const Rect all(0, 0, kWidth, kHeight);
    gui_display::DrawFrame(background, 0, 0, kWidth, kHeight, reference, 0, 0, &all);
    Fill(reference, covered.x, covered.y, covered.width, covered.height, 0x00FF00);
    layer->Draw(reference, info);
    return promised;
  }

  DrawFixture fixture;
  Graphic* background = nullptr;
  Graphic* screen = nullptr;
  Graphic* reference = nullptr;
  Component* layer = nullptr;
  HudPlate plate;
};

TEST_F(HudPlateTest, ThePlateShowsWhatDrawingTheLayerOverTheBackgroundShows) {
  // Blocks at whole and half pixels, one inside a relative container.
  auto* a = new Block(60.5f, 6.0f, 10, 8, 0xFF0000);
  auto* box = new Block(70.0f, 20.25f, 12, 12, 0x0000FF);
  auto* inner = new Block(2.5f, 3.5f, 4, 4, 0xFFFF00);
  inner->SetRelative(1);
  box->AddChild(inner);
  layer->AddChild(a);
  layer->AddChild(box);
  const Rect board(0, 0, 50, kHeight);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    if (frame == 2) a->SetColor(0x00FFFF);  // what the layer shows changes
    if (frame == 3) box->SetX(66.0f);       // and where it stands
    EXPECT_TRUE(Frame(board));
    EXPECT_EQ(Pixels(screen), Pixels(reference));
  }
}

TEST_F(HudPlateTest, ALayerNotClearOfTheBoardOrDrawingPastItsComponentsIsDrawnAsItIs) {
  layer->AddChild(new Block(60.0f, 10.0f, 10, 10, 0xFF0000));
  // Over the board: no plate.
  EXPECT_FALSE(Frame(Rect(0, 0, 62, kHeight)));
  EXPECT_EQ(Pixels(screen), Pixels(reference));
  // Past its rectangle by two pixels: the plate sees it in its margin,
  // gives way in that frame and from then on.
  layer->AddChild(new Block(75.0f, 30.0f, 8, 8, 0x0000FF, 2));
  EXPECT_TRUE(Frame(Rect(0, 0, 50, kHeight)));
  EXPECT_EQ(Pixels(screen), Pixels(reference));
  EXPECT_FALSE(Frame(Rect(0, 0, 50, kHeight)));
  EXPECT_EQ(Pixels(screen), Pixels(reference));
}

// A layer of pictures (whose look is known) is not drawn again while it
// looks the same; a new frame of a strip, new pixels in the picture and a
// move each show at once.
TEST_F(HudPlateTest, ALayerThatLooksTheSameIsNotDrawnAgainAndEveryChangeShows) {
  Graphic* strip = MakeGraphic(12, 20, 0xFF0000, false);
  Fill(strip, 0, 10, 12, 10, 0x0000FF);
  auto* image = new Image(strip, 0, 0, 12, 10, 2, IMAGESTRIP_DIRECTION_VERT);
  image->SetX(70.0f);
  image->SetY(20.0f);
  layer->AddChild(image);
  const Rect board(0, 0, 50, kHeight);
  auto frameCopies = [&] {
    const int64_t before = platform::ddraw::CopiedPixelCount();
    EXPECT_TRUE(Frame(board));
    EXPECT_EQ(Pixels(screen), Pixels(reference));
    // Less what the reference frame copies (its background, the image).
    return platform::ddraw::CopiedPixelCount() - before - kWidth * kHeight - 12 * 10;
  };
  // The background around the board and the part, then the plate's copy.
  const int64_t plateOnly = kWidth * kHeight - board.width * board.height;
  frameCopies();
  frameCopies();
  // Unchanged: the screen gets the plate, nothing is drawn into it.
  EXPECT_EQ(frameCopies(), plateOnly);
  image->SetCurrentFrame(1);
  EXPECT_GT(frameCopies(), plateOnly);
  Fill(strip, 0, 10, 12, 10, 0x00FF00);
  EXPECT_GT(frameCopies(), plateOnly);
  frameCopies();
  EXPECT_EQ(frameCopies(), plateOnly);
  image->SetX(74.0f);
  EXPECT_GT(frameCopies(), plateOnly);
  strip->Release();
}

TEST(RectangleCut, PiecesCoverTheWholeLessTheHolesEachPixelOnce) {
  std::mt19937 random(7);
  const Rect whole(0, 0, 40, 30);
  RectangleCut cut;
  for (int round = 0; round < 300; ++round) {
    std::vector<Rect> holes;
    const int count = static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
      const int32_t x = static_cast<int32_t>(random() % 50) - 5, y = static_cast<int32_t>(random() % 40) - 5;
      holes.emplace_back(x, y, static_cast<int32_t>(random() % 20), static_cast<int32_t>(random() % 20));
    }
    cut.Cut(whole, holes);
    std::vector<int> times(static_cast<size_t>(whole.width * whole.height), 0);
    for (const Rect& p : cut.Pieces()) {
      ASSERT_GT(p.width, 0);
      ASSERT_GT(p.height, 0);
      for (int32_t y = p.y; y < p.y + p.height; ++y)
        for (int32_t x = p.x; x < p.x + p.width; ++x) {
          ASSERT_TRUE(x >= 0 && x < whole.width && y >= 0 && y < whole.height);
          ++times[static_cast<size_t>(y * whole.width + x)];
        }
    }
    for (int32_t y = 0; y < whole.height; ++y)
      for (int32_t x = 0; x < whole.width; ++x) {
        bool inHole = false;
        for (const Rect& h : holes)
          inHole |= x >= h.x && x < h.x + h.width && y >= h.y && y < h.y + h.height;
        ASSERT_EQ(times[static_cast<size_t>(y * whole.width + x)], inHole ? 0 : 1)
            << "round " << round << " at " << x << ", " << y;
      }
  }
}

}  // namespace
