// present_unchanged: an SDL program that only hands its unchanged 640 x 480
// picture to the window every frame, the yardstick of the game's idle frame
// (tools/frame_cpu.sh runs both on the same display).
//
// The picture is written once into the window's own surface (SDL's
// framebuffer of the window, X shared memory, as the game uses it): a
// 640 x 480 window on the 32-bit desktop, or with --fullscreen at the centre
// of a desktop-sized full-screen window. Every frame polls the events, hands
// the picture's rectangle to the window (SDL_UpdateWindowSurfaceRects) and
// sleeps to the next 16 ms tick; nothing is copied or converted. With
// --sound an audio device plays silence through its own thread (as the
// game's mixer runs beside its frames). After 60 frames it measures the CPU
// time of the next --frames frames, of the main thread (the frame's own
// work) and of the whole process, and prints both per frame. With
// --no-update the picture is handed to the window once and never again:
// what a frame costs that only polls and sleeps, so that the difference to
// a run without it is what one window update costs (SDL's update waits for
// the X server's answer, XSync).
//
// Usage: present_unchanged [--fullscreen] [--sound] [--no-update] [--frames N]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void Paint(SDL_Surface* screen, const SDL_Rect& at) {
  SDL_FillRect(screen, nullptr, 0);
  if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
  for (int y = 0; y < at.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) +
                                          static_cast<ptrdiff_t>(at.y + y) * screen->pitch) + at.x;
    for (int x = 0; x < at.w; ++x)
      row[x] = SDL_MapRGB(screen->format, static_cast<Uint8>(x), static_cast<Uint8>(y), static_cast<Uint8>(x ^ y));
  }
  if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
}

void Silence(void*, Uint8* stream, int length) { std::memset(stream, 0, static_cast<size_t>(length)); }

}  // namespace

int main(int argc, char** argv) {
  bool fullscreen = false, sound = false, update = true;
  long frames = 1000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fullscreen") == 0) {
      fullscreen = true;
    } else if (std::strcmp(argv[i], "--sound") == 0) {
      sound = true;
    } else if (std::strcmp(argv[i], "--no-update") == 0) {
      update = false;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: %s [--fullscreen] [--sound] [--no-update] [--frames N]\n", argv[0]);
      return 2;
    }
  }
  if (frames < 1) frames = 1;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | (sound ? SDL_INIT_AUDIO : 0)) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioDeviceID audio = 0;
  if (sound) {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Silence;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio == 0) {
      std::fprintf(stderr, "audio: %s\n", SDL_GetError());
      return 1;
    }
    SDL_PauseAudioDevice(audio, 0);
  }
  SDL_Window* window = SDL_CreateWindow("present_unchanged", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640, 480, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (window == nullptr) {
    std::fprintf(stderr, "window: %s\n", SDL_GetError());
    return 1;
  }
  const Uint64 tick = SDL_GetPerformanceFrequency() * 16 / 1000;
  Uint64 next = SDL_GetPerformanceCounter();
  double mainStart = 0.0, processStart = 0.0;
  bool painted = false;
  SDL_Rect at{0, 0, 640, 480};
  for (long frame = 0; frame < 60 + frames; ++frame) {
    if (frame == 60) {
      mainStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
      processStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) frame = 60 + frames;
      if (event.type == SDL_WINDOWEVENT) painted = false;  // exposed, resized: written again
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) {
      std::fprintf(stderr, "window surface: %s\n", SDL_GetError());
      return 1;
    }
    if (!painted) {
      at = SDL_Rect{(screen->w - 640) / 2, (screen->h - 480) / 2, 640, 480};
      Paint(screen, at);
      SDL_UpdateWindowSurface(window);
      painted = true;
    } else if (update) {
      SDL_UpdateWindowSurfaceRects(window, &at, 1);
    }
    next += tick;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
    else next = now;
  }
  const double perFrame = 1000.0 / static_cast<double>(frames);
  std::printf("main thread %.3f ms, process %.3f ms CPU per frame (%ld frames)\n",
              (Seconds(CLOCK_THREAD_CPUTIME_ID) - mainStart) * perFrame,
              (Seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) * perFrame, frames);
  SDL_DestroyWindow(window);
  if (audio != 0) SDL_CloseAudioDevice(audio);
  SDL_Quit();
  return 0;
}
