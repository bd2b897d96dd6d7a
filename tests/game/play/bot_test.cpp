// Whole games played by a bot through the game's own operations (clicks,
// hints, undo, shuffles, dialogs and exits as the view would post them): a
// complete Classic game, a three-level Arcade game, high scores written and
// read back, a game saved and continued, and a run over every layout of the
// game in both modes checking the invariants after every move.
#include "game/persist/GameSettings.h"
#include "game/play/ArcadeGame.h"
#include "game/play/ClassicGame.h"
#include "tests/game/play/Bot.h"
#include "tests/game/play/GameLayouts.h"
#include "tests/game/play/PlayFixtures.h"

namespace {

// A single layer never deadlocks: every row keeps its two ends free.
Layout* Block(int columns, int rows, const std::string& name) {
  Layout* layout = new Layout();
  layout->Resize(2 * columns, 2 * rows, 1);
  layout->SetName(name);
  layout->SetTitle(name);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) layout->AddTileAt(2 * c, 2 * r, 0, new Tile());
  }
  return layout;
}

class BotTest : public SettingsPlayTest {
 protected:
  void SetUp() override {
    SettingsPlayTest::SetUp();
    if (HasFatalFailure()) return;
    GetGlobalRandom()->SetSeed(7);
    GetGameSettings()->AddProfile(new UserProfile("Bot", 0, 0, -1));
    GetGameSettings()->SelectProfile("Bot");
  }
  // A dealt copy of the layout in a record of the mode.
  template <class Info>
  Info* Deal(const Layout& source, const SetupParameters& parameters, int seed) {
    Info* info = new Info();
    info->player = "Bot";
    info->layoutName = source.GetName();
    info->tileSetKey = "TILESET_FANCY";
    info->tileSetLabel = "Fancy";
    info->setup = parameters;
    CountedRef<Layout> board(new Layout(source));
    Random random(seed);
    DealLayout(board.get(), &parameters, random);
    info->SetBoard(board.get());
    return info;
  }

  // The invariants of a board at rest: the tiles on it and those taken off
  // add up, and every match class is there an even number of times.
  void CheckInvariants(Game& game, int total) {
    const GameInfo* info = game.GetGameInfo();
    Layout* board = game.GetBoard();
    if (game.GetState() != GAMESTATE_PLAY) return;
    ASSERT_EQ(board->GetTileCount() + info->removedTiles, total);
    for (const auto& entry : ClassCensus(*board)) ASSERT_EQ(entry.second % 2, 0) << "class " << entry.first;
    ASSERT_EQ(info->tilesLeft, board->GetTileCount());
  }

  bool Move(Game& game, Random& random, bool canUndo) { return BotMove(game, &view, random, canUndo); }

  // Plays a Classic game on the layout until it is cleared or the moves run
  // out; returns whether it was cleared.
  bool PlayClassic(const Layout& source, int seed, int maxMoves, bool mustFinish) {
    // The game's hints and shuffles draw from the global generator: seeded
    // here, a game plays the same whatever the games before it did.
    GetGlobalRandom()->SetSeed(seed);
    SetupParameters parameters{0.0f, 3.0f, 0.0f, 2.5f, 1};
    ClassicGameInfo* info = Deal<ClassicGameInfo>(source, parameters, seed);
    info->CaptureInitialTiles();
    int total = info->GetBoard()->GetTileCount();
    CountedRef<ClassicGame> game(new ClassicGame(info));
    game->SetView(&view);
    view.game = game.get();
    game->Start();
    if (!RunUntil(*game, GAMESTATE_PLAY)) return false;
    Random random(seed);
    for (int m = 0; m < maxMoves && game->GetState() == GAMESTATE_PLAY; ++m) {
      CheckInvariants(*game, total);
      if (::testing::Test::HasFatalFailure()) return false;
      if (!Move(*game, random, true)) break;
    }
    bool cleared = game->GetState() == GAMESTATE_FINISHED;
    if (cleared || !mustFinish) PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 0);
    view.game = nullptr;
    return cleared;
  }

  RecordingView view;
};

}  // namespace

