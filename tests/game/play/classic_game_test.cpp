// The Classic game: its build, clock and penalties, keys, restart, finish
// with the high score, saving and continuing.
#include "game/play/ClassicGame.h"

#include <unistd.h>

#include <memory>

#include "game/persist/GameSettings.h"
#include "tests/game/play/PlayFixtures.h"

namespace {

// Four pairs in a row of eight, all regular faces.
std::vector<FaceTile> Row8() {
  return {{0, 0, 0, 1}, {2, 0, 0, 2}, {4, 0, 0, 3}, {6, 0, 0, 4},
          {8, 0, 0, 4}, {10, 0, 0, 3}, {12, 0, 0, 2}, {14, 0, 0, 1}};
}

class ClassicTest : public SettingsPlayTest {
 protected:
  void TearDown() override {
    if (game != nullptr) game->Release();
    SettingsPlayTest::TearDown();
  }
  void Begin(Layout* board, uint32_t playedSeconds = 0) {
    ClassicGameInfo* info = new ClassicGameInfo();
    info->player = "Ann";
    info->layoutName = board->GetName();
    info->tileSetKey = "TILESET_FANCY";
    info->tileSetLabel = "Fancy";
    info->playedSeconds = playedSeconds;
    info->SetBoard(board);
    info->CaptureInitialTiles();
    game = new ClassicGame(info);
    game->AddRef();
    game->SetView(&view);
    view.game = game;
  }
  void StartAndPlay() {
    game->Start();
    ASSERT_EQ(game->GetState(), GAMESTATE_PREPLAY);
    ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  }
  Tile* At(int x, int y, int layer = 0) { return game->GetBoard()->GetTileAt(x, y, layer); }

  RecordingView view;
  ClassicGame* game = nullptr;
};

}  // namespace

TEST_F(ClassicTest, BuildThenPlayWithTheClockStartingAtPlay) {
  CountedRef<Layout> board(MakeBoard(16, 2, 1, Row8()));
  Begin(board.get(), 12);
  EventLog log;
  game->Start();
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 0);  // all in the build list
  EXPECT_EQ(game->GetBuildList().Size(), 8u);
  EXPECT_EQ(view.startLabel, "Ready: TEST title");
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), 12000);  // the saved time, clock stopped
  Advance(5000);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), 12000);
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 8);
  EXPECT_EQ(view.effects, 8);
  EXPECT_EQ(env.Count("SOUND_GET_READY"), 1);
  EXPECT_EQ(env.Count("SOUND_BUILD_LEVEL"), 1);
  EXPECT_EQ(log.Count(GAMEEVENT_SHOW_BOARD), 1);
  EXPECT_EQ(log.Count(GAMEEVENT_CONTROLS_ON), 1);
  EXPECT_EQ(env.GetSaveTarget(), game);
  EXPECT_TRUE(view.startLabel.empty());
  EXPECT_TRUE(game->GetClock()->IsRunning());
  Advance(1000);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), 13000);
}

TEST_F(ClassicTest, HintAndShuffleCostTimeAndUndoAfterShuffleKeepsParity) {
  CountedRef<Layout> board(MakeBoard(16, 2, 1, Row8()));
  Begin(board.get());
  StartAndPlay();
  game->GetClock()->SetMilliseconds(1000);
  PostGameEvent(GAMEEVENT_HINT_REQUEST, &view);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), 16000);
  EXPECT_EQ(game->GetSelection().Size(), 2u);
  game->OnTileClicked(game->GetSelection().ElementAt(0));  // removes the hinted pair
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 6);
  PostGameEvent(GAMEEVENT_SHUFFLE_REQUEST, &view);
  EXPECT_EQ(game->GetState(), GAMESTATE_SHUFFLEOUT);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), 46000);
  EXPECT_EQ(view.controlsEnabled, 0);
  EXPECT_EQ(game->GetGameInfo()->shuffles, 1);
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  EXPECT_EQ(view.controlsEnabled, 1);
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 6);
  PostGameEvent(GAMEEVENT_UNDO_REQUEST, &view);
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 8);
  for (const auto& entry : ClassCensus(*game->GetBoard())) EXPECT_EQ(entry.second % 2, 0);
  // A hint with no pair left still costs its time.
  CountedRef<Layout> stuck(MakeBoard(6, 2, 1, {{0, 0, 0, 1}, {4, 0, 0, 2}}));
  game->SetBoard(stuck.get());
  int32_t before = game->GetClock()->GetMilliseconds();
  PostGameEvent(GAMEEVENT_HINT_REQUEST, &view);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), before + 15000);
}

