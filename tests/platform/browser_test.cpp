// The browser command line and its start: argument vectors, refusals, the
// display rule, and a stub browser started for real.
#include "platform/Browser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Sets or clears environment variables for one test and restores them.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved_;
};

TEST(BrowserTest, CommandLines) {
  EnvGuard env;
  env.Set("TILVARAN_BROWSER", "/opt/stub");
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::BrowserCommand("file:///a/index.html?r=4", 560, 345),
            (V{"/opt/stub", "--app=file:///a/index.html?r=4", "--window-size=560,345"}));
  EXPECT_EQ(platform::BrowserCommand("https://x/", 0, 0, false), (V{"/opt/stub", "https://x/"}));
  EXPECT_TRUE(platform::BrowserCommand("--disable-web-security", 1, 1).empty());
  EXPECT_TRUE(platform::BrowserCommand("http://x/\n", 1, 1).empty());
  EXPECT_TRUE(platform::BrowserCommand("", 1, 1).empty());
  // Neither a setting nor chromium on PATH: the desktop's opener.
  env.Set("TILVARAN_BROWSER", nullptr);
  env.Set("PATH", "/nonexistent");
  EXPECT_EQ(platform::BrowserCommand("https://x/", 560, 345), (V{"xdg-open", "https://x/"}));
}

TEST(BrowserTest, OnlyANamedBrowserStartsWithoutADisplay) {
  char tmpl[] = "/tmp/browser_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string stub = dir + "/stub";
  std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << dir
                      << "/argv.tmp' && mv '" << dir << "/argv.tmp' '" << dir << "/argv'\n";
  chmod(stub.c_str(), 0755);
  EnvGuard env;
  env.Set("DISPLAY", nullptr);
  env.Set("WAYLAND_DISPLAY", nullptr);
  env.Set("TILVARAN_BROWSER", nullptr);
  EXPECT_FALSE(platform::SpawnBrowser({stub, "https://x/"}));  // not named, no display
  env.Set("DISPLAY", ":99");
  env.Set("SDL_VIDEODRIVER", "dummy");
  EXPECT_FALSE(platform::SpawnBrowser({stub, "https://x/"}));  // a headless run
  env.Set("TILVARAN_BROWSER", stub.c_str());
  EXPECT_FALSE(platform::SpawnBrowser({}));
  EXPECT_FALSE(platform::SpawnBrowser({dir + "/missing", "x"}));
  ASSERT_TRUE(platform::SpawnBrowser({stub, "a b", "$(touch pwned)"}));
  struct stat st;
  for (int i = 0; i < 2000 && stat((dir + "/argv").c_str(), &st) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(dir + "/argv");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "a b\n$(touch pwned)\n");  // no shell saw the arguments
  EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0);
  EXPECT_NE(stat("pwned", &st), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