TEST_F(BotTest, CompleteClassicGameEntersItsHighScore) {
  CountedDynamicArray<Layout*> layouts;
  CountedRef<Layout> fallback(Block(6, 4, "BLOCK"));
  Layout* source = LoadGameLayouts(layouts) && layouts.Size() > 0 ? layouts.ElementAt(0) : fallback.get();
  EventLog log;
  bool cleared = false;
  for (int seed = 1; seed <= 5 && !cleared; ++seed) cleared = PlayClassic(*source, seed, 20000, true);
  ASSERT_TRUE(cleared) << source->GetName();
  EXPECT_EQ(log.Count(GAMEEVENT_CLASSIC_FINISHED), 1);
  EXPECT_FALSE(env.exits.empty());
  // The high score is in the file: read it back.
  CreateGameSettings("tilvaran.cfg");
  ASSERT_TRUE(GetGameSettings()->ReadSettings());
  ASSERT_EQ(GetGameSettings()->GetClassicHighScores().Size(), 1u);
  EXPECT_EQ(GetGameSettings()->GetClassicHighScores().ElementAt(0)->layout, source->GetName());
  EXPECT_EQ(GetGameSettings()->GetClassicHighScores().ElementAt(0)->player, "Bot");
  EXPECT_EQ(GetGameSettings()->GetCurrentProfile()->name, "Bot");
}

TEST_F(BotTest, ThreeLevelArcadeGameToTheEnd) {
  CountedRef<Layout> a(Block(6, 4, "BLOCK_A"));
  CountedRef<Layout> b(Block(4, 4, "BLOCK_B"));
  env.AddLayout(a.get());
  env.AddLayout(b.get());
  SetupParameters parameters{0.0f, 5.0f, 0.5f, 5.0f, 0};
  ArcadeGameInfo* info = Deal<ArcadeGameInfo>(*a, parameters, 3);
  info->randomLayout = 1;
  info->pointsPerTile = 10;
  info->SetLevels({300, 250, 200}, {1000, 500, 250});
  CountedRef<ArcadeGame> game(new ArcadeGame(info));
  game->SetView(&view);
  view.game = game.get();
  EventLog log;
  game->Start();
  Random random(11);
  uint32_t lastScore = 0;
  while (game->GetInfo()->levelIndex < 3) {
    ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY)) << "level " << game->GetInfo()->levelIndex;
    // Removed tiles count on over the levels.
    int total = game->GetBoard()->GetTileCount() + game->GetGameInfo()->removedTiles;
    for (int m = 0; m < 5000 && game->GetState() == GAMESTATE_PLAY; ++m) {
      CheckInvariants(*game, total);
      ASSERT_GE(game->GetInfo()->score, lastScore);
      lastScore = game->GetInfo()->score;
      Advance(400);
      ASSERT_TRUE(Move(*game, random, false));
    }
    ASSERT_EQ(game->GetState(), GAMESTATE_NEXTLEVEL);
    lastScore = game->GetInfo()->score;
    PostGameEvent(GAMEEVENT_VIEW_DONE, &view);  // the level-cleared dialog is done
  }
  EXPECT_EQ(log.Count(GAMEEVENT_ARCADE_LEVEL_CLEARED), 3);
  EXPECT_EQ(env.levelsCreated, 3);
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  // The fourth level plays the last level's time; let it run out.
  EXPECT_LE(game->GetCountdown()->GetMilliseconds(), 200000);
  Advance(200001);
  Frame(*game);
  ASSERT_EQ(game->GetState(), GAMESTATE_GAMEOVER);
  PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 0);
  EXPECT_EQ(game->GetState(), GAMESTATE_EXIT);
  CreateGameSettings("tilvaran.cfg");
  ASSERT_TRUE(GetGameSettings()->ReadSettings());
  ASSERT_EQ(GetGameSettings()->GetArcadeHighScores().Size(), 1u);
  const ArcadeHighScore* entry = GetGameSettings()->GetArcadeHighScores().ElementAt(0);
  EXPECT_EQ(entry->layout, "RANDOM");
  EXPECT_EQ(entry->level, 4);
  EXPECT_EQ(entry->score, lastScore);
  view.game = nullptr;
}

