// The board view's repaint around one tile, with the content set's tile
// designs on a dealt 144-tile board at 32 bits and at RGB565: after every
// removal and every tile put back, the back buffer holds exactly what a
// whole repaint by a fresh view paints, and pixels away from the tile are
// not painted again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/app/FrameInfo.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Restorable.h"
#include "engine/display/Surface.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"
#include "game/views/GameResources.h"
#include "game/views/ViewSupport.h"
#include "platform/DirectDrawDevice.h"

namespace {

platform::IDirectDraw7* g_dd = nullptr;

struct Content {
  GameResources* resources = nullptr;
  PropertyManager* properties = nullptr;
};

std::string RunFolder() {
  if (const char* d = std::getenv("TILVARAN_CONTENT_RUN_DIR")) return d;
  char buf[4096];
  return std::string(getcwd(buf, sizeof buf) != nullptr ? buf : ".") + "/../run";
}

// Whether the build made the content set (the run folder's archive).
bool HasContent() { return access((RunFolder() + "/tilvaran.dat").c_str(), R_OK) == 0; }

// The content set loaded for the desktop format; false when it cannot be.
bool LoadContent(platform::ddraw::Format format, Content& content) {
  platform::ddraw::ResetDevice();
  platform::ddraw::SetDesktopFormat(format);
  if (CreateDirectDraw7(&g_dd) != 0) return false;
  SetActiveDirectDrawSource([] { return g_dd; });
  if (chdir(RunFolder().c_str()) != 0) return false;
  content.resources = new GameResources();
  auto* archive = new Archive("tilvaran.dat");
  content.resources->SetArchive(archive);
  content.properties = new PropertyManager(content.resources);
  content.properties->AddRef();
  SetViewProperties(content.properties);
  if (!content.properties->LoadPropertyFile(archive, "properties/default.uprop", false)) return false;
  content.resources->SetPropertySource(content.properties);
  while (!content.resources->IsLoadingDone()) content.resources->LoadStep();
  return content.resources->GetTileSets().Size() == 3;
}

void Unload(Content& content) {
  SetViewProperties(nullptr);
  if (content.properties != nullptr) content.properties->Release();
  delete content.resources;
  SetActiveDirectDrawSource(nullptr);
  if (g_dd != nullptr) g_dd->Release();
  g_dd = nullptr;
}

BoardView* MakeView(Layout* layout, TileSet* set, PropertyManager& p) {
  auto* view = new BoardView();
  view->AddRef();
  auto* style = new ShadowStyle();
  style->shadowAlpha = static_cast<uint8_t>(p.GetInteger("INT_SHADOW_ALPHA") & 0xFF);
  style->shadowColor = p.GetInteger("INT_SHADOW_COLOR");
  view->SetShadowStyle(style);
  view->SetLayout(layout);
  view->SetTileSet(set);
  view->SetBounds(p.GetRectangle("RECT_CLASSIC_LAYOUT"));
  return view;
}

// The back buffer's rows.
std::vector<uint8_t> Pixels(BoardView* view) {
  Bitmap* b = view->GetBackBuffer()->GetSurface();
  const SurfaceDescription& d = b->GetDescription();
  const size_t row = static_cast<size_t>(d.width) * (d.pixelFormat.bitsPerPixel / 8);
  std::vector<uint8_t> out(row * d.height);
  b->Lock();
  for (uint32_t y = 0; y < d.height; ++y) {
    std::memcpy(out.data() + row * y, static_cast<const uint8_t*>(b->GetBits()) + y * d.pitch, row);
  }
  b->Unlock();
  return out;
}

class BoardRepaint : public ::testing::TestWithParam<platform::ddraw::Format> {
 protected:
  void SetUp() override {
    if (!HasContent()) GTEST_SKIP() << "no content set at " << RunFolder();
    // The build has the content: a set that does not load is a fault.
    ASSERT_TRUE(LoadContent(GetParam(), content_)) << "the content set at " << RunFolder() << " did not load";
    screen_ = new Graphic();
    screen_->AddRef();
    screen_->CreateSurface(g_dd, SurfaceDescription(640, 480, PixelFormat(), kPlacementSystem));
  }
  void TearDown() override {
    if (screen_ != nullptr) screen_->Release();
    Unload(content_);
  }

