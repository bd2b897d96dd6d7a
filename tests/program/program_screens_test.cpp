// The real program as a player starts it: build/<type>/run/tilvaran run as a
// child process, headless (SDL's dummy drivers), with the fixed frame step and
// scripted input, over a temporary run folder that links the built content.
// It runs the README screenshots' script and checks the pictures it captures
// (loading screen, first player's entry and signs, menu, start dialog, board)
// and what it leaves in the player folder and the registry store; the run
// folder is only read. Further scripts pause the games, set the music volume
// and click the game menu's entries over free tiles, and a random run of
// changes shows what a full repaint of every frame shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "game/board/Layout.h"
#include "game/persist/GameInfo.h"
#include "game/persist/GameSettings.h"
#include "platform/RegistryStore.h"

using namespace program_run;
namespace fs = std::filesystem;

// Every entry below a folder, links to folders followed, with its size and
// time of change: what a run could have written there.
std::vector<std::string> Listing(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry :
       fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink)) {
    struct stat st;
    if (stat(entry.path().c_str(), &st) != 0) continue;
    entries.push_back(fs::relative(entry.path(), root).string() + " " + std::to_string(st.st_size) +
                      " " + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(ProgramRun, TheScreenshotScriptEntersAPlayerAndDealsABoard) {
  ProgramFolder folder;
  const std::vector<std::string> runBefore = Listing(folder.Run());
  const int status = folder.Start(ScreenshotScript());
  const std::string log = ReadFile(folder.Player() + "/game.log");
  ASSERT_EQ(status, 0) << folder.Errors() << "\n" << log;
  EXPECT_EQ(folder.Errors().find("TILVARAN_SCRIPT"), std::string::npos) << folder.Errors();

  const char* const names[] = {"loading", "new_player", "signs", "menu", "start_dialog", "board"};
  std::vector<platform::DecodedImage> shots;
  for (const char* name : names) {
    shots.push_back(Capture(folder, name));
    ASSERT_EQ(shots.back().width, 640) << name;
    ASSERT_EQ(shots.back().height, 480) << name;
    EXPECT_LT(LargestColourShare(shots.back()), 0.5) << "the " << name << " capture is blank";
  }
  // Each screen differs from the one before it: the name entry over the
  // menu, the signs, the menu, the start dialog, the board.
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GT(DifferentShare(shots[i - 1], shots[i]), 0.05)
        << names[i] << " looks like " << names[i - 1];
  }
  EXPECT_GT(DifferentShare(shots[3], shots[5]), 0.3) << "the board capture still shows the menu";

  // The new player is in the settings; the game closed during play is saved.
  GameSettings* settings = CreateGameSettings(folder.Player() + "/tilvaran.cfg");
  ASSERT_TRUE(settings->ReadSettings());
  UserProfile* tarik = settings->FindProfile("Tarik");
  ASSERT_NE(tarik, nullptr) << log;
  EXPECT_EQ(settings->GetCurrentProfile(), tarik);
  DeleteGameSettings();
  EXPECT_TRUE(fs::exists(folder.Player() + "/savegames/Tarik_classic.sav")) << log;

  // The run wrote its log in the player folder, and nothing in the run
  // folder (nor in the built content its links lead to) changed.
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(Listing(folder.Run()), runBefore);
}

TEST(ProgramRun, TwoFixedStepRunsOfOneScriptGiveTheSamePictures) {
  // The clock starts at one value in every run, so the deal, the effects and
  // every capture repeat.
  ProgramFolder first, second;
  ASSERT_EQ(first.Start(ScreenshotScript()), 0) << first.Errors();
  ASSERT_EQ(second.Start(ScreenshotScript()), 0) << second.Errors();
  for (const char* name : {"loading", "menu", "start_dialog", "board"}) {
    const platform::DecodedImage a = Capture(first, name);
    const platform::DecodedImage b = Capture(second, name);
    ASSERT_FALSE(a.pixels.empty()) << name;
    EXPECT_TRUE(a.pixels == b.pixels) << "the " << name << " captures differ";
  }
}

namespace {

// What the window shows is what it shows when no work is left out: one
// random run of changes (hovers and tooltips, moves over the board, clicks
// on tiles, the game menu's dialogs, pause, full-screen switches, the
// transitions between the screens) is played twice, once as the program
// plays it and once with TILVARAN_REPAINT_ALL (every copy written, every
// present naming the whole picture, the window's surface written whole),
// and every capture reads back what the window shows. A game of the mode (0
// Classic, 1 Arcade).
void PlayAgainstAFullRepaint(int mode) {
  std::mt19937 random(46 + static_cast<unsigned>(mode));
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::ostringstream script;
  std::vector<std::string> names;
  auto capture = [&](int frame) {
    names.push_back("f" + std::to_string(frame));
    script << "@" << frame << " capture " << names.back() << "\n";
  };
  auto click = [&](int frame, int x, int y) {
    script << "@" << frame << " move " << x << " " << y << "\n@" << frame + 1 << " down " << x << " " << y
           << "\n@" << frame + 2 << " up " << x << " " << y << "\n";
  };
  // The menu (hovers over its buttons), the mode's start dialog, the deal.
  for (int frame : {562, 570, 585, 598}) capture(frame);
  script << "@560 move 620 20\n@561 down 620 20\n@562 up 620 20\n@600 down 620 20\n@601 up 620 20\n";
  for (int frame = 605; frame < 655; frame += pick(6, 12)) {
    script << "@" << frame << " move " << pick(0, 639) << " " << pick(0, 479) << "\n";
    capture(frame + pick(1, 5));
  }
  click(662, 320, mode == 0 ? 157 : 203);
  for (int frame = 666; frame < 760; frame += pick(9, 20)) capture(frame);
  click(762, 260, 383);
  for (int frame = 768; frame < 1100; frame += pick(20, 50)) capture(frame);
  // The board: random changes, each followed by captures a few frames on.
  int frame = 1100;
  for (int step = 0; step < 36; ++step) {
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2:  // a hover: over the board, the clock, the counters, the bar
        script << "@" << frame << " move " << pick(0, 639) << " " << pick(0, 479) << "\n";
        break;
      case 3:
      case 4:  // a click on the board
        click(frame, pick(20, 460), pick(30, 420));
        break;
      case 5:  // the bar's buttons: hovered long enough for their tooltips
        script << "@" << frame << " move " << pick(10, 630) << " " << pick(440, 475) << "\n";
        frame += 40;
        break;
      case 6:
      case 7: {  // the game menu's Settings or Help entry, then the dialog's OK
        const bool settings = pick(0, 1) == 0;
        click(frame, 30, 460);
        click(frame + 60, settings ? 320 : 250, settings ? 131 : 204);
        capture(frame + 80);
        click(frame + 150, settings ? 385 : 320, settings ? 353 : 405);
        frame += 150;
        break;
      }
      case 8:  // pause, and a typed character goes on
        script << "@" << frame << " key P\n";
        capture(frame + 10);
        script << "@" << frame + 30 << " char x\n";
        frame += 30;
        break;
      default:  // full screen and back
        script << "@" << frame << " key F11\n";
        capture(frame + 2);
        script << "@" << frame + 40 << " key F11\n";
        frame += 40;
        break;
    }
    capture(frame + pick(1, 4));
    capture(frame + pick(5, 30));
    frame += 31;
  }
  script << "@" << frame + 10 << " quit\n";

  struct Environment {
    Environment() { setenv("TILVARAN_CAPTURE_SHOWN", "1", 1); }
    ~Environment() {
      unsetenv("TILVARAN_CAPTURE_SHOWN");
      unsetenv("TILVARAN_REPAINT_ALL");
    }
  } environment;
  ProgramFolder played, repainted;
  const std::string path = played.Run() + "/../changes.script";
  std::ofstream(path) << script.str();
  WritePlayer(played.Player() + "/tilvaran.cfg");
  WritePlayer(repainted.Player() + "/tilvaran.cfg");
  ASSERT_EQ(played.Start(path, 120), 0) << played.Errors();
  setenv("TILVARAN_REPAINT_ALL", "1", 1);
  ASSERT_EQ(repainted.Start(path, 120), 0) << repainted.Errors();
  std::vector<uint32_t> last;
  int changes = 0;
  for (const std::string& name : names) {
    const platform::DecodedImage a = Capture(played, name);
    const platform::DecodedImage b = Capture(repainted, name);
    ASSERT_EQ(a.width, 640) << name;
    ASSERT_EQ(b.width, 640) << name;
    EXPECT_TRUE(a.pixels == b.pixels) << "the window shows another picture at " << name;
    if (a.pixels != last) ++changes;
    last = a.pixels;
  }
  // The run shows change after change, not one still picture.
  EXPECT_GT(changes, static_cast<int>(names.size()) / 3) << changes << " of " << names.size();
}


}  // namespace

