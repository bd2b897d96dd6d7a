// How a run of the real program starts and ends: without a display; with a
// one-instance lock that cannot be taken for sure, or that a running game
// holds; when the X server or the game's window goes away, under a system
// box too; on TERM or INT while the error box waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ProgramRun.h"
#include "game/persist/GameInfo.h"
#include "platform/RegistryStore.h"
#include "tests/support/PrivateXServer.h"

using namespace program_run;
namespace fs = std::filesystem;

namespace {

// Whether the process ignores SIGPIPE (its SigIgn mask in /proc).
bool IgnoresSigpipe(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGPIPE - 1) & 1) != 0;
  return false;
}

}  // namespace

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

// A folder or a dangling link where a one-instance lock file should be (the
// player folder's or the registry store's): the lock cannot be taken for
// sure, so the game does not start, and says so on standard error, in the log
// and in the error box.
TEST(ProgramRun, ALockThatCannotBeTakenForSureStopsTheStartAndSaysWhy) {
  ProgramFolder folder;
  ASSERT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
  std::vector<std::string> locks;
  for (const auto& entry : fs::directory_iterator(folder.Runtime() + "/tilvaran")) {
    if (entry.path().extension() == ".lock") locks.push_back(entry.path().string());
  }
  ASSERT_EQ(locks.size(), 2u) << "not one lock file for each of the player folder and the registry store";
  struct Case {
    const char* what;
    bool folder;  // else a link to a missing file
    size_t lock;
  };
  std::set<std::string> named;
  for (const Case& c : {Case{"is a folder", true, 0}, Case{"is a symbolic link", false, 0},
                        Case{"is a folder", true, 1}}) {
    const std::string& lock = locks[c.lock];
    SCOPED_TRACE(lock + " " + c.what);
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
    for (const char* place : {"player folder", "registry store"}) {
      if (errors.find(std::string("tilvaran: the lock that keeps a second Tilvaran Vessara off the same ") +
                      place + " " + why) != std::string::npos) {
        named.insert(place);
      }
    }
    EXPECT_NE(errors.find(why), std::string::npos) << errors;
    // Headless, the error box is written to stderr.
    const size_t box = errors.find("\"Error occurred\"");
    ASSERT_NE(box, std::string::npos) << errors;
    EXPECT_NE(errors.find(why, box), std::string::npos) << errors;
    EXPECT_NE(ReadFile(folder.Player() + "/game.log").find("ERROR: the lock that keeps a second"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder.Captures() + "/loading.png")) << "the game started";
    fs::remove_all(lock);
  }
  EXPECT_EQ(named, (std::set<std::string>{"player folder", "registry store"}));
  EXPECT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
}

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
    // A present written to the connection after the server ended must fail
    // into Xlib's error handler, not end the program by SIGPIPE unsaved.
    EXPECT_TRUE(IgnoresSigpipe(pid));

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
