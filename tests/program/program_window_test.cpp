// The real program's window on an X server of its own (Xvfb), bare or under
// a window manager that frames it (twm): its place across trips to full
// screen and back, a tooltip across a switch to a window, and where the
// message boxes of a fatal error stand (tests/program/report_box.sh).
// Skipped without the tools.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "tests/support/PrivateXServer.h"

using namespace program_run;
namespace fs = std::filesystem;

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
