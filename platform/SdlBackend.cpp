// The SDL2 backend: video that starts with the first window (or the first
// question about the desktop), the windows it makes, reshapes and places,
// the clock and the cursors. The rest of it is in SdlEvents.cpp (input),
// SdlPresent.cpp (pictures), SdlBoxes.cpp (message boxes) and SdlXErrors.cpp
// (the X server going away); SdlBackendInternal.h holds what they share.
#include "platform/SdlBackend.h"

#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/RendererProbe.h"
#include "platform/SdlBackendInternal.h"

namespace platform {
namespace sdl_detail {

SdlBackend::~SdlBackend() {
  if (forgotten_) return;
  for (auto& [id, w] : windows_) Release(w);
  for (auto& [kind, cursor] : cursors_) SDL_FreeCursor(cursor);
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t SdlBackend::NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void SdlBackend::SleepMs(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

bool SdlBackend::OpenDisplay(std::string* error) {
  if (VideoUp()) return true;
  if (error) *error = videoError_;
  return false;
}

int SdlBackend::HeldModifiers() {
  if (!videoUp_) return 0;
  const SDL_Keymod mod = SDL_GetModState();
  return ((mod & KMOD_SHIFT) ? kShift : 0) | ((mod & KMOD_CTRL) ? kControl : 0) |
         ((mod & KMOD_ALT) ? kAlt : 0);
}

int SdlBackend::DesktopDepth() {
  const SDL_DisplayMode mode = Desktop();
  const int bytes = mode.format ? SDL_BYTESPERPIXEL(mode.format) : 4;
  return bytes * 8;
}

int SdlBackend::CreateNativeWindow(const NativeWindowSpec& spec) {
  if (!VideoUp()) return 0;
  SdlWindow w;
  w.window = SDL_CreateWindow(spec.title.c_str(), PositionOf(spec.x), PositionOf(spec.y),
                              spec.width, spec.height, FlagsOf(spec) | SDL_WINDOW_HIDDEN);
  if (!w.window) {
    std::fprintf(stderr, "tilvaran: cannot create a window: %s\n", SDL_GetError());
    return 0;
  }
  if (useRenderer_ < 0) useRenderer_ = RendererDrawsOnHardware() ? 1 : 0;
  if (useRenderer_) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (!w.renderer || DrawsInSoftware(w.renderer)) {
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    w.renderer = nullptr;
    // The window's own surface, not one that SDL draws with a renderer.
    // It is made with the first picture: a window that replaces another
    // (a switch to or from full screen) gets its memory (X shared memory,
    // as large as the screen in full screen) only once the surfaces of
    // the mode it leaves are gone. The first window of the run is checked
    // at once, so that a display the game cannot draw on ends it here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!checkedSurface_ && !SDL_GetWindowSurface(w.window)) {
      std::fprintf(stderr, "tilvaran: cannot draw into the window: %s\n", SDL_GetError());
      SDL_DestroyWindow(w.window);
      return 0;
    }
    checkedSurface_ = true;
  }
  if (spec.icon && spec.icon->width > 0 && spec.icon->height > 0) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(spec.icon->pixels.data()), spec.icon->width, spec.icon->height, 32,
        spec.icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
      SDL_SetWindowIcon(w.window, icon);
      SDL_FreeSurface(icon);
    }
  }
  w.clientWidth = spec.width;
  w.clientHeight = spec.height;
  const int id = static_cast<int>(SDL_GetWindowID(w.window));
  windows_[id] = w;
  return id;
}

void SdlBackend::DestroyNativeWindow(int id) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  Release(it->second);
  windows_.erase(it);
}

void SdlBackend::ShowNativeWindow(int id, bool visible) {
  if (SdlWindow* w = Get(id)) visible ? SDL_ShowWindow(w->window) : SDL_HideWindow(w->window);
}

void SdlBackend::MinimizeNativeWindow(int id) {
  if (SdlWindow* w = Get(id)) SDL_MinimizeWindow(w->window);
}

void SdlBackend::RestoreNativeWindow(int id) {
  if (SdlWindow* w = Get(id)) SDL_RestoreWindow(w->window);
}

void SdlBackend::RaiseNativeWindow(int id) {
  if (SdlWindow* w = Get(id)) SDL_RaiseWindow(w->window);
}