// A clock at the longest a save holds: hints and shuffles add no more, and
// the game saved then reads back with that clock.
TEST_F(ClassicTest, PenaltiesStopTheClockAtTheLongestASaveHolds) {
  CountedRef<Layout> board(MakeBoard(16, 2, 1, Row8()));
  Begin(board.get(), kMaxClassicSeconds - 10);
  StartAndPlay();
  PostGameEvent(GAMEEVENT_HINT_REQUEST, &view);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), int32_t{kMaxClassicSeconds} * 1000);
  game->OnTileClicked(game->GetSelection().ElementAt(0));
  PostGameEvent(GAMEEVENT_SHUFFLE_REQUEST, &view);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), int32_t{kMaxClassicSeconds} * 1000);
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  Advance(5000);  // the clock itself runs on; what is saved stops
  ASSERT_TRUE(game->SaveGame());
  std::unique_ptr<GameInfo> saved(ReadSaveGame("savegames/Ann_classic.sav", 0, nullptr));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->playedSeconds, kMaxClassicSeconds);
}

TEST_F(ClassicTest, TimeFormats) {
  EXPECT_EQ(FormatClassicTime(3599999), "59:59");
  EXPECT_EQ(FormatClassicTime(3600000), "1:00:00");
  EXPECT_EQ(FormatClassicTime(65000), "1:05");
}

TEST_F(ClassicTest, KeysOnlyInPlayAndAnyKeyEndsThePause) {
  CountedRef<Layout> board(MakeBoard(16, 2, 1, Row8()));
  Begin(board.get());
  EventLog log;
  game->OnChar('p');  // Idle: ignored
  EXPECT_EQ(log.Count(GAMEEVENT_PAUSE_REQUEST), 0);
  StartAndPlay();
  game->OnChar('p');
  game->OnChar('Q');
  game->OnChar('r');
  game->OnChar('x');
  EXPECT_EQ(log.Count(GAMEEVENT_PAUSE_REQUEST), 1);
  EXPECT_EQ(log.Count(GAMEEVENT_QUIT_REQUEST), 1);
  EXPECT_EQ(log.Count(GAMEEVENT_RESTART_REQUEST), 1);
  game->GetMachine()->PostEvent(GAMEMACHINE_PAUZE);
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);
  EXPECT_EQ(game->GetState(), GAMESTATE_PAUZE);
  game->OnChar('z');
  EXPECT_EQ(game->GetState(), GAMESTATE_HIDEPAUZE);
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);
  EXPECT_EQ(game->GetState(), GAMESTATE_PLAY);
  // The mouse: a left press clicks the tile under the pointer, a right
  // release deselects.
  env.mouseX = 1;
  env.mouseY = 1;
  game->OnLeftButtonDown(1, 1);
  EXPECT_EQ(game->GetSelection().Size(), 1u);
  game->OnRightButtonUp(1, 1);
  EXPECT_EQ(game->GetSelection().Size(), 0u);
}

TEST_F(ClassicTest, RestartDuringADialogKeepsTheClockAtZeroUntilItCloses) {
  CountedRef<Layout> board(MakeBoard(16, 2, 1, Row8()));
  Begin(board.get());
  StartAndPlay();
  game->OnTileClicked(At(0, 0));
  game->OnTileClicked(At(14, 0));
  Advance(7000);
  PostGameEvent(GAMEEVENT_DIALOG_OPENED, &view);
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);
  EXPECT_EQ(game->GetState(), GAMESTATE_DIALOG);
  EXPECT_FALSE(game->GetClock()->IsRunning());
  PostGameEvent(GAMEEVENT_RESTART_GAME, &view);
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 8);
  EXPECT_EQ(game->GetGameInfo()->moves, 0);
  EXPECT_EQ(game->GetGameInfo()->undoList.Size(), 0u);
  EXPECT_EQ(At(0, 0)->GetFace(), 1);  // the same deal
  EXPECT_EQ(view.boardChanged, 1);
  Advance(3000);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), 0);
  PostGameEvent(GAMEEVENT_DIALOG_CLOSED, &view);
  PostGameEvent(GAMEEVENT_VIEW_DONE, &view);
  EXPECT_EQ(game->GetState(), GAMESTATE_PLAY);
  Advance(2000);
  EXPECT_EQ(game->GetClock()->GetMilliseconds(), 2000);
  EXPECT_EQ(env.Count("SOUND_BUILD_LEVEL"), 1);  // no second build
}

