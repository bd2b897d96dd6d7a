// End to end: the result of a finished game is never lost. A continued
// Classic game whose board is cleared, and a continued Arcade game that
// ends, write the settings file with the new high score before the save
// goes: killed before every change of a player file (a temporary made, a
// rename, a removal) and after the last,
// the next start finds the high score in the settings file or the save on
// disk, never both, and playing whatever save is left to its end again adds
// no second entry. On a full player folder the player is told, the save stays, and the
// high score is written once there is room: on leaving the game, or at exit.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "GameSteps.h"
#include "game/persist/GameInfo.h"
#include "game/persist/GameSettings.h"
#include "game/play/ArcadeGame.h"
#include "game/play/Game.h"

using namespace e2e;

namespace {

// The child kills itself with SIGKILL right before the n-th creation of a
// temporary, rename or removal of a player file once armed (0: never).
int g_killBefore = 0;
int g_changes = 0;

bool PlayerFile(const char* path) {
  const std::string p = path != nullptr ? path : "";
  return p.find("tilvaran.cfg") != std::string::npos || p.find("savegames") != std::string::npos;
}

void BeforeChange(const char* path) {
  if (g_killBefore == 0 || !PlayerFile(path)) return;
  if (++g_changes == g_killBefore) kill(getpid(), SIGKILL);
}

}  // namespace

// Every temporary file, rename and removal of the program goes through
// these (the game is linked into this test).
extern "C" int rename(const char* from, const char* to) noexcept {
  using Real = int (*)(const char*, const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
  BeforeChange(to);
  return real(from, to);
}

// A whole-file write starts with its temporary.
extern "C" int mkstemp(char* pattern) {
  using Real = int (*)(char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkstemp"));
  BeforeChange(pattern);
  return real(pattern);
}

extern "C" int remove(const char* path) noexcept {
  using Real = int (*)(const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "remove"));
  BeforeChange(path);
  return real(path);
}

extern "C" int unlink(const char* path) noexcept {
  using Real = int (*)(const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "unlink"));
  BeforeChange(path);
  return real(path);
}

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char* const kLayout[] = {"CROWN", "CATERPILLAR"};
const char* const kFile[] = {"savegames/Mira_classic.sav", "savegames/Mira_arcade.sav"};

// A first run that leaves a saved game of the mode; its bytes.
std::string SaveAGame(const RunFolder& folder, int32_t mode) {
  EXPECT_EQ(RunGame(folder, Join({LoadToMenu(), {StartPlaying(mode, kLayout[mode]), PlayPairs(3)}})), 0)
      << folder.Read("game.log");
  EXPECT_TRUE(folder.Exists(kFile[mode]));
  return folder.Read(kFile[mode]);
}

// How many high scores of Mira's on the mode's layout the settings file holds.
int HighScoresOfMira(const RunFolder& folder, int32_t mode) {
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  settings->ReadSettings();
  int entries = 0;
  if (mode == 0) {
    for (const ClassicHighScore* entry : settings->GetClassicHighScores())
      entries += entry->player == "Mira" && entry->layout == kLayout[0] ? 1 : 0;
  } else {
    for (const ArcadeHighScore* entry : settings->GetArcadeHighScores())
      entries += entry->player == "Mira" && entry->layout == kLayout[1] ? 1 : 0;
  }
  DeleteGameSettings();
  return entries;
}

bool HighScoreWritten(const RunFolder& folder, int32_t mode) { return HighScoresOfMira(folder, mode) > 0; }

// Ends the continued game: the Classic board cleared, the Arcade time run out.
std::vector<Step> EndTheGame(int32_t mode) {
  if (mode == 0) return {PlayPairs(), WaitForGameState(GAMESTATE_FINISHED)};
  return {Do([](Player& p) {
            if (auto* arcade = dynamic_cast<ArcadeGame*>(p.RunningGame())) arcade->SubtractTime(100000000);
          }),
          WaitForGameState(GAMESTATE_GAMEOVER)};
}

Step ArmKill(int before) {
  return Do([before](Player&) {
    g_changes = 0;
    g_killBefore = before;
  });
}

}  // namespace