  // The screen as the play scene has it when the board draws: the design's
  // background.
  void DrawBackground(TileSet* set) {
    BlitImageAt(*set->GetClassicBackground(), *screen_->GetSurface(), 0, 0);
  }

  // A dealt board (a reference of it for the caller) in a view drawn once.
  BoardView* DrawnBoard(TileSet* set, Layout*& board) {
    board = CreateLevel("TRADITIONAL", nullptr);
    board->AddRef();
    BoardView* view = MakeView(board, set, *content_.properties);
    DrawBackground(set);
    view->DrawSelf(screen_, frame_);
    return view;
  }

  // The view's back buffer after its next draw against a fresh view's whole
  // repaint of the same board.
  void ExpectSameAsWholeRepaint(BoardView* view, Layout* board, TileSet* set, const std::string& step) {
    DrawBackground(set);
    view->DrawSelf(screen_, frame_);
    BoardView* fresh = MakeView(board, set, *content_.properties);
    DrawBackground(set);
    fresh->DrawSelf(screen_, frame_);
    const bool same = Pixels(view) == Pixels(fresh);
    fresh->Release();
    ASSERT_TRUE(same) << step;
  }

  Content content_;
  Graphic* screen_ = nullptr;
  FrameInfo frame_;
};

}  // namespace

// A design like `from` with other layer offsets. The content's designs have
// even metrics only, so every tile lies on an even column; odd offsets put
// the tiles of every other layer on odd ones.
TileSet* WithLayerOffsets(TileSet* from, float x, float y) {
  auto* set = new TileSet();
  set->AddRef();
  set->Init(from->GetId(), from->GetDisplayName(), from->GetBackgroundGraphic(), from->GetFacesGraphic(),
            from->GetValidCursor(), from->GetInvalidCursor(), from->GetClassicBackground(),
            from->GetArcadeBackground(), from->GetShadowMask(), from->GetShadowCutoutMask(), from->GetTileWidth(),
            from->GetTileHeight(), from->GetShadowOffsetX(), from->GetShadowOffsetY(), x, y,
            from->GetHeightMixColor(), from->GetHeightMixStrength(), from->GetFaceColor());
  return set;
}

TEST_P(BoardRepaint, EveryRemovalAndReturnPaintsWhatAWholeRepaintPaints) {
  TileSet* classic = content_.resources->GetTileSet("TILESET_CLASSIC");
  ASSERT_NE(classic, nullptr);
  // Repaint regions with odd edges: the region is widened to even columns.
  TileSet* odd = WithLayerOffsets(classic, -3.0f, -3.0f);
  for (TileSet* set : {classic, content_.resources->GetTileSet("TILESET_EURO"),
                       content_.resources->GetTileSet("TILESET_FANCY"), odd}) {
    SCOPED_TRACE(set == odd ? "odd layer offsets" : set->GetId());
    ASSERT_NE(set, nullptr);
    Layout* board = CreateLevel("TRADITIONAL", nullptr);
    ASSERT_NE(board, nullptr);
    board->AddRef();
    std::vector<Tile*> tiles;
    TileIterator it(*board);
    while (it.HasNext()) {
      Tile* t = it.Next();
      t->AddRef();
      tiles.push_back(t);
    }
    ASSERT_EQ(tiles.size(), 144u);
    // A tile without a face keeps its outline, cut at the repainted area.
    SetTileFace(tiles[70], 35);
    BoardView* view = MakeView(board, set, *content_.properties);
    DrawBackground(set);
    view->DrawSelf(screen_, frame_);

    std::mt19937 random(7);
    std::shuffle(tiles.begin(), tiles.end(), random);
    for (size_t i = 0; i < tiles.size(); ++i) {
      view->RepaintAroundTile(tiles[i]);  // as the game does: before the tile goes
      board->RemoveTile(tiles[i]);
      EXPECT_EQ(view->IsChanged(), 0);
      EXPECT_TRUE(view->IsRepaintPending());
      ExpectSameAsWholeRepaint(view, board, set, "removal " + std::to_string(i));
    }
    // Put back, as an undo does, two at a time, as a pair comes back.
    for (size_t i = 0; i < 48; i += 2) {
      for (size_t k = i; k < i + 2; ++k) {
        board->AddTile(tiles[k]);
        view->RepaintAroundTile(tiles[k]);
      }
      ExpectSameAsWholeRepaint(view, board, set, "return " + std::to_string(i));
    }
    view->Release();
    for (Tile* t : tiles) t->Release();
    board->Release();
  }
  odd->Release();
}

