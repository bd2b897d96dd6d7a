// The input of the SDL2 backend: SDL's events as native events (keys as
// virtual-key codes, typed text as one byte per character, mouse positions
// mapped back through the picture's rectangle into client coordinates), and
// where the pointer lies after a window changed under it.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SdlBackendInternal.h"

namespace platform {
namespace sdl_detail {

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

}  // namespace

void SdlBackend::PollEvents(std::vector<NativeEvent>& out) {
  if (!videoUp_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Convert(e, out);
  for (auto& [id, w] : windows_)
    if (w.checkPointer) FindPointer(id, w, out);
}

void SdlBackend::FindPointer(int id, SdlWindow& w, std::vector<NativeEvent>& out) {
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

void SdlBackend::MapMouse(int id, int x, int y, NativeEvent& out) {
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

void SdlBackend::Convert(const SDL_Event& e, std::vector<NativeEvent>& out) {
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

}  // namespace sdl_detail
}  // namespace platform
