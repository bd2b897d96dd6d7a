// Board view: origin, size and centring, the hit test on stacked layers and
// its edge strips, and the paint (order, cut-outs, outlines, face alpha,
// shadows) against a picture the test paints itself.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ViewFixtures.h"
#include "engine/app/FrameInfo.h"
#include "engine/display/Fills.h"
#include "engine/display/Restorable.h"
#include "engine/gui/ScreenChanges.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"

using namespace view_test;

namespace {

struct Pos {
  int x, y, z, face;
};

Layout* MakeBoard(int w, int h, int d, std::initializer_list<Pos> tiles) {
  auto* layout = new Layout();
  layout->AddRef();
  layout->Resize(w, h, d);
  for (const Pos& p : tiles) {
    auto* t = new Tile();
    SetTileFace(t, p.face);
    layout->AddTileAt(p.x, p.y, p.z, t);
  }
  return layout;
}

class BoardViewTest : public ::testing::Test {
 protected:
  void SetUp() override { set_ = MakeTestTileSet(); }
  void TearDown() override {
    if (view_ != nullptr) view_->Release();
    if (layout_ != nullptr) layout_->Release();
    set_->Release();
  }
  void Build(Layout* layout, int shadows = 0) {
    layout_ = layout;
    view_ = new BoardView();
    view_->AddRef();
    auto* style = new ShadowStyle();
    style->shadowsOn = shadows;
    style->shadowAlpha = 255;
    view_->SetShadowStyle(style);
    view_->SetLayout(layout_);
    view_->SetTileSet(set_);
  }
  DrawFixture draw_;
  TileSet* set_ = nullptr;
  Layout* layout_ = nullptr;
  BoardView* view_ = nullptr;
};

}  // namespace

TEST_F(BoardViewTest, OriginSizeAndCentring) {
  Build(MakeBoard(4, 4, 1, {{0, 0, 0, 0}}));
  // One tile on layer 0: origin (|shadow x|, 0).
  EXPECT_EQ(view_->GetOrigin().x, 2);
  EXPECT_EQ(view_->GetOrigin().y, 0);
  // width = 4 cells x 2 + 2 + (6 - 4) + (6 - 6) = 12; height = 8 + 0 + 2 + 0 + 2 = 12.
  EXPECT_EQ(view_->GetBoardWidth(), 12);
  EXPECT_EQ(view_->GetBoardHeight(), 12);
  EXPECT_EQ(view_->GetCenterX(), 0);
  EXPECT_EQ(view_->GetCenterY(), 0);
  view_->SetSize(20, 12);
  EXPECT_EQ(view_->GetCenterX(), 4);
  EXPECT_EQ(view_->GetCenterY(), 2);  // equal heights still give 2
  view_->SetSize(20, 30);
  EXPECT_EQ(view_->GetCenterY(), 9);
}

TEST_F(BoardViewTest, StackAtTheCornerMovesTheOrigin) {
  Build(MakeBoard(4, 4, 3, {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 2, 2}}));
  EXPECT_EQ(view_->GetOrigin().x, 2 + 2);
  EXPECT_EQ(view_->GetOrigin().y, 2);
  int x = 0, y = 0;
  view_->GetTilePosition(layout_->GetTileAt(0, 0, 2), x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0);
}

TEST_F(BoardViewTest, HitTestFindsTheTopTileAndTheEdgeStrips) {
  // A and B side by side on layer 0, C on layer 1 straddling them; D alone
  // lower right (its right neighbour cell is empty).
  Build(MakeBoard(12, 8, 2, {{0, 0, 0, 0}, {2, 0, 0, 1}, {1, 0, 1, 2}, {6, 4, 0, 3}}));
  view_->SetPosition(10.0f, 20.0f);
  Tile* a = layout_->GetTileAt(0, 0, 0);
  Tile* c = layout_->GetTileAt(1, 0, 1);
  Tile* d = layout_->GetTileAt(6, 4, 0);
  const int ox = 10 + view_->GetOrigin().x;
  const int oy = 20 + view_->GetOrigin().y;
  struct Case {
    int x, y;
    Tile* expected;
  };
  const Case cases[] = {
      {ox + 0, oy + 1, a},          // A's uncovered column
      {ox + 3, oy + 1, c},          // under C: the top layer wins
      {ox + 12, oy + 8, d},         // D's anchor cell
      {ox + 16, oy + 8, d},         // D's right edge strip (cell to the right empty)
      {ox + 17, oy + 8, d},         // last column of D's 6-pixel image
      {ox + 18, oy + 8, nullptr},   // past it
      {ox + 12, oy + 12, d},        // D's bottom edge strip
      {ox + 16, oy + 12, d},        // the corner strip
      {ox + 30, oy + 1, nullptr},   // nothing there
      {ox - 1, oy + 1, a},          // left of the board by less than a cell: column 0
  };
  for (const Case& k : cases) {
    EXPECT_EQ(view_->HitTest(k.x, k.y), k.expected) << k.x - ox << "," << k.y - oy;
  }
}