// The display changes its pixel format under the board (F11 between the
// 16-bit full screen and a 32-bit window): the surfaces are made again, and
// the next tile taken off and put back is painted as a whole repaint paints
// it, in the new format, not through a picture kept from the old one.
TEST_P(BoardRepaint, AfterTheDisplaysFormatChangesATileTakenOffAndPutBackPaintsAsAWholeRepaint) {
  TileSet* set = content_.resources->GetTileSet("TILESET_CLASSIC");
  Layout* board = nullptr;
  BoardView* view = DrawnBoard(set, board);
  Tile* tile = nullptr;
  TileIterator it(*board);
  for (int i = 0; i < 40 && it.HasNext(); ++i) tile = it.Next();
  ASSERT_NE(tile, nullptr);
  tile->AddRef();
  view->RepaintAroundTile(tile);
  board->RemoveTile(tile);
  ExpectSameAsWholeRepaint(view, board, set, "removal before the switch");

  // The switch: a display of the other format, everything restored on it.
  const platform::ddraw::Format other = GetParam() == platform::ddraw::Format::Rgb565
                                            ? platform::ddraw::Format::Xrgb8888
                                            : platform::ddraw::Format::Rgb565;
  g_dd->Release();
  platform::ddraw::SetDesktopFormat(other);
  ASSERT_EQ(CreateDirectDraw7(&g_dd), 0);
  AdvanceFallbackFrame();
  content_.resources->Restore();
  screen_->Restore();
  view->Restore();
  ASSERT_NE(screen_->GetSurface()->GetDescription().pixelFormat.bitsPerPixel,
            GetParam() == platform::ddraw::Format::Rgb565 ? 16 : 32);
  ExpectSameAsWholeRepaint(view, board, set, "the whole repaint after the switch");
  board->AddTile(tile);
  view->RepaintAroundTile(tile);
  ExpectSameAsWholeRepaint(view, board, set, "return after the switch");
  view->RepaintAroundTile(tile);
  board->RemoveTile(tile);
  ExpectSameAsWholeRepaint(view, board, set, "removal after the switch");
  tile->Release();
  view->Release();
  board->Release();
}

TEST_P(BoardRepaint, PixelsAwayFromTheTileAreNotPaintedAgain) {
  TileSet* set = content_.resources->GetTileSet("TILESET_CLASSIC");
  Layout* board = nullptr;
  BoardView* view = DrawnBoard(set, board);
  // A mark in the top-left corner of the back buffer; the tile taken off is
  // the one at the bottom-right.
  Bitmap* buffer = view->GetBackBuffer()->GetSurface();
  FillRect(*buffer, 0, 0, 8, 8, ColorToPixel(0x00FF00, buffer->GetDescription().pixelFormat));
  const std::vector<uint8_t> marked = Pixels(view);
  Tile* last = nullptr;
  TileIterator it(*board);
  while (it.HasNext()) {
    Tile* t = it.Next();
    if (last == nullptr || t->GetY() > last->GetY() || (t->GetY() == last->GetY() && t->GetX() > last->GetX())) {
      last = t;
    }
  }
  ASSERT_NE(last, nullptr);
  view->RepaintAroundTile(last);
  board->RemoveTile(last);
  DrawBackground(set);
  view->DrawSelf(screen_, frame_);
  const std::vector<uint8_t> after = Pixels(view);
  EXPECT_EQ(std::memcmp(after.data(), marked.data(), 8 * (buffer->GetDescription().pixelFormat.bitsPerPixel / 8u)), 0);
  EXPECT_NE(after, marked);  // the tile itself is gone
  view->Release();
  board->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, BoardRepaint,
                         ::testing::Values(platform::ddraw::Format::Xrgb8888,
                                           platform::ddraw::Format::Rgb565),
                         [](const auto& info) {
                           return info.param == platform::ddraw::Format::Xrgb8888 ? "Xrgb8888"
                                                                                  : "Rgb565";
                         });
