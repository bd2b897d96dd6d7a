// The rules both modes share: matching, the click rule, the analysis and its
// events, hints, undo, focus changes.
#include "game/play/Game.h"

#include "game/play/ClassicGame.h"
#include "tests/game/play/PlayFixtures.h"

namespace {

// A game whose machine records every event it gets, in the Play state.
class ProbeGame : public Game {
 public:
  explicit ProbeGame(GameInfo* info) : Game(info), probe_(20, this, GAMESTATE_PLAY, 20) {
    machine_ = &probe_;
    for (int32_t e = 0; e < 20; ++e) probe_.AddTransition(GAMESTATE_PLAY, GAMESTATE_PLAY, e, &ProbeGame::Record, "TR");
  }
  ~ProbeGame() override { machine_ = nullptr; }
  bool SaveGame() override { return true; }
  void Record(int32_t, int32_t, int32_t event) { events.push_back(event); }
  std::vector<int32_t> events;

 protected:
  void StorePlayedSeconds() override {}

 private:
  StateMachine<ProbeGame> probe_;
};

class GameRules : public PlayTest {
 protected:
  // A game on the board with a recording view.
  void Begin(Layout* board) {
    GameInfo* info = new ClassicGameInfo();
    game = new ProbeGame(info);
    game->AddRef();
    game->SetView(&view);
    view.game = game;
    game->SetBoard(board);
  }
  void TearDown() override {
    if (game != nullptr) game->Release();
    PlayTest::TearDown();
  }
  Tile* At(int x, int y, int layer = 0) { return game->GetBoard()->GetTileAt(x, y, layer); }

  RecordingView view;
  ProbeGame* game = nullptr;
};

}  // namespace

TEST_F(GameRules, MatchRule) {
  struct Case {
    int a, b;
    bool match;
  } cases[] = {{5, 5, true},   {5, 6, false},  {27, 28, true}, {27, 27, false}, {36, 39, true},
               {27, 36, false}, {30, 5, false}, {42, 42, true}, {35, 35, false}};
  Begin(MakeBoard(4, 2, 1, {}));
  for (const Case& c : cases) {
    Tile a, b;
    SetTileFace(&a, c.a);
    SetTileFace(&b, c.b);
    EXPECT_EQ(game->TilesMatch(&a, &b), c.match) << c.a << " " << c.b;
  }
  Tile t;
  EXPECT_FALSE(game->TilesMatch(&t, nullptr));
}

TEST_F(GameRules, ClickRule) {
  // A row of four (ends free) and a covered tile under a top tile.
  CountedRef<Layout> board(MakeBoard(12, 2, 2, {{0, 0, 0, 5}, {2, 0, 0, 6}, {4, 0, 0, 7}, {6, 0, 0, 5},
                                                 {10, 0, 0, 6}, {10, 0, 1, 7}}));
  Begin(board.get());
  env.sounds.clear();
  game->OnTileClicked(At(10, 0, 0));  // covered: deselects, even with nothing selected
  EXPECT_EQ(env.sounds.back(), "SOUND_TILE_DESELECT");
  game->OnTileClicked(At(0, 0));
  EXPECT_EQ(env.sounds.back(), "SOUND_TILE_SELECT");
  EXPECT_EQ(view.highlighted.size(), 1u);
  game->OnTileClicked(At(0, 0));  // again: deselected
  EXPECT_EQ(env.sounds.back(), "SOUND_TILE_DESELECT");
  EXPECT_EQ(game->GetSelection().Size(), 0u);
  game->OnTileClicked(At(0, 0));
  game->OnTileClicked(At(10, 0, 1));  // 5 and 7: the selection moves
  EXPECT_EQ(game->GetSelection().Size(), 1u);
  EXPECT_EQ(game->GetSelection().ElementAt(0), At(10, 0, 1));
  game->OnTileClicked(At(0, 0));
  CountedRef<Tile> gone(At(0, 0));
  game->OnTileClicked(At(6, 0));  // 5 and 5: removed
  EXPECT_EQ(env.sounds.back(), "SOUND_TILE_COMBINATION");
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 4);
  EXPECT_EQ(game->GetGameInfo()->undoList.Size(), 2u);
  EXPECT_EQ(game->GetGameInfo()->moves, 1);
  EXPECT_EQ(game->GetGameInfo()->removedTiles, 2);
  EXPECT_EQ(view.removals, 2);
  EXPECT_EQ(view.flashes, 2);
  EXPECT_TRUE(view.highlighted.empty());
  game->OnTileClicked(gone.get());  // off the board: ignored, though its cells are empty
  EXPECT_EQ(game->GetSelection().Size(), 0u);
  // Undo: both back, selected; one click on either removes them again.
  game->Undo();
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 6);
  EXPECT_EQ(game->GetGameInfo()->moves, 0);
  EXPECT_EQ(game->GetGameInfo()->removedTiles, 0);
  EXPECT_EQ(game->GetGameInfo()->undoList.Size(), 0u);
  EXPECT_EQ(game->GetSelection().Size(), 2u);
  EXPECT_EQ(view.cursorKey, -1);
  game->OnTileClicked(At(6, 0));
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 4);
  game->Undo();
  game->OnTileClicked(At(2, 0));  // not free: deselects both
  EXPECT_EQ(game->GetSelection().Size(), 0u);
  game->OnTileClicked(nullptr);  // nothing
  game->Undo();
  game->Undo();  // an empty undo list changes nothing
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 6);
}

