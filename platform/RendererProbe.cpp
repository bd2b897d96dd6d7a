// The renderer choice. The child copy is this executable started again with
// TILVARAN_GL_PROBE in its environment: before main runs, it makes a hidden
// OpenGL window on the same display, writes GL_RENDERER to its standard
// output and ends. The parent waits for it a few seconds at most; a child
// that fails, hangs or reports nothing means no renderer (the window's
// surface always works).
#include "platform/RendererProbe.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr const char* kProbeVariable = "TILVARAN_GL_PROBE";
constexpr int kProbeTimeoutMs = 5000;

// In the child: answers and ends without running anything else of the program.
bool AnswerProbeWhenAsked() {
  if (std::getenv(kProbeVariable) == nullptr) return false;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1,
                                          1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString =
        context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (name) std::printf("%s\n", reinterpret_cast<const char*>(name));
  }
  std::fflush(stdout);
  _exit(0);
}

[[maybe_unused]] const bool kAnsweredProbe = AnswerProbeWhenAsked();

bool HintSays(const char* hint, const char* value) {
  const char* set = SDL_GetHint(hint);
  return set && SDL_strcasecmp(set, value) == 0;
}

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Whether OpenGL can reach a graphics card at all: Mesa's drivers open a DRM
// device, NVIDIA's its control device. Without one (an X server without a
// card, a container) OpenGL is a software rasteriser, and nothing need be
// asked.
bool GraphicsDeviceOpenable() {
  if (const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE")) {
    if (*software && std::strcmp(software, "0") != 0 && SDL_strcasecmp(software, "false") != 0)
      return false;
  }
  if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (dirent* entry = readdir(dri)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, "renderD", 7) != 0 && std::strncmp(name, "card", 4) != 0) continue;
    const std::string path = std::string("/dev/dri/") + name;
    if (access(path.c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

}  // namespace

std::string AskGlRenderer(const char* videoDriver) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  std::vector<std::string> settings;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 &&
        std::strncmp(*e, kProbeVariable, std::strlen(kProbeVariable)) != 0)
      settings.emplace_back(*e);
  }
  settings.push_back(std::string(kProbeVariable) + "=1");
  settings.push_back(std::string("SDL_VIDEODRIVER=") + videoDriver);
  std::vector<char*> envp;
  for (std::string& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);
  char name[] = "tilvaran-gl-probe";
  char* argv[] = {name, nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Drivers may complain on their error output; the game's stays quiet.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return {};
  }
  std::string answer;
  bool complete = false;
  const long long deadline = NowMs() + kProbeTimeoutMs;
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      complete = n == 0;
      break;
    }
    answer.append(buffer, static_cast<size_t>(n));
    if (answer.size() > 4096) break;
  }
  close(out[0]);
  if (!complete) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete) return {};
  const size_t end = answer.find('\n');
  return end == std::string::npos ? std::string() : answer.substr(0, end);
}

bool IsSoftwareGlRenderer(const std::string& name) {
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

bool RendererDrawsOnHardware() {
  // What the player or the system asked for.
  if (HintSays(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0") ||
      HintSays(SDL_HINT_FRAMEBUFFER_ACCELERATION, "false") ||
      HintSays(SDL_HINT_FRAMEBUFFER_ACCELERATION, "software") ||
      HintSays(SDL_HINT_RENDER_DRIVER, "software"))
    return false;
  const char* video = SDL_GetCurrentVideoDriver();
  if (!video || std::strcmp(video, "dummy") == 0 || std::strcmp(video, "offscreen") == 0)
    return false;
  // Only OpenGL renderers draw on a card here; without one there is nothing to ask.
  bool openGl = false;
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) &&
        info.name && std::strncmp(info.name, "opengl", 6) == 0)
      openGl = true;
  }
  if (!openGl) return false;
  if (!GraphicsDeviceOpenable()) return false;
  const std::string name = AskGlRenderer(video);
  return !name.empty() && !IsSoftwareGlRenderer(name);
}

}  // namespace platform