// In both modes.
TEST(ProgramRun, WhatTheWindowShowsIsWhatAFullRepaintOfEveryFrameShows) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "Classic" : "Arcade");
    PlayAgainstAFullRepaint(mode);
  }
}

TEST(ProgramRun, AnyTypedCharacterEndsThePauseOfBothGames) {
  // P pauses; x, the Return key and P itself each end the pause again.
  for (const char* script : {"pause.script", "pause_arcade.script"}) {
    SCOPED_TRACE(script);
    ProgramFolder folder;
    WritePlayer(folder.Player() + "/tilvaran.cfg");
    ASSERT_EQ(folder.Start(DataScript(script)), 0) << folder.Errors();
    const platform::DecodedImage board = Capture(folder, "board");
    ASSERT_EQ(board.width, 640);
    for (const char* round : {"1", "2", "3"}) {
      SCOPED_TRACE(round);
      const platform::DecodedImage paused = Capture(folder, std::string("paused_") + round);
      const platform::DecodedImage resumed = Capture(folder, std::string("resumed_") + round);
      EXPECT_GT(DifferentShare(board, paused), 0.1) << "the game did not pause";
      EXPECT_LT(DifferentShare(board, resumed), 0.01) << "the pause did not end";
    }
  }
}

// Share of clearly different pixels within the board's part of the screen
// (left of the clock and the counters, above the button bar).
double BoardDifferentShare(const platform::DecodedImage& a, const platform::DecodedImage& b) {
  if (a.width != 640 || b.width != 640 || a.height != 480 || b.height != 480) return 1.0;
  size_t different = 0, all = 0;
  for (int y = 16; y < 434; ++y) {
    for (int x = 0; x < 570; ++x, ++all) {
      const uint32_t pa = a.pixels[static_cast<size_t>(y) * 640 + x], pb = b.pixels[static_cast<size_t>(y) * 640 + x];
      if ((pa & 0xFFFFFF) != (pb & 0xFFFFFF)) ++different;
    }
  }
  return static_cast<double>(different) / static_cast<double>(all);
}

