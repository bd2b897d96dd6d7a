// Linked into every test program: the environment the tests expect, set
// before main so that it holds whether the program runs under ctest or by
// hand. ctest passes only the first entry of a test's ENVIRONMENT list through
// test discovery, so the rest is set here; values already set win.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TILVARAN_SOURCE_DIR", TILVARAN_TEST_SOURCE_DIR, 0);
  }
};

const TestEnvironment environment;

}  // namespace