TEST_F(BoardViewTest, NothingWithoutAStyle) {
  auto* view = new BoardView();
  view->AddRef();
  Layout* layout = MakeBoard(4, 4, 1, {{0, 0, 0, 0}});
  view->SetLayout(layout);
  view->SetTileSet(set_);
  EXPECT_EQ(view->HitTest(3, 1), nullptr);
  Graphic* target = MakeGraphic(20, 20, 0x112233, false);
  view->Draw(target, FrameInfo());
  EXPECT_EQ(PixelAt(target, 3, 1), 0x112233u);
  target->Release();
  view->Release();
  layout->Release();
}

namespace {

// The expected picture by plain painting: per layer, every background whole
// in iterator order, then every face; then the next layer. Valid for boards
// whose same-layer neighbours lie only right of or below each other.
void PaintReference(Graphic* target, BoardView* view, Layout* layout, int dx, int dy) {
  for (int z = 0; z < layout->GetDepth(); ++z) {
    std::vector<Tile*> tiles;
    LayerIterator it(*layout, z);
    while (it.HasNext()) tiles.push_back(it.Next());
    for (Tile* t : tiles) {
      int x = 0, y = 0;
      view->GetTilePosition(t, x, y);
      if (t->GetKind() != KIND_REMOVED) Fill(target, dx + x, dy + y, 6, 6, kBackColor);
    }
    for (Tile* t : tiles) {
      int x = 0, y = 0;
      view->GetTilePosition(t, x, y);
      if (t->GetKind() == KIND_REMOVED) {
        DrawRectOutline(*target->GetSurface(), dx + x, dy + y, 4, 4, 0x0000FF);
      } else if (layout->IsNotFullyCovered(t)) {
        Fill(target, dx + x, dy + y, 4, 4, FaceColor(t->GetFace()));
      }
    }
  }
}

std::vector<std::pair<uint32_t, char>> Legend() {
  std::vector<std::pair<uint32_t, char>> legend = {
      {0x112233, '.'}, {kBackColor, 'b'}, {0x0000FF, 'o'}};
  for (int f = 0; f < 10; ++f) legend.push_back({FaceColor(f), static_cast<char>('0' + f)});
  return legend;
}

}  // namespace

TEST_F(BoardViewTest, PaintMatchesPlainPaintingInLayerOrder) {
  // Row of three, a tile below, a layer-1 tile over two of them, a fully
  // covered tile under a layer-1 tile and a tile taken off (kind 0).
  Build(MakeBoard(14, 8, 2,
                  {{0, 0, 0, 1}, {2, 0, 0, 2}, {4, 0, 0, 3}, {1, 2, 0, 4}, {1, 0, 1, 5},
                   {8, 2, 0, 6}, {8, 2, 1, 7}, {10, 0, 0, 35}}));
  view_->SetPosition(3.0f, 2.0f);
  Graphic* target = MakeGraphic(40, 24, 0x112233, false);
  view_->Draw(target, FrameInfo());
  Graphic* expected = MakeGraphic(40, 24, 0x112233, false);
  PaintReference(expected, view_, layout_, 3, 2);
  const auto legend = Legend();
  EXPECT_EQ(Picture(target, 0, 0, 40, 24, legend), Picture(expected, 0, 0, 40, 24, legend));
  // The covered tile's face (6) is not drawn; its neighbour on top shows 7.
  int x = 0, y = 0;
  view_->GetTilePosition(layout_->GetTileAt(8, 2, 0), x, y);
  EXPECT_EQ(PixelAt(target, 3 + x + 3, 2 + y + 3), kBackColor);
  // The kind-0 tile: a blue outline of the face size and no background.
  view_->GetTilePosition(layout_->GetTileAt(10, 0, 0), x, y);
  EXPECT_EQ(PixelAt(target, 3 + x, 2 + y), 0x0000FFu);
  EXPECT_EQ(PixelAt(target, 3 + x + 1, 2 + y + 1), 0x112233u);
  // Unchanged frames blit the buffer only: a change under it does not show.
  Fill(target, 0, 0, 40, 24, 0x445566);
  view_->Draw(target, FrameInfo());
  EXPECT_EQ(Picture(target, 0, 0, 40, 24, legend)[2].substr(3, 3),
            Picture(expected, 0, 0, 40, 24, legend)[2].substr(3, 3));
  target->Release();
  expected->Release();
}

