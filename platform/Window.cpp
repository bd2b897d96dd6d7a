// The window functions of the message layer: window classes and records,
// creating, showing, moving and destroying windows, the screen mode, cursors,
// icons and message boxes. The message pump lives in WindowMessages.cpp, the
// presented pictures in WindowPictures.cpp.
//
// Re-entrancy: window procedures may create and destroy windows and post
// messages from inside any call here, so window records are always looked up
// again by handle after a procedure returns; records are erased only at the
// end of DestroyWindow.
#include "platform/Window.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/Backend.h"
#include "platform/Mutex.h"
#include "platform/WindowInternal.h"

namespace platform {
namespace window_detail {

State& S() {
  static State state;
  return state;
}

namespace {

WindowRec* Find(HWND window) {
  auto it = S().windows.find(reinterpret_cast<uintptr_t>(window));
  if (it == S().windows.end()) return nullptr;
  return &it->second;
}

}  // namespace

WindowRec* FindLocal(HWND window) {
  WindowRec* w = Find(window);
  return (w && !w->remote) ? w : nullptr;
}

LPARAM SizeParam(const WindowRec& w) {
  return MAKELPARAM(static_cast<uint32_t>(w.rect.right - w.rect.left),
                    static_cast<uint32_t>(w.rect.bottom - w.rect.top));
}

}  // namespace window_detail

using namespace window_detail;

namespace {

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

std::string Lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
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
void ResetWindowSystem() {
  if (HasBackend()) {
    for (auto& [handle, w] : S().windows)
      if (!w.remote && w.nativeId > 0) GetBackend().DestroyNativeWindow(w.nativeId);
  }
  S() = State();
}

void RaiseAllWindows() { RaiseAll(); }

}  // namespace platform