TEST(FinishedGame, KilledAtEveryChangeOfAPlayerFileTheHighScoreOrTheSaveSurvives) {
  for (int32_t mode : {0, 1}) {
    bool ended = false;
    for (int before = 1; before <= 8 && !ended; ++before) {
      SCOPED_TRACE(std::string(mode == 0 ? "Classic" : "Arcade") + ", killed before change " +
                   std::to_string(before));
      RunFolder folder;
      WritePlayer(folder, "Mira");
      const std::string saved = SaveAGame(folder, mode);
      const int status = RunGame(folder, Join({LoadToMenu(),
                                               {ContinuePlaying(mode, kLayout[mode]), ArmKill(before)},
                                               EndTheGame(mode),
                                               {WaitFrames(30),
                                                ConfirmDialogsUntil("the menu", [](Player& p) {
                                                  return p.SceneName() == "SCENE_MENU";
                                                })}}));
      ended = status != 1000 + SIGKILL;
      if (ended) {
        EXPECT_EQ(status, 0) << folder.Read("game.log");
        // The settings file's temporary and its rename, the save's removal.
        EXPECT_GT(before, 3);
      }
      // The next start settles what the kill left.
      EXPECT_EQ(RunGame(folder, LoadToMenu()), 0) << folder.Read("game.log");
      const bool written = HighScoreWritten(folder, mode);
      const bool kept = folder.Exists(kFile[mode]) && folder.Read(kFile[mode]) == saved;
      EXPECT_TRUE(written || kept) << "neither the high score nor the save is left";
      if (ended) {
        EXPECT_TRUE(written);
        EXPECT_FALSE(folder.Exists(kFile[mode])) << "the finished game's save stays";
      }
      // Whatever save is left is played to its end again: the game counts
      // once.
      EXPECT_LE(HighScoresOfMira(folder, mode), 1);
      if (folder.Exists(kFile[mode])) {
        EXPECT_EQ(RunGame(folder, Join({LoadToMenu(),
                                        {ContinuePlaying(mode, kLayout[mode])},
                                        EndTheGame(mode),
                                        {WaitFrames(30),
                                         ConfirmDialogsUntil("the menu", [](Player& p) {
                                           return p.SceneName() == "SCENE_MENU";
                                         })}})),
                  0)
            << folder.Read("game.log");
      }
      EXPECT_EQ(HighScoresOfMira(folder, mode), 1) << "the game is not in the high scores once";
    }
    EXPECT_TRUE(ended);
  }
}

// A full player folder (a small tmpfs over it) when the board is cleared:
// the notice, the save kept, the settings file as it was. Room again, then
// leaving the game (or closing the window): the high score is written and
// the save goes. Without room the save stays at exit.
TEST(FinishedGame, AFullPlayerFolderKeepsTheSaveUntilTheHighScoreIsWritten) {
  struct Row {
    const char* what;
    bool room;   // the filler is removed after the notice
    bool leave;  // OK on the cleared-board message (else the window closes)
  };
  const Row rows[] = {
      {"room again, then leaving", true, true},
      {"room again, then the window closed", true, false},
      {"no room, then leaving", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder;
    SmallPlayerFolder small(folder);
    if (!small.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    WritePlayer(folder, "Mira");
    const std::string saved = SaveAGame(folder, 0);
    const std::string settings = folder.Read("tilvaran.cfg");
    std::vector<Step> steps = Join({
        LoadToMenu(),
        {ContinuePlaying(0, kLayout[0]), small.Fill(), PlayPairs(), WaitForGameState(GAMESTATE_FINISHED),
         WaitFrames(60), Do([saved](Player& p) {
           if (p.Find("WRITE_FAILURE_DIALOG") == nullptr) p.Fail("no notice of the failed write");
           if (p.Find("LEVEL_CLEARED_CLASSIC_DIALOG") == nullptr) p.Fail("no cleared-board message");
           std::ifstream in(kFile[0], std::ios::binary);
           const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
           if (bytes != saved) p.Fail("the save is gone");
         }),
         Capture(folder, "finished_full_folder"),
         ClickOn("BUTTON_OK"), WaitFrames(30)},
    });
    steps.push_back(row.room ? small.MakeRoom() : small.Fill());
    if (row.leave) {
      steps.push_back(ConfirmDialogsUntil("the menu", [](Player& p) { return p.SceneName() == "SCENE_MENU"; }));
      steps.push_back(WaitFrames(60));
      steps.push_back(Do([](Player& p) {
        p.Note(std::string("IN MENU ") + (p.Find("SAVEGAMEICON_CLASSIC") != nullptr ? "offered" : "not offered"));
        p.Note(std::string("NOTICE ") + (p.Find("WRITE_FAILURE_DIALOG") != nullptr ? "yes" : "no"));
      }));
    }
    EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_FALSE(Contains(report, "FAIL")) << report;
    // The finished game is never offered to continue.
    if (row.leave) {
      EXPECT_TRUE(Contains(report, "IN MENU not offered")) << report;
      // Leaving tried the write again; without room the player is told again.
      EXPECT_TRUE(Contains(report, row.room ? "NOTICE no" : "NOTICE yes")) << report;
    }
    if (row.room) {
      EXPECT_TRUE(HighScoreWritten(folder, 0)) << folder.Read("game.log");
      EXPECT_FALSE(folder.Exists(kFile[0]));
    } else {
      EXPECT_EQ(folder.Read("tilvaran.cfg"), settings) << folder.Read("game.log");
      EXPECT_EQ(folder.Read(kFile[0]), saved);
    }
    KeepCaptures(folder, "finished_");
  }
}