TEST_F(BoardViewTest, FaceAlphaHidesOrBlendsTheFaces) {
  Build(MakeBoard(4, 4, 1, {{0, 0, 0, 1}}));
  Graphic* target = MakeGraphic(16, 16, 0x112233, false);
  view_->Draw(target, FrameInfo());
  const int fx = view_->GetOrigin().x + 1, fy = view_->GetOrigin().y + 1;
  EXPECT_EQ(PixelAt(target, fx, fy), FaceColor(1));
  EXPECT_EQ(view_->IsChanged(), 0);
  view_->SetFaceAlpha(255);
  EXPECT_EQ(view_->IsChanged(), 0);  // the same alpha again changes nothing
  view_->SetFaceAlpha(0);
  EXPECT_EQ(view_->IsChanged(), 1);
  view_->Draw(target, FrameInfo());
  EXPECT_EQ(PixelAt(target, fx, fy), kBackColor);
  view_->SetFaceAlpha(128);
  view_->Draw(target, FrameInfo());
  const uint32_t mixed = PixelAt(target, fx, fy);
  EXPECT_NE(mixed, kBackColor);
  EXPECT_NE(mixed, FaceColor(1));
  target->Release();
}

TEST_F(BoardViewTest, ShadowsFallOnLowerLayersOnly) {
  // A and B side by side on layer 0 (A's shadow would fall on B), C on
  // layer 1 over B's right half casting onto B... and beyond onto E below.
  Build(MakeBoard(12, 10, 2, {{0, 0, 0, 1}, {2, 0, 0, 2}, {4, 2, 0, 3}, {3, 0, 1, 4}}), 1);
  Graphic* target = MakeGraphic(40, 30, 0x112233, false);
  view_->Draw(target, FrameInfo());
  auto pos = [&](int x, int y, int z, int& px, int& py) {
    view_->GetTilePosition(layout_->GetTileAt(x, y, z), px, py);
  };
  int bx = 0, by = 0, ex = 0, ey = 0, cx = 0, cy = 0;
  pos(2, 0, 0, bx, by);
  pos(4, 2, 0, ex, ey);
  pos(3, 0, 1, cx, cy);
  // B's face at its left edge, where A's own-layer shadow would land: clean.
  EXPECT_EQ(PixelAt(target, bx, by + 2), FaceColor(2));
  // E (layer 0) under C's shadow: darkened, not its plain face colour.
  const uint32_t shaded = PixelAt(target, cx + 6, cy + 6);
  ASSERT_GE(cx + 6, ex);
  EXPECT_NE(shaded, FaceColor(3));
  EXPECT_NE(shaded, kBackColor);
  // C itself is not shaded by anything.
  EXPECT_EQ(PixelAt(target, cx + 1, cy + 1), FaceColor(4));
  // Outside every tile and shadow the captured background shows.
  EXPECT_EQ(PixelAt(target, 39, 29), 0x112233u);
  target->Release();
}

TEST_F(BoardViewTest, TileGeometryAndCopy) {
  Build(MakeBoard(8, 8, 2, {{2, 2, 0, 1}, {2, 2, 1, 2}}));
  view_->SetBounds(5.0f, 7.0f, 40, 40);
  Tile* top = layout_->GetTileAt(2, 2, 1);
  int x = 0, y = 0, w = 0, h = 0;
  view_->GetTilePosition(top, x, y);
  EXPECT_EQ(x, view_->GetOrigin().x + 4 - 1);
  EXPECT_EQ(y, view_->GetOrigin().y + 4 - 1);
  view_->GetTileBounds(top, x, y, w, h);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 6);
  int vx = 0, vy = 0, px = 0, py = 0;
  view_->GetTilePosition(top, px, py);
  view_->GetTileViewPosition(top, vx, vy);
  EXPECT_EQ(vx, 5 + view_->GetCenterX() + px);
  EXPECT_EQ(vy, 7 + view_->GetCenterY() + py);
  Graphic* target = MakeGraphic(60, 60, 0x112233, false);
  view_->Draw(target, FrameInfo());
  Graphic* copy = MakeGraphic(6, 6, 0, false);
  view_->CopyTileImage(top, copy);
  EXPECT_EQ(PixelAt(copy, 1, 1), FaceColor(2));
  EXPECT_EQ(PixelAt(copy, 5, 5), kBackColor);
  target->Release();
  copy->Release();
}

