// Browser start-up with posix_spawn; a detached thread reaps the child so
// that no zombie is left and the caller never waits.
#include "platform/Browser.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

bool SafeArgument(const std::string& text) {
  if (text.empty() || text[0] == '-') return false;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool HeadlessVideo() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

bool FindOnPath(const std::string& program, std::string* fullPath) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) {
    if (!IsExecutableFile(program)) return false;
    if (fullPath) *fullPath = program;
    return true;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + program;
      if (IsExecutableFile(candidate)) {
        if (fullPath) *fullPath = candidate;
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

std::vector<std::string> BrowserCommand(const std::string& url, int width, int height,
                                        bool appWindow) {
  if (!SafeArgument(url)) return {};
  const char* chosen = std::getenv("TILVARAN_BROWSER");
  std::string chromium;
  if (chosen && *chosen) {
    chromium = chosen;
  } else if (FindOnPath("chromium")) {
    chromium = "chromium";
  }
  if (!chromium.empty()) {
    std::vector<std::string> argv = {chromium, appWindow ? "--app=" + url : url};
    if (width > 0 && height > 0) {
      argv.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    }
    return argv;
  }
  return {"xdg-open", url};
}

bool SpawnBrowser(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  const char* chosen = std::getenv("TILVARAN_BROWSER");
  const bool explicitBrowser = chosen && *chosen && argv[0] == chosen;
  if (!explicitBrowser && (!HasDisplay() || HeadlessVideo())) return false;
  std::string program;
  if (!FindOnPath(argv[0], &program)) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group: a Ctrl+C for the game does not close the page.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace platform
