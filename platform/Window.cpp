// The message layer: window records, the message queue, native-event
// translation and the default window procedure, shared by every backend.
//
// Re-entrancy: window procedures may create and destroy windows and post
// messages from inside any call here, so window records are always looked up
// again by handle after a procedure returns; records are erased only at the
// end of DestroyWindow.
#include "platform/Window.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "platform/Backend.h"
#include "platform/Mutex.h"
#include "platform/Timer.h"

namespace platform {
namespace {

struct ClassRec {
  UINT style = 0;
  WNDPROC proc = nullptr;
  HICON icon = nullptr;
  std::string name;
};

struct WindowRec {
  std::string className;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect;  // screen rectangle; the client area is the same rectangle
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HICON icon = nullptr;
  int nativeId = 0;
  bool visible = false;
  bool minimized = false;
  bool destroying = false;
  bool paintPending = false;
  bool remote = false;      // stands for another instance's window
  std::string lockName;     // remote: the lock its instance holds
};

struct State {
  std::map<std::string, ClassRec> classes;  // by lower-case name
  std::map<uintptr_t, WindowRec> windows;
  std::deque<MSG> queue;
  bool quitPosted = false;
  int quitCode = 0;
  bool modeSet = false;
  int modeWidth = 0;
  int modeHeight = 0;
  int modeDepth = 0;
  // Keyboard and mouse state of the native input.
  bool alt = false;
  bool altAlone = false;
  bool shift = false;
  bool control = false;
  WPARAM buttons = 0;
  HCURSOR cursor = nullptr;
  // The last kept picture: its bytes as presented, converted on demand.
  PictureView kept;
  std::vector<uint8_t> keptBytes;
  bool keptConverted = false;
  Picture picture;
};

bool g_keepPictures = true;

// Handles are never reused, also not across ResetWindowSystem.
uintptr_t g_nextHandle = 0x100;

// The program's icon resources by id; an icon's handle is the address of its
// entry, which stays put.
std::map<UINT, NativeIcon>& IconResources() {
  static std::map<UINT, NativeIcon> icons;
  return icons;
}

const NativeIcon* IconOf(HICON icon) {
  for (const auto& [id, entry] : IconResources())
    if (reinterpret_cast<HICON>(const_cast<NativeIcon*>(&entry)) == icon) return &entry;
  return nullptr;
}

State& S() {
  static State state;
  return state;
}

std::string Lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

WindowRec* Find(HWND window) {
  auto it = S().windows.find(reinterpret_cast<uintptr_t>(window));
  if (it == S().windows.end()) return nullptr;
  return &it->second;
}

WindowRec* FindLocal(HWND window) {
  WindowRec* w = Find(window);
  return (w && !w->remote) ? w : nullptr;
}

HWND ByNative(int nativeId) {
  for (auto& [handle, w] : S().windows)
    if (!w.remote && w.nativeId == nativeId) return reinterpret_cast<HWND>(handle);
  return nullptr;
}

int ScreenWidth() { return S().modeSet ? S().modeWidth : GetBackend().DesktopWidth(); }
int ScreenHeight() { return S().modeSet ? S().modeHeight : GetBackend().DesktopHeight(); }

NativeWindowSpec SpecOf(const WindowRec& w) {
  NativeWindowSpec spec;
  spec.title = w.title;
  spec.x = w.rect.left;
  spec.y = w.rect.top;
  spec.width = std::max<LONG>(1, w.rect.right - w.rect.left);
  spec.height = std::max<LONG>(1, w.rect.bottom - w.rect.top);
  spec.popup = (w.style & WS_POPUP) != 0;
  spec.fullscreen = spec.popup && w.rect.left <= 0 && w.rect.top <= 0 &&
                    w.rect.right >= ScreenWidth() && w.rect.bottom >= ScreenHeight();
  spec.resizable = (w.style & WS_MAXIMIZEBOX) != 0;
  spec.icon = IconOf(w.icon);
  return spec;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = timeGetTime();
  S().queue.push_back(msg);
}

LPARAM SizeParam(const WindowRec& w) {
  return MAKELPARAM(static_cast<uint32_t>(w.rect.right - w.rect.left),
                    static_cast<uint32_t>(w.rect.bottom - w.rect.top));
}

WPARAM MouseFlags() {
  WPARAM flags = S().buttons;
  if (S().shift) flags |= MK_SHIFT;
  if (S().control) flags |= MK_CONTROL;
  return flags;
}

WPARAM ButtonBit(int button) {
  switch (button) {
    case 1: return MK_LBUTTON;
    case 2: return MK_MBUTTON;
    case 3: return MK_RBUTTON;
    default: return 0;
  }
}

void TrackModifier(UINT key, bool down) {
  if (key == VK_SHIFT) S().shift = down;
  if (key == VK_CONTROL) S().control = down;
  if (key == VK_MENU) S().alt = down;
}

// Takes the modifier keys from the keyboard itself. Key releases go to the
// window that has the keyboard; when a window is replaced while a key is held
// (Alt+Enter re-creates it), the release is lost with the old window, so a
// new window and a window that gains the keyboard start from the keys that
// are really held.
void SyncModifiers() {
  const int held = GetBackend().HeldModifiers();
  S().shift = (held & Backend::kShift) != 0;
  S().control = (held & Backend::kControl) != 0;
  S().alt = (held & Backend::kAlt) != 0;
  if (!S().alt) S().altAlone = false;
}

// Turns one native event into messages for its window.
void Translate(HWND window, const NativeEvent& e) {
  WindowRec* w = FindLocal(window);
  if (!w) return;
  const LONG cw = w->rect.right - w->rect.left;
  const LONG ch = w->rect.bottom - w->rect.top;
  auto clampedPoint = [&]() {
    const LONG x = std::clamp<LONG>(e.x, 0, std::max<LONG>(0, cw - 1));
    const LONG y = std::clamp<LONG>(e.y, 0, std::max<LONG>(0, ch - 1));
    return MAKELPARAM(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  };
  switch (e.type) {
    case NativeEvent::KeyDown: {
      const UINT key = e.key & 0xFF;
      if (key == VK_MENU) {
        if (!e.repeat) S().altAlone = true;
      } else {
        S().altAlone = false;
      }
      TrackModifier(key, true);
      const bool system = S().alt || key == VK_F10;
      LPARAM lParam = 1;
      if (S().alt) lParam |= (1 << 29);
      if (e.repeat) lParam |= (1 << 30);
      Post(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, lParam);
      break;
    }
    case NativeEvent::KeyUp: {
      const UINT key = e.key & 0xFF;
      const bool system = S().alt || key == VK_F10;
      LPARAM lParam = 1 | (1 << 30) | static_cast<LPARAM>(1u << 31);
      if (S().alt) lParam |= (1 << 29);
      TrackModifier(key, false);
      Post(window, system ? WM_SYSKEYUP : WM_KEYUP, key, lParam);
      break;
    }
    case NativeEvent::Text:
      if (S().alt) break;
      for (unsigned char c : e.text)
        if (c >= 0x20 && c != 0x7F) Post(window, WM_CHAR, c, 1);
      break;
    case NativeEvent::MouseMove:
      Post(window, WM_MOUSEMOVE, MouseFlags(), clampedPoint());
      break;
    case NativeEvent::ButtonDown: {
      const WPARAM bit = ButtonBit(e.button);
      if (!bit) break;
      S().buttons |= bit;
      const bool dbl = e.clicks == 2 && (w->classStyle & CS_DBLCLKS);
      UINT msg = 0;
      if (bit == MK_LBUTTON) msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
      if (bit == MK_MBUTTON) msg = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
      if (bit == MK_RBUTTON) msg = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
      Post(window, msg, MouseFlags(), clampedPoint());
      break;
    }
    case NativeEvent::ButtonUp: {
      const WPARAM bit = ButtonBit(e.button);
      if (!bit) break;
      S().buttons &= ~bit;
      UINT msg = bit == MK_LBUTTON ? WM_LBUTTONUP : bit == MK_MBUTTON ? WM_MBUTTONUP : WM_RBUTTONUP;
      Post(window, msg, MouseFlags(), clampedPoint());
      break;
    }
    case NativeEvent::CloseRequest:
      Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case NativeEvent::Minimized:
      if (w->minimized) break;
      w->minimized = true;
      Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case NativeEvent::Restored:
      if (w->minimized) {
        w->minimized = false;
        Post(window, WM_SIZE, SIZE_RESTORED, SizeParam(*w));
      }
      break;
    case NativeEvent::Maximized:
      Post(window, WM_SIZE, SIZE_MAXIMIZED, SizeParam(*w));
      break;
    case NativeEvent::FocusLost:
      S().alt = S().shift = S().control = false;
      S().buttons = 0;
      Post(window, WM_KILLFOCUS, 0, 0);
      break;
    case NativeEvent::FocusGained:
      SyncModifiers();
      Post(window, WM_SETFOCUS, 0, 0);
      break;
    case NativeEvent::Exposed:
      InvalidateRect(window, nullptr, 0);
      break;
    case NativeEvent::Moved: {
      const LONG cw0 = w->rect.right - w->rect.left, ch0 = w->rect.bottom - w->rect.top;
      w->rect = RECT{e.x, e.y, e.x + cw0, e.y + ch0};
      Post(window, WM_MOVE, 0,
           MAKELPARAM(static_cast<uint32_t>(w->rect.left), static_cast<uint32_t>(w->rect.top)));
      break;
    }
  }
}

void Pump() {
  std::vector<NativeEvent> events;
  GetBackend().PollEvents(events);
  for (const NativeEvent& e : events) {
    HWND window = ByNative(e.nativeId);
    if (window) {
      Translate(window, e);
    } else if (e.type == NativeEvent::KeyUp) {
      TrackModifier(e.key & 0xFF, false);  // released over a window that is gone
    }
  }
  PollRaiseRequests();
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window && msg.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

void DropDeadMessages() {
  auto& q = S().queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [](const MSG& m) { return m.hwnd && !FindLocal(m.hwnd); }),
          q.end());
}

LRESULT Call(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = FindLocal(window);
  if (!w || !w->proc) return 0;
  WNDPROC proc = w->proc;
  return proc(window, message, wParam, lParam);
}

void SendSizeAndMove(HWND window) {
  WindowRec* w = FindLocal(window);
  if (!w) return;
  const LPARAM size = SizeParam(*w);
  const LPARAM pos =
      MAKELPARAM(static_cast<uint32_t>(w->rect.left), static_cast<uint32_t>(w->rect.top));
  Call(window, WM_SIZE, SIZE_RESTORED, size);
  Call(window, WM_MOVE, 0, pos);
}

void Reshape(HWND window) {
  WindowRec* w = FindLocal(window);
  if (w && w->nativeId > 0) GetBackend().ReshapeNativeWindow(w->nativeId, SpecOf(*w));
}

void RaiseAll() {
  std::vector<HWND> locals;
  for (auto& [handle, w] : S().windows)
    if (!w.remote && !w.destroying) locals.push_back(reinterpret_cast<HWND>(handle));
  for (HWND window : locals) {
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
  }
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + temp;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      const uint32_t* src = &picture.pixels[static_cast<size_t>(y) * picture.width];
      for (int x = 0; x < picture.width; ++x) {
        row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (std::fclose(file) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(temp.c_str());
    if (error) *error = "cannot write " + path;
  }
  return ok;
}

}  // namespace

WORD RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName) return 0;
  const std::string key = Lower(windowClass->lpszClassName);
  if (S().classes.count(key)) return 0;
  ClassRec rec;
  rec.style = windowClass->style;
  rec.proc = windowClass->lpfnWndProc;
  rec.icon = windowClass->hIcon;
  rec.name = windowClass->lpszClassName;
  S().classes[key] = rec;
  return static_cast<WORD>(S().classes.size());
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND, void*, HINSTANCE, void*) {
  auto cls = S().classes.find(Lower(className));
  if (cls == S().classes.end()) return nullptr;
  WindowRec rec;
  rec.className = cls->second.name;
  rec.title = title ? title : "";
  rec.style = style & ~(WS_VISIBLE | WS_MINIMIZE);
  rec.exStyle = exStyle;
  rec.proc = cls->second.proc;
  rec.classStyle = cls->second.style;
  rec.icon = cls->second.icon;
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT) width = 0;
  if (height == CW_USEDEFAULT) height = 0;
  rec.rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  const int nativeId = GetBackend().CreateNativeWindow(SpecOf(rec));
  if (nativeId <= 0) return nullptr;
  rec.nativeId = nativeId;
  SyncModifiers();
  const uintptr_t handle = g_nextHandle++;
  S().windows[handle] = rec;
  HWND window = reinterpret_cast<HWND>(handle);
  Call(window, WM_NCCREATE, 0, 0);
  Call(window, WM_NCCALCSIZE, 0, 0);
  if (Call(window, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  SendSizeAndMove(window);
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return FindLocal(window) ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
  WindowRec* w = FindLocal(window);
  if (!w || w->destroying) return 0;
  w->destroying = true;
  Call(window, WM_DESTROY, 0, 0);
  Call(window, WM_NCDESTROY, 0, 0);
  w = FindLocal(window);
  if (w && w->nativeId > 0) GetBackend().DestroyNativeWindow(w->nativeId);
  S().windows.erase(reinterpret_cast<uintptr_t>(window));
  DropDeadMessages();
  return 1;
}

BOOL IsWindow(HWND window) {
  WindowRec* w = Find(window);
  return w && !w->destroying ? 1 : 0;
}

HWND FindWindowA(const char* className, const char* title) {
  for (auto& [handle, w] : S().windows) {
    if (w.remote || w.destroying) continue;
    if (title && w.title != title) continue;
    if (className && Lower(className) != Lower(w.className.c_str())) continue;
    return reinterpret_cast<HWND>(handle);
  }
  // Another instance holds our single-instance lock: stand in for its window.
  const std::string lock = LastLockHeldElsewhere();
  if (title && !lock.empty()) {
    WindowRec rec;
    rec.remote = true;
    rec.title = title;
    rec.lockName = lock;
    const uintptr_t handle = g_nextHandle++;
    S().windows[handle] = rec;
    return reinterpret_cast<HWND>(handle);
  }
  return nullptr;
}

BOOL ShowWindow(HWND window, int command) {
  WindowRec* w = Find(window);
  if (!w) return 0;
  const BOOL wasVisible = w->visible ? 1 : 0;
  if (w->remote) {
    if (command == SW_RESTORE || command == SW_SHOW || command == SW_SHOWNORMAL)
      SendRaiseRequest(w->lockName);
    return 1;
  }
  Backend& backend = GetBackend();
  switch (command) {
    case SW_HIDE:
      w->visible = false;
      backend.ShowNativeWindow(w->nativeId, false);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      if (!w->visible) backend.ShowNativeWindow(w->nativeId, true);
      w->visible = true;
      if (!w->minimized) {
        w->minimized = true;
        backend.MinimizeNativeWindow(w->nativeId);
        Call(window, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SW_MAXIMIZE:
      if (!w->visible) backend.ShowNativeWindow(w->nativeId, true);
      w->visible = true;
      Call(window, WM_SIZE, SIZE_MAXIMIZED, SizeParam(*w));
      break;
    default:  // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE
      if (!w->visible) backend.ShowNativeWindow(w->nativeId, true);
      w->visible = true;
      if (w->minimized && command != SW_SHOW) {
        w->minimized = false;
        backend.RestoreNativeWindow(w->nativeId);
        Call(window, WM_SIZE, SIZE_RESTORED, SizeParam(*w));
      }
      break;
  }
  return wasVisible;
}

BOOL SetForegroundWindow(HWND window) {
  WindowRec* w = Find(window);
  if (!w) return 0;
  if (w->remote) return SendRaiseRequest(w->lockName) ? 1 : 0;
  GetBackend().RaiseNativeWindow(w->nativeId);
  return 1;
}

BOOL IsIconic(HWND window) {
  WindowRec* w = FindLocal(window);
  return w && w->minimized ? 1 : 0;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  WindowRec* w = FindLocal(window);
  if (!w) return 0;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    const LONG cw = r.right - r.left, ch = r.bottom - r.top;
    r = RECT{x, y, x + cw, y + ch};
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, width);
    r.bottom = r.top + std::max(0, height);
  }
  w->rect = r;
  Reshape(window);
  SendSizeAndMove(window);
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
  return 1;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  WindowRec* w = FindLocal(window);
  if (!w || !rect) return 0;
  *rect = w->rect;
  return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  WindowRec* w = FindLocal(window);
  if (!w || !rect) return 0;
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return 1;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  WindowRec* w = FindLocal(window);
  if (!w || !point) return 0;
  point->x += w->rect.left;
  point->y += w->rect.top;
  return 1;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) { return rect ? 1 : 0; }

LONG GetWindowLongA(HWND window, int index) {
  WindowRec* w = FindLocal(window);
  if (!w) return 0;
  if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
  if (index != GWL_STYLE) return 0;
  DWORD style = w->style;
  if (w->visible) style |= WS_VISIBLE;
  if (w->minimized) style |= WS_MINIMIZE;
  return static_cast<LONG>(style);
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  WindowRec* w = FindLocal(window);
  if (!w) return 0;
  const LONG old = GetWindowLongA(window, index);
  if (index == GWL_STYLE) w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE);
  else if (index == GWL_EXSTYLE) w->exStyle = static_cast<DWORD>(value);
  else return 0;
  Reshape(window);
  return old;
}