TEST_F(ClassicTest, FinishingEntersTheHighScoreAndExitGoesToTheMenu) {
  CountedRef<Layout> board(MakeBoard(6, 2, 1, {{0, 0, 0, 9}, {4, 0, 0, 9}}));
  Begin(board.get());
  EventLog log;
  StartAndPlay();
  Advance(65000);
  game->OnTileClicked(At(0, 0));
  game->OnTileClicked(At(4, 0));
  EXPECT_EQ(game->GetState(), GAMESTATE_FINISHED);
  EXPECT_EQ(env.GetSaveTarget(), nullptr);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], "High score in 1:05!");
  EXPECT_EQ(env.Count("SOUND_CLASSIC_LEVEL_CLEARED_HI"), 1);
  ASSERT_EQ(GetGameSettings()->GetClassicHighScores().Size(), 1u);
  EXPECT_EQ(GetGameSettings()->GetClassicHighScores().ElementAt(0)->time, 65u);
  EXPECT_EQ(GetGameSettings()->GetClassicHighScores().ElementAt(0)->tileSet, "Fancy");
  PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 0);
  EXPECT_EQ(game->GetState(), GAMESTATE_EXIT);
  EXPECT_EQ(env.exits, (std::vector<int32_t>{1}));
  EXPECT_EQ(access("savegames/Ann_classic.sav", F_OK), -1);
}

TEST_F(ClassicTest, QuittingWithSaveWritesTheWholeBoardEvenMidBuild) {
  CountedRef<Layout> board(MakeBoard(16, 2, 1, Row8()));
  Begin(board.get(), 0);
  game->Start();
  for (int i = 0; i < 40; ++i) Frame(*game);  // part of the board is built
  ASSERT_GT(game->GetBuildList().Size(), 0u);
  ASSERT_GT(game->GetBoard()->GetTileCount(), 0);
  game->SaveGame();  // what the window close would do
  GameInfo* saved = ReadSaveGame("savegames/Ann_classic.sav", 0, nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetBoard()->GetTileCount(), 8);
  delete saved;
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  game->OnTileClicked(At(0, 0));
  game->OnTileClicked(At(14, 0));
  Advance(42000);
  PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 1);
  EXPECT_EQ(game->GetState(), GAMESTATE_EXIT);
  GameInfo* info = ReadSaveGame("savegames/Ann_classic.sav", 0, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetBoard()->GetTileCount(), 6);
  EXPECT_EQ(info->undoList.Size(), 2u);
  EXPECT_EQ(info->playedSeconds, 42u);
  EXPECT_EQ(static_cast<ClassicGameInfo*>(info)->initialTiles.Size(), 8u);
  EXPECT_EQ(info->tileSetLabel, "");  // not saved...
  // Continued: the clock resumes from the saved time, undo still works.
  game->Release();
  game = new ClassicGame(static_cast<ClassicGameInfo*>(info));
  game->AddRef();
  game->SetView(&view);
  view.game = game;
  EXPECT_EQ(game->GetGameInfo()->tileSetLabel, "Fancy");  // ...but looked up again
  StartAndPlay();
  EXPECT_EQ(game->GetClock()->GetMilliseconds() / 1000, 42);
  PostGameEvent(GAMEEVENT_UNDO_REQUEST, &view);
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 8);
}

TEST_F(ClassicTest, SavingDuringTheShuffleKeepsTheWholeBoard) {
  CountedRef<Layout> board(MakeBoard(16, 2, 1, Row8()));
  Begin(board.get());
  StartAndPlay();
  PostGameEvent(GAMEEVENT_SHUFFLE_REQUEST, &view);
  for (int i = 0; i < 6; ++i) Frame(*game);  // some old tiles are off
  ASSERT_EQ(game->GetState(), GAMESTATE_SHUFFLEOUT);
  ASSERT_LT(game->GetBoard()->GetTileCount(), 8);
  game->SaveGame();
  GameInfo* saved = ReadSaveGame("savegames/Ann_classic.sav", 0, nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetBoard()->GetTileCount(), 8);
  delete saved;
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_SHUFFLEIN));
  Frame(*game);
  game->SaveGame();
  saved = ReadSaveGame("savegames/Ann_classic.sav", 0, nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetBoard()->GetTileCount(), 8);
  delete saved;
}
