// One frame of the running game: the real game application, started as the
// program starts, plays a Classic or an Arcade game on the full 144-tile,
// 5-layer "TRADITIONAL" board with its effects running (the hint highlights
// pulsing, the tile cursor under the mouse, the clock or the timer bar), and
// the benchmark times the application's update and draw of the whole scene
// into the back buffer with a fixed 16 ms step; presenting is excluded. The
// "repaint" rows also repaint the board in every frame (the frame after a
// removal, an undo or a shuffle). peak_rss_MB is the game's peak resident
// memory at that point (VmHWM).
//
// Each screen and display format runs in its own child process over a
// temporary run folder linking the built content set (build/release/run, or
// TILVARAN_DATA). RGB565 is the game's full-screen display of 16 bits, 32-bit
// a window on a 32-bit desktop.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/app/FrameInfo.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/persist/GameSettings.h"
#include "game/play/Game.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/GameLoadingScene.h"
#include "game/scenes/PlayScene.h"
#include "game/views/GameView.h"
#include "platform/Backend.h"
#include "platform/Paths.h"
#include "platform/Window.h"

namespace fs = std::filesystem;

namespace {

std::string BuiltRunFolder() {
  if (const char* data = std::getenv("TILVARAN_DATA")) return data;
  return platform::ExecutableDir() + "/../run";
}

double PeakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

void Inject(platform::NativeEvent::Type type, int32_t x, int32_t y) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetDisplay() == nullptr) return;
  platform::NativeEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  e.button = 1;
  platform::InjectNativeEvent(app->GetDisplay()->GetHwnd(), e);
}

// The game application with a driver in its frame: loading, the menu, the
// game start, the effects; then the benchmarks run inside one frame.
class BenchApplication : public GameApplication {
 public:
  BenchApplication(int32_t mode, bool rgb565, std::string name)
      : mode_(mode), rgb565_(rgb565), name_(std::move(name)) {}

  // RGB565 is the game's own full-screen mode of 16 bits; 32 bits is a
  // window on the (simulated) 32-bit desktop.
  platform::HRESULT CreateDisplay(platform::HINSTANCE instance, platform::WNDPROC proc,
                                  int32_t) override {
    return GameApplication::CreateDisplay(instance, proc, rgb565_ ? 0 : 1);
  }

  void FrameTick() override {
    if (!closed_) Drive();
    GameApplication::FrameTick();
  }

 private:
  Game* RunningGame() const {
    PlayScene* play = dynamic_cast<PlayScene*>(FindScene("SCENE_PLAY"));
    return play != nullptr ? play->GetGame() : nullptr;
  }

  std::string SceneName() const {
    return GetCurrentScene() != nullptr ? GetCurrentScene()->GetSceneName() : "";
  }

  // The tile cursor: the mouse over the first free tile.
  void PointAtFreeTile(Game* game) {
    DynamicArray<Tile*> free;
    game->GetBoard()->CollectFreeTiles(free);
    if (free.Size() == 0) return;
    for (int32_t y = 0; y < 480; y += 2) {
      for (int32_t x = 0; x < 640; x += 2) {
        if (game->GetView()->HitTest(x, y) == free.ElementAt(0)) {
          Inject(platform::NativeEvent::MouseMove, x + 6, y + 6);
          return;
        }
      }
    }
  }

  void Close(const char* failure) {
    if (failure != nullptr) std::fprintf(stderr, "%s: %s\n", name_.c_str(), failure);
    closed_ = true;
    Inject(platform::NativeEvent::CloseRequest, 0, 0);
  }

  void Drive() {
    ++frames_;
    if (frames_ > 6000) return Close("the game did not reach its play state");
    Game* game = RunningGame();
    switch (phase_) {
      case 0: {  // Loading, then the click that opens the menu.
        auto* load = dynamic_cast<GameLoadingScene*>(FindScene("SCENE_LOAD"));
        if (load != nullptr && load->IsLoadingDone()) {
          Inject(platform::NativeEvent::MouseMove, 320, 240);
          Inject(platform::NativeEvent::ButtonDown, 320, 240);
          Inject(platform::NativeEvent::ButtonUp, 320, 240);
          phase_ = 1;
        }
        break;
      }
      case 1:  // The menu's fade-in, then the start dialog's setup.
        if (SceneName() == "SCENE_MENU" && ++wait_ > 40) {
          GameSetup setup;
          setup.mode = mode_;
          setup.difficulty = 1;
          setup.layoutName = "TRADITIONAL";
          setup.tileSetKey = "TILESET_CLASSIC";
          setup.tileSetLabel = "Classic tiles";
          auto* play = dynamic_cast<PlayScene*>(FindScene("SCENE_PLAY"));
          if (play == nullptr || play->PlayGame(setup) != 1) return Close("no game started");
          phase_ = 2;
          wait_ = 0;
        }
        break;
      case 2:  // The deal's build animation and the scene's fade-in.
        if (game != nullptr && game->GetState() == GAMESTATE_PLAY && ++wait_ > 90) {
          PointAtFreeTile(game);
          game->Hint();
          phase_ = 3;
          wait_ = 0;
        }
        break;
      case 3:
        if (++wait_ > 30) {
          Measure(game);
          Close(nullptr);
        }
        break;
    }
  }