TEST_F(BotTest, SavedGameIsContinuedOnce) {
  CountedRef<Layout> source(Block(6, 4, "BLOCK"));
  SetupParameters parameters{0.0f, 3.0f, 0.0f, 2.5f, 1};
  ClassicGameInfo* info = Deal<ClassicGameInfo>(*source, parameters, 5);
  info->CaptureInitialTiles();
  Random random(5);
  {
    CountedRef<ClassicGame> game(new ClassicGame(info));
    game->SetView(&view);
    view.game = game.get();
    game->Start();
    ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
    for (int m = 0; m < 5; ++m) ASSERT_TRUE(Move(*game, random, false));
    PostGameEvent(GAMEEVENT_QUIT_REQUEST, &view);
    PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 1);  // "yes, save"
    view.game = nullptr;
  }
  const std::string file = GetSaveGameFileName("Bot", 0);
  GameSetup setup;
  ASSERT_TRUE(GetGameSettings()->SavedGameSummary(0, setup));
  EXPECT_EQ(setup.continueSaved, 1);
  GameInfo* saved = ReadSaveGame(file, 0, nullptr);
  ASSERT_NE(saved, nullptr);
  DeleteSaveGame(file, "Bot");  // a continued game's file goes at once
  CountedRef<ClassicGame> game(new ClassicGame(static_cast<ClassicGameInfo*>(saved)));
  game->SetView(&view);
  view.game = game.get();
  game->Start();
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  EXPECT_EQ(game->GetBoard()->GetTileCount(), 24 - 10);
  EXPECT_EQ(game->GetGameInfo()->moves, 5);
  GetGameSettings()->SavedGameSummary(0, setup);
  EXPECT_EQ(setup.continueSaved, 0);
  for (int m = 0; m < 2000 && game->GetState() == GAMESTATE_PLAY; ++m) ASSERT_TRUE(Move(*game, random, true));
  EXPECT_EQ(game->GetState(), GAMESTATE_FINISHED);
  view.game = nullptr;
}

namespace {

// Holds one reference to the running game; replaced when a game is continued.
struct HeldGame {
  ArcadeGame* game = nullptr;
  ~HeldGame() { Reset(nullptr); }
  void Reset(ArcadeGame* next) {
    if (next != nullptr) next->AddRef();
    if (game != nullptr) game->Release();
    game = next;
  }
};

}  // namespace

// An Arcade game of full 144-tile deals: two levels cleared, then saved in
// the third level's play and, after that one is cleared too, during the
// fourth level's build. Each save continues with its level, score,
// countdown and board, and the continued game plays its level to the end.
TEST_F(BotTest, ArcadeSavesOnLaterLevelsContinueWhereTheyWereLeft) {
  CountedRef<Layout> source(Block(12, 12, "BLOCK"));
  env.AddLayout(source.get());
  SetupParameters parameters{0.0f, 5.0f, 0.5f, 5.0f, 0};
  ArcadeGameInfo* first = Deal<ArcadeGameInfo>(*source, parameters, 3);
  first->pointsPerTile = 10;
  first->SetLevels({300, 250, 200}, {1000, 500, 250});
  const std::string file = GetSaveGameFileName("Bot", 1);
  Random random(13);
  auto clearLevel = [&](ArcadeGame& game) {
    for (int m = 0; m < 5000 && game.GetState() == GAMESTATE_PLAY; ++m) {
      Advance(400);
      if (!Move(game, random, false)) break;
      Frame(game);
    }
    ASSERT_EQ(game.GetState(), GAMESTATE_NEXTLEVEL);
    PostGameEvent(GAMEEVENT_VIEW_DONE, &view);  // the level-cleared dialog is done
  };
  // Saves the game with "yes, save" and reads the file back as the profile.
  struct Saved {
    int32_t level;
    uint32_t score;
    int32_t removed;
    int32_t remainingSeconds;
    std::vector<int32_t> board;
  };
  HeldGame held;
  auto saveAndContinue = [&](const Saved& expected) {
    PostGameEvent(GAMEEVENT_EXIT_GAME, &view, 1);
    view.game = nullptr;
    held.Reset(nullptr);
    std::string error;
    GameInfo* saved = ReadSaveGame(file, 1, nullptr, &error, "Bot");
    ASSERT_NE(saved, nullptr) << error;
    DeleteSaveGame(file, "Bot");
    held.Reset(new ArcadeGame(static_cast<ArcadeGameInfo*>(saved)));
    ArcadeGame* game = held.game;
    game->SetView(&view);
    view.game = game;
    game->Start();
    ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
    EXPECT_EQ(game->GetInfo()->levelIndex, expected.level);
    EXPECT_EQ(game->GetInfo()->score, expected.score);
    EXPECT_EQ(view.shownScore, expected.score);
    EXPECT_EQ(game->GetGameInfo()->removedTiles, expected.removed);
    EXPECT_EQ((game->GetCountdown()->GetMilliseconds() + 999) / 1000, expected.remainingSeconds);
    EXPECT_EQ(BoardContents(*game->GetBoard()), expected.board);
  };

  held.Reset(new ArcadeGame(first));
  ArcadeGame* game = held.game;
  game->SetView(&view);
  view.game = game;
  game->Start();
  for (int level = 0; level < 2; ++level) {
    ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY)) << "level " << level;
    clearLevel(*game);
    ASSERT_FALSE(HasFatalFailure());
  }
  // The third level: a few pairs, some seconds, then saved.
  ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
  for (int m = 0; m < 3; ++m) {
    Advance(1500);
    ASSERT_TRUE(Move(*game, random, false));
    Frame(*game);
  }
  ASSERT_EQ(game->GetInfo()->levelIndex, 2);
  ASSERT_GT(game->GetGameInfo()->removedTiles, 2 * 144);
  Saved inPlay{2, game->GetInfo()->score, game->GetGameInfo()->removedTiles,
               200 - static_cast<int32_t>((game->GetCountdown()->GetStartValue() -
                                           game->GetCountdown()->GetMilliseconds()) / 1000),
               BoardContents(*game->GetBoard())};
  saveAndContinue(inPlay);
  game = held.game;
  ASSERT_FALSE(HasFatalFailure());
  clearLevel(*game);
  ASSERT_FALSE(HasFatalFailure());
  // The fourth level, saved while its board is being built: the whole deal
  // is saved and comes back, with the full time of the level.
  for (int i = 0; i < 200 && game->GetBoard()->GetTileCount() == 0; ++i) Frame(*game);
  ASSERT_EQ(game->GetState(), GAMESTATE_PREPLAY);
  ASSERT_NE(game->GetBuildList().Size(), 0u);
  CountedRef<Layout> whole(new Layout(*game->GetBoard()));
  for (Tile* t : game->GetBuildList()) whole->AddTile(new Tile(*t));
  ASSERT_EQ(whole->GetTileCount(), 144);
  Saved inBuild{3, game->GetInfo()->score, game->GetGameInfo()->removedTiles, 200,
                BoardContents(*whole)};
  saveAndContinue(inBuild);
  game = held.game;
  ASSERT_FALSE(HasFatalFailure());
  clearLevel(*game);
  view.game = nullptr;
}