TEST_F(BoardViewTest, TileRowPreview) {
  BoardView* row = MakeTileRowPreview(set_, 100, 0, 0, {3, 4, 5});
  row->AddRef();
  ASSERT_NE(row->GetLayout(), nullptr);
  EXPECT_EQ(row->GetLayout()->GetTileCount(), 3);
  EXPECT_EQ(row->GetLayout()->GetTileAt(4, 0, 0)->GetFace(), 5);
  EXPECT_EQ(row->GetShadowStyle()->shadowAlpha, 100);
  EXPECT_EQ(row->GetTileSet(), set_);
  row->Release();
}

TEST_F(BoardViewTest, RestoreRebuildsTheTintsAndRepaints) {
  Build(MakeBoard(4, 4, 1, {{0, 0, 0, 1}}));
  Graphic* target = MakeGraphic(16, 16, 0x112233, false);
  view_->Draw(target, FrameInfo());
  EXPECT_EQ(view_->IsChanged(), 0);
  AdvanceFallbackFrame();
  view_->Restore();
  EXPECT_EQ(view_->IsChanged(), 1);
  EXPECT_NE(view_->GetTintedBackground(0), nullptr);
  // Layers past the table use its last entry.
  EXPECT_EQ(view_->GetTintedBackground(25), view_->GetTintedBackground(kTintedLayers - 1));
  view_->Draw(target, FrameInfo());
  EXPECT_EQ(PixelAt(target, view_->GetOrigin().x + 1, view_->GetOrigin().y + 1), FaceColor(1));
  target->Release();
}

// Tile-set numbers come from the property files as integers: at the ends of
// their range (and beyond, as floats) the view lays out, hit-tests, paints
// and repaints without overflow (the sanitizer build checks).
TEST(BoardViewNumbers, AbsurdTileSetNumbersStayDefined) {
  const float kMin = -2147483648.0f;
  const float kMax = 2147483647.0f;
  const float kNan = std::nanf("");
  const float values[] = {kMin, kMax, -1.0f, 0.0f, 1e30f, -1e30f, kNan};
  for (int field = 0; field < 7; ++field) {
    for (float value : values) {
      float numbers[7] = {4.0f, 4.0f, 2.0f, 2.0f, -1.0f, -1.0f, 3.0f};
      numbers[field] = value;
      SCOPED_TRACE(testing::Message() << "field " << field << " = " << value);
      TileSet* set = MakeTestTileSet(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                                     numbers[5], numbers[6]);
      Layout* layout = MakeBoard(6, 4, 2, {{0, 0, 0, 0}, {2, 0, 0, 1}, {1, 0, 1, 2}, {4, 2, 0, 3}});
      auto* view = new BoardView();
      view->AddRef();
      auto* style = new ShadowStyle();
      style->shadowsOn = 1;
      style->shadowAlpha = 128;
      view->SetShadowStyle(style);
      view->SetLayout(layout);
      view->SetTileSet(set);
      view->SetPosition(10.0f, 20.0f);
      view->SetSize(64, 48);
      Graphic* target = MakeGraphic(64, 48, 0x112233, false);
      view->Draw(target, FrameInfo());
      for (int x : {0, 11, 13, 40, 63})
        for (int y : {0, 21, 30, 47}) (void)view->HitTest(x, y);
      Tile* tile = layout->GetTileAt(1, 0, 1);
      int32_t tx = 0, ty = 0, tw = 0, th = 0;
      view->GetTileBounds(tile, tx, ty, tw, th);
      view->GetTileViewPosition(tile, tx, ty);
      tile->SetKind(KIND_REMOVED);
      view->RepaintAroundTile(tile);
      view->Draw(target, FrameInfo());
      Appearance appearance;
      (void)view->GetAppearance(appearance);
      target->Release();
      view->Release();
      layout->Release();
      set->Release();
    }
  }
}
