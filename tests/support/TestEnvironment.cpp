// Linked into every test program: the environment the tests expect, set
// before main so that it holds whether the program runs under ctest or by
// hand. ctest passes only the first entry of a test's ENVIRONMENT list through
// test discovery, so the rest is set here; values already set win, except the
// player folder: every test program gets a temporary $XDG_DATA_HOME of its
// own, so that no test ever reads or writes the real player's files.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestEnvironment {
  TestEnvironment() : owner(getpid()) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TILVARAN_SOURCE_DIR", TILVARAN_TEST_SOURCE_DIR, 0);
    char pattern[] = "/tmp/tilvaran_test_data_XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      dataHome = pattern;
      setenv("XDG_DATA_HOME", pattern, 1);
    }
  }
  ~TestEnvironment() {
    // Children that end through exit() leave the folder to the test program.
    if (dataHome.empty() || getpid() != owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
  }
  pid_t owner;
  std::string dataHome;
};

const TestEnvironment environment;

}  // namespace