TEST_F(GameRules, AnalysisPostsTheEndsOfTheBoard) {
  // One free tile over a covered one: a stack deadlock, whatever is left.
  Begin(MakeBoard(2, 2, 2, {{0, 0, 0, 5}, {0, 0, 1, 5}}));
  EXPECT_EQ(game->events, (std::vector<int32_t>{GAMEMACHINE_STACKDEADLOCK}));
  EXPECT_EQ(game->GetGameInfo()->tilesLeft, 2);
  EXPECT_EQ(game->GetGameInfo()->freeTiles, 1);
  // Two free tiles that do not match: no event, no pair, the hint finds none.
  game->events.clear();
  CountedRef<Layout> two(MakeBoard(6, 2, 1, {{0, 0, 0, 5}, {4, 0, 0, 6}}));
  game->SetBoard(two.get());
  EXPECT_TRUE(game->events.empty());
  EXPECT_EQ(game->GetGameInfo()->possiblePairs, 0);
  env.sounds.clear();
  game->Hint();
  EXPECT_EQ(env.sounds, (std::vector<std::string>{"SOUND_NO_MOVES"}));
  // The last pair removed: TilesRemoved.
  CountedRef<Layout> pair(MakeBoard(6, 2, 1, {{0, 0, 0, 5}, {4, 0, 0, 5}}));
  game->SetBoard(pair.get());
  EXPECT_EQ(game->GetGameInfo()->possiblePairs, 1);
  game->OnTileClicked(At(0, 0));
  game->OnTileClicked(At(4, 0));
  EXPECT_EQ(game->events, (std::vector<int32_t>{GAMEMACHINE_TILESREMOVED}));
}

TEST_F(GameRules, HintAmongThreeGroupTilesIsRandom) {
  std::set<std::pair<int, int>> pairs;
  Begin(MakeBoard(2, 12, 1, {{0, 0, 0, 27}, {0, 4, 0, 28}, {0, 8, 0, 29}}));
  EXPECT_EQ(game->GetGameInfo()->possiblePairs, 3);
  for (int i = 0; i < 60; ++i) {
    game->Hint();
    ASSERT_EQ(game->GetSelection().Size(), 2u);
    pairs.insert({game->GetSelection().ElementAt(0)->GetY(), game->GetSelection().ElementAt(1)->GetY()});
  }
  EXPECT_EQ(pairs.size(), 6u);  // every first tile with every partner
  EXPECT_EQ(env.Count("SOUND_HINT"), 60);
}

TEST_F(GameRules, HoverShowsFreeAndCoveredTiles) {
  Begin(MakeBoard(6, 2, 2, {{0, 0, 0, 5}, {2, 0, 0, 6}, {4, 0, 0, 5}, {1, 0, 1, 6}}));
  env.mouseX = 4;
  env.mouseY = 1;
  game->UpdateHover();
  EXPECT_EQ(view.cursorKey, At(4, 0)->GetKey());
  EXPECT_EQ(view.cursorFree, 1);
  env.mouseX = 0;  // half covered by the top tile: shown, not free
  game->UpdateHover();
  EXPECT_EQ(view.cursorKey, At(0, 0)->GetKey());
  EXPECT_EQ(view.cursorFree, 0);
  env.mouseX = 5;
  env.mouseY = 5;
  game->UpdateHover();
  EXPECT_EQ(view.cursorKey, -1);
}

TEST_F(GameRules, FocusLossPausesOnlyInPlay) {
  Begin(MakeBoard(6, 2, 1, {{0, 0, 0, 5}, {4, 0, 0, 5}}));
  EventLog log;
  game->Deactivate();  // the probe machine sits in Play
  EXPECT_EQ(log.Count(GAMEEVENT_PAUSE_REQUEST), 1);
  game->GetMachine()->SetCurrentState(GAMESTATE_DIALOG);
  game->Deactivate();
  EXPECT_EQ(log.Count(GAMEEVENT_PAUSE_REQUEST), 1);
  game->Activate();
  EXPECT_EQ(env.musicVolumes, (std::vector<int32_t>{0, 0, 255}));
}

TEST(GameText, FormatsOnlyWhatItIsGiven) {
  EXPECT_EQ(FormatGameText("Level %d: %s", {"3", "Castle"}), "Level 3: Castle");
  EXPECT_EQ(FormatGameText("100%% in %s %s %n", {"1:00"}), "100% in 1:00  %n");
  EXPECT_EQ(FormatGameText("%", {}), "%");
}