  void Measure(Game* game) {
    Graphic* back = GetDisplay()->GetBackBuffer();
    auto* view = dynamic_cast<GameView*>(game->GetView());
    BoardView* boardView = view != nullptr ? view->GetBoardView() : nullptr;
    Layout* board = game->GetBoard();
    const int32_t bits = back->GetSurface()->GetDescription().pixelFormat.bitsPerPixel;
    auto run = [=](benchmark::State& state, bool repaint) {
      FrameInfo frame;
      frame.elapsedMilliseconds = 16;
      frame.timeStep = 0.016f;
      for (auto _ : state) {
        if (repaint && boardView != nullptr) boardView->SetChanged(1);
        UpdateAndDrawScene(back, frame);
        benchmark::ClobberMemory();
      }
      state.counters["tiles"] = board->GetTileCount();
      state.counters["layers"] = board->GetDepth();
      state.counters["bits"] = bits;
      state.counters["state_play"] = game->GetState() == GAMESTATE_PLAY;
      state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    };
    benchmark::RegisterBenchmark((name_ + "/ordinary").c_str(),
                                 [=](benchmark::State& s) { run(s, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name_ + "/repaint").c_str(),
                                 [=](benchmark::State& s) { run(s, true); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(nullptr);
  }

  int32_t mode_;
  bool rgb565_;
  std::string name_;
  int32_t phase_ = 0;
  int32_t wait_ = 0;
  int32_t frames_ = 0;
  bool closed_ = false;
};

[[noreturn]] void ExitNow(int code) {
  std::fflush(nullptr);
  _exit(code);
}

// Runs one screen in a child; returns its exit status.
int RunScreen(int32_t mode, bool rgb565) {
  const std::string name =
      std::string("GameFrame/") + (mode == 0 ? "Classic" : "Arcade") + (rgb565 ? "/RGB565" : "/32bit");
  char pattern[] = "/tmp/tilvaran_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = pattern;
  const std::string run = folder + "/run";
  std::error_code ec;
  fs::create_directories(run);
  for (const auto& entry : fs::directory_iterator(BuiltRunFolder(), ec)) {
    const std::string file = entry.path().filename().string();
    if (file == "tilvaran" || file == "savegames" || file == "game.log" ||
        file.rfind("tilvaran.cfg", 0) == 0) {
      continue;
    }
    fs::create_symlink(fs::canonical(entry.path()), run + "/" + file, ec);
  }
  fs::create_directories(folder + "/config");
  fs::create_directories(folder + "/runtime");
  fs::permissions(folder + "/runtime", fs::perms::owner_all);
  GameSettings* settings = CreateGameSettings(run + "/tilvaran.cfg");
  settings->AddProfile(new UserProfile("Bench", 3, 5, 0));
  settings->SelectProfile("Bench");
  settings->WriteSettings();
  DeleteGameSettings();

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TILVARAN_DATA", run.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    // The settings written into the run folder move into this player folder.
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    setenv("TILVARAN_FIXED_STEP", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("TILVARAN_SCRIPT");
    unsetenv("TILVARAN_DEPTH");
    SetExitFunction(ExitNow);
    SetApplication(new BenchApplication(mode, rgb565, name));
    char program[] = "tilvaran";
    char* argv[] = {program, nullptr};
    ExitNow(ProgramMain(1, argv));
  }
  int status = 1;
  waitpid(pid, &status, 0);
  fs::remove_all(folder, ec);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int failures = 0;
  for (bool rgb565 : {false, true}) {
    for (int32_t mode : {0, 1}) failures += RunScreen(mode, rgb565) != 0;
  }
  return failures == 0 ? 0 : 1;
}