void SdlBackend::SetNativeTitle(int id, const std::string& title) {
  if (SdlWindow* w = Get(id)) SDL_SetWindowTitle(w->window, title.c_str());
}

void SdlBackend::ReshapeNativeWindow(int id, const NativeWindowSpec& spec) {
  SdlWindow* w = Get(id);
  if (!w) return;
  w->clientWidth = spec.width;
  w->clientHeight = spec.height;
  w->clear = true;
  w->checkPointer = true;
  const bool isFull = (SDL_GetWindowFlags(w->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (spec.fullscreen != isFull)
    SDL_SetWindowFullscreen(w->window, spec.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!spec.fullscreen) {
    SDL_SetWindowBordered(w->window, spec.popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(w->window, spec.resizable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(w->window, spec.width, spec.height);
    PlaceClient(*w, spec.x, spec.y);
  }
}

void SdlBackend::SetCursor(CursorKind kind) {
  if (!videoUp_) return;
  SDL_Cursor*& cursor = cursors_[kind];
  if (!cursor) cursor = SDL_CreateSystemCursor(SystemCursor(kind));
  if (cursor) SDL_SetCursor(cursor);
}

SDL_SystemCursor SdlBackend::SystemCursor(CursorKind kind) {
  switch (kind) {
    case CursorKind::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorKind::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case CursorKind::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case CursorKind::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

bool SdlBackend::DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current: ask OpenGL for its renderer's name.
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
  return name && IsSoftwareGlRenderer(name);
}

void SdlBackend::PlaceClient(SdlWindow& w, int x, int y) {
  const int wantX = PositionOf(x), wantY = PositionOf(y);
  SDL_SetWindowPosition(w.window, wantX, wantY);
  if (!x11_ || wantX != x || wantY != y) return;
  int atX = x, atY = y;
  SDL_GetWindowPosition(w.window, &atX, &atY);
  const int dx = atX - x, dy = atY - y;
  if ((dx == 0 && dy == 0) || std::abs(dx) > kMaxFrameOffset || std::abs(dy) > kMaxFrameOffset) return;
  SDL_SetWindowPosition(w.window, x - dx, y - dy);
}

Uint32 SdlBackend::FlagsOf(const NativeWindowSpec& spec) {
  Uint32 flags = 0;
  if (spec.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  else if (spec.popup) flags |= SDL_WINDOW_BORDERLESS;
  if (spec.resizable && !spec.fullscreen) flags |= SDL_WINDOW_RESIZABLE;
  return flags;
}

bool SdlBackend::VideoUp() {
  if (videoUp_) return true;
  if (triedVideo_) return false;
  triedVideo_ = true;
  // Closing the window is the window's own close request; SDL's quit event
  // then comes only from outside (SIGINT, SIGTERM, the session ending).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!chosen || !*chosen) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
      videoError_ = "No display: set DISPLAY or WAYLAND_DISPLAY (or SDL_VIDEODRIVER)";
      return false;
    }
    // Over an empty SDL_VIDEODRIVER too.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_OVERRIDE);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    videoError_ = std::string("No display: ");
    if (chosen && *chosen) {
      videoError_ += "the video driver \"" + std::string(chosen) + "\" does not start (";
    } else {
      const char* x11 = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      videoError_ += "cannot open DISPLAY=" + std::string(x11 ? x11 : "") +
                     " or WAYLAND_DISPLAY=" + std::string(wayland ? wayland : "") + " (";
    }
    videoError_ += std::string(SDL_GetError()) + ")";
    return false;
  }
  videoUp_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  x11_ = driver && std::strcmp(driver, "x11") == 0;
  if (x11_) CatchLostXConnection();
  SDL_StartTextInput();
  return true;
}

SDL_DisplayMode SdlBackend::Desktop() {
  SDL_DisplayMode mode{};
  if (VideoUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) return mode;
  mode.w = 1024;
  mode.h = 768;
  mode.format = SDL_PIXELFORMAT_RGB888;
  return mode;
}

void SdlBackend::Release(SdlWindow& w) {
  if (w.picture) SDL_FreeSurface(w.picture);
  if (w.converted) SDL_FreeSurface(w.converted);
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = SdlWindow();
}

}  // namespace sdl_detail

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<sdl_detail::SdlBackend>(); }

}  // namespace platform
