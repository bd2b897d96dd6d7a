// The real program as a player starts it: build/<type>/run/tilvaran run as a
// child process, headless (SDL's dummy drivers), with the fixed frame step and
// scripted input, over a temporary run folder that links the built content.
// It runs the README screenshots' script and checks the pictures it captures
// (loading screen, first player's entry and signs, menu, start dialog, board)
// and what it leaves in the player folder and the registry store; the run
// folder is only read. Further scripts pause the games, set the music volume
// and click the game menu's entries over free tiles; archives with content
// that costs far more than its size bound the run's peak memory. On an X server of its own (tests/program/report_box.sh)
// it checks where the message boxes of a fatal error stand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/board/Layout.h"
#include "game/persist/GameInfo.h"
#include "game/persist/GameSettings.h"
#include "platform/ContentBudget.h"
#include "platform/ImageDecoder.h"
#include "platform/RegistryStore.h"
#include "engine/script/ScriptContainer.h"
#include "tests/program/ProgramFolder.h"
#include "tests/support/PrivateXServer.h"

namespace {

namespace fs = std::filesystem;

// Whether two pixels differ clearly (more than a 16-bit picture's rounding).
bool PixelsDiffer(uint32_t a, uint32_t b) {
  int delta = 0;
  for (int shift = 0; shift < 24; shift += 8)
    delta += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return delta > 48;
}

// Share of pixels that differ clearly between two pictures of one size.
double DifferentShare(const platform::DecodedImage& a, const platform::DecodedImage& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0.0;
  size_t different = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    if (PixelsDiffer(a.pixels[i], b.pixels[i])) ++different;
  return static_cast<double>(different) / static_cast<double>(a.pixels.size());
}

// Share of pixels that are (almost) one colour: a blank or failed picture.
double LargestColourShare(const platform::DecodedImage& image) {
  std::vector<size_t> counts(4096, 0);
  for (uint32_t p : image.pixels) {
    ++counts[((p >> 12) & 0xF00) | ((p >> 8) & 0xF0) | ((p >> 4) & 0xF)];
  }
  size_t best = 0;
  for (size_t c : counts) best = std::max(best, c);
  return image.pixels.empty() ? 1.0 : static_cast<double>(best) / image.pixels.size();
}

std::string SourceDir() {
  const char* source = std::getenv("TILVARAN_SOURCE_DIR");
  return source != nullptr ? source : TILVARAN_TEST_SOURCE_DIR;
}

std::string ScreenshotScript() { return SourceDir() + "/docs/screenshots/screenshots.script"; }
std::string DataScript(const std::string& name) { return SourceDir() + "/tests/program/data/" + name; }

}  // namespace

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