BOOL RedrawWindow(HWND window, const RECT*, void*, UINT flags) {
  if (!FindLocal(window)) return 0;
  if (flags & RDW_INVALIDATE) InvalidateRect(window, nullptr, 0);
  return 1;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  WindowRec* w = FindLocal(window);
  if (!w) return 0;
  if (!w->paintPending) {
    w->paintPending = true;
    Post(window, WM_PAINT, 0, 0);
  }
  return 1;
}

BOOL SetWindowTextA(HWND window, const char* title) {
  WindowRec* w = FindLocal(window);
  if (!w) return 0;
  w->title = title ? title : "";
  GetBackend().SetNativeTitle(w->nativeId, w->title);
  return 1;
}

int GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return ScreenWidth();
  if (index == SM_CYSCREEN) return ScreenHeight();
  return 0;
}

namespace {
void RefitScreenWindows(int oldWidth, int oldHeight) {
  std::vector<HWND> covering;
  for (auto& [handle, w] : S().windows)
    if (!w.remote && (w.style & WS_POPUP) && w.rect.left <= 0 && w.rect.top <= 0 &&
        w.rect.right >= oldWidth && w.rect.bottom >= oldHeight)
      covering.push_back(reinterpret_cast<HWND>(handle));
  for (HWND window : covering)
    SetWindowPos(window, nullptr, 0, 0, ScreenWidth(), ScreenHeight(), SWP_NOZORDER);
}
}  // namespace

