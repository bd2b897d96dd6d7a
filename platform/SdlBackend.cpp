// The SDL2 backend. Video starts with the first window (or the first question
// about the desktop). Each window has a renderer and one streaming texture of
// the presented picture's size and pixel format, or, where a renderer would
// draw in software anyway (decided before one is made, RendererProbe.h), no
// renderer: the picture is copied straight into the window's surface, with
// no clearing of the whole window every frame; unscaled, only the parts of
// rows that differ from the last picture are written and updated. The
// picture is drawn scaled by the largest whole factor that fits the window,
// centred on black, or, when even factor 1 does not fit, scaled down with
// its aspect kept. Mouse positions are mapped back through the same
// rectangle into client coordinates.
#include "platform/SdlBackend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/BoxDisplayWatch.h"
#include "platform/MessageText.h"
#include "platform/RendererProbe.h"
#include "platform/Window.h"

namespace platform {
namespace {

UINT VirtualKey(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<UINT>('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<UINT>('0' + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<UINT>(sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<UINT>(sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

// UTF-8 to one byte per character; characters above 0xFF are dropped.
std::string ToLatin1(const char* utf8) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t c = *p;
    int extra = 0;
    if (c >= 0xF0) { c &= 0x07; extra = 3; }
    else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
    else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
    else if (c >= 0x80) { ++p; continue; }
    ++p;
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
    if (c <= 0xFF) out += static_cast<char>(c);
  }
  return out;
}

// One row of RGB565 (green of 6 bits) or RGB555 pixels as XRGB8888, each
// channel's high bits repeated into its low ones (PicturePixelToRgb).
template <int kGreenBits>
void RowTo32(const uint16_t* from, uint32_t* to, int count) {
  constexpr int kRedShift = 5 + kGreenBits;
  int x = 0;
#if defined(__SSE2__)
  const __m128i five = _mm_set1_epi16(31), green = _mm_set1_epi16((1 << kGreenBits) - 1);
  for (; x + 7 < count; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    __m128i r = _mm_and_si128(_mm_srli_epi16(v, kRedShift), five);
    __m128i g = _mm_and_si128(_mm_srli_epi16(v, 5), green);
    __m128i b = _mm_and_si128(v, five);
    r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    g = _mm_or_si128(_mm_slli_epi16(g, 8 - kGreenBits), _mm_srli_epi16(g, 2 * kGreenBits - 8));
    b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_unpacklo_epi16(gb, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), _mm_unpackhi_epi16(gb, r));
  }
#endif
  const PictureFormat format = kGreenBits == 6 ? PictureFormat::Rgb565 : PictureFormat::Rgb555;
  for (; x < count; ++x) to[x] = PicturePixelToRgb(format, from[x]);
}

// A row of a 16-bit picture of the format (RGB565, else RGB555) as XRGB8888.
void Row16To32(Uint32 format, const uint16_t* from, uint32_t* to, int count) {
  if (format == SDL_PIXELFORMAT_RGB565) RowTo32<6>(from, to, count);
  else RowTo32<5>(from, to, count);
}

namespace box_signals {
void EndTheBox();
}  // namespace box_signals

// The process that installed the X error handlers. SDL shows message boxes
// from a child process with a connection of its own; an X error there ends
// just that process, as Xlib's own handlers would.
pid_t g_xOwner = 0;

// Xlib ends the process with exit() when its I/O error handler returns (the
// X server went away), and exit handlers would then call into SDL and X on
// the dead connection. Ours hands over to DisplayConnectionLost, which never
// returns into Xlib.
int OnXConnectionLost(void* /*display*/) {
  if (getpid() != g_xOwner) _exit(1);
  // On the thread that watches the connection while a box waits: the box
  // ends first (its process holds the lock), then the loss is handled here,
  // while the main thread waits for this one.
  if (BoxDisplayWatch::OnWatchThread()) box_signals::EndTheBox();
  DisplayConnectionLost(DisplayLoss::ConnectionEnded);
}

// A request the X server refused and that no temporary handler of SDL's
// expected: in practice one on our window after another client destroyed it.
// Xlib's default handler would exit() with the game unsaved; like a lost
// connection this saves through the inert backend, so no further request
// reaches the broken window.
int OnXRequestRefused(void* /*display*/, void* /*error*/) {
  if (getpid() != g_xOwner) _exit(1);
  if (BoxDisplayWatch::OnWatchThread()) box_signals::EndTheBox();
  DisplayConnectionLost(DisplayLoss::WindowRefused);
}

// Installs the handlers in the libX11 that SDL loaded (SDL loads it at run
// time; the program is not linked with it). They take the place of the
// process-wide ones (Xlib's default, or SDL's, which ends in it); SDL's
// temporary handlers around single requests put ours back when done.
void CatchLostXConnection() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  g_xOwner = getpid();
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler")))
    set(&OnXConnectionLost);
  using ErrorHandler = int (*)(void*, void*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler")))
    set(&OnXRequestRefused);
  dlclose(x11);
}

// SDL shows a message box from a child process and waits for it, and its
// own SIGTERM and SIGINT handlers only queue a quit event that is read after
// the box. So while a box waits, these signals end the box (its process gets
// SIGTERM) before SDL's handler sees them, and every later box is answered at
// once with its default: a request to end is never held up by a box.
namespace box_signals {

constexpr int kMaxChildren = 64;
pid_t g_owner = 0;
char g_childrenFile[64];
pid_t g_before[kMaxChildren];
int g_beforeCount = 0;
struct sigaction g_previous[2];  // SIGTERM, SIGINT
volatile sig_atomic_t g_endRequested = 0;

// The child processes of the main thread, read with system calls only (a
// signal handler uses it).
int Children(pid_t* out) {
  const int fd = open(g_childrenFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text);
  close(fd);
  int count = 0;
  pid_t value = 0;
  for (ssize_t i = 0; i < n && count < kMaxChildren; ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
    } else if (value > 0) {
      out[count++] = value;
      value = 0;
    }
  }
  return count;
}

// Ends the process that shows the box: the children of the main thread that
// were not there before the box.
void EndTheBox() {
  pid_t now[kMaxChildren];
  const int count = Children(now);
  for (int i = 0; i < count; ++i) {
    bool older = false;
    for (int j = 0; j < g_beforeCount; ++j) older = older || now[i] == g_before[j];
    if (!older) kill(now[i], SIGTERM);
  }
}

void OnSignal(int signal) {
  // The box's own process inherits the handler: it just ends.
  if (getpid() != g_owner) _exit(1);
  g_endRequested = 1;
  EndTheBox();
  struct sigaction& previous = g_previous[signal == SIGTERM ? 0 : 1];
  if (previous.sa_flags & SA_SIGINFO) return;
  if (previous.sa_handler == SIG_DFL) {
    sigaction(signal, &previous, nullptr);
    raise(signal);
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
}

// Our handlers for the time a box is shown; SDL's (or whatever was there)
// come back after it.
class WhileABoxWaits {
 public:
  WhileABoxWaits() {
    g_owner = getpid();
    std::snprintf(g_childrenFile, sizeof g_childrenFile, "/proc/%d/task/%d/children",
                  static_cast<int>(g_owner), static_cast<int>(g_owner));
    g_beforeCount = Children(g_before);
    struct sigaction ours {};
    ours.sa_handler = OnSignal;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGTERM, &ours, &g_previous[0]);
    sigaction(SIGINT, &ours, &g_previous[1]);
  }
  ~WhileABoxWaits() {
    sigaction(SIGTERM, &g_previous[0], nullptr);
    sigaction(SIGINT, &g_previous[1], nullptr);
  }
  WhileABoxWaits(const WhileABoxWaits&) = delete;
  WhileABoxWaits& operator=(const WhileABoxWaits&) = delete;
};

}  // namespace box_signals

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  Uint32 textureFormat = 0;
  // Without a renderer: the picture's pixels seen as a surface (re-pointed
  // every present), and whether the window's surface must be cleared (new,
  // resized, exposed, or the picture of another size or format).
  SDL_Surface* picture = nullptr;
  SDL_Surface* converted = nullptr;  // a 16-bit picture as XRGB8888, when it is scaled
  bool clear = true;
  // The window's surface holds the last picture, put there unscaled: parts
  // of rows equal to it are not written again. A 16-bit picture converted
  // into a 32-bit surface is compared with `last`, a copy of it as it came,
  // so that only the parts that differ are converted.
  bool holdsLast = false;
  std::vector<uint8_t> last;
  void* screenPixels = nullptr;  // the window surface's memory at the last present
  SDL_Rect dest{0, 0, 0, 0};  // where the picture was drawn, window coordinates
  int clientWidth = 0;
  int clientHeight = 0;
  // The window was made, reshaped, moved or resized since the pointer was
  // last looked for: the next poll tells the game where it lies now.
  bool checkPointer = true;
};

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override {
    if (forgotten_) return;
    for (auto& [id, w] : windows_) Release(w);
    for (auto& [kind, cursor] : cursors_) SDL_FreeCursor(cursor);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  const char* Name() const override { return "sdl"; }

  uint32_t NowMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
  }

  void SleepMs(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }

  bool OpenDisplay(std::string* error) override {
    if (VideoUp()) return true;
    if (error) *error = videoError_;
    return false;
  }

  int HeldModifiers() override {
    if (!videoUp_) return 0;
    const SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_SHIFT) ? kShift : 0) | ((mod & KMOD_CTRL) ? kControl : 0) |
           ((mod & KMOD_ALT) ? kAlt : 0);
  }

  int DesktopWidth() override { return Desktop().w; }
  int DesktopHeight() override { return Desktop().h; }
  int DesktopDepth() override {
    const SDL_DisplayMode mode = Desktop();
    const int bytes = mode.format ? SDL_BYTESPERPIXEL(mode.format) : 4;
    return bytes * 8;
  }

  int CreateNativeWindow(const NativeWindowSpec& spec) override {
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

  void DestroyNativeWindow(int id) override {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    Release(it->second);
    windows_.erase(it);
  }

  void ShowNativeWindow(int id, bool visible) override {
    if (SdlWindow* w = Get(id)) visible ? SDL_ShowWindow(w->window) : SDL_HideWindow(w->window);
  }
  void MinimizeNativeWindow(int id) override {
    if (SdlWindow* w = Get(id)) SDL_MinimizeWindow(w->window);
  }
  void RestoreNativeWindow(int id) override {
    if (SdlWindow* w = Get(id)) SDL_RestoreWindow(w->window);
  }
  void RaiseNativeWindow(int id) override {
    if (SdlWindow* w = Get(id)) SDL_RaiseWindow(w->window);
  }
  void SetNativeTitle(int id, const std::string& title) override {
    if (SdlWindow* w = Get(id)) SDL_SetWindowTitle(w->window, title.c_str());
  }

  void ReshapeNativeWindow(int id, const NativeWindowSpec& spec) override {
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

  void PollEvents(std::vector<NativeEvent>& out) override {
    if (!videoUp_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Convert(e, out);
    for (auto& [id, w] : windows_)
      if (w.checkPointer) FindPointer(id, w, out);
  }

  bool PresentPicture(int id, const PictureView& picture) override {
    SdlWindow* w = Get(id);
    if (!w) return false;
    const int width = picture.width, height = picture.height;
    // The texture takes the picture's own format: SDL converts nothing of
    // ours on the way, and a renderer that draws it converts on its side.
    Uint32 format = SDL_PIXELFORMAT_RGB888;
    if (picture.format == PictureFormat::Rgb565) format = SDL_PIXELFORMAT_RGB565;
    if (picture.format == PictureFormat::Rgb555) format = SDL_PIXELFORMAT_RGB555;
    if (!w->renderer) return PresentToSurface(*w, picture, format);
    if (!w->texture || w->textureWidth != width || w->textureHeight != height ||
        w->textureFormat != format) {
      if (w->texture) SDL_DestroyTexture(w->texture);
      w->texture = SDL_CreateTexture(w->renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
      if (!w->texture) return false;
      w->textureWidth = width;
      w->textureHeight = height;
      w->textureFormat = format;
    }
    if (SDL_UpdateTexture(w->texture, nullptr, picture.pixels, picture.pitchBytes) != 0) return false;
    int outW = 0, outH = 0;
    SDL_GetWindowSize(w->window, &outW, &outH);
    int drawW = 0, drawH = 0;
    if (SDL_GetRendererOutputSize(w->renderer, &drawW, &drawH) != 0 || outW <= 0 || outH <= 0)
      return false;
    const SDL_Rect target = Fit(width, height, drawW, drawH);
    // Mouse events come in window coordinates; keep the rectangle in those.
    w->dest = SDL_Rect{target.x * outW / drawW, target.y * outH / drawH, target.w * outW / drawW,
                       target.h * outH / drawH};
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &target);
    SDL_RenderPresent(w->renderer);
    return true;
  }

  bool ReadShownPicture(int id, int* width, int* height, std::vector<uint32_t>* pixels) override {
    SdlWindow* w = Get(id);
    if (!w || w->renderer || !w->picture || w->dest.w != w->picture->w || w->dest.h != w->picture->h)
      return false;
    SDL_Surface* screen = SDL_GetWindowSurface(w->window);
    if (!screen || SDL_MUSTLOCK(screen) || w->dest.x < 0 || w->dest.y < 0 ||
        w->dest.x + w->dest.w > screen->w || w->dest.y + w->dest.h > screen->h)
      return false;
    *width = w->dest.w;
    *height = w->dest.h;
    pixels->resize(static_cast<size_t>(w->dest.w) * w->dest.h);
    const int bytes = screen->format->BytesPerPixel;
    for (int y = 0; y < w->dest.h; ++y) {
      const auto* row = static_cast<const uint8_t*>(screen->pixels) +
                        static_cast<ptrdiff_t>(w->dest.y + y) * screen->pitch +
                        static_cast<ptrdiff_t>(w->dest.x) * bytes;
      for (int x = 0; x < w->dest.w; ++x) {
        Uint32 value = 0;
        std::memcpy(&value, row + static_cast<ptrdiff_t>(x) * bytes, static_cast<size_t>(bytes));
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(value, screen->format, &r, &g, &b);
        (*pixels)[static_cast<size_t>(y) * w->dest.w + x] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
      }
    }
    return true;
  }

  int ShowMessageBox(const std::string& caption, const std::string& text, UINT type,
                     int defaultAnswer) override {
    // A box needs initialised video (without it SDL may wait forever for a
    // box it cannot show); an error before the first window still reaches
    // the player when a display is there.
    if (!videoUp_) VideoUp();
    const char* driver = videoUp_ ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool headless = !driver || std::strcmp(driver, "dummy") == 0 ||
                          std::strcmp(driver, "offscreen") == 0;
    if (!headless && !box_signals::g_endRequested) {
      SDL_MessageBoxButtonData buttons[2];
      int count = 0;
      if ((type & MB_TYPEMASK) == MB_YESNO) {
        buttons[0] = {defaultAnswer == IDYES ? Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT} : 0u, IDYES,
                      "Yes"};
        buttons[1] = {defaultAnswer == IDNO ? Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT} : 0u, IDNO,
                      "No"};
        count = 2;
      } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      IDOK, "OK"};
        count = 1;
      }
      Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
      if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
      if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
      // The box takes the width of its longest line and is centred on the
      // screen: the text is wrapped so that the whole box stays on it.
      SDL_Rect screen{0, 0, 640, 480};
      if (SDL_GetDisplayUsableBounds(0, &screen) != 0 || screen.w <= 0 || screen.h <= 0)
        screen = SDL_Rect{0, 0, 640, 480};
      int columns = 0, lines = 0;
      MessageTextLimits(screen.w, screen.h, &columns, &lines);
      const std::string shown = WrapMessageText(text, columns, lines);
      SDL_MessageBoxData data{flags, nullptr, caption.c_str(), shown.c_str(), count, buttons, nullptr};
      int answer = 0;
      box_signals::WhileABoxWaits signals;
      std::vector<SDL_Window*> windows;
      for (auto& entry : windows_) windows.push_back(entry.second.window);
      BoxDisplayWatch watch(windows, &box_signals::EndTheBox);
      const int result = SDL_ShowMessageBox(&data, &answer);
      // Our window destroyed or the connection ended while the box waited:
      // handled as it is anywhere else (the game is saved, the run ends).
      DisplayLoss loss;
      if (watch.Stop(&loss)) DisplayConnectionLost(loss);
      if (result == 0 && answer > 0 && !box_signals::g_endRequested) return answer;
    }
    return AnswerUnshownBox(caption, text, defaultAnswer,
                            box_signals::g_endRequested ? "the program is asked to end" : "not shown");
  }

  void ForgetDisplay() override { forgotten_ = true; }

  void SetCursor(CursorKind kind) override {
    if (!videoUp_) return;
    SDL_Cursor*& cursor = cursors_[kind];
    if (!cursor) cursor = SDL_CreateSystemCursor(SystemCursor(kind));
    if (cursor) SDL_SetCursor(cursor);
  }

 private:
  static SDL_SystemCursor SystemCursor(CursorKind kind) {
    switch (kind) {
      case CursorKind::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
      case CursorKind::Wait: return SDL_SYSTEM_CURSOR_WAIT;
      case CursorKind::Hand: return SDL_SYSTEM_CURSOR_HAND;
      case CursorKind::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
      default: return SDL_SYSTEM_CURSOR_ARROW;
    }
  }

  static SDL_Rect Fit(int width, int height, int outW, int outH) {
    const int factor = std::min(outW / width, outH / height);
    int w = width, h = height;
    if (factor >= 1) {
      w = width * factor;
      h = height * factor;
    } else if (outW * height < outH * width) {
      w = outW;
      h = std::max(1, outW * height / width);
    } else {
      h = outH;
      w = std::max(1, outH * width / height);
    }
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
  }

  // Whether a renderer made after all draws in software: SDL's own, or
  // OpenGL on a software rasteriser (RendererProbe.h).
  static bool DrawsInSoftware(SDL_Renderer* renderer) {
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

  // Copies the picture into the window's surface at its rectangle (scaled
  // when the rectangle is larger) and updates that rectangle, unscaled only
  // where it differs from the last picture; the whole surface is cleared
  // to black and updated when it is new, resized or exposed, or the picture
  // changes its size or format.
  bool PresentToSurface(SdlWindow& w, const PictureView& picture, Uint32 format) {
    SDL_Surface* screen = SDL_GetWindowSurface(w.window);
    if (!screen || screen->w <= 0 || screen->h <= 0) return false;
    const int width = picture.width, height = picture.height;
    if (!w.picture || w.picture->w != width || w.picture->h != height ||
        w.picture->format->format != format || w.picture->pitch != picture.pitchBytes) {
      if (w.picture) SDL_FreeSurface(w.picture);
      w.clear = true;  // the window's surface holds a picture of another format or size
      w.picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(picture.pixels), width, height,
                                                     SDL_BITSPERPIXEL(format), picture.pitchBytes,
                                                     format);
      if (!w.picture) return false;
    }
    w.picture->pixels = const_cast<void*>(picture.pixels);
    SDL_Rect target = Fit(width, height, screen->w, screen->h);
    if (target.x != w.dest.x || target.y != w.dest.y || target.w != w.dest.w || target.h != w.dest.h)
      w.clear = true;
    w.dest = target;
    if (screen->pixels != w.screenPixels || RepaintsEverything()) w.clear = true;
    w.screenPixels = screen->pixels;
    const bool whole = w.clear;
    if (w.clear) {
      SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
      w.clear = false;
    }
    const bool scaled = target.w != width || target.h != height;
    const int bytes = SDL_BYTESPERPIXEL(format);
    const Uint32 screenFormat = screen->format->format;
    const bool convert = format != SDL_PIXELFORMAT_RGB888 && screenFormat == SDL_PIXELFORMAT_RGB888;
    // Unscaled into a surface that holds the last picture: only the parts of
    // rows that differ from what it shows are written and updated (the
    // surface is memory the X server copies from, and every updated rectangle
    // costs it that copy), and only where the picture says it may differ from
    // the last.
    if (!scaled && (convert || format == screenFormat) && !SDL_MUSTLOCK(screen)) {
      const size_t rowBytes = static_cast<size_t>(width) * bytes;
      if (!convert) w.last = std::vector<uint8_t>();
      else if (w.last.size() != rowBytes * static_cast<size_t>(height)) w.holdsLast = false;
      const bool fresh = whole || !w.holdsLast;
      if (convert && fresh) {
        w.last.assign(rowBytes * static_cast<size_t>(height), 0);
        w.last.shrink_to_fit();
      }
      const PictureRowSpan* spans = fresh ? nullptr : picture.changed;
      const int screenBytes = SDL_BYTESPERPIXEL(screenFormat);
      int firstRow = height, endRow = 0, firstX = width, endX = 0;
      const int rowsFrom = spans != nullptr ? std::max(0, picture.changedFirst) : 0;
      const int rowsEnd = spans != nullptr ? std::min(height, picture.changedEnd) : height;
      for (int y = rowsFrom; y < rowsEnd; ++y) {
        int x0 = 0, x1 = width;
        if (spans != nullptr) {
          x0 = std::max(0, spans[y].first);
          x1 = std::min(width, spans[y].end);
          if (x0 >= x1) continue;
        }
        const size_t from = static_cast<size_t>(x0) * bytes, count = static_cast<size_t>(x1 - x0) * bytes;
        const auto* row = static_cast<const uint8_t*>(picture.pixels) +
                          static_cast<ptrdiff_t>(y) * picture.pitchBytes + from;
        uint8_t* out = static_cast<uint8_t*>(screen->pixels) +
                       static_cast<ptrdiff_t>(target.y + y) * screen->pitch +
                       static_cast<ptrdiff_t>(target.x + x0) * screenBytes;
        if (convert) {
          uint8_t* kept = w.last.data() + rowBytes * static_cast<size_t>(y) + from;
          if (!fresh && std::memcmp(kept, row, count) == 0) continue;
          std::memcpy(kept, row, count);
          Row16To32(format, reinterpret_cast<const uint16_t*>(row), reinterpret_cast<uint32_t*>(out), x1 - x0);
        } else {
          if (!fresh && std::memcmp(out, row, count) == 0) continue;
          std::memcpy(out, row, count);
        }
        firstRow = std::min(firstRow, y);
        endRow = y + 1;
        firstX = std::min(firstX, x0);
        endX = std::max(endX, x1);
      }
      // A picture that did not reach the X server leaves the surface ahead of
      // the window: the next present writes the whole picture.
      bool sent = true;
      if (whole) sent = SDL_UpdateWindowSurface(w.window) == 0;
      else if (firstRow < endRow) {  // else the window shows this picture already
        SDL_Rect changed{target.x + firstX, target.y + firstRow, endX - firstX, endRow - firstRow};
        sent = SDL_UpdateWindowSurfaceRects(w.window, &changed, 1) == 0;
      }
      if (!sent) w.clear = true;
      w.holdsLast = sent;
      return sent;
    }
    w.holdsLast = false;
    w.last = std::vector<uint8_t>();
    SDL_Surface* from = w.picture;
    // 16-bit pictures on a 32-bit screen, scaled: converted first, every
    // channel's high bits repeated into its low ones, as the picture's own
    // colours.
    if (convert) {
      if (!w.converted || w.converted->w != width || w.converted->h != height) {
        if (w.converted) SDL_FreeSurface(w.converted);
        w.converted = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        if (!w.converted) return false;
      }
      SDL_Surface* into = w.converted;
      if (SDL_MUSTLOCK(into) && SDL_LockSurface(into) != 0) return false;
      for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(picture.pixels) +
                                                            static_cast<ptrdiff_t>(y) * picture.pitchBytes);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(into->pixels) +
                                                static_cast<ptrdiff_t>(y) * into->pitch);
        Row16To32(format, row, out, width);
      }
      if (SDL_MUSTLOCK(into)) SDL_UnlockSurface(into);
      from = w.converted;
    }
    SDL_Rect to = target;
    if ((scaled ? SDL_BlitScaled(from, nullptr, screen, &to)
                : SDL_BlitSurface(from, nullptr, screen, &to)) != 0)
      return false;
    return (whole ? SDL_UpdateWindowSurface(w.window)
                  : SDL_UpdateWindowSurfaceRects(w.window, &target, 1)) == 0;
  }

  static int PositionOf(int v) { return v == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : v; }

  // The most a window manager's frame adds above or beside the client area.
  static constexpr int kMaxFrameOffset = 128;

  // Puts the window's client area at (x, y). A window manager that frames
  // the window without publishing the frame's size (twm, for one) takes the
  // position asked for as its frame's, and the client area lands lower by
  // the title bar: the window is then moved once more by that difference,
  // so that the position the game keeps for the window, the client area's,
  // is where the window shows again after a trip to full screen.
  void PlaceClient(SdlWindow& w, int x, int y) {
    const int wantX = PositionOf(x), wantY = PositionOf(y);
    SDL_SetWindowPosition(w.window, wantX, wantY);
    if (!x11_ || wantX != x || wantY != y) return;
    int atX = x, atY = y;
    SDL_GetWindowPosition(w.window, &atX, &atY);
    const int dx = atX - x, dy = atY - y;
    if ((dx == 0 && dy == 0) || std::abs(dx) > kMaxFrameOffset || std::abs(dy) > kMaxFrameOffset) return;
    SDL_SetWindowPosition(w.window, x - dx, y - dy);
  }

  // Tells the game where the pointer lies after the window changed under it
  // (a mode switch, a new window, a resize, a move): over the client area, a
  // motion to that point; elsewhere, that the pointer has left. X sends
  // neither when the window goes away from under a pointer that stays still.
  // Only where the pointer's place on the screen can be asked for (X11).
  void FindPointer(int id, SdlWindow& w, std::vector<NativeEvent>& out) {
    w.checkPointer = false;
    if (!x11_ || (SDL_GetWindowFlags(w.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0)
      return;
    int pointerX = 0, pointerY = 0;
    // A held button keeps the pointer's motion with the window that has it.
    if (SDL_GetGlobalMouseState(&pointerX, &pointerY) != 0) return;
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w.window, &left, &top);
    SDL_GetWindowSize(w.window, &width, &height);
    const int x = pointerX - left, y = pointerY - top;
    NativeEvent n;
    n.nativeId = id;
    if (x < 0 || y < 0 || x >= width || y >= height || width <= 0 || height <= 0 ||
        w.clientWidth <= 0 || w.clientHeight <= 0) {
      n.type = NativeEvent::MouseLeave;
    } else {
      // Through where the next present draws the picture in the window as
      // it is now.
      const SDL_Rect dest = Fit(w.clientWidth, w.clientHeight, width, height);
      n.type = NativeEvent::MouseMove;
      n.x = static_cast<int>(static_cast<int64_t>(x - dest.x) * w.clientWidth / dest.w);
      n.y = static_cast<int>(static_cast<int64_t>(y - dest.y) * w.clientHeight / dest.h);
    }
    out.push_back(n);
  }

  static Uint32 FlagsOf(const NativeWindowSpec& spec) {
    Uint32 flags = 0;
    if (spec.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (spec.popup) flags |= SDL_WINDOW_BORDERLESS;
    if (spec.resizable && !spec.fullscreen) flags |= SDL_WINDOW_RESIZABLE;
    return flags;
  }

  // Video starts once. Without SDL_VIDEODRIVER only drivers that show a
  // window on a screen are tried (X11, then Wayland), and only when the
  // environment names a display: SDL would otherwise settle for a driver
  // without a screen and the game would run unseen.
  bool VideoUp() {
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

  SDL_DisplayMode Desktop() {
    SDL_DisplayMode mode{};
    if (VideoUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) return mode;
    mode.w = 1024;
    mode.h = 768;
    mode.format = SDL_PIXELFORMAT_RGB888;
    return mode;
  }

  static void Release(SdlWindow& w) {
    if (w.picture) SDL_FreeSurface(w.picture);
    if (w.converted) SDL_FreeSurface(w.converted);
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w = SdlWindow();
  }

  SdlWindow* Get(int id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
  }

  // Window coordinates to client coordinates through the picture's rectangle.
  void MapMouse(int id, int x, int y, NativeEvent& out) {
    SdlWindow* w = Get(id);
    if (!w) return;
    if (w->dest.w > 0 && w->dest.h > 0) {
      out.x = static_cast<int>(static_cast<int64_t>(x - w->dest.x) * w->clientWidth / w->dest.w);
      out.y = static_cast<int>(static_cast<int64_t>(y - w->dest.y) * w->clientHeight / w->dest.h);
    } else {
      out.x = x;
      out.y = y;
    }
  }

  void Convert(const SDL_Event& e, std::vector<NativeEvent>& out) {
    NativeEvent n;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        n.nativeId = static_cast<int>(e.window.windowID);
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: n.type = NativeEvent::CloseRequest; break;
          case SDL_WINDOWEVENT_MINIMIZED: n.type = NativeEvent::Minimized; break;
          case SDL_WINDOWEVENT_RESTORED:
            if (SdlWindow* w = Get(n.nativeId)) w->checkPointer = true;
            n.type = NativeEvent::Restored;
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Maximising means "full screen, please"; the window keeps its size.
            n.type = NativeEvent::Maximized;
            if (SdlWindow* w = Get(n.nativeId)) SDL_RestoreWindow(w->window);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST: n.type = NativeEvent::FocusLost; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: n.type = NativeEvent::FocusGained; break;
          case SDL_WINDOWEVENT_EXPOSED:
            n.type = NativeEvent::Exposed;
            if (SdlWindow* w = Get(n.nativeId)) w->clear = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The window's surface is made anew; nothing goes to the game
            // but where the pointer lies now.
            if (SdlWindow* w = Get(n.nativeId)) w->clear = w->checkPointer = true;
            return;
          case SDL_WINDOWEVENT_SHOWN:
            if (SdlWindow* w = Get(n.nativeId)) w->checkPointer = true;
            return;
          case SDL_WINDOWEVENT_LEAVE:
            n.type = NativeEvent::MouseLeave;
            break;
          case SDL_WINDOWEVENT_MOVED:
            if (SdlWindow* w = Get(n.nativeId)) w->checkPointer = true;
            n.type = NativeEvent::Moved;
            n.x = e.window.data1;
            n.y = e.window.data2;
            break;
          default: return;
        }
        break;
      case SDL_QUIT:
        // A request to end from outside closes the main window like its close box.
        if (windows_.empty()) return;
        n.nativeId = windows_.begin()->first;
        n.type = NativeEvent::CloseRequest;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        n.nativeId = static_cast<int>(e.key.windowID);
        n.type = e.type == SDL_KEYDOWN ? NativeEvent::KeyDown : NativeEvent::KeyUp;
        n.key = VirtualKey(e.key.keysym.sym);
        n.repeat = e.key.repeat != 0;
        if (!n.key) return;
        break;
      case SDL_TEXTINPUT:
        n.nativeId = static_cast<int>(e.text.windowID);
        n.type = NativeEvent::Text;
        n.text = ToLatin1(e.text.text);
        if (n.text.empty()) return;
        break;
      case SDL_MOUSEMOTION:
        n.nativeId = static_cast<int>(e.motion.windowID);
        n.type = NativeEvent::MouseMove;
        MapMouse(n.nativeId, e.motion.x, e.motion.y, n);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        n.nativeId = static_cast<int>(e.button.windowID);
        n.type = e.type == SDL_MOUSEBUTTONDOWN ? NativeEvent::ButtonDown : NativeEvent::ButtonUp;
        n.button = e.button.button == SDL_BUTTON_LEFT     ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                   : e.button.button == SDL_BUTTON_RIGHT  ? 3
                                                          : 0;
        n.clicks = e.button.clicks;
        if (!n.button) return;
        MapMouse(n.nativeId, e.button.x, e.button.y, n);
        break;
      default:
        return;
    }
    out.push_back(n);
  }

  bool videoUp_ = false;
  bool triedVideo_ = false;
  bool checkedSurface_ = false;  // a window surface was made once
  bool x11_ = false;  // the video driver is X11's
  bool forgotten_ = false;  // the display is gone: no call into SDL any more
  int useRenderer_ = -1;  // whether windows take a renderer; -1 until the first window
  std::string videoError_;
  std::map<int, SdlWindow> windows_;
  std::map<CursorKind, SDL_Cursor*> cursors_;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform
