// The Arcade game: combos and points, bonus time, the play check (buttons,
// ticks, timeout), levels, game over and the random layout.
#include "game/play/ArcadeGame.h"

#include <memory>
#include <string>

#include "game/persist/GameSettings.h"
#include "tests/game/play/PlayFixtures.h"

namespace {

// Eight tiles in one column (all free): four pairs of faces 1..4.
std::vector<FaceTile> Column8() {
  std::vector<FaceTile> tiles;
  const int faces[] = {1, 1, 2, 2, 3, 3, 4, 4};
  for (int i = 0; i < 8; ++i) tiles.push_back({0, 2 * i, 0, faces[i]});
  return tiles;
}

class ArcadeTest : public SettingsPlayTest {
 protected:
  void TearDown() override {
    if (game != nullptr) game->Release();
    SettingsPlayTest::TearDown();
  }
  void Begin(Layout* board, int randomLayout = 0) {
    ArcadeGameInfo* info = new ArcadeGameInfo();
    info->player = "Ann";
    info->layoutName = board->GetName();
    info->tileSetLabel = "Fancy";
    info->randomLayout = randomLayout;
    info->pointsPerTile = 10;
    info->setup = SetupParameters{0.0f, 1000.0f, 0.0f, 1000.0f, 0};
    info->SetLevels({60, 50, 40}, {2000, 1000});  // the bonus array is shorter
    info->SetBoard(board);
    game = new ArcadeGame(info);
    game->AddRef();
    game->SetView(&view);
    view.game = game;
  }
  void StartAndPlay() {
    game->Start();
    ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  }
  // Removes the first matching free pair.
  bool RemoveAPair() {
    const DynamicArray<Tile*>& free = game->GetFreeTiles();
    for (uint32_t i = 0; i < free.Size(); ++i) {
      for (uint32_t j = i + 1; j < free.Size(); ++j) {
        if (game->TilesMatch(free.ElementAt(i), free.ElementAt(j))) {
          Tile* a = free.ElementAt(i);
          Tile* b = free.ElementAt(j);
          game->OnTileClicked(a);
          game->OnTileClicked(b);
          return true;
        }
      }
    }
    return false;
  }

  Tile* At(int x, int y, int layer = 0) { return game->GetBoard()->GetTileAt(x, y, layer); }

  RecordingView view;
  ArcadeGame* game = nullptr;
};

}  // namespace

TEST_F(ArcadeTest, CombosScoreAsTheExampleSays) {
  CountedRef<Layout> board(MakeBoard(2, 20, 1, Column8()));
  Begin(board.get());
  StartAndPlay();
  ASSERT_TRUE(RemoveAPair());  // the first pair after the start
  Advance(1000);
  ASSERT_TRUE(RemoveAPair());
  Advance(2000);
  ASSERT_TRUE(RemoveAPair());
  Advance(4000);
  ASSERT_TRUE(RemoveAPair());
  std::vector<std::pair<int32_t, int32_t>> expected = {{20, 1}, {40, 2}, {60, 3}, {20, 1}};
  EXPECT_EQ(view.comboPopups, expected);
  EXPECT_EQ(game->GetInfo()->score, 140u);
  EXPECT_EQ(view.shownScore, 140u);
  EXPECT_EQ(view.pointPopups[2], 20);  // tile points of the second pair
}

TEST_F(ArcadeTest, MultiplierIsCappedAndRestartsAtEachLevel) {
  std::vector<FaceTile> tiles;
  for (int i = 0; i < 16; ++i) tiles.push_back({0, 2 * i, 0, i / 2 + 1});
  CountedRef<Layout> board(MakeBoard(2, 34, 1, tiles, "COLUMN"));
  env.AddLayout(board.get());
  Begin(board.get());
  StartAndPlay();
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(RemoveAPair());
    Advance(100);
  }
  EXPECT_EQ(view.comboPopups.back(), (std::pair<int32_t, int32_t>{100, 5}));
  EXPECT_EQ(game->GetState(), GAMESTATE_NEXTLEVEL);
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);  // the level-cleared dialog is done
  EXPECT_EQ(game->GetState(), GAMESTATE_PREPLAY);
  EXPECT_EQ(game->GetInfo()->levelIndex, 1);
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), 50000);  // level 2's full time
  ASSERT_TRUE(RemoveAPair());  // a moment after the last pair of level 1
  EXPECT_EQ(view.comboPopups.back().second, 1);
}

