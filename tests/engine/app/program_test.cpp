// The program's main in child processes, on the SDL backend with the dummy
// video driver: a scripted run that presses the close box ends with 0, and a
// second start while it runs ends with status 255 and writes no log.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestApplication.h"
#include "engine/app/Entry.h"
#include "platform/Backend.h"

namespace {

namespace fs = std::filesystem;

// Runs the program's main in a child; `ready` (when >= 0) gets one byte once
// the window is up.
pid_t StartProgram(const std::string& runDir, const std::string& lockDir, const std::string& script,
                   int ready) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("TILVARAN_DATA", runDir.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", lockDir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", lockDir.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!script.empty()) {
    std::ofstream(runDir + "/script.txt") << script;
    setenv("TILVARAN_SCRIPT", (runDir + "/script.txt").c_str(), 1);
  } else {
    unsetenv("TILVARAN_SCRIPT");
  }
  auto* app = new TestApplication();
  // One instance name for both starts.
  app->SetMutexNameForTests("Tilvaran Program Test");
  if (ready >= 0)
    app->onStart = [ready](TestApplication*) {
      const char byte = 1;
      if (write(ready, &byte, 1) != 1) _exit(90);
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
  ASSERT_EQ(poll(&wait, 1, 20000), 1) << "the first instance did not start";
  char byte = 0;
  ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
  const pid_t two = StartProgram(second, locks, "", -1);
  EXPECT_EQ(Wait(two), 255);
  EXPECT_FALSE(fs::exists(second / "game.log"));
  EXPECT_EQ(Wait(one), 0);
  close(pipeFds[0]);
  fs::remove_all(root);
}

}  // namespace
