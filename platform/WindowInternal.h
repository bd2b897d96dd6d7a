// Internals shared by the files of the message layer (Window.cpp,
// WindowMessages.cpp, WindowPictures.cpp): the class and window records, the
// message queue and input state, and the helpers that more than one of them
// uses. Private to platform/.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {
namespace window_detail {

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
  bool missedPicture = false;  // a picture presented while minimized never reached the backend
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
  int lastPresentedTo = 0;  // the native window of the last present
};

State& S();

// The local window with this handle; null for a handle that is gone or
// stands for another instance's window.
WindowRec* FindLocal(HWND window);

LPARAM SizeParam(const WindowRec& w);

// Queues a message.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the modifier keys from the keyboard itself. Key releases go to the
// window that has the keyboard; when a window is replaced while a key is held
// (Alt+Enter re-creates it), the release is lost with the old window, so a
// new window and a window that gains the keyboard start from the keys that
// are really held.
void SyncModifiers();

// Drops queued messages for windows that are gone.
void DropDeadMessages();

// Calls the window procedure of a local window; 0 when there is none.
LRESULT Call(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace window_detail
}  // namespace platform