TEST(ProgramRun, ClicksOnTheGameMenusEntriesLeaveTheTilesUnderThemAndAClickBesideSelects) {
  // Settings, Help and Pause are clicked where free tiles lie under them;
  // the board is as it was, and the closed game saves all 144 tiles. A
  // click beside the open menu selects the tile there.
  ProgramFolder folder;
  WritePlayer(folder.Player() + "/tilvaran.cfg");
  ASSERT_EQ(folder.Start(DataScript("game_menu.script")), 0) << folder.Errors();
  const platform::DecodedImage board = Capture(folder, "board");
  const platform::DecodedImage after = Capture(folder, "after_menu");
  const platform::DecodedImage selected = Capture(folder, "selected");
  ASSERT_LT(LargestColourShare(board), 0.5) << "no board was dealt";
  EXPECT_EQ(BoardDifferentShare(board, after), 0.0) << "a click on a menu entry reached the board";
  EXPECT_GT(BoardDifferentShare(board, selected), 0.005) << "the click beside the menu selected nothing";
  std::string error;
  std::unique_ptr<GameInfo> saved(
      ReadSaveGame(folder.Player() + "/savegames/Mira_classic.sav", 0, nullptr, &error, "Mira"));
  ASSERT_NE(saved, nullptr) << error;
  EXPECT_EQ(saved->GetBoard()->GetTileCount(), 144);
}

TEST(ProgramRun, TheMusicVolumeSetInTheSettingsIsInTheRegistryStoreAfterTheRun) {
  ProgramFolder folder;
  WritePlayer(folder.Player() + "/tilvaran.cfg");
  ASSERT_EQ(folder.Start(DataScript("settings.script")), 0) << folder.Errors();
  const platform::DecodedImage before = Capture(folder, "settings");
  const platform::DecodedImage after = Capture(folder, "settings_music_off");
  EXPECT_GT(DifferentShare(before, after), 0.0005) << "the knob did not move";
  platform::RegistryStore& store = platform::RegistryStore::Instance();
  store.Open(folder.Config() + "/tilvaran/registry");
  uint32_t volume = 12345;
  ASSERT_TRUE(store.GetDword(platform::RegistryRoot::CurrentUser,
                             "Software\\Kolvane\\Tilvaran Vessara", "musicvolume", &volume));
  EXPECT_EQ(volume, 0u);
  uint32_t clean = 0;
  ASSERT_TRUE(store.GetDword(platform::RegistryRoot::CurrentUser,
                             "Software\\Kolvane\\Tilvaran Vessara", "shutdowncorrect", &clean));
  EXPECT_EQ(clean, 1u) << "the run did not end cleanly";
}

TEST(ProgramRun, ASecondRunOverTheSameFolderStartsAgainWithThePlayerAndTheSavedGame) {
  // The files the first run left behind (log, settings, a saved game) do not
  // stop the next; the one-instance lock was given back.
  ProgramFolder folder;
  WritePlayer(folder.Player() + "/tilvaran.cfg");
  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  ASSERT_TRUE(fs::exists(folder.Player() + "/savegames/Mira_classic.sav"));
  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  const platform::DecodedImage menu = Capture(folder, "menu");
  EXPECT_EQ(menu.width, 640);
  EXPECT_LT(LargestColourShare(menu), 0.5);
}
