// End to end: a player's game survives every moment. Closed (close box or
// SIGTERM) while a continued game builds its board, on the Arcade
// level-cleared message or while the next level builds, the next start
// continues with the level and score the player had; killed before the
// continued game's first save, the save is still there; a full player folder
// keeps the player in the game with the notice up and changes nothing on
// disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "E2eSteps.h"
#include "GameHarness.h"
#include "GameSteps.h"
#include "game/persist/GameInfo.h"
#include "game/play/Game.h"
#include "game/views/GameView.h"

using namespace e2e;

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What a save of the running game holds: Arcade level and score, the tiles
// removed and those still to play (on the board or waiting in the build).
std::string Where(Player& p) {
  Game* game = p.RunningGame();
  if (game == nullptr) return "no game";
  const GameInfo* info = game->GetGameInfo();
  std::string text;
  if (info->mode == 1) {
    const auto* arcade = static_cast<const ArcadeGameInfo*>(info);
    text = "level " + std::to_string(arcade->levelIndex + 1) + " score " + std::to_string(arcade->score) + " ";
  }
  const uint32_t tiles = game->GetBoard()->GetTileCount() + game->GetBuildList().Size();
  return text + "removed " + std::to_string(info->removedTiles) + " tiles " + std::to_string(tiles);
}

// The text after "KEY " on its line of the report.
std::string Noted(const std::string& report, const std::string& key) {
  const size_t at = report.find(key + " ");
  if (at == std::string::npos) return "<no " + key + ">";
  const size_t from = at + key.size() + 1;
  return report.substr(from, report.find('\n', from) - from);
}

const char* const kLayout[] = {"CROWN", "CATERPILLAR"};
const char* const kFile[] = {"savegames/Mira_classic.sav", "savegames/Mira_arcade.sav"};

// A first run that leaves a saved game of the mode: a few pairs, then the
// close box. Returns the file's bytes.
std::string SaveAGame(const RunFolder& folder, int32_t mode) {
  std::vector<Step> steps = Join({LoadToMenu(), {StartPlaying(mode, kLayout[mode]), PlayPairs(3)}});
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  EXPECT_TRUE(folder.Exists(kFile[mode])) << Report(folder);
  return folder.Read(kFile[mode]);
}

// The steps that continue the mode's saved game and stop while its board is
// still being built.
std::vector<Step> ContinueIntoTheBuild(int32_t mode) {
  return {StartGame(mode, kLayout[mode], 1), WaitForScene("SCENE_PLAY", 5),
          WaitForGameState(GAMESTATE_PREPLAY), WaitFrames(20),
          Do([](Player& p) {
            if (p.RunningGame()->GetState() != GAMESTATE_PREPLAY) p.Fail("the build is over");
            p.Note("AT " + Where(p));
          })};
}

// The next start continues the mode's save; what the game holds in play.
std::string ContinueAgain(const RunFolder& folder, int32_t mode) {
  std::vector<Step> steps = Join({LoadToMenu(),
                                  {ContinuePlaying(mode, kLayout[mode]),
                                   Do([](Player& p) { p.Note("CONTINUED " + Where(p)); })}});
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  return Noted(report, "CONTINUED");
}

// "level L score S removed R tiles T" of a cleared level: what the next
// level starts with (the tiles of its deal are not known before).
std::string NextLevelOf(const std::string& cleared) {
  const int level = std::stoi(cleared.substr(6));
  const std::string rest = cleared.substr(cleared.find(" score "));
  return "level " + std::to_string(level + 1) + rest.substr(0, rest.find(" tiles "));
}

// A new Arcade game whose first level is cleared; stops on the message.
std::vector<Step> ClearTheFirstArcadeLevel() {
  return {StartPlaying(1, kLayout[1]), PlayPairs(), WaitForGameState(GAMESTATE_NEXTLEVEL),
          WaitFrames(60), Do([](Player& p) {
            if (p.Find("LEVEL_CLEARED_ARCADE_DIALOG") == nullptr) p.Fail("no level-cleared message");
            p.Note("AT " + Where(p));
          })};
}

}  // namespace

