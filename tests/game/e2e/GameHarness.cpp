// The end-to-end harness: the real game in a forked child, played by steps.
#include "GameHarness.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/display/DisplayWindow.h"
#include "engine/gui/Container.h"
#include "engine/io/RegistrySettings.h"
#include "../board/Solver.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/play/Game.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/PlayScene.h"
#include "game/views/GameView.h"
#include "platform/Backend.h"
#include "platform/Window.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

std::string BuiltRunFolder() {
  char buf[4096];
  const std::string cwd = getcwd(buf, sizeof buf) ? buf : ".";
  return cwd + "/../run";
}

// The player's files, by the first part of their name.
bool IsPlayerFile(const std::string& name) {
  const std::string first = name.substr(0, name.find('/'));
  return first == "savegames" || first == "game.log" || first == "ads" ||
         first.rfind("tilvaran.cfg", 0) == 0;
}

}  // namespace

RunFolder::RunFolder() {
  char pattern[] = "/tmp/tilvaran_e2e_XXXXXX";
  char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  for (const auto& entry : fs::directory_iterator(BuiltRunFolder())) {
    const std::string name = entry.path().filename().string();
    if (name == "tilvaran" || IsPlayerFile(name)) continue;
    fs::create_symlink(fs::canonical(entry.path()), path_ + "/" + name);
  }
  fs::create_directories(PlayerFolder());
  fs::create_directories(path_ + "/config");
  fs::create_directories(path_ + "/runtime");
  fs::permissions(path_ + "/runtime", fs::perms::owner_all);
  fs::create_directories(path_ + "/captures");
}

RunFolder::~RunFolder() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  if (std::getenv("TILVARAN_KEEP_E2E") == nullptr) fs::remove_all(path_, ec);
}

std::string RunFolder::File(const std::string& name) const {
  return (IsPlayerFile(name) ? PlayerFolder() : path_) + "/" + name;
}

std::string RunFolder::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool RunFolder::Exists(const std::string& name) const { return fs::exists(File(name)); }

