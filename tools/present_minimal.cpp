// present_minimal: the least a program can do to show a 640 x 480 picture
// that does not change, frame after frame, through an SDL window's own
// surface: the yardstick for the game's idle frame (tools/frame_cpu.sh runs
// both on the same display).
//
// A window of 640 x 480 showing a 32-bit picture (XRGB8888), or with
// --fullscreen a desktop-sized full-screen window showing a 16-bit (RGB565)
// picture at its centre, as the game's two modes present. The surface is
// SDL's own framebuffer of the window (X shared memory), not a texture of a
// renderer, as the game uses it where a renderer would draw in software.
// Every frame polls
// the events, blits the picture into the window's surface (SDL converts the
// 16-bit one), updates the picture's rectangle and sleeps to the next 16 ms
// tick. After 60 frames it measures the CPU time (user + system, all
// threads) of the next --frames frames and prints it per frame.
//
// Usage: present_minimal [--fullscreen] [--frames N]
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A picture with something in every pixel (the copy's cost does not depend
// on what the pixels hold).
void Paint(SDL_Surface* picture) {
  SDL_LockSurface(picture);
  for (int y = 0; y < picture->h; ++y) {
    auto* row = static_cast<Uint8*>(picture->pixels) + static_cast<ptrdiff_t>(y) * picture->pitch;
    for (int x = 0; x < picture->w; ++x) {
      const Uint32 value = SDL_MapRGB(picture->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                                      static_cast<Uint8>(x ^ y));
      if (picture->format->BytesPerPixel == 4) reinterpret_cast<Uint32*>(row)[x] = value;
      else reinterpret_cast<Uint16*>(row)[x] = static_cast<Uint16>(value);
    }
  }
  SDL_UnlockSurface(picture);
}

}  // namespace

int main(int argc, char** argv) {
  bool fullscreen = false;
  long frames = 1000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullscreen = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--fullscreen] [--frames N]\n", argv[0]);
      return 2;
    }
  }
  if (frames < 1) frames = 1;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("present_minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640, 480, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(
      0, 640, 480, fullscreen ? 16 : 32, fullscreen ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
  if (window == nullptr || picture == nullptr) {
    std::fprintf(stderr, "window or picture: %s\n", SDL_GetError());
    return 1;
  }
  Paint(picture);
  const Uint64 tick = SDL_GetPerformanceFrequency() * 16 / 1000;
  Uint64 next = SDL_GetPerformanceCounter();
  double start = 0.0;
  bool cleared = false;
  for (long frame = 0; frame < 60 + frames; ++frame) {
    if (frame == 60) start = CpuSeconds();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) frame = 60 + frames;
      if (event.type == SDL_WINDOWEVENT) cleared = false;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) {
      std::fprintf(stderr, "window surface: %s\n", SDL_GetError());
      return 1;
    }
    SDL_Rect at{(screen->w - 640) / 2, (screen->h - 480) / 2, 640, 480};
    if (!cleared) SDL_FillRect(screen, nullptr, 0);
    SDL_BlitSurface(picture, nullptr, screen, &at);
    if (!cleared) SDL_UpdateWindowSurface(window);
    else SDL_UpdateWindowSurfaceRects(window, &at, 1);
    cleared = true;
    next += tick;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
    else next = now;
  }
  const double used = CpuSeconds() - start;
  std::printf("%.3f ms CPU per frame (%ld frames; %.2f s CPU)\n", used * 1000.0 / static_cast<double>(frames),
              frames, used);
  SDL_FreeSurface(picture);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
