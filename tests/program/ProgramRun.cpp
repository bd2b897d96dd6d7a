// Helpers of the program-run tests: the run folder, its runs, their
// pictures and waits on a running game.
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "game/persist/GameSettings.h"
#include "platform/RegistryStore.h"

namespace program_run {

namespace fs = std::filesystem;

std::string BuiltRunFolder() { return fs::canonical(fs::current_path() / ".." / "run").string(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ProgramFolder::ProgramFolder() {
  char pattern[] = "/tmp/tilvaran_program_XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  root_ = pattern;
  fs::create_directories(Run());
  fs::create_directories(root_ + "/config");
  fs::create_directories(Player());
  fs::create_directories(Captures());
  // The one-instance lock lives in the runtime folder: each run its own, so
  // tests can run side by side.
  fs::create_directories(Runtime());
  fs::permissions(Runtime(), fs::perms::owner_all);
  for (const auto& entry : fs::directory_iterator(BuiltRunFolder())) {
    const std::string name = entry.path().filename().string();
    if (name == "tilvaran.cfg" || name == "savegames" || name == "game.log") continue;
    fs::create_symlink(fs::canonical(entry.path()), Run() + "/" + name);
  }
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  if (std::getenv("TILVARAN_KEEP_E2E") == nullptr) fs::remove_all(root_, ec);
}

pid_t ProgramFolder::Spawn(const std::string& scriptPath, bool honourModes, bool noDisplay,
                           const std::string& xDisplay, const std::string& errorsName) const {
  const std::string program = BuiltRunFolder() + "/tilvaran";
  const std::string errors = root_ + "/" + errorsName;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (noDisplay || !xDisplay.empty()) {
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    if (!xDisplay.empty()) {
      setenv("DISPLAY", xDisplay.c_str(), 1);
      // On a real display SDL opens the system's D-Bus library, which
      // keeps a buffer to the end: not ours to report in a sanitizer build.
      const std::string suppressions = root_ + "/leaks.supp";
      std::ofstream(suppressions) << "leak:libdbus-1.so\n";
      const char* lsan = std::getenv("LSAN_OPTIONS");
      setenv("LSAN_OPTIONS",
             ((lsan != nullptr ? std::string(lsan) + ":" : std::string()) +
              "suppressions=" + suppressions + ":print_suppressions=0")
                 .c_str(),
             1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TILVARAN_FIXED_STEP", "1", 1);
    setenv("TILVARAN_DATA", Run().c_str(), 1);
    setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
    setenv("TILVARAN_SCRIPT", scriptPath.c_str(), 1);
    setenv("TILVARAN_CAPTURE", Captures().c_str(), 1);
    if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(126);
    if (honourModes && geteuid() == 0) {
      // As root the folder modes would not count: the program starts
      // without the capabilities that override them (1 = DAC_OVERRIDE,
      // 2 = DAC_READ_SEARCH, 3 = FOWNER).
      for (int capability : {1, 2, 3}) {
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(125);
      }
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int ProgramFolder::Wait(pid_t pid, int timeoutMs, long* peakKb) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      if (peakKb != nullptr) *peakKb = usage.ru_maxrss;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

platform::DecodedImage Capture(const ProgramFolder& folder, const std::string& name) {
  platform::DecodedImage image;
  std::string error;
  const std::string bytes = ReadFile(folder.Captures() + "/" + name + ".png");
  EXPECT_TRUE(platform::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), image, error))
      << name << ": " << error;
  return image;
}

bool PixelsDiffer(uint32_t a, uint32_t b) {
  int delta = 0;
  for (int shift = 0; shift < 24; shift += 8)
    delta += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return delta > 48;
}

double DifferentShare(const platform::DecodedImage& a, const platform::DecodedImage& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0.0;
  size_t different = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    if (PixelsDiffer(a.pixels[i], b.pixels[i])) ++different;
  return static_cast<double>(different) / static_cast<double>(a.pixels.size());
}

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

void WritePlayer(const std::string& path, const std::string& name) {
  GameSettings* settings = CreateGameSettings(path);
  settings->AddProfile(new UserProfile(name, 3, 5, 0));
  settings->SelectProfile(name);
  ASSERT_TRUE(settings->WriteSettings());
  DeleteGameSettings();
}

void StartInMode(const ProgramFolder& folder, bool fullscreen) {
  platform::RegistryStore& registry = platform::RegistryStore::Instance();
  registry.Open(folder.Config() + "/tilvaran/registry");
  const char* key = "Software\\Kolvane\\Tilvaran Vessara";
  ASSERT_TRUE(registry.SetDword(platform::RegistryRoot::CurrentUser, key, "fullscreen", fullscreen ? 1 : 0));
  ASSERT_TRUE(registry.SetDword(platform::RegistryRoot::CurrentUser, key, "fullscreenwarning", 0));
}

bool WaitForFile(const std::string& path, pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path)) return true;
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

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

}  // namespace program_run
