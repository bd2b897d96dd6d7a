// Windows and the message queue of the platform layer.
//
// One process-wide message queue serves every window; all calls run on the
// main thread. The behaviour the engine relies on:
//   - WM_CREATE (after WM_NCCREATE and WM_NCCALCSIZE) is sent synchronously
//     inside CreateWindowExA, WM_DESTROY inside DestroyWindow, before the
//     window is gone;
//   - messages posted to a destroyed window are dropped; handles are never
//     reused;
//   - a key pressed while Alt is held, Alt itself and F10 arrive as
//     WM_SYSKEYDOWN / WM_SYSKEYUP, so Alt+Enter gives one WM_SYSKEYUP of
//     VK_RETURN when the key is released; a new window and a window that
//     gains the keyboard take the modifier keys that are really held;
//   - a double click arrives as WM_xBUTTONDBLCLK when the window class has
//     CS_DBLCLKS;
//   - mouse coordinates are client coordinates clamped to the client area;
//   - DefWindowProcA does what the engine expects of the system: WM_CLOSE
//     destroys the window, Alt+F4 closes, releasing Alt or F10 posts
//     WM_SYSCOMMAND SC_KEYMENU, SC_MINIMIZE / SC_RESTORE / SC_CLOSE act.
// Native events are read from the backend whenever the queue is looked at
// (PeekMessageA, GetMessageA).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PictureView.h"
#include "platform/WinTypes.h"

namespace platform {

// Window classes. Registering a name twice fails (returns 0) and keeps the first.
WORD RegisterClassA(const WNDCLASSA* windowClass);

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, void* menu, HINSTANCE instance,
                     void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Finds a top-level window of this process by title (and class when given).
// When none exists here and another instance of the program holds a
// single-instance lock that this process asked for (platform/Mutex.h),
// returns a handle that stands for that instance's window:
// ShowWindow(SW_RESTORE) and SetForegroundWindow on it send the other
// instance the raise request.
HWND FindWindowA(const char* className, const char* title);

BOOL ShowWindow(HWND window, int command);
BOOL SetForegroundWindow(HWND window);
BOOL IsIconic(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
// The windows here have no frame of their own (the desktop draws it), so the
// outer rectangle equals the client rectangle.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
BOOL RedrawWindow(HWND window, const RECT* update, void* region, UINT flags);
// Queues one WM_PAINT for the window (erase is ignored).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL SetWindowTextA(HWND window, const char* title);
int GetSystemMetrics(int index);
// The logical screen: the desktop, or the mode set with ChangeScreenMode.
// Windows covering the whole screen follow a mode change (the display's
// full-screen mode: the picture is shown desktop-sized and borderless).
void ChangeScreenMode(int width, int height, int depth);
void RestoreScreenMode();
int GetScreenDepth();

// The queue.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message. Returns 0 for WM_QUIT, -1 for an invalid window filter,
// else non-zero.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Posts WM_CHAR for the keys that type a control character (Backspace, Tab,
// Return, Escape); printable characters arrive from the backend's text input.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Cursors and icons. LoadCursorA with a null instance loads a system cursor.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor);
// The program's icon of that id (AddIconResource) for the program's
// instance; otherwise a handle that stands for the system icon. Windows of a
// class with a program icon show it.
HICON LoadIconA(HINSTANCE instance, const char* name);
// Makes a width x height picture (0xAARRGGBB, top row first) the program's
// icon resource of that id; an icon with that id is replaced.
void AddIconResource(UINT id, int width, int height, std::vector<uint32_t> pixels);

// A modal message box. When it cannot be shown (no display, headless runs) the
// box's default button is the answer: IDOK, or for MB_YESNO IDYES, IDNO with
// MB_DEFBUTTON2; the box and the answer are written to stderr.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int MessageBoxDefaultAnswer(UINT type);

// The module handle of the program.
HINSTANCE GetModuleHandleA(const char* name);

// Presents a picture in the window: scaled to the window with the aspect kept,
// by a whole factor when one fits, letterboxed otherwise. While presented
// pictures are kept (below), a copy of its bytes becomes the last presented
// picture. Returns false for a window that cannot show it.
bool PresentPicture(HWND window, const PictureView& picture);
// The same for width x height pixels 0x00RRGGBB (pitch in pixels).
bool PresentPicture(HWND window, const uint32_t* pixels, int width, int height, int pitch);
// Whether every present keeps a copy of its picture for GetPresentedPicture
// and CapturePicture (on at first; the program turns it off, which saves a
// copy of the screen per frame, and its test driver turns it on for the
// frames its script captures).
void SetKeepPresentedPictures(bool keep);
bool KeepsPresentedPictures();
// The last kept picture of any window as 0x00RRGGBB (empty before the first).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, 0x00RRGGBB
};
const Picture& GetPresentedPicture();
// Writes the last presented picture as a PNG file. Returns false (and fills
// error) when there is none or the file cannot be written. With
// TILVARAN_CAPTURE_SHOWN set it writes what the last window presented to
// shows in its picture's rectangle (read back from the window, where the
// backend can), not the picture as it was handed over.
bool CapturePicture(const std::string& path, std::string* error = nullptr);

// Whether TILVARAN_REPAINT_ALL is set: a test's reference run, in which no
// work is left out because its result is on the screen already. Every frame
// is drawn whole (engine/gui/ScreenChanges.h), every present names the
// whole picture as changed and the window's own surface is written whole.
bool RepaintsEverything();

// Forgets every window, class and queued message (tests; backend changes).
void ResetWindowSystem();

// Restores and raises every window of this process (the raise request).
void RaiseAllWindows();

// Injects a native event as if the backend had delivered it (the test driver).
struct NativeEvent;
void InjectNativeEvent(HWND window, const NativeEvent& event);

}  // namespace platform