// Each row ends the run in a moment where the game used to be no save target
// (or its file was already consumed); the next start must continue it.
TEST(SaveSurvival, ClosedInEveryMomentTheNextStartContinuesWithTheLevelAndScoreEarned) {
  struct Row {
    const char* what;
    int32_t mode;
    bool continued;  // the run continues a game saved before
    std::vector<Step> steps;
    bool nextLevel;  // the save holds the next level
    int signal;      // 0: the close box
  };
  const std::vector<Row> rows = {
      {"Classic continued, closed in the build", 0, true, ContinueIntoTheBuild(0), false, 0},
      {"Arcade continued, closed in the build", 1, true, ContinueIntoTheBuild(1), false, 0},
      {"Classic continued, SIGTERM in the build", 0, true, ContinueIntoTheBuild(0), false, SIGTERM},
      {"Arcade, closed on the level-cleared message", 1, false, ClearTheFirstArcadeLevel(), true, 0},
      {"Arcade, SIGTERM on the level-cleared message", 1, false, ClearTheFirstArcadeLevel(), true,
       SIGTERM},
      {"Arcade, closed while the next level builds", 1, false,
       Join({ClearTheFirstArcadeLevel(),
             {ClickOn("BUTTON_OK"), WaitForGameState(GAMESTATE_PREPLAY), WaitFrames(20),
              Do([](Player& p) {
                if (p.RunningGame()->GetState() != GAMESTATE_PREPLAY) p.Fail("the build is over");
                p.Note("BUILDING " + Where(p));
              })}}),
       false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder;
    WritePlayer(folder, "Mira");
    if (row.continued) SaveAGame(folder, row.mode);
    std::vector<Step> steps = Join({LoadToMenu(), row.steps});
    if (row.signal != 0) {
      steps.push_back(SendSignal(row.signal));
      // The program ends by itself: these frames never run out.
      steps.push_back(WaitFrames(600));
      steps.push_back(Do([](Player& p) { p.Fail("the program still runs after the signal"); }));
    }
    EXPECT_EQ(RunGame(folder, steps, 60000), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_FALSE(Contains(report, "FAIL")) << report;
    if (!folder.Exists(kFile[row.mode])) {
      ADD_FAILURE() << "no save left\n" << report;
      continue;
    }
    const std::string at = Noted(report, Contains(report, "BUILDING ") ? "BUILDING" : "AT");
    const std::string continued = ContinueAgain(folder, row.mode);
    if (row.nextLevel) {
      EXPECT_EQ(continued.substr(0, continued.find(" tiles ")), NextLevelOf(at)) << report;
      EXPECT_NE(continued.substr(continued.find(" tiles ")), " tiles 0");
    } else {
      EXPECT_EQ(continued, at) << report;
    }
  }
}

// Closed on the Classic cleared-board message: the time is in the high
// scores and no save is left of the finished game.
TEST(SaveSurvival, ClosedOnTheClassicClearedBoardMessageTheHighScoreIsKept) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  SaveAGame(folder, 0);
  std::vector<Step> steps = Join({LoadToMenu(),
                                  {ContinuePlaying(0, kLayout[0]), PlayPairs(),
                                   WaitForGameState(GAMESTATE_FINISHED), WaitFrames(60),
                                   Do([](Player& p) {
                                     if (p.Find("LEVEL_CLEARED_CLASSIC_DIALOG") == nullptr) {
                                       p.Fail("no cleared-board message");
                                     }
                                   })}});
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_FALSE(folder.Exists(kFile[0]));
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  ASSERT_TRUE(settings->ReadSettings());
  bool entered = false;
  for (ClassicHighScore* entry : settings->GetClassicHighScores()) {
    entered = entered || (entry->player == "Mira" && entry->layout == kLayout[0]);
  }
  DeleteGameSettings();
  EXPECT_TRUE(entered) << "the finished game is not in the high scores";
}

// Killed between the continue and the first save (in the build, and later
// in play): the save on disk is the one the game was continued from.
TEST(SaveSurvival, KilledBeforeTheContinuedGamesFirstSaveTheSaveIsStillThere) {
  for (int32_t mode : {0, 1}) {
    for (bool inPlay : {false, true}) {
      SCOPED_TRACE(std::string(mode == 0 ? "Classic" : "Arcade") + (inPlay ? " in play" : " in the build"));
      RunFolder folder;
      WritePlayer(folder, "Mira");
      const std::string saved = SaveAGame(folder, mode);
      std::vector<Step> steps = Join({LoadToMenu(), ContinueIntoTheBuild(mode)});
      if (inPlay) {
        steps.push_back(WaitForGameState(GAMESTATE_PLAY));
        steps.push_back(PlayPairs(2));
      }
      steps.push_back(SendSignal(SIGKILL));
      EXPECT_EQ(RunGame(folder, steps), 1000 + SIGKILL);
      EXPECT_EQ(folder.Read(kFile[mode]), saved);
      const std::string at = Noted(Report(folder), "AT");
      EXPECT_EQ(ContinueAgain(folder, mode), at);
    }
  }
}

// A full player folder (a small tmpfs over it): the settings write of the
// game's start and leaving with save each keep the player in the game with
// the notice over the board until it is answered, and change nothing on
// disk; with room again, leaving again saves and goes to the menu.
TEST(SaveSurvival, AFullPlayerFolderKeepsThePlayerInTheGameAndTheDiskAsItWas) {
  RunFolder folder;
  SmallPlayerFolder small(folder);
  if (!small.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  WritePlayer(folder, "Mira");
  const std::string saved = SaveAGame(folder, 0);
  const std::string settings = folder.Read("tilvaran.cfg");
  auto leaveWithSave = [] {
    return std::vector<Step>{ClickOnId(GAMEBUTTON_MENU), WaitFrames(40), ClickOnId(GAMEBUTTON_EXIT),
                             WaitUntil("the leaving question",
                                       [](Player& p) { return p.Find("STOPGAME_DIALOG") != nullptr; }),
                             WaitFrames(30), ClickOn("BUTTON_YES")};
  };
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {small.Fill(), StartGame(0, kLayout[0], 1), WaitForScene("SCENE_PLAY", 5), WaitFrames(30),
       Do([](Player& p) {
         if (p.Find("WRITE_FAILURE_DIALOG") == nullptr) p.Fail("no notice of the settings write");
       }),
       WaitForGameState(GAMESTATE_PLAY), WaitFrames(100), ClickOn("BUTTON_OK"), WaitFrames(30),
       PlayPairs(2)},
      leaveWithSave(),
      {WaitFrames(200), Do([saved](Player& p) {
         if (p.SceneName() != "SCENE_PLAY") p.Fail("the game was left: " + p.SceneName());
         if (p.Find("WRITE_FAILURE_DIALOG") == nullptr) p.Fail("no notice after 200 frames");
         p.Note("KEPT " + Where(p));
         // The game runs in its player folder: the save and nothing beside it.
         std::ifstream in(kFile[0], std::ios::binary);
         const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         if (bytes != saved) p.Fail("the save on disk changed");
         for (const auto& entry : std::filesystem::directory_iterator("savegames")) {
           if (entry.path().filename() != "Mira_classic.sav") p.Fail("left in savegames: " + entry.path().string());
         }
       }),
       ClickOn("BUTTON_OK"), WaitForGameState(GAMESTATE_PLAY), Do([](Player& p) {
         if (p.Find("WRITE_FAILURE_DIALOG") != nullptr) p.Fail("the notice stays after OK");
       }),
       small.MakeRoom()},
      leaveWithSave(),
      {WaitForScene("SCENE_MENU", 600)},
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(folder.Read("game.log"), "Could not write save game")) << folder.Read("game.log");
  EXPECT_EQ(folder.Read("tilvaran.cfg"), settings);
  // The second leaving saved the game as it was kept.
  ASSERT_NE(folder.Read(kFile[0]), saved);
  EXPECT_EQ(ContinueAgain(folder, 0), Noted(report, "KEPT"));
}

// A continued Arcade game shows the score it was saved with from the first
// frame of the play screen on (it does not count up from 0 to it).
TEST(SaveSurvival, AContinuedArcadeGameShowsItsOwnScoreFromItsFirstFrame) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  SaveAGame(folder, 1);
  std::string error;
  std::unique_ptr<GameInfo> saved(
      ReadSaveGame(folder.File(kFile[1]), 1, nullptr, &error, "Mira"));
  ASSERT_NE(saved, nullptr) << error;
  const uint32_t score = static_cast<const ArcadeGameInfo*>(saved.get())->score;
  ASSERT_GT(score, 0u);
  auto frames = std::make_shared<int>(0);
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {StartGame(1, kLayout[1], 1),
       // Every frame from the first of the play screen until some time into play.
       WaitUntil("the game in play for a while", [score, frames](Player& p) {
         if (p.SceneName() != "SCENE_PLAY" || p.RunningGame() == nullptr) return false;
         auto* view = dynamic_cast<GameView*>(p.RunningGame()->GetView());
         auto* label = view != nullptr ? dynamic_cast<SimpleLabel*>(FindComponentByID(view->GetStatusLayer(), GAMELABEL_SCORE))
                                       : nullptr;
         const std::string shown = label != nullptr ? label->GetText() : "<no score label>";
         if (shown != std::to_string(score)) {
           p.Fail("frame " + std::to_string(*frames) + " of the play screen shows the score " + shown);
           return true;
         }
         return ++*frames > 30 && p.RunningGame()->GetState() == GAMESTATE_PLAY;
       })},
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
}