TEST(ProgramRun, WithoutADisplayItSaysSoAndEndsAtOnceWithoutKeepingTheLock) {
  ProgramFolder folder;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(folder.Start(DataScript("board.script"), kHangSeconds, false, true), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  const std::string errors = folder.Errors();
  EXPECT_NE(errors.find("No display: set DISPLAY or WAYLAND_DISPLAY"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(ReadFile(folder.Player() + "/game.log").find("No display"), std::string::npos);
  // Nothing holds the one-instance lock: the next start plays.
  EXPECT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  EXPECT_LT(LargestColourShare(Capture(folder, "board")), 0.5);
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

// Snapshot of the regular files below a folder (links are the content).
std::vector<std::pair<std::string, std::string>> PlayerFiles(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    files.emplace_back(fs::relative(entry.path(), root).string(), ReadFile(entry.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ProgramRun, AnOldRunFoldersPlayerFilesMoveOverOnceAndNeverReplaceThePlayers) {
  ProgramFolder folder;
  WritePlayer(folder.Run() + "/tilvaran.cfg");
  fs::create_directories(folder.Run() + "/savegames");
  std::ofstream(folder.Run() + "/savegames/Mira_arcade.sav", std::ios::binary) << "kept as it is";
  std::ofstream(folder.Run() + "/game.log") << "an old log";

  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  for (const char* name : {"tilvaran.cfg", "savegames", "game.log"})
    EXPECT_FALSE(fs::exists(folder.Run() + "/" + name)) << name << " was not moved";
  EXPECT_EQ(ReadFile(folder.Player() + "/savegames/Mira_arcade.sav"), "kept as it is");
  EXPECT_TRUE(fs::exists(folder.Player() + "/savegames/Mira_classic.sav")) << "Mira did not play";

  // A settings file that turns up in the run folder again stays there: the
  // player's own is never replaced.
  WritePlayer(folder.Run() + "/tilvaran.cfg", "Olek");
  const std::string stray = ReadFile(folder.Run() + "/tilvaran.cfg");
  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  EXPECT_EQ(ReadFile(folder.Run() + "/tilvaran.cfg"), stray);
  EXPECT_NE(folder.Errors().find("tilvaran.cfg"), std::string::npos) << folder.Errors();
  GameSettings* reread = CreateGameSettings(folder.Player() + "/tilvaran.cfg");
  EXPECT_TRUE(reread->ReadSettings());
  EXPECT_NE(reread->FindProfile("Mira"), nullptr);
  EXPECT_EQ(reread->FindProfile("Olek"), nullptr);
  DeleteGameSettings();
}

TEST(ProgramRun, AReadOnlyRunFolderStillPlaysAndItsPlayersFilesAreCopiedOver) {
  ProgramFolder folder;
  WritePlayer(folder.Run() + "/tilvaran.cfg");
  fs::create_directories(folder.Run() + "/savegames");
  {
    std::ofstream save(folder.Run() + "/savegames/Mira_arcade.sav", std::ios::binary);
    save << "kept as it is";
  }
  const auto before = PlayerFiles(folder.Run());
  ASSERT_EQ(chmod((folder.Run() + "/savegames").c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.Run().c_str(), 0555), 0);

  const int status = folder.Start(DataScript("board.script"), kHangSeconds, true);
  chmod(folder.Run().c_str(), 0755);
  chmod((folder.Run() + "/savegames").c_str(), 0755);
  ASSERT_EQ(status, 0) << folder.Errors();
  // The run folder is as it was; the player plays on copies of the files.
  EXPECT_EQ(PlayerFiles(folder.Run()), before);
  EXPECT_EQ(ReadFile(folder.Player() + "/savegames/Mira_arcade.sav"), "kept as it is");
  EXPECT_TRUE(fs::exists(folder.Player() + "/savegames/Mira_classic.sav"));
  EXPECT_FALSE(ReadFile(folder.Player() + "/game.log").empty());
  const platform::DecodedImage loading = Capture(folder, "loading");
  const platform::DecodedImage menu = Capture(folder, "menu");
  const platform::DecodedImage board = Capture(folder, "board");
  EXPECT_GT(DifferentShare(loading, menu), 0.2) << "the menu did not open";
  EXPECT_GT(DifferentShare(menu, board), 0.3) << "no board was dealt";
}

TEST(ProgramRun, FifosInPlaceOfTheStoreAndOfSetupRegDoNotStopTheStart) {
  // Nothing ever writes into these FIFOs: a program that read either of
  // them would wait forever.
  ProgramFolder folder;
  fs::create_directories(folder.Config() + "/tilvaran");
  const std::string store = folder.Config() + "/tilvaran/registry";
  ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
  fs::remove(folder.Run() + "/setup.reg");
  ASSERT_EQ(mkfifo((folder.Run() + "/setup.reg").c_str(), 0600), 0);

  ASSERT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
  const std::string errors = folder.Errors();
  EXPECT_NE(errors.find(store + " is not read (not a regular file)"), std::string::npos) << errors;
  EXPECT_NE(errors.find("setup.reg: not imported (not a regular file)"), std::string::npos) << errors;
  // Both refusals are in the log as well.
  const std::string log = ReadFile(folder.Player() + "/game.log");
  EXPECT_NE(log.find(store + " is not read (not a regular file)"), std::string::npos) << log;
  EXPECT_NE(log.find("setup.reg: not imported (not a regular file)"), std::string::npos) << log;
  EXPECT_EQ(Capture(folder, "loading").width, 640);
  // The FIFO is kept aside and the run's values are in a new store.
  EXPECT_TRUE(fs::is_fifo(store + ".bad"));
  platform::RegistryStore& registry = platform::RegistryStore::Instance();
  registry.Open(store);
  uint32_t clean = 0;
  ASSERT_TRUE(registry.GetDword(platform::RegistryRoot::CurrentUser,
                                "Software\\Kolvane\\Tilvaran Vessara", "shutdowncorrect", &clean));
  EXPECT_EQ(clean, 1u) << "the run did not end cleanly";
}

// A FIFO, a folder or a sparse file of 3 GB in place of the settings file or
// of the player's save game: the run goes on as with a damaged file (the
// thing is moved aside, nothing waits on it or reads gigabytes), and so it
// does with a FIFO in place of the log.
TEST(ProgramRun, PlayerFilesThatAreNoFilesAreSetAsideAndTheGamePlays) {
  struct Kind {
    const char* what;
    bool (*make)(const std::string& path);
    bool (*is)(const std::string& path);
  };
  const Kind kinds[] = {
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; },
       [](const std::string& p) { return fs::is_fifo(fs::symlink_status(p)); }},
      {"a folder", [](const std::string& p) { return fs::create_directory(p); },
       [](const std::string& p) { return fs::is_directory(fs::symlink_status(p)); }},
      {"a sparse file of 3 GB",
       [](const std::string& p) {
         std::ofstream{p};
         return truncate(p.c_str(), off_t{3} << 30) == 0;
       },
       [](const std::string& p) { return fs::is_regular_file(p) && fs::file_size(p) == uint64_t{3} << 30; }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    {
      // In place of the settings file (and, for the FIFO, of the log too).
      ProgramFolder folder;
      const std::string settings = folder.Player() + "/tilvaran.cfg";
      ASSERT_TRUE(k.make(settings));
      const bool fifo = std::string(k.what) == "a FIFO";
      if (fifo) {
        ASSERT_EQ(mkfifo((folder.Player() + "/game.log").c_str(), 0600), 0);
      }
      EXPECT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
      EXPECT_TRUE(k.is(settings + ".bad"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(settings)));
      EXPECT_EQ(Capture(folder, "loading").width, 640);
      if (fifo) {
        EXPECT_TRUE(fs::is_fifo(folder.Player() + "/game.log"));
      }
    }
    {
      // In place of the player's Classic save: the menu sets it aside, and
      // the game dealt then is saved by the close box in its place.
      ProgramFolder folder;
      WritePlayer(folder.Player() + "/tilvaran.cfg");
      fs::create_directories(folder.Player() + "/savegames");
      const std::string save = folder.Player() + "/savegames/Mira_classic.sav";
      ASSERT_TRUE(k.make(save));
      EXPECT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
      EXPECT_TRUE(k.is(save + ".bad"));
      const std::string log = ReadFile(folder.Player() + "/game.log");
      EXPECT_NE(log.find("ERROR: Save game savegames/Mira_classic.sav set aside as "
                         "savegames/Mira_classic.sav.bad"),
                std::string::npos)
          << log;
      std::string error;
      std::unique_ptr<GameInfo> saved(ReadSaveGame(save, 0, nullptr, &error, "Mira"));
      EXPECT_NE(saved, nullptr) << error;
    }
  }
}

// A folder or a dangling link where the one-instance lock file should be:
// the lock cannot be taken for sure, so the game does not start, and says so
// on standard error, in the log and in the error box.
TEST(ProgramRun, ALockThatCannotBeTakenForSureStopsTheStartAndSaysWhy) {
  ProgramFolder folder;
  ASSERT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
  std::string lock;
  for (const auto& entry : fs::directory_iterator(folder.Runtime() + "/tilvaran")) {
    if (entry.path().extension() == ".lock") lock = entry.path().string();
  }
  ASSERT_FALSE(lock.empty()) << "no lock file was made";
  struct Case {
    const char* what;
    bool folder;  // else a link to a missing file
  };
  for (const Case& c : {Case{"is a folder", true}, Case{"is a symbolic link", false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(lock);
    if (c.folder) {
      fs::create_directory(lock);
    } else {
      fs::create_symlink(folder.Runtime() + "/missing", lock);
    }
    fs::remove(folder.Captures() + "/loading.png");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(folder.Start(DataScript("start.script")), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    const std::string errors = folder.Errors();
    const std::string why = "cannot be taken: " + lock + " " + c.what + "; the game does not start";
    EXPECT_NE(errors.find("tilvaran: the lock that keeps a second Tilvaran Vessara off the same "
                          "player folder " + why),
              std::string::npos)
        << errors;
    // Headless, the error box is written to stderr.
    const size_t box = errors.find("\"Error occurred\"");
    ASSERT_NE(box, std::string::npos) << errors;
    EXPECT_NE(errors.find(why, box), std::string::npos) << errors;
    EXPECT_NE(ReadFile(folder.Player() + "/game.log").find("ERROR: the lock that keeps a second"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder.Captures() + "/loading.png")) << "the game started";
  }
  fs::remove_all(lock);
  EXPECT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
}

namespace {

// Waits until the file exists while the process runs; false when it ended
// first or the time ran out.
bool WaitForFile(const std::string& path, pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path)) return true;
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The game's window on the X display, found by the process that made it.
std::string GameWindow(const std::string& display, pid_t pid) {
  const std::string command = "DISPLAY=" + display + " xdotool search --onlyvisible --pid " +
                              std::to_string(pid) + " 2>/dev/null";
  std::string window;
  if (FILE* out = popen(command.c_str(), "r")) {
    char line[64];
    if (std::fgets(line, sizeof line, out) != nullptr) window = line;
    pclose(out);
  }
  while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
  return window;
}

}  // namespace

// The X server ends under the running game, or another X client destroys the
// game's window (the next request on it is refused): either way the game is
// saved as the close box saves it and the run ends with status 1 at once.
TEST(ProgramRun, WhenTheXServerOrTheWindowGoesAwayTheGameIsSavedAndTheProgramEndsWithOne) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  struct Case {
    bool windowDestroyed;  // else the server ends
    const char* said;
    const char* logged;
  };
  const Case cases[] = {
      {false, "the connection to the display was lost", "The connection to the display was lost"},
      {true, "the display refused a request for the game's window",
       "The display refused a request for the game's window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    if (c.windowDestroyed && !OnPath("xdotool")) {
      std::printf("window case skipped: xdotool is not installed (Debian package xdotool)\n");
      continue;
    }
    ProgramFolder folder;
    WritePlayer(folder.Player() + "/tilvaran.cfg");
    PrivateXServer server("800x600x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const pid_t pid = folder.Spawn(DataScript("deal.script"), false, false, server.Display());
    ASSERT_TRUE(WaitForFile(folder.Captures() + "/board.png", pid, kHangSeconds)) << folder.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    if (c.windowDestroyed) {
      const std::string window = GameWindow(server.Display(), pid);
      ASSERT_FALSE(window.empty()) << "the game's window was not found";
      const std::string close = "DISPLAY=" + server.Display() + " xdotool windowclose " + window;
      ASSERT_EQ(std::system(close.c_str()), 0);
    } else {
      server.Kill();
    }
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(ProgramFolder::Wait(pid, kHangSeconds * 1000), 1) << folder.Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::seconds(5));
    EXPECT_NE(folder.Errors().find(c.said), std::string::npos) << folder.Errors();
    EXPECT_NE(ReadFile(folder.Player() + "/game.log").find(c.logged), std::string::npos)
        << ReadFile(folder.Player() + "/game.log");

    // The dealt game was saved as the close box saves it, and reads back.
    std::string error;
    std::unique_ptr<GameInfo> saved(
        ReadSaveGame(folder.Player() + "/savegames/Mira_classic.sav", 0, nullptr, &error, "Mira"));
    EXPECT_NE(saved, nullptr) << error;
    // The lock ended with the process: the next start plays.
    EXPECT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
    EXPECT_LT(LargestColourShare(Capture(folder, "board")), 0.5);
  }
}

// The same while a box of the system waits (the first F11 tells that the
// game goes to full screen): the box is shown by a process of its own, and
// the game's window destroyed (windowclose) or its connection ended by the
// server (windowkill) still ends the box and the program within seconds,
// after the game was saved; neither holds the lock afterwards.
TEST(ProgramRun, WhenTheWindowGoesAwayUnderASystemBoxTheGameIsSavedAndTheProgramEnds) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool)";
  }
  struct Case {
    const char* command;
    const char* said;
  };
  for (const Case& c : {Case{"windowclose", "the display refused a request for the game's window"},
                        Case{"windowkill", "the connection to the display was lost"}}) {
    const char* command = c.command;
    SCOPED_TRACE(command);
    ProgramFolder folder;
    WritePlayer(folder.Player() + "/tilvaran.cfg");
    const std::string script = folder.Captures() + "/../f11.script";
    {
      std::ofstream out(script);
      out << ReadFile(DataScript("deal.script")) << "@1110 key F11\n";
    }
    // The game plays in a window: F11 asks for full screen.
    platform::RegistryStore& registry = platform::RegistryStore::Instance();
    registry.Open(folder.Config() + "/tilvaran/registry");
    ASSERT_TRUE(registry.SetDword(platform::RegistryRoot::CurrentUser,
                                  "Software\\Kolvane\\Tilvaran Vessara", "fullscreen", 0));
    PrivateXServer server("800x600x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const pid_t pid = folder.Spawn(script, false, false, server.Display(), "box.txt");
    ASSERT_TRUE(WaitForFile(folder.Captures() + "/board.png", pid, kHangSeconds)) << folder.Errors("box.txt");
    const std::string children =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    pid_t box = 0;
    for (int i = 0; i < kHangSeconds * 50 && box == 0; ++i) {
      std::ifstream(children) >> box;
      if (box == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(box, 0) << "no box was shown\n" << folder.Errors("box.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string window = GameWindow(server.Display(), pid);
    ASSERT_FALSE(window.empty()) << "the game's window was not found";
    ASSERT_EQ(std::system(("DISPLAY=" + server.Display() + " xdotool " + command + " " + window).c_str()), 0);

    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(ProgramFolder::Wait(pid, kHangSeconds * 1000), 1) << folder.Errors("box.txt");
    EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::seconds(5));
    EXPECT_NE(folder.Errors("box.txt").find(c.said), std::string::npos) << folder.Errors("box.txt");
    EXPECT_NE(kill(box, 0), 0) << "the box outlived the program";
    std::string error;
    std::unique_ptr<GameInfo> saved(
        ReadSaveGame(folder.Player() + "/savegames/Mira_classic.sav", 0, nullptr, &error, "Mira"));
    EXPECT_NE(saved, nullptr) << error;
    EXPECT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
  }
}

TEST(ProgramRun, ASecondStartWhileTheGameRunsSaysSoAndTermEndsTheFirstLikeTheCloseBox) {
  ProgramFolder folder;
  WritePlayer(folder.Player() + "/tilvaran.cfg");
  const pid_t first = folder.Spawn(DataScript("deal.script"), false, false, "", "first.txt");
  ASSERT_TRUE(WaitForFile(folder.Captures() + "/board.png", first, kHangSeconds))
      << folder.Errors("first.txt");

  EXPECT_EQ(folder.Start(DataScript("board.script")), 255);
  const std::string errors = folder.Errors();
  EXPECT_NE(errors.find("tilvaran: Tilvaran Vessara is already running"), std::string::npos)
      << errors;

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(ProgramFolder::Wait(first, kHangSeconds * 1000), 0) << folder.Errors("first.txt");
  EXPECT_TRUE(fs::exists(folder.Player() + "/savegames/Mira_classic.sav"));
}

TEST(ProgramRun, APlayerFolderThatCannotBeMadeIsNamedWithTheRealReasonAndTheErrorBox) {
  struct Case {
    bool playerFolderIsAFile;  // else the folder above it is
    bool display;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    ProgramFolder folder;
    const std::string file =
        c.playerFolderIsAFile ? folder.Player() : fs::path(folder.Player()).parent_path().string();
    fs::remove_all(file);
    std::ofstream(file) << "not a folder";
    EXPECT_EQ(folder.Start(DataScript("board.script"), kHangSeconds, false, !c.display), 1);
    const std::string errors = folder.Errors();
    const std::string reason = "tilvaran: cannot create the folder " + folder.Player() + ": " +
                               file + " is a file, not a folder\n";
    EXPECT_NE(errors.find(reason), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Success"), std::string::npos) << errors;
    // With a display the error box names it too (headless, SDL's dummy
    // driver writes the box it would show to stderr).
    const size_t box = errors.find("\"Error occurred\"");
    EXPECT_EQ(box != std::string::npos, c.display) << errors;
    if (box != std::string::npos) {
      EXPECT_NE(errors.find(file + " is a file", box), std::string::npos) << errors;
    }
    EXPECT_EQ(ReadFile(file), "not a folder");
  }
}

TEST(ProgramRun, TermOrInterruptWhileTheErrorBoxWaitsEndsTheBoxAndTheProgram) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  for (int signal : {SIGTERM, SIGINT}) {
    ProgramFolder folder;
    fs::remove_all(folder.Player());
    std::ofstream(folder.Player()) << "not a folder";
    PrivateXServer server("800x600x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const pid_t pid = folder.Spawn(DataScript("board.script"), false, false, server.Display());
    // The box is shown by a process of its own.
    const std::string children =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    pid_t box = 0;
    for (int i = 0; i < kHangSeconds * 50 && box == 0; ++i) {
      std::ifstream(children) >> box;
      if (box == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(box, 0) << "no box was shown\n" << folder.Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ASSERT_EQ(kill(pid, signal), 0);
    EXPECT_EQ(ProgramFolder::Wait(pid, kHangSeconds * 1000), 1) << folder.Errors();
    EXPECT_NE(kill(box, 0), 0) << "the box outlived the program";
    EXPECT_NE(folder.Errors().find("Press OK to close the game!"), std::string::npos)
        << folder.Errors();
  }
}

namespace {

// Runs a shell command and returns what it printed.
std::string CommandOutput(const std::string& command) {
  std::string text;
  if (FILE* out = popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    pclose(out);
  }
  return text;
}

// A window's client area on the screen, as xwininfo tells it.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

std::string Describe(const Geometry& g) {
  return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
         std::to_string(g.y);
}

// The game's window on the display and where it stands; false while there is
// none (between the two windows of a mode switch).
bool GameWindowGeometry(const std::string& display, pid_t pid, Geometry& out) {
  const std::string window = GameWindow(display, pid);
  if (window.empty()) return false;
  const std::string info = CommandOutput("DISPLAY=" + display + " xwininfo -id " + window + " 2>/dev/null");
  auto field = [&](const std::string& name, int& value) {
    const size_t at = info.find(name);
    if (at == std::string::npos) return false;
    value = std::atoi(info.c_str() + at + name.size());
    return true;
  };
  return field("Absolute upper-left X:", out.x) && field("Absolute upper-left Y:", out.y) &&
         field("Width:", out.width) && field("Height:", out.height);
}

// Waits (while the program runs) until the game's window satisfies the
// condition; false when the program ended or hangs.
template <class Condition>
bool WaitForGameWindow(const std::string& display, pid_t pid, Condition condition, Geometry& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    if (GameWindowGeometry(display, pid, seen) && condition(seen)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A small window manager that frames windows with a title bar and does not
// tell its frames' size (twm), on a private X server; ended with the object.
class FramingWindowManager {
 public:
  FramingWindowManager(const std::string& display, const std::string& folder) {
    const std::string config = folder + "/twmrc";
    // The core X fonts only; every window, transient ones too, gets a title
    // bar; windows stand where they ask to.
    std::ofstream(config) << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                             "IconFont \"fixed\"\nIconManagerFont \"fixed\"\nDecorateTransients\n"
                             "UsePPosition \"on\"\nRandomPlacement\nNoGrabServer\n";
    // A start that ends before it manages the screen is tried again (what
    // it said is kept in twm.txt).
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) Start(display, folder, config);
  }
  ~FramingWindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  FramingWindowManager(const FramingWindowManager&) = delete;
  FramingWindowManager& operator=(const FramingWindowManager&) = delete;
  bool Running() const { return running_; }

 private:
  void Start(const std::string& display, const std::string& folder, const std::string& config) {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      // The C locale: the fonts need no other character sets.
      setenv("LC_ALL", "C", 1);
      const std::string said = folder + "/twm.txt";
      if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen(said.c_str(), "a", stderr) == nullptr)
        _exit(126);
      execlp("twm", "twm", "-f", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // It manages the screen once its icon manager is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
    while (!running_ && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      running_ = !CommandOutput("DISPLAY=" + display + " xdotool search --name 'TWM Icon Manager' 2>/dev/null").empty();
      if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  pid_t pid_ = -1;
  bool running_ = false;
};

// A private X server of 1024 x 768, with twm on it when managed.
struct TestScreen {
  TestScreen(bool managed, const std::string& folder) {
    if (managed && !server.Display().empty())
      manager = std::make_unique<FramingWindowManager>(server.Display(), folder);
  }
  bool Ready() const { return !server.Display().empty() && (manager == nullptr || manager->Running()); }
  PrivateXServer server{"1024x768x24"};
  std::unique_ptr<FramingWindowManager> manager;
};

}  // namespace

// Ten trips to full screen and back (F11) leave the window where it stood,
// on a bare X server and under a window manager that frames it with a title
// bar without telling the frame's size: the place kept is the client area's.
TEST(ProgramRun, TheWindowKeepsItsPlaceAcrossTenTripsToFullScreenWithAndWithoutAWindowManager) {
  for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "twm"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/deps.sh installs it)";
  }
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "under twm" : "without a window manager");
    ProgramFolder folder;
    StartInMode(folder, false);
    const std::string script = folder.Captures() + "/../idle.script";
    std::ofstream(script) << "@700 capture ready\n@100000000 quit\n";
    const TestScreen screen(managed, folder.Captures());
    ASSERT_TRUE(screen.Ready()) << "Xvfb or twm did not start: " << ReadFile(folder.Captures() + "/twm.txt");
    const PrivateXServer& server = screen.server;
    const pid_t pid = folder.Spawn(script, false, false, server.Display());
    // F11 works once the content is loaded.
    ASSERT_TRUE(WaitForFile(folder.Captures() + "/ready.png", pid, kHangSeconds)) << folder.Errors();
    auto windowed = [](const Geometry& g) { return g.width == 640 && g.height == 480; };
    Geometry start;
    ASSERT_TRUE(WaitForGameWindow(server.Display(), pid, windowed, start)) << folder.Errors();
    // The keys go to the window under the pointer.
    const std::string xdotool = "DISPLAY=" + server.Display() + " xdotool ";
    ASSERT_EQ(std::system((xdotool + "mousemove " + std::to_string(start.x + 320) + " " +
                           std::to_string(start.y + 240)).c_str()),
              0);
    for (int trip = 1; trip <= 10; ++trip) {
      SCOPED_TRACE("trip " + std::to_string(trip));
      Geometry seen;
      ASSERT_EQ(std::system((xdotool + "key F11").c_str()), 0);
      ASSERT_TRUE(WaitForGameWindow(server.Display(), pid, [&](const Geometry& g) { return !windowed(g); }, seen))
          << "no full screen: " << Describe(seen) << "\n" << folder.Errors();
      ASSERT_EQ(std::system((xdotool + "key F11").c_str()), 0);
      // Back in a window that stands still (the window manager has placed it).
      Geometry last;
      int still = 0;
      ASSERT_TRUE(WaitForGameWindow(server.Display(), pid,
                                    [&](const Geometry& g) {
                                      still = windowed(g) && g == last ? still + 1 : 0;
                                      last = g;
                                      if (still < 5) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                      return still >= 5;
                                    },
                                    seen))
          << folder.Errors();
      ASSERT_EQ(Describe(seen), Describe(start)) << "where the window stood before";
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(ProgramFolder::Wait(pid, kHangSeconds * 1000), 0) << folder.Errors();
  }
}

// A tooltip shown in full screen ends when F11 puts the game in a window
// that does not lie under the pointer, which stays where it was: the
// pointer has left its control as surely as when it is moved away. On a bare
// X server and under a window manager that frames the windows.
TEST(ProgramRun, ATooltipEndsWhenASwitchToAWindowLeavesThePointerOutsideIt) {
  for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "twm"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/deps.sh installs it)";
  }
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "under twm" : "without a window manager");
    ProgramFolder folder;
    WritePlayer(folder.Player() + "/tilvaran.cfg");
    StartInMode(folder, true);
    // The help button of the game's bar, in the 640 x 480 picture.
    const int buttonX = 82, buttonY = 458;
    const std::string script = folder.Captures() + "/../tooltip.script";
    {
      std::ofstream out(script);
      out << ReadFile(DataScript("deal.script"));
      // Where the pointer rests (the scripted clicks moved the game's idea of it).
      out << "@1102 move " << buttonX << " " << buttonY << "\n"
          << "@1300 capture tip\n@1301 key F11\n@1500 capture after\n@2100 capture later\n@100000000 quit\n";
    }
    const TestScreen screen(managed, folder.Captures());
    ASSERT_TRUE(screen.Ready()) << "Xvfb or twm did not start: " << ReadFile(folder.Captures() + "/twm.txt");
    const PrivateXServer& server = screen.server;
    const pid_t pid = folder.Spawn(script, false, false, server.Display());
    // Full screen shows the picture unscaled in the middle of the window;
    // the pointer goes over the button while the content loads.
    Geometry full;
    ASSERT_TRUE(WaitForGameWindow(server.Display(), pid, [](const Geometry& g) { return g.width > 640; }, full))
        << folder.Errors();
    const int pointerX = full.x + (full.width - 640) / 2 + buttonX;
    const int pointerY = full.y + (full.height - 480) / 2 + buttonY;
    ASSERT_EQ(std::system(("DISPLAY=" + server.Display() + " xdotool mousemove " + std::to_string(pointerX) + " " +
                           std::to_string(pointerY)).c_str()),
              0);
    ASSERT_TRUE(WaitForFile(folder.Captures() + "/later.png", pid, kHangSeconds)) << folder.Errors();
    Geometry window;
    ASSERT_TRUE(GameWindowGeometry(server.Display(), pid, window));
    ASSERT_EQ(window.width, 640);
    // The window does not lie under the pointer.
    ASSERT_TRUE(pointerX < window.x || pointerX >= window.x + window.width || pointerY < window.y ||
                pointerY >= window.y + window.height)
        << Describe(window) << " holds " << pointerX << "," << pointerY;
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(ProgramFolder::Wait(pid, kHangSeconds * 1000), 0) << folder.Errors();

    // Where the tooltip (and the button's hover look) changed the board.
    const platform::DecodedImage board = Capture(folder, "board");
    const platform::DecodedImage tip = Capture(folder, "tip");
    ASSERT_EQ(board.pixels.size(), tip.pixels.size());
    std::vector<size_t> shown;
    for (size_t i = 0; i < board.pixels.size(); ++i)
      if (PixelsDiffer(board.pixels[i], tip.pixels[i])) shown.push_back(i);
    ASSERT_GT(shown.size(), 300u) << "no tooltip was shown over the help button";
    for (const char* name : {"after", "later"}) {
      SCOPED_TRACE(name);
      const platform::DecodedImage now = Capture(folder, name);
      ASSERT_EQ(now.pixels.size(), board.pixels.size());
      const size_t still = static_cast<size_t>(
          std::count_if(shown.begin(), shown.end(), [&](size_t i) { return PixelsDiffer(board.pixels[i], now.pixels[i]); }));
      EXPECT_LT(still * 20, shown.size()) << still << " of the " << shown.size() << " pixels still show it";
    }
  }
}

// After a fatal error (a picture of the content is missing) the error and
// then the error report's question stand whole on the screen, on a small
// and on a larger one: their texts are wrapped to the screen's width. Runs
// on an X server of its own (Xvfb); skipped without one.
TEST(ProgramRun, TheErrorReportsQuestionStandsWholeOnSmallAndLargeScreens) {
  for (const auto& screen : {std::pair<int, int>{640, 480}, {1024, 768}}) {
    const std::string size = std::to_string(screen.first) + "x" + std::to_string(screen.second);
    SCOPED_TRACE(size);
    ProgramFolder folder;
    // The content without its archive and with the time bar's picture gone.
    fs::remove(folder.Run() + "/tilvaran.dat");
    fs::remove(folder.Run() + "/images");
    const fs::path images = fs::path(BuiltRunFolder()) / "images";
    for (const auto& entry : fs::recursive_directory_iterator(images)) {
      const fs::path to = fs::path(folder.Run()) / "images" / fs::relative(entry.path(), images);
      if (entry.is_directory()) {
        fs::create_directories(to);
      } else if (entry.path().filename() != "timebar.png") {
        fs::create_symlink(fs::canonical(entry.path()), to);
      }
    }
    const std::string script = folder.Captures() + "/run.script";
    std::ofstream(script) << "@560 move 620 20\n@561 down 620 20\n@562 up 620 20\n@3000 quit\n";
    const std::string command = "XDG_DATA_HOME='" + folder.Player() + "/..' XDG_CONFIG_HOME='" + folder.Config() +
                                "' XDG_RUNTIME_DIR='" + folder.Runtime() + "' TILVARAN_DATA='" + folder.Run() +
                                "' timeout 1200 '" + SourceDir() + "/tests/program/report_box.sh' " + size + " '" +
                                folder.Run() + "/tilvaran' '" + script + "' '" + folder.Captures() + "' > '" +
                                folder.Captures() + "/boxes.txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string boxes = ReadFile(folder.Captures() + "/boxes.txt");
    if (boxes.rfind("SKIP ", 0) == 0) GTEST_SKIP() << boxes;
    std::istringstream lines(boxes);
    int shown = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("BOX ", 0) != 0) continue;
      std::istringstream fields(line.substr(4));
      int x = 0, y = 0, w = 0, h = 0;
      ASSERT_TRUE(fields >> x >> y >> w >> h) << line;
      EXPECT_GE(x, 0) << line;
      EXPECT_GE(y, 0) << line;
      EXPECT_LE(x + w, screen.first) << line;
      EXPECT_LE(y + h, screen.second) << line;
      ++shown;
    }
    EXPECT_EQ(shown, 2) << boxes << ReadFile(folder.Captures() + "/stderr.txt");
    EXPECT_NE(boxes.find(" Tilvaran has stopped."), std::string::npos) << boxes;
    if (const char* keep = std::getenv("TILVARAN_KEEP_CAPTURES")) {
      for (const char* name : {"Erroroccurred.png", "Tilvaranhasstopped.png"}) {
        std::error_code ec;
        fs::copy_file(folder.Captures() + "/" + name, std::string(keep) + "/report_box_" + size + "_" + name,
                      fs::copy_options::overwrite_existing, ec);
      }
    }
  }
}

// Content that costs far more than its size, put in the archive with
// Info-ZIP's zip: a JPEG of 516 bytes that libjpeg would spend 300 MiB on, in
// eight of the backgrounds; a picture padded with zeros to 64 MiB (65 KB of
// zip); a menu script that makes labels with names and texts of 1 MiB. The
// start ends at the menu or with the budget's clear refusal, and the run's
// peak resident memory stays within the content budget and one page's cap
// above what the same start takes with the shipped content.
TEST(ProgramRun, ContentThatCostsFarMoreThanItsSizeStaysWithinTheBudget) {
  if (!OnPath("zip")) GTEST_SKIP() << "Info-ZIP's zip is not installed (Debian package zip)";
  const std::string pictures = SourceDir() + "/tests/platform/data/pictures/";
  const std::string bomb = ReadFile(pictures + "huge_cmyk_progressive.jpg");
  ASSERT_FALSE(bomb.empty());
  const std::string background = ReadFile(BuiltRunFolder() + "/images/ui/menu_bg.png");
  ASSERT_FALSE(background.empty());
  const std::string menu = ReadFile(BuiltRunFolder() + "/scripts/menu.lua");
  // Entries: a name, its bytes and the size they are padded to with zeros
  // on the disk (the test itself never holds them).
  struct Entry {
    std::string name;
    std::string bytes;
    uint64_t size;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool reachesMenu;
    const char* logged;
  };
  std::vector<Entry> bombs;
  for (const char* name : {"ui/menu_bg", "tiles/classic_classic_bg", "tiles/classic_arcade_bg",
                           "tiles/euro_classic_bg", "tiles/euro_arcade_bg",
                           "tiles/fancy_classic_bg", "tiles/fancy_arcade_bg",
                           "tiles/classic_small_bg"})
    bombs.push_back({std::string("images/") + name + ".png", bomb, 0});
  const std::vector<Case> cases = {
      {"the shipped content", {}, true, ""},
      {"eight JPEG bombs", bombs, false, "does not fit in the 512.0 MiB"},
      {"a picture padded to 64 MiB", {{"images/ui/menu_bg.png", background, 64u << 20}}, true, ""},
      {"labels keeping 1 MiB strings",
       {{"scripts/menu.lua",
         menu + "\nlocal s = 'x' for i = 1, 20 do s = s .. s end\n"
                "for i = 1, 100000 do CreateSimpleLabel(s .. i, 'FONT_TILVARAN_16', s, 1, 1, "
                "POS_CURSOR) end\n",
         0}},
       true, "Script error: not enough memory"},
  };
  long baselineKb = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    WritePlayer(folder.Player() + "/tilvaran.cfg");
    if (!c.entries.empty()) {
      const std::string archive = folder.Run() + "/tilvaran.dat";
      fs::remove(archive);
      fs::copy_file(BuiltRunFolder() + "/tilvaran.dat", archive);
      const std::string work = folder.Captures() + "/entries";
      for (const Entry& entry : c.entries) {
        const std::string path = work + "/" + entry.name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << entry.bytes;
        if (entry.size != 0) fs::resize_file(path, entry.size);
      }
      ASSERT_EQ(std::system(("cd '" + work + "' && zip -q -r '" + archive + "' .").c_str()), 0);
      fs::remove_all(work);
    }
    long peakKb = 0;
    const int status = ProgramFolder::Wait(folder.Spawn(DataScript("menu.script")), 60000, &peakKb);
    const std::string log = ReadFile(folder.Player() + "/game.log");
    if (c.reachesMenu) {
      EXPECT_EQ(status, 0) << log;
      EXPECT_EQ(Capture(folder, "menu").width, 640);
    } else {
      EXPECT_EQ(status, 1) << log;
    }
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (baselineKb == 0) baselineKb = peakKb;
    const long promiseKb = baselineKb + static_cast<long>(platform::ContentBudget::Limit() >> 10) +
                           static_cast<long>(ScriptContainer::kMemoryCap >> 10);
    std::printf("[ peak     ] %s: %ld MiB (the shipped content %ld MiB)\n", c.what, peakKb >> 10,
                baselineKb >> 10);
    // Room for the allocator and a busy machine's timing (the address
    // sanitizer's shadow and the blocks it keeps aside count too: not there).
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakKb, promiseKb + 48 * 1024) << c.what;
#else
    (void)promiseKb;
#endif
  }
}