void ChangeScreenMode(int width, int height, int depth) {
  const int oldWidth = ScreenWidth(), oldHeight = ScreenHeight();
  S().modeSet = true;
  S().modeWidth = width;
  S().modeHeight = height;
  S().modeDepth = depth;
  RefitScreenWindows(oldWidth, oldHeight);
}

void RestoreScreenMode() {
  if (!S().modeSet) return;
  const int oldWidth = ScreenWidth(), oldHeight = ScreenHeight();
  S().modeSet = false;
  RefitScreenWindows(oldWidth, oldHeight);
}

int GetScreenDepth() { return S().modeSet ? S().modeDepth : GetBackend().DesktopDepth(); }

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (window && !FindLocal(window)) return 0;
  Pump();
  DropDeadMessages();
  auto& q = S().queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    if (msg) *msg = *it;
    if (removeFlags & PM_REMOVE) {
      if (it->message == WM_PAINT)
        if (WindowRec* w = FindLocal(it->hwnd)) w->paintPending = false;
      q.erase(it);
    }
    return 1;
  }
  if (S().quitPosted && !window) {
    if (msg) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(S().quitCode);
    }
    if (removeFlags & PM_REMOVE) S().quitPosted = false;
    return 1;
  }
  return 0;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window && !FindLocal(window)) return -1;
  MSG local;
  for (;;) {
    if (PeekMessageA(&local, window, filterMin, filterMax, PM_REMOVE)) break;
    // The fake backend has nothing more to deliver: waiting would hang.
    if (std::strcmp(GetBackend().Name(), "fake") == 0) return -1;
    GetBackend().SleepMs(1);
  }
  if (msg) *msg = local;
  return local.message == WM_QUIT ? 0 : 1;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return 0;
  switch (msg->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
      Post(msg->hwnd, WM_CHAR, msg->wParam, msg->lParam);
      return 1;
    default:
      return 0;
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return Call(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !FindLocal(window)) return 0;
  if (window && FindLocal(window)->destroying) return 0;
  Post(window, message, wParam, lParam);
  return 1;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Call(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  S().quitPosted = true;
  S().quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // Alt pressed and released alone, or F10: the window menu would open.
      if ((wParam == VK_MENU && S().altAlone) || wParam == VK_F10) {
        S().altAlone = false;
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_PAINT:
      if (WindowRec* w = FindLocal(window)) w->paintPending = false;
      return 0;
    default:
      (void)lParam;
      return 0;
  }
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
  if (instance) return nullptr;
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_HAND:
    case IDC_APPSTARTING:
    case IDC_HELP:
      return reinterpret_cast<HCURSOR>(id);
    default:
      return nullptr;
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = S().cursor;
  S().cursor = cursor;
  if (!cursor) return old;
  CursorKind kind = CursorKind::Arrow;
  switch (reinterpret_cast<uintptr_t>(cursor)) {
    case IDC_IBEAM: kind = CursorKind::IBeam; break;
    case IDC_WAIT: kind = CursorKind::Wait; break;
    case IDC_HAND: kind = CursorKind::Hand; break;
    case IDC_APPSTARTING: kind = CursorKind::AppStarting; break;
    case IDC_HELP: kind = CursorKind::Help; break;
    default: break;
  }
  GetBackend().SetCursor(kind);
  return old;
}

HICON LoadIconA(HINSTANCE instance, const char* name) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (instance && id <= 0xFFFF) {
    auto it = IconResources().find(static_cast<UINT>(id));
    if (it != IconResources().end()) return reinterpret_cast<HICON>(&it->second);
  }
  return reinterpret_cast<HICON>(id ? id : IDI_APPLICATION);
}

