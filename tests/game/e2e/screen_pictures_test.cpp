// End to end: what the player sees of the play screen. The real game deals a
// board of each mode, plays a few pairs through screen clicks and opens the
// in-game menu; every screen is captured and checked: the board is drawn
// where the tiles are hit, a removed pair leaves the table visible, the menu
// opens over the board. Set TILVARAN_KEEP_CAPTURES=DIR to keep the pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "GameHarness.h"
#include "GameSteps.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/play/Game.h"
#include "game/views/GameView.h"
#include "platform/ImageDecoder.h"

using namespace e2e;

namespace {


platform::DecodedImage Picture(const RunFolder& folder, const std::string& name) {
  platform::DecodedImage image;
  const std::string bytes = folder.Read("captures/" + name + ".png");
  std::string error;
  EXPECT_TRUE(platform::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), image, error))
      << name << ": " << error;
  return image;
}

uint32_t At(const platform::DecodedImage& image, int32_t x, int32_t y) {
  return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
}

int ColourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) {
    d += std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
  }
  return d;
}

// Share of clearly different pixels inside a rectangle.
double Changed(const platform::DecodedImage& a, const platform::DecodedImage& b, int x0, int y0,
               int x1, int y1) {
  size_t changed = 0, all = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x, ++all) {
      if (ColourDistance(At(a, x, y), At(b, x, y)) > 48) ++changed;
    }
  }
  return all ? static_cast<double>(changed) / all : 0.0;
}

// Remembers the screen position of every tile; after the clicks, notes (in
// the report) where the tiles that are gone were: "GONE x y".
struct TileSpots {
  std::map<Tile*, std::pair<int32_t, int32_t>> spots;
};

Step RememberTiles(std::shared_ptr<TileSpots> tiles) {
  return Do([tiles](Player& p) {
    tiles->spots.clear();
    TileIterator it(*p.RunningGame()->GetBoard());
    while (it.HasNext()) {
      Tile* tile = it.Next();
      int32_t x = 0, y = 0;
      if (p.TileScreenPosition(tile, x, y)) tiles->spots[tile] = {x, y};
    }
  });
}

Step NoteGoneTiles(std::shared_ptr<TileSpots> tiles) {
  return Do([tiles](Player& p) {
    std::set<Tile*> present;
    TileIterator it(*p.RunningGame()->GetBoard());
    while (it.HasNext()) present.insert(it.Next());
    for (const auto& [tile, spot] : tiles->spots) {
      if (present.count(tile) == 0) {
        p.Note("GONE " + std::to_string(spot.first) + " " + std::to_string(spot.second));
      }
    }
  });
}

// Clicks the first free matching pair (no search for a clearing order: one
// pair is all these pictures need) and waits until it is gone.
Step ClickFirstFreePair() {
  struct State {
    int phase = 0;
    int32_t ax = 0, ay = 0, bx = 0, by = 0, before = 0, waited = 0;
  };
  auto s = std::make_shared<State>();
  return [s](Player& p) {
    Game* game = p.RunningGame();
    if (game == nullptr) {
      p.Fail("no running game");
      return true;
    }
    switch (s->phase++) {
      case 0: {
        DynamicArray<Tile*> free;
        game->GetBoard()->CollectFreeTiles(free);
        for (uint32_t i = 0; i < free.Size() && s->before == 0; ++i) {
          for (uint32_t j = i + 1; j < free.Size(); ++j) {
            if (game->TilesMatch(free.ElementAt(i), free.ElementAt(j)) &&
                p.TileScreenPosition(free.ElementAt(i), s->ax, s->ay) &&
                p.TileScreenPosition(free.ElementAt(j), s->bx, s->by)) {
              s->before = game->GetBoard()->GetTileCount();
              break;
            }
          }
        }
        if (s->before == 0) {
          p.Fail("no free pair that can be hit on the screen");
          return true;
        }
        p.Move(s->ax, s->ay);
        return false;
      }
      case 1: p.Down(s->ax, s->ay); return false;
      case 2: p.Up(s->ax, s->ay); return false;
      case 3: p.Move(s->bx, s->by); return false;
      case 4: p.Down(s->bx, s->by); return false;
      case 5: p.Up(s->bx, s->by); return false;
      default:
        if (game->GetBoard()->GetTileCount() == s->before - 2) return true;
        if (++s->waited > 120) {
          p.Fail("the clicked pair was not removed");
          return true;
        }
        return false;
    }
  };
}

// The board, a removed pair, the in-game menu, for one mode.
void CheckPlayScreen(int32_t mode, const std::string& layout, const std::string& prefix) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto tiles = std::make_shared<TileSpots>();
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(mode, layout),
          WaitFrames(60),
          Capture(folder, "board"),
          RememberTiles(tiles),
          ClickFirstFreePair(),
          NoteGoneTiles(tiles),
          WaitFrames(60),
          Capture(folder, "pair_removed"),
          ClickOnId(GAMEBUTTON_MENU),
          WaitFrames(60),
          Capture(folder, "game_menu"),
          // The menu button closes it again.
          ClickOnId(GAMEBUTTON_MENU),
          WaitFrames(60),
          Capture(folder, "game_menu_closed"),
      },
  });
  ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  ASSERT_EQ(report.find("FAIL"), std::string::npos) << report;
  KeepCaptures(folder, prefix);

  const platform::DecodedImage board = Picture(folder, "board");
  const platform::DecodedImage removed = Picture(folder, "pair_removed");
  const platform::DecodedImage menu = Picture(folder, "game_menu");
  const platform::DecodedImage closed = Picture(folder, "game_menu_closed");
  ASSERT_EQ(board.width, 640);
  ASSERT_EQ(board.height, 480);
  std::vector<std::pair<int, int>> gone;
  for (size_t at = report.find("GONE "); at != std::string::npos; at = report.find("GONE ", at + 1)) {
    int x = 0, y = 0;
    if (std::sscanf(report.c_str() + at, "GONE %d %d", &x, &y) == 2) gone.emplace_back(x, y);
  }
  ASSERT_EQ(gone.size(), 2u) << report;
  // The two clicked tiles are gone: the picture changed around both points.
  for (auto [x, y] : gone) {
    ASSERT_TRUE(x >= 6 && y >= 6 && x < 634 && y < 474) << x << "," << y;
    EXPECT_GT(Changed(board, removed, x - 6, y - 6, x + 6, y + 6), 0.3)
        << prefix << ": the tile at " << x << "," << y << " still shows";
  }
  // The in-game menu covers a part of the screen, and closing it gives back
  // (nearly) the picture before it.
  EXPECT_GT(Changed(removed, menu, 0, 0, 640, 480), 0.01) << prefix << ": the menu shows nothing";
  EXPECT_LT(Changed(removed, closed, 0, 0, 640, 480), Changed(removed, menu, 0, 0, 640, 480))
      << prefix << ": the menu did not close";
}

}  // namespace

TEST(ScreenPictures, ClassicBoardPairRemovalAndInGameMenu) {
  CheckPlayScreen(0, "TRADITIONAL", "classic_");
}

TEST(ScreenPictures, ArcadeBoardPairRemovalAndInGameMenu) {
  CheckPlayScreen(1, "PYRAMID", "arcade_");
}
