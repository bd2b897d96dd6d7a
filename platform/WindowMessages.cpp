// The message pump of the message layer: native events translated into
// messages, the message queue (peek, get, post, send, dispatch), key
// translation and the default window procedure.
#include <time.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Backend.h"
#include "platform/Mutex.h"
#include "platform/Timer.h"
#include "platform/WindowInternal.h"

namespace platform {
namespace window_detail {

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = timeGetTime();
  S().queue.push_back(msg);
}

void SyncModifiers() {
  const int held = GetBackend().HeldModifiers();
  S().shift = (held & Backend::kShift) != 0;
  S().control = (held & Backend::kControl) != 0;
  S().alt = (held & Backend::kAlt) != 0;
  if (!S().alt) S().altAlone = false;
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

}  // namespace window_detail

using namespace window_detail;

namespace {

HWND ByNative(int nativeId) {
  for (auto& [handle, w] : S().windows)
    if (!w.remote && w.nativeId == nativeId) return reinterpret_cast<HWND>(handle);
  return nullptr;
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
    case NativeEvent::MouseLeave:
      // A motion to a point outside the client area (-1, -1 as 16 bits
      // each): nothing of the window lies under the pointer any more. A drag
      // keeps its motion.
      if (S().buttons == 0) Post(window, WM_MOUSEMOVE, MouseFlags(), MAKELPARAM(0xFFFFu, 0xFFFFu));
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
  // A second start's request to raise the window is looked for every 250 ms,
  // not at every pass of the message loop (a system call each frame).
  static int64_t lastRaisePoll = -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  if (lastRaisePoll < 0 || ms - lastRaisePoll >= 250) {
    lastRaisePoll = ms;
    PollRaiseRequests();
  }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window && msg.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

}  // namespace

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

void InjectNativeEvent(HWND window, const NativeEvent& event) { Translate(window, event); }
}  // namespace platform