void RunFolder::Write(const std::string& name, const std::string& bytes) const {
  fs::create_directories(fs::path(File(name)).parent_path());
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

void RunFolder::Remove(const std::string& name) const {
  std::error_code ec;
  fs::remove_all(File(name), ec);
}

// --- Player -----------------------------------------------------------------

Application* Player::App() const { return GetApplication(); }

std::string Player::SceneName() const {
  Application* app = App();
  if (app == nullptr || app->GetCurrentScene() == nullptr) return "";
  return app->GetCurrentScene()->GetSceneName();
}

Component* Player::Find(const std::string& name) const {
  Application* app = App();
  if (app == nullptr || app->GetCurrentScene() == nullptr) return nullptr;
  Component* found = FindComponentByName(app->GetCurrentScene(), name);
  Game* game = RunningGame();
  if (found == nullptr && game != nullptr && game->GetView() != nullptr) {
    found = FindComponentByName(game->GetView()->GetViewComponent(), name);
  }
  return found;
}

Game* Player::RunningGame() const {
  Application* app = App();
  if (app == nullptr) return nullptr;
  PlayScene* play = dynamic_cast<PlayScene*>(app->FindScene("SCENE_PLAY"));
  return play != nullptr ? play->GetGame() : nullptr;
}

bool Player::TileScreenPosition(Tile* tile, int32_t& x, int32_t& y) const {
  Game* game = RunningGame();
  if (game == nullptr || game->GetView() == nullptr || tile == nullptr) return false;
  // The centre of the points where the view's hit test names the tile.
  int64_t sx = 0, sy = 0, n = 0;
  for (int32_t py = 0; py < 480; py += 3) {
    for (int32_t px = 0; px < 640; px += 3) {
      if (game->GetView()->HitTest(px, py) == tile) {
        sx += px;
        sy += py;
        ++n;
      }
    }
  }
  if (n == 0) return false;
  x = static_cast<int32_t>(sx / n);
  y = static_cast<int32_t>(sy / n);
  return game->GetView()->HitTest(x, y) == tile;
}

// Bounded, so that a hard deal costs a fraction of a second; when the solver
// gives up the harness plays greedily and shuffles when it gets stuck.
constexpr int64_t kSolverNodes = 150000;

bool Player::FindFreePair(Tile*& a, Tile*& b) const {
  Game* game = RunningGame();
  if (game == nullptr || game->GetBoard() == nullptr) return false;
  const Layout& board = *game->GetBoard();
  DynamicArray<Tile*> free;
  board.CollectFreeTiles(free);
  auto isFree = [&](Tile* t) { return free.IndexOf(t) >= 0; };
  // Follow a complete clearing found by the solver; solve again when the
  // board went another way (a shuffle, an undo, a new level).
  if (plan_.empty() || !isFree(plan_.front().first) || !isFree(plan_.front().second)) {
    plan_.clear();
    SolveResult solution = SolveBoard(board, kSolverNodes);
    if (solution.solved) {
      std::vector<Tile*> byIndex;
      TileIterator it(board);
      while (it.HasNext()) byIndex.push_back(it.Next());
      for (const auto& move : solution.moves) {
        plan_.emplace_back(byIndex[static_cast<size_t>(move.first)],
                           byIndex[static_cast<size_t>(move.second)]);
      }
    }
  }
  if (!plan_.empty() && isFree(plan_.front().first) && isFree(plan_.front().second)) {
    a = plan_.front().first;
    b = plan_.front().second;
    plan_.erase(plan_.begin());
    return true;
  }
  plan_.clear();
  for (uint32_t i = 0; i < free.Size(); ++i) {
    for (uint32_t j = i + 1; j < free.Size(); ++j) {
      if (game->TilesMatch(free.ElementAt(i), free.ElementAt(j))) {
        a = free.ElementAt(i);
        b = free.ElementAt(j);
        return true;
      }
    }
  }
  return false;
}

namespace {

void Inject(platform::NativeEvent::Type type, int32_t x, int32_t y, int button = 1) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetDisplay() == nullptr) return;
  platform::NativeEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  e.button = button;
  platform::InjectNativeEvent(app->GetDisplay()->GetHwnd(), e);
}

}  // namespace

void Player::Move(int32_t x, int32_t y) { Inject(platform::NativeEvent::MouseMove, x, y); }
void Player::Down(int32_t x, int32_t y) {
  Move(x, y);
  Inject(platform::NativeEvent::ButtonDown, x, y);
}
void Player::Up(int32_t x, int32_t y) {
  Move(x, y);
  Inject(platform::NativeEvent::ButtonUp, x, y);
}
void Player::Key(uint32_t virtualKey) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetDisplay() == nullptr) return;
  platform::NativeEvent e;
  e.type = platform::NativeEvent::KeyDown;
  e.key = virtualKey;
  platform::InjectNativeEvent(app->GetDisplay()->GetHwnd(), e);
  e.type = platform::NativeEvent::KeyUp;
  platform::InjectNativeEvent(app->GetDisplay()->GetHwnd(), e);
}
void Player::Char(char c) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetDisplay() == nullptr) return;
  platform::NativeEvent e;
  e.type = platform::NativeEvent::Text;
  e.text = std::string(1, c);
  platform::InjectNativeEvent(app->GetDisplay()->GetHwnd(), e);
}
void Player::Close() { Inject(platform::NativeEvent::CloseRequest, 0, 0); }

void Player::Note(const std::string& line) { lines_.push_back(line); }
void Player::Fail(const std::string& line) {
  ++failures;
  lines_.push_back("FAIL " + line);
}

// --- The child ----------------------------------------------------------------