void AddIconResource(UINT id, int width, int height, std::vector<uint32_t> pixels) {
  NativeIcon& icon = IconResources()[id];
  icon.width = width;
  icon.height = height;
  icon.pixels = std::move(pixels);
}

int MessageBoxDefaultAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_YESNO: return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    case MB_OKCANCEL: return (type & MB_DEFBUTTON2) ? IDCANCEL : IDOK;
    default: return IDOK;
  }
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  return GetBackend().ShowMessageBox(caption ? caption : "", text ? text : "", type,
                                     MessageBoxDefaultAnswer(type));
}

HINSTANCE GetModuleHandleA(const char*) { return reinterpret_cast<HINSTANCE>(0x400000); }

bool PresentPicture(HWND window, const PictureView& picture) {
  WindowRec* w = FindLocal(window);
  const int rowBytes = picture.width * PictureBytesPerPixel(picture.format);
  if (!w || !picture.pixels || picture.width <= 0 || picture.height <= 0 ||
      picture.pitchBytes < rowBytes)
    return false;
  if (g_keepPictures) {
    State& st = S();
    st.keptBytes.resize(static_cast<size_t>(rowBytes) * picture.height);
    const auto* from = static_cast<const uint8_t*>(picture.pixels);
    for (int y = 0; y < picture.height; ++y)
      std::memcpy(&st.keptBytes[static_cast<size_t>(y) * rowBytes],
                  from + static_cast<std::ptrdiff_t>(y) * picture.pitchBytes,
                  static_cast<size_t>(rowBytes));
    st.kept = picture;
    st.kept.pixels = st.keptBytes.data();
    st.kept.pitchBytes = rowBytes;
    st.keptConverted = false;
  }
  if (w->minimized) return true;
  return GetBackend().PresentPicture(w->nativeId, picture);
}

