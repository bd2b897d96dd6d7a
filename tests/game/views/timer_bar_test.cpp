// The Arcade time bar drawn through the screen's changed parts: while it
// glides, every frame shows what a whole drawing shows, and only a frame in
// which the rows it shows changed draws anything.
#include <gtest/gtest.h>

#include "ViewFixtures.h"
#include "engine/app/FrameInfo.h"
#include "engine/gui/Image.h"
#include "engine/gui/ScreenChanges.h"
#include "game/play/Timer.h"
#include "game/views/ArcadeGameView.h"

using namespace view_test;

namespace {

constexpr int32_t kSize = 64;
constexpr int32_t kBarX = 20, kBarY = 10, kBarWidth = 6, kBarHeight = 40;

FrameInfo Frame(uint32_t ms) {
  FrameInfo f;
  f.elapsedMilliseconds = ms;
  f.timeStep = static_cast<float>(ms) * 0.001f;
  return f;
}

TEST(TimerBarRepaint, DrawsOnlyWhenItsRowsChangeAndThenAsAWholeDrawing) {
  DrawFixture display;
  auto* countdown = new CountdownTimer();
  countdown->AddRef();
  countdown->SetMilliseconds(60000);
  // Every row of the bar's picture its own colour.
  Graphic* picture = MakeGraphic(kBarWidth, kBarHeight, 0, false);
  for (int32_t row = 0; row < kBarHeight; ++row) Fill(picture, 0, row, kBarWidth, 1, 0x00FF00u + 5u * row);
  Graphic* backdrop = MakeGraphic(kSize, kSize, 0x204060, false);
  Graphic* target = MakeGraphic(kSize, kSize, 0, false);
  Graphic* fresh = MakeGraphic(kSize, kSize, 0, false);
  auto* scene = new Component();
  scene->AddRef();
  scene->AddChild(new Image(backdrop, 0, 0, 0, 0, 1, 0));
  auto* bar = new TimerBar(countdown, picture, kBarX, kBarY);
  // A row every six frames or so: most frames glide within a row.
  bar->SetSpeed(0.25f);
  scene->AddChild(bar);
  ScreenChanges changes;
  int32_t rows = -1;
  int rowChanges = 0;
  for (int frame = 0; frame < 200; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    // Part way through filling, a quarter left: it shrinks from the top.
    if (frame == 100) countdown->SetRemaining(15000);
    scene->Update(target, Frame(17));
    changes.Draw(scene, target, Frame(17));
    Fill(fresh, 0, 0, kSize, kSize, 0x5A5A5A);
    scene->Draw(fresh, Frame(0));
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x)
        ASSERT_EQ(PixelAt(target, x, y), PixelAt(fresh, x, y)) << x << "," << y;
    if (frame > 0) {
      const bool changed = bar->GetVisibleRows() != rows;
      rowChanges += changed ? 1 : 0;
      EXPECT_EQ(!changes.LastParts().empty(), changed);
      for (const Rect& part : changes.LastParts()) {
        EXPECT_GE(part.x, kBarX);
        EXPECT_GE(part.y, kBarY);
        EXPECT_LE(part.x + part.width, kBarX + kBarWidth);
        EXPECT_LE(part.y + part.height, kBarY + kBarHeight);
      }
    }
    rows = bar->GetVisibleRows();
  }
  // It grew and shrank back to a quarter, a row at a time.
  EXPECT_EQ(rows, kBarHeight / 4);
  EXPECT_GE(rowChanges, kBarHeight / 2);
  EXPECT_LT(rowChanges, 50);
  scene->Release();
  for (Graphic* g : {picture, backdrop, target, fresh}) g->Release();
  countdown->Release();
}

}  // namespace