namespace {

std::vector<Step>* g_steps = nullptr;
Player* g_player = nullptr;
size_t g_next = 0;
bool g_closed = false;
uint32_t g_framesSinceClose = 0;
uint32_t g_frameLimit = 0;
std::string g_report;
// The child's frame count, in memory shared with the parent's watchdog.
std::atomic<uint32_t>* g_framesSeen = nullptr;

void WriteReport() {
  std::ofstream out(g_report, std::ios::trunc);
  for (const std::string& line : g_player->Lines()) out << line << "\n";
  out << "STEPS " << g_next << "/" << g_steps->size() << "\n";
}

class HarnessApplication : public GameApplication {
 public:
  void FrameTick() override {
    g_framesSeen->store(GetFrameCounter());
    g_player->SetFrame(GetFrameCounter());
    if (!g_closed) {
      if (g_next < g_steps->size() && g_player->failures == 0) {
        if ((*g_steps)[g_next](*g_player)) ++g_next;
      } else {
        g_closed = true;
        WriteReport();
        g_player->Close();
      }
      if (GetFrameCounter() > g_frameLimit && !g_closed) {
        g_player->Fail("frame limit reached");
        g_closed = true;
        WriteReport();
        g_player->Close();
      }
    } else if (++g_framesSinceClose % 100 == 0) {
      // The close kept the window (the game could not be saved): closed again.
      g_player->Close();
    }
    GameApplication::FrameTick();
  }
};

[[noreturn]] void ExitNow(int code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace

Step SendSignal(int signal) {
  return [signal](Player&) {
    if (signal == SIGKILL) {
      WriteReport();
      std::fflush(nullptr);
    }
    kill(getpid(), signal);
    return true;
  };
}

int RunGame(const RunFolder& folder, std::vector<Step> steps, uint32_t frameLimit) {
  void* shared = mmap(nullptr, sizeof(std::atomic<uint32_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) throw std::runtime_error("mmap failed");
  g_framesSeen = new (shared) std::atomic<uint32_t>(0);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("TILVARAN_DATA", folder.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.File("runtime").c_str(), 1);
    setenv("TILVARAN_CAPTURE", folder.File("captures").c_str(), 1);
    setenv("TILVARAN_FIXED_STEP", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Sound is off unless a test asks for SDL's disk driver (every sound
    // loaded and mixed into a file).
    const char* audio = std::getenv("TILVARAN_E2E_AUDIODRIVER");
    setenv("SDL_AUDIODRIVER", audio != nullptr ? audio : "dummy", 1);
    unsetenv("TILVARAN_SCRIPT");
    static Player player;
    g_player = &player;
    g_steps = &steps;
    g_frameLimit = frameLimit;
    g_report = folder.File("report.txt");
    SetExitFunction(ExitNow);
    SetApplication(new HarnessApplication());
    char program[] = "tilvaran";
    char* argv[] = {program, nullptr};
    const int code = ProgramMain(1, argv);
    if (!g_closed) WriteReport();
    // What the program's exit does and _exit skips: the registry settings
    // are written back.
    try {
      GetRegistrySettings()->Save();
    } catch (...) {
    }
    ExitNow(code);
  }
  // The watchdog: frames, not time, bound the run; only a child whose
  // frames stop is killed.
  uint32_t frame = 0;
  auto progress = std::chrono::steady_clock::now();
  int result = -1;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (g_framesSeen->load() != frame) {
      frame = g_framesSeen->load();
      progress = now;
    } else if (now - progress > std::chrono::seconds(kHangSeconds)) {
      std::fprintf(stderr, "the game hangs in frame %u: killed\n", frame);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  munmap(shared, sizeof(std::atomic<uint32_t>));
  g_framesSeen = nullptr;
  return result;
}

// --- Steps --------------------------------------------------------------------

Step WaitUntil(const std::string& what, std::function<bool(Player&)> cond, uint32_t maxFrames) {
  auto start = std::make_shared<uint32_t>(0);
  return [=](Player& p) {
    if (*start == 0) *start = p.Frame() + 1;
    if (cond(p)) return true;
    if (p.Frame() + 1 - *start > maxFrames) {
      p.Fail("timed out waiting for " + what + " (scene " + p.SceneName() + ")");
      return true;
    }
    return false;
  };
}

Step WaitFrames(uint32_t frames) {
  auto left = std::make_shared<uint32_t>(frames);
  return [=](Player&) { return (*left)-- == 0; };
}

Step WaitForScene(const std::string& scene, uint32_t maxFrames) {
  return WaitUntil("scene " + scene, [scene](Player& p) { return p.SceneName() == scene; },
                   maxFrames);
}

Step ClickAt(int32_t x, int32_t y) {
  auto phase = std::make_shared<int>(0);
  return [=](Player& p) {
    switch ((*phase)++) {
      case 0:
        p.Move(x, y);
        return false;
      case 1:
        p.Down(x, y);
        return false;
      default:
        p.Up(x, y);
        return true;
    }
  };
}

namespace {

Step ClickOnComponent(const std::string& name, std::function<Component*(Player&)> find,
                      uint32_t maxFrames) {
  auto click = std::make_shared<Step>();
  auto waited = std::make_shared<uint32_t>(0);
  return [=](Player& p) {
    if (!*click) {
      Container* c = dynamic_cast<Container*>(find(p));
      if (c == nullptr) {
        if (++*waited > maxFrames) {
          p.Fail("no component " + name + " in scene " + p.SceneName());
          return true;
        }
        return false;
      }
      *click = ClickAt(c->GetScreenX() + c->GetWidth() / 2, c->GetScreenY() + c->GetHeight() / 2);
    }
    return (*click)(p);
  };
}

}  // namespace

Step ClickOn(const std::string& name, uint32_t maxFrames) {
  return ClickOnComponent(name, [name](Player& p) { return p.Find(name); }, maxFrames);
}

Step ClickOnId(int32_t id, uint32_t maxFrames) {
  return ClickOnComponent(
      "#" + std::to_string(id),
      [id](Player& p) {
        Scene* scene = p.App() != nullptr ? p.App()->GetCurrentScene() : nullptr;
        Component* found = scene != nullptr ? FindComponentByID(scene, id) : nullptr;
        // The running game draws its view itself: the view is no child.
        Game* game = p.RunningGame();
        if (found == nullptr && game != nullptr && game->GetView() != nullptr) {
          found = FindComponentByID(game->GetView()->GetViewComponent(), id);
        }
        return found;
      },
      maxFrames);
}

Step Do(std::function<void(Player&)> action) {
  return [=](Player& p) {
    action(p);
    return true;
  };
}

Step Capture(const RunFolder& folder, const std::string& name) {
  const std::string path = folder.File("captures/" + name + ".png");
  return Do([name, path](Player& p) {
    std::string error;
    if (!platform::CapturePicture(path, &error)) p.Fail("capture " + name + ": " + error);
  });
}

void KeepCaptures(const RunFolder& folder, const std::string& prefix) {
  const char* keep = std::getenv("TILVARAN_KEEP_CAPTURES");
  if (keep == nullptr) return;
  std::error_code ec;
  fs::create_directories(keep, ec);
  for (const auto& entry : fs::directory_iterator(folder.File("captures"))) {
    fs::copy_file(entry.path(), std::string(keep) + "/" + prefix + entry.path().filename().string(),
                  fs::copy_options::overwrite_existing, ec);
  }
}

Step InOrder(std::vector<Step> steps) {
  auto all = std::make_shared<std::vector<Step>>(std::move(steps));
  auto next = std::make_shared<size_t>(0);
  return [all, next](Player& p) {
    if (*next < all->size() && (*all)[*next](p)) ++*next;
    return *next >= all->size();
  };
}

}  // namespace e2e

namespace e2e {

Step PlayPairs(uint32_t pairs, uint32_t maxFrames) {
  struct State {
    uint32_t removed = 0;
    uint32_t frames = 0;
    int phase = 0;
    int wait = 0;
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    int32_t tilesBefore = 0;
    int shuffles = 0;
    int outOfPlay = 0;
    Step shuffle;
  };
  auto s = std::make_shared<State>();
  return [=](Player& p) {
    Game* game = p.RunningGame();
    if (++s->frames > maxFrames) {
      p.Fail("pairs took too long");
      return true;
    }
    if (game == nullptr && s->phase == 6 && s->tilesBefore == 2 && pairs == 0) {
      // The last pair ended the game and it has left the screen already.
      p.Note("PAIRS " + std::to_string(s->removed + 1));
      return true;
    }
    if (game == nullptr) {
      p.Fail("no running game after " + std::to_string(s->removed) + " pairs (scene " +
             p.SceneName() + ")");
      return true;
    }
    if (s->wait > 0) {
      --s->wait;
      return false;
    }
    switch (s->phase) {
      case 0: {  // choose a pair
        if (game->GetState() != GAMESTATE_PLAY) {
          // A shuffle (and the board's build) empties the board for a moment
          // and places the tiles back one by one: that is no cleared board.
          const int32_t state = game->GetState();
          const bool rebuilding = state == GAMESTATE_PREPLAY || state == GAMESTATE_SHUFFLEOUT ||
                                  state == GAMESTATE_SHUFFLEIN;
          if (pairs == 0 && !rebuilding && game->GetBoard()->GetTileCount() == 0) {
            p.Note("PAIRS " + std::to_string(s->removed));
            return true;
          }
          if (++s->outOfPlay > 1200) {
            p.Fail("the game stays out of play (state " + std::to_string(game->GetState()) + ")");
            return true;
          }
          return false;
        }
        s->outOfPlay = 0;
        if ((pairs != 0 && s->removed >= pairs) || game->GetBoard()->GetTileCount() == 0) {
          return true;
        }
        Tile* a = nullptr;
        Tile* b = nullptr;
        if (!p.FindFreePair(a, b)) {
          // Stuck after greedy moves: the shuffle button deals the rest anew.
          if (++s->shuffles > 20) {
            p.Fail("no free pair on the board");
            return true;
          }
          s->shuffle = ClickOnId(GAMEBUTTON_SHUFFLE);
          s->phase = 10;
          return false;
        }
        if (!p.TileScreenPosition(a, s->ax, s->ay) || !p.TileScreenPosition(b, s->bx, s->by)) {
          p.Fail("a free tile cannot be hit on the screen");
          return true;
        }
        s->tilesBefore = game->GetBoard()->GetTileCount();
        p.Move(s->ax, s->ay);
        s->phase = 1;
        return false;
      }
      case 1:
        p.Down(s->ax, s->ay);
        s->phase = 2;
        return false;
      case 2:
        p.Up(s->ax, s->ay);
        s->phase = 3;
        return false;
      case 3:
        p.Move(s->bx, s->by);
        s->phase = 4;
        return false;
      case 4:
        p.Down(s->bx, s->by);
        s->phase = 5;
        return false;
      case 5:
        p.Up(s->bx, s->by);
        s->phase = 6;
        s->wait = 2;
        return false;
      case 10:  // shuffling
        if (s->shuffle(p)) {
          s->phase = 0;
          s->wait = 5;
        }
        return false;
      default:
        if (game->GetBoard()->GetTileCount() != s->tilesBefore - 2) {
          p.Fail("a clicked pair was not removed");
          return true;
        }
        ++s->removed;
        s->phase = 0;
        return false;
    }
  };
}

Step WaitForGameState(int32_t state, uint32_t maxFrames) {
  return WaitUntil("game state " + std::to_string(state),
                   [state](Player& p) {
                     return p.RunningGame() != nullptr && p.RunningGame()->GetState() == state;
                   },
                   maxFrames);
}

}  // namespace e2e