TEST_F(BotTest, EveryLayoutInBothModesKeepsItsInvariants) {
  CountedDynamicArray<Layout*> layouts;
  if (!LoadGameLayouts(layouts)) GTEST_SKIP() << "the game has no layouts yet";
#if defined(__SANITIZE_ADDRESS__)
  const int games = 1;
#else
  const int games = 3;
#endif
  int seed = 100;
  for (Layout* source : layouts) {
    SCOPED_TRACE(source->GetName());
    // Classic games to the cleared board: the bot undoes when it is stuck.
    for (int g = 0; g < games; ++g) {
      EXPECT_TRUE(PlayClassic(*source, ++seed, 20000, false)) << "seed " << seed;
      ASSERT_FALSE(HasFatalFailure());
    }
    // Arcade games until the level is cleared or the board is stuck.
    for (int g = 0; g < games; ++g) {
      SetupParameters parameters{2.0f, 20.0f, 3.0f, 20.0f, 0};
      ArcadeGameInfo* info = Deal<ArcadeGameInfo>(*source, parameters, ++seed);
      info->pointsPerTile = 10;
      info->SetLevels({3600}, {500});
      CountedRef<ArcadeGame> game(new ArcadeGame(info));
      game->SetView(&view);
      view.game = game.get();
      game->Start();
      ASSERT_TRUE(RunUntil(*game, GAMESTATE_PLAY));
      int total = game->GetBoard()->GetTileCount();
      Random random(seed);
      uint32_t score = 0;
      for (int m = 0; m < 5000 && game->GetState() == GAMESTATE_PLAY; ++m) {
        CheckInvariants(*game, total);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GE(game->GetInfo()->score, score);
        score = game->GetInfo()->score;
        Advance(250);
        if (!Move(*game, random, false)) break;
        Frame(*game);
      }
      int32_t state = game->GetState();
      EXPECT_TRUE(state == GAMESTATE_NEXTLEVEL || state == GAMESTATE_GAMEOVER) << state;
      if (state == GAMESTATE_NEXTLEVEL) {
        EXPECT_EQ(game->GetBoard()->GetTileCount(), 0);
      }
      view.game = nullptr;
    }
  }
}