TEST_F(ArcadeTest, BonusTimeIsCappedAndCostsAreMilliseconds) {
  CountedRef<Layout> board(MakeBoard(2, 20, 1, Column8()));
  Begin(board.get());
  StartAndPlay();
  Advance(1000);
  ASSERT_TRUE(RemoveAPair());
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), 60000);  // +2000 capped at 60000
  Advance(10000);
  ASSERT_TRUE(RemoveAPair());
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), 52000);
  PostGameEvent(GAMEEVENT_HINT_REQUEST, &view);
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), 47000);
  PostGameEvent(GAMEEVENT_UNDO_REQUEST, &view);  // no undo in Arcade
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 4);
  EventLog log;
  game->OnChar('r');  // nor a restart key
  EXPECT_EQ(log.Count(GAMEEVENT_RESTART_REQUEST), 0);
  PostGameEvent(GAMEEVENT_SHUFFLE_REQUEST, &view);
  EXPECT_EQ(game->GetState(), GAMESTATE_SHUFFLEOUT);
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), 37000);
  EXPECT_FALSE(game->GetCountdown()->IsRunning());
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  EXPECT_TRUE(game->GetCountdown()->IsRunning());
}

TEST_F(ArcadeTest, PlayCheckButtonsTicksAndTimeout) {
  CountedRef<Layout> board(MakeBoard(2, 20, 1, Column8()));
  Begin(board.get());
  StartAndPlay();
  CountdownTimer* countdown = game->GetCountdown();
  countdown->SetRemaining(5001);
  Frame(*game, 0);
  EXPECT_EQ(view.buttons.count("HINT_BUTTON"), 0u);  // never changed yet
  countdown->SetRemaining(5000);
  Frame(*game, 0);
  EXPECT_EQ(view.buttons["HINT_BUTTON"], 0);
  countdown->SetRemaining(5001);
  Frame(*game, 0);
  EXPECT_EQ(view.buttons["HINT_BUTTON"], 1);
  EXPECT_EQ(view.buttons["SHUFFLE_BUTTON"], 0);
  int ticks = env.Count("SOUND_TIME_TICK");
  EXPECT_EQ(ticks, 1);  // at 5001: the first tick is due at once
  countdown->SetRemaining(10000);
  Frame(*game, 0);
  EXPECT_EQ(env.Count("SOUND_TIME_TICK"), 1);
  countdown->SetRemaining(9999);
  Frame(*game, 0);
  EXPECT_EQ(env.Count("SOUND_TIME_TICK"), 2);  // a rise above the last tick
  EventLog log;
  countdown->SetRemaining(100);
  Frame(*game, 200);
  EXPECT_EQ(game->GetState(), GAMESTATE_GAMEOVER);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], "Time, high score");
  EXPECT_EQ(env.Count("SOUND_GAME_OVER_HI"), 1);
  ASSERT_EQ(GetGameSettings()->GetArcadeHighScores().Size(), 1u);
  EXPECT_EQ(GetGameSettings()->GetArcadeHighScores().ElementAt(0)->level, 1);
  EXPECT_EQ(env.GetSaveTarget(), nullptr);
  PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 0);
  EXPECT_EQ(game->GetState(), GAMESTATE_EXIT);
  EXPECT_EQ(env.exits, (std::vector<int32_t>{1}));
}

