// The program's main in child processes, on the SDL backend with the dummy
// video driver: a scripted run that presses the close box ends with 0, and a
// second start while it runs ends with status 255 and writes no log; SIGTERM
// closes the window as the close box does.
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "engine/app/Entry.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "platform/Backend.h"
#include "platform/RegistryStore.h"

namespace {

// How long the program may take to start or to end: long enough that only
// a hang trips it, whatever the machine's speed and load.
constexpr int kHangMs = 600000;

namespace fs = std::filesystem;

// Runs the program's main in a child; `ready` (when >= 0) gets one byte once
// the window is up.
// A scene that paints a red square on black.
class SquareScene : public Scene {
 public:
  explicit SquareScene(Application* app) : Scene(app, "SQUARE") {}
  void DrawSelf(Graphic* target, const FrameInfo&) override {
    if (!target || !target->GetSurface()) return;
    FillRect(*target->GetSurface(), 0, 0, 640, 480, 0x000000);
    FillRect(*target->GetSurface(), 100, 50, 20, 10, 0xFF0000);
  }
};

// Without lockDir the locks live where they go when $XDG_RUNTIME_DIR is
// unset; the registry store is configDir's (else lockDir's), the player
// folder below dataDir (else runDir + "/data").
pid_t StartProgram(const std::string& runDir, const std::string& lockDir, const std::string& script,
                   int ready, bool square = false, const std::string& configDir = "",
                   const std::string& dataDir = "") {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("TILVARAN_DATA", runDir.c_str(), 1);
  if (lockDir.empty()) {
    unsetenv("XDG_RUNTIME_DIR");
  } else {
    setenv("XDG_RUNTIME_DIR", lockDir.c_str(), 1);
  }
  setenv("XDG_CONFIG_HOME", (configDir.empty() ? lockDir : configDir).c_str(), 1);
  setenv("XDG_DATA_HOME", (dataDir.empty() ? runDir + "/data" : dataDir).c_str(), 1);
  // The store of this configuration folder, whatever an earlier test of
  // this process opened.
  platform::RegistryStore::Instance().Open(platform::RegistryStore::DefaultPath());
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("TILVARAN_CAPTURE", runDir.c_str(), 1);
  if (square) setenv("TILVARAN_FIXED_STEP", "1", 1);
  if (!script.empty()) {
    std::ofstream(runDir + "/script.txt") << script;
    setenv("TILVARAN_SCRIPT", (runDir + "/script.txt").c_str(), 1);
  } else {
    unsetenv("TILVARAN_SCRIPT");
  }
  auto* app = new TestApplication();
  // One instance name for both starts.
  app->SetMutexNameForTests("Tilvaran Program Test");
  app->onStart = [ready, square](TestApplication* a) {
    if (square) {
      Scene* scene = new SquareScene(a);
      a->AddScene(scene);
      a->SetScene(scene);
    }
    const char byte = 1;
    if (ready >= 0 && write(ready, &byte, 1) != 1) _exit(90);
  };
  SetApplication(app);
  char arg0[] = "/usr/games/tilvaran";
  char* argv[] = {arg0, nullptr};
  std::exit(ProgramMain(1, argv));
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Waits for the byte a run started with pipeFds[1] sends once its window is
// up, and closes the pipe; false when none came.
bool WaitUntilUp(int pipeFds[2]) {
  close(pipeFds[1]);
  pollfd wait{pipeFds[0], POLLIN, 0};
  char byte = 0;
  const bool up = poll(&wait, 1, kHangMs) == 1 && read(pipeFds[0], &byte, 1) == 1;
  close(pipeFds[0]);
  return up;
}

TEST(ProgramTest, SecondInstanceEndsWith255AndTheScriptedCloseBoxWithZero) {
  char pattern[] = "/tmp/tilvaran-program-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path first = root / "first", second = root / "second", locks = root / "locks";
  fs::create_directories(first);
  fs::create_directories(second);
  fs::create_directories(locks);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The first instance quits through the close box after 30 frames (about
  // half a second at 60 frames per second).
  const pid_t one = StartProgram(first, locks, "@30 quit\n", pipeFds[1]);
  close(pipeFds[1]);
  pollfd wait{pipeFds[0], POLLIN, 0};
  ASSERT_EQ(poll(&wait, 1, kHangMs), 1) << "the first instance did not start";
  char byte = 0;
  ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
  const pid_t two = StartProgram(second, locks, "", -1);
  EXPECT_EQ(Wait(two), 255);
  EXPECT_FALSE(fs::exists(second / "data/tilvaran/game.log"));
  EXPECT_EQ(Wait(one), 0);
  close(pipeFds[0]);
  fs::remove_all(root);
}

// Two runs at once, with $XDG_RUNTIME_DIR unset: runs on two player folders,
// each with its own registry store, both start; a second run on the same
// player folder, or on another one that shares the registry store, is
// refused as already running and writes no log.
TEST(ProgramTest, OneRunAtATimeOnAPlayerFolderAndOnARegistryStore) {
  char pattern[] = "/tmp/tilvaran-folders-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path first = root / "first";
  fs::create_directories(first);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The first runs until it is ended (whatever script an earlier test ran).
  const pid_t one = StartProgram(first, "", "@100000000 quit\n", pipeFds[1], false, first / "config");
  ASSERT_TRUE(WaitUntilUp(pipeFds)) << "the first run did not start";
  struct Case {
    const char* what;
    bool samePlayerFolder;
    bool sameStore;
    int status;  // the second run's
  };
  for (const Case& c : {Case{"two player folders, two registry stores", false, false, 0},
                        Case{"the same player folder", true, false, 255},
                        Case{"two player folders, one registry store", false, true, 255}}) {
    SCOPED_TRACE(c.what);
    const fs::path second = root / c.what;
    fs::create_directories(second);
    const fs::path data = (c.samePlayerFolder ? first : second) / "data";
    const fs::path config = (c.sameStore ? first : second) / "config";
    EXPECT_EQ(Wait(StartProgram(second, "", "@5 quit\n", -1, false, config, data)), c.status);
    if (c.status == 255 && !c.samePlayerFolder) {
      EXPECT_FALSE(fs::exists(data / "tilvaran/game.log"));
    }
  }
  ASSERT_EQ(kill(one, SIGTERM), 0);
  EXPECT_EQ(Wait(one), 0);
  fs::remove_all(root);
}

TEST(ProgramTest, FixedStepRunCapturesThePresentedPicture) {
  char pattern[] = "/tmp/tilvaran-capture-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  // Frame 2 draws the square, frame 3 presents it; the capture is taken
  // after frame 3.
  const pid_t run = StartProgram(root, root, "@1 move 5 5\n@3 capture shot\n@4 quit\n", -1, true);
  EXPECT_EQ(Wait(run), 0);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string shot = (root / "shot.png").string();
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << shot;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * 640 + x) * 3]; };
  EXPECT_EQ(at(105, 55)[0], 0xFF);
  EXPECT_EQ(at(105, 55)[1], 0x00);
  EXPECT_EQ(at(5, 5)[0], 0x00);
  EXPECT_EQ(at(120, 55)[0], 0x00);
  fs::remove_all(root);
}

TEST(ProgramTest, TerminationSignalClosesTheWindowLikeTheCloseBox) {
  char pattern[] = "/tmp/tilvaran-term-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t run = StartProgram(root, root, "", pipeFds[1]);
  ASSERT_TRUE(WaitUntilUp(pipeFds)) << "the program did not start";
  ASSERT_EQ(kill(run, SIGTERM), 0);
  // A program that ignores the signal is killed after kHangMs and fails here.
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < kHangMs / 100 && ended == 0; ++i) {
    ended = waitpid(run, &status, WNOHANG);
    if (ended == 0) usleep(100000);
  }
  if (ended == 0) {
    kill(run, SIGKILL);
    waitpid(run, &status, 0);
    FAIL() << "SIGTERM did not end the program";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::remove_all(root);
}

}  // namespace