bool PresentPicture(HWND window, const uint32_t* pixels, int width, int height, int pitch) {
  PictureView view;
  view.pixels = pixels;
  view.width = width;
  view.height = height;
  view.pitchBytes = pitch * 4;
  view.format = PictureFormat::Xrgb8888;
  return PresentPicture(window, view);
}

void SetKeepPresentedPictures(bool keep) { g_keepPictures = keep; }
bool KeepsPresentedPictures() { return g_keepPictures; }

const Picture& GetPresentedPicture() {
  State& st = S();
  if (!st.keptConverted) {
    Picture& p = st.picture;
    p.width = st.keptBytes.empty() ? 0 : st.kept.width;
    p.height = st.keptBytes.empty() ? 0 : st.kept.height;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    const int bytes = PictureBytesPerPixel(st.kept.format);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      uint32_t v = 0;
      std::memcpy(&v, &st.keptBytes[i * bytes], static_cast<size_t>(bytes));
      p.pixels[i] = PicturePixelToRgb(st.kept.format, v);
    }
    st.keptConverted = true;
  }
  return st.picture;
}

bool CapturePicture(const std::string& path, std::string* error) {
  const Picture& picture = GetPresentedPicture();
  if (picture.pixels.empty()) {
    if (error) *error = "nothing was presented yet";
    return false;
  }
  return WritePng(path, picture, error);
}

void ResetWindowSystem() {
  if (HasBackend()) {
    for (auto& [handle, w] : S().windows)
      if (!w.remote && w.nativeId > 0) GetBackend().DestroyNativeWindow(w.nativeId);
  }
  S() = State();
}

void InjectNativeEvent(HWND window, const NativeEvent& event) { Translate(window, event); }

void RaiseAllWindows() { RaiseAll(); }

}  // namespace platform
