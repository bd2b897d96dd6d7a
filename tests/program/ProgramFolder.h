// What the runs of the real program share: a temporary run folder over the
// built content in which build/<type>/run/tilvaran runs as a child process,
// headless (SDL's dummy drivers) with the fixed frame step and scripted
// input, its captures, and a player made beforehand.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "game/persist/GameSettings.h"
#include "platform/ImageDecoder.h"
#include "platform/RegistryStore.h"

// How long a run may go without ending, or a wait for what it shows: long
// enough that only a hang trips it, whatever the machine's speed and load
// (the runs take fixed frame steps and are bounded by their scripts).
constexpr int kHangSeconds = 600;

inline std::string BuiltRunFolder() {
  return std::filesystem::canonical(std::filesystem::current_path() / ".." / "run").string();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A run folder of links to the built content, a player folder
// ($XDG_DATA_HOME/tilvaran), a config folder for the registry store and a
// folder for the captures; removed at the end.
class ProgramFolder {
 public:
  ProgramFolder() {
    char pattern[] = "/tmp/tilvaran_program_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    std::filesystem::create_directories(Run());
    std::filesystem::create_directories(root_ + "/config");
    std::filesystem::create_directories(Player());
    std::filesystem::create_directories(Captures());
    // The one-instance lock lives in the runtime folder: each run its own, so
    // tests can run side by side.
    std::filesystem::create_directories(Runtime());
    std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
    for (const auto& entry : std::filesystem::directory_iterator(BuiltRunFolder())) {
      const std::string name = entry.path().filename().string();
      if (name == "tilvaran.cfg" || name == "savegames" || name == "game.log") continue;
      std::filesystem::create_symlink(std::filesystem::canonical(entry.path()), Run() + "/" + name);
    }
  }
  ~ProgramFolder() {
    std::error_code ec;
    if (std::getenv("TILVARAN_KEEP_E2E") == nullptr) std::filesystem::remove_all(root_, ec);
  }
  std::string Run() const { return root_ + "/run"; }
  std::string Captures() const { return root_ + "/captures"; }
  std::string Config() const { return root_ + "/config"; }
  std::string Player() const { return root_ + "/data/tilvaran"; }
  std::string Runtime() const { return root_ + "/runtime"; }

  // Runs the program on the script; the exit status, or -1 when it had to be
  // killed after the time limit. stderr goes to "stderr.txt". Without a
  // display the program is started as from a terminal outside any desktop:
  // no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER.
  int Start(const std::string& scriptPath, int timeoutSeconds = kHangSeconds, bool honourModes = false,
            bool noDisplay = false) const {
    return Wait(Spawn(scriptPath, honourModes, noDisplay), timeoutSeconds * 1000);
  }

  // Starts the program on the script and returns its process id; stderr goes
  // to `errorsName` in the folder. With an X display (":N") the program runs
  // on it in place of SDL's dummy video driver.
  pid_t Spawn(const std::string& scriptPath, bool honourModes = false, bool noDisplay = false,
              const std::string& xDisplay = "",
              const std::string& errorsName = "stderr.txt") const {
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

  // The exit status of a spawned run (1000 + the signal that ended it), or -1
  // when it had to be killed after the time limit; with peakKb, the run's
  // peak resident memory.
  static int Wait(pid_t pid, int timeoutMs, long* peakKb = nullptr) {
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

  std::string Errors(const std::string& name = "stderr.txt") const {
    return ReadFile(root_ + "/" + name);
  }

 private:
  std::string root_;
};

inline platform::DecodedImage Capture(const ProgramFolder& folder, const std::string& name) {
  platform::DecodedImage image;
  std::string error;
  const std::string bytes = ReadFile(folder.Captures() + "/" + name + ".png");
  EXPECT_TRUE(platform::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), image, error))
      << name << ": " << error;
  return image;
}

// A settings file with one current player.
inline void WritePlayer(const std::string& path, const std::string& name = "Mira") {
  GameSettings* settings = CreateGameSettings(path);
  settings->AddProfile(new UserProfile(name, 3, 5, 0));
  settings->SelectProfile(name);
  ASSERT_TRUE(settings->WriteSettings());
  DeleteGameSettings();
}

// The registry store of a run folder: the game starts in a window or in full
// screen, and F11 into full screen shows no hint first.
inline void StartInMode(const ProgramFolder& folder, bool fullscreen) {
  platform::RegistryStore& registry = platform::RegistryStore::Instance();
  registry.Open(folder.Config() + "/tilvaran/registry");
  const char* key = "Software\\Kolvane\\Tilvaran Vessara";
  ASSERT_TRUE(registry.SetDword(platform::RegistryRoot::CurrentUser, key, "fullscreen", fullscreen ? 1 : 0));
  ASSERT_TRUE(registry.SetDword(platform::RegistryRoot::CurrentUser, key, "fullscreenwarning", 0));
}