TEST_F(ArcadeTest, StackDeadlockEndsTheGame) {
  CountedRef<Layout> board(MakeBoard(4, 2, 3, {{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 2, 1}, {2, 0, 0, 2}}));
  Begin(board.get());
  EventLog log;
  StartAndPlay();
  ASSERT_EQ(game->GetInfo()->freeTiles, 2);
  game->OnTileClicked(At(0, 0, 2));
  game->OnTileClicked(At(2, 0, 0));  // 1 and 2: no match, selection moves
  EXPECT_EQ(game->GetState(), GAMESTATE_PLAY);
  game->GetBoard()->RemoveTileAt(2, 0, 0);  // leave the stack alone
  game->AnalyseBoard();
  EXPECT_EQ(game->GetState(), GAMESTATE_GAMEOVER);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], "Stuck, high score");
}

TEST_F(ArcadeTest, HintWithoutAPairStillCostsItsMilliseconds) {
  // The two free end tiles do not match; the middle one is blocked.
  CountedRef<Layout> board(MakeBoard(6, 2, 1, {{0, 0, 0, 1}, {4, 0, 0, 2}, {2, 0, 0, 1}}));
  Begin(board.get());
  StartAndPlay();
  ASSERT_EQ(game->GetInfo()->possiblePairs, 0);
  int32_t before = game->GetCountdown()->GetMilliseconds();
  PostGameEvent(GAMEEVENT_HINT_REQUEST, &view);
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), before - 5000);
  EXPECT_EQ(env.Count("SOUND_NO_MOVES"), 1);
}

TEST_F(ArcadeTest, RandomLayoutNeedsAnotherLayoutToChange) {
  CountedRef<Layout> only(MakeBoard(2, 20, 1, Column8(), "ONLY"));
  env.AddLayout(only.get());
  Begin(only.get(), 1);
  StartAndPlay();
  while (RemoveAPair()) {
  }
  ASSERT_EQ(game->GetState(), GAMESTATE_NEXTLEVEL);
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);  // one layout: no endless search
  EXPECT_EQ(game->GetInfo()->layoutName, "ONLY");
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 0);  // built from the build list
  EXPECT_EQ(game->GetBuildList().Size(), 8u);
  EXPECT_EQ(view.relayouts, 1);
  CountedRef<Layout> other(MakeBoard(2, 20, 1, Column8(), "OTHER"));
  env.AddLayout(other.get());
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  while (RemoveAPair()) {
  }
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);
  EXPECT_EQ(game->GetInfo()->layoutName, "OTHER");
  env.layoutNames.clear();  // no layouts known: the first deal is dealt anew
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  while (RemoveAPair()) {
  }
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 8);
  EXPECT_EQ(game->GetInfo()->levelIndex, 3);
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), 40000);  // past the end: the last level
}

// The countdown runs out between two frames and a dialog opens before the
// next one sees it: the game saved from that dialog reads back, with the
// whole level's time played.
TEST_F(ArcadeTest, TimeRunningOutAsADialogOpensStillSavesAReadableGame) {
  CountedRef<Layout> board(MakeBoard(2, 20, 1, Column8()));
  Begin(board.get());
  StartAndPlay();
  Advance(61500);
  PostGameEvent(GAMEEVENT_DIALOG_OPENED, &view);
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);  // the dialog is shown
  ASSERT_EQ(game->GetState(), GAMESTATE_DIALOG);
  PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 1);
  std::string error;
  std::unique_ptr<GameInfo> info(ReadSaveGame("savegames/Ann_arcade.sav", 1, nullptr, &error));
  ASSERT_NE(info, nullptr) << error;
  EXPECT_EQ(info->playedSeconds, 60u);
}

TEST_F(ArcadeTest, SavedLevelResumesWithItsTimePlayed) {
  CountedRef<Layout> board(MakeBoard(2, 20, 1, Column8()));
  Begin(board.get());
  StartAndPlay();
  Advance(12500);
  PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 1);
  GameInfo* info = ReadSaveGame("savegames/Ann_arcade.sav", 1, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->playedSeconds, 12u);
  game->Release();
  game = new ArcadeGame(static_cast<ArcadeGameInfo*>(info));
  game->AddRef();
  game->SetView(&view);
  view.game = game;
  StartAndPlay();
  EXPECT_EQ(game->GetCountdown()->GetMilliseconds(), 48000);
}