// The game start's settings write (the choices of the game) fails on a full
// player folder: it is tried again on leaving the game and at exit, and
// lands once there is room.
TEST(SaveSurvival, AFailedSettingsWriteAtTheGameStartIsWrittenOnLeavingOrAtExit) {
  for (bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "leaving the game" : "closing the window");
    RunFolder folder;
    SmallPlayerFolder small(folder);
    if (!small.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    WritePlayer(folder, "Mira");
    std::vector<Step> steps = Join({
        LoadToMenu(),
        {small.Fill(), StartGame(0, "CATERPILLAR"), WaitForScene("SCENE_PLAY", 5), WaitForGameState(GAMESTATE_PLAY),
         WaitFrames(30), Do([](Player& p) {
           if (p.Find("WRITE_FAILURE_DIALOG") == nullptr) p.Fail("no notice of the settings write");
         }),
         ClickOn("BUTTON_OK"), WaitFrames(30), small.MakeRoom()},
    });
    if (leave) {
      steps.push_back(ClickOnId(GAMEBUTTON_MENU));
      steps.push_back(WaitFrames(40));
      steps.push_back(ClickOnId(GAMEBUTTON_EXIT));
      steps.push_back(WaitUntil("the leaving question", [](Player& p) { return p.Find("STOPGAME_DIALOG") != nullptr; }));
      steps.push_back(WaitFrames(30));
      steps.push_back(ClickOn("BUTTON_NO"));
      steps.push_back(WaitForScene("SCENE_MENU", 600));
      steps.push_back(Do([](Player& p) {
        // Written on leaving, before the exit.
        GameSettings* settings = GetGameSettings();
        if (settings->HasUnsavedChanges()) p.Fail("still unwritten in the menu");
      }));
    }
    EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_FALSE(Contains(report, "FAIL")) << report;
    GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
    ASSERT_TRUE(settings->ReadSettings());
    UserProfile* mira = settings->FindProfile("Mira");
    ASSERT_NE(mira, nullptr);
    EXPECT_EQ(mira->classicLayout, "CATERPILLAR");
    DeleteGameSettings();
  }
}
