// The one seam between the platform layer and what lies below it.
//
// Everything the engine calls (windows and messages, timers, message boxes,
// cursors, presenting, capture) is written once above this interface; a
// Backend supplies native windows, native input, the clock and the screen.
// Two backends exist: the SDL2 one (platform/SdlBackend.h), used by the
// program, and the fake one (platform/FakeBackend.h), which unit tests install
// to run without any display and to inject input, time and failures.
//
// Native input arrives as NativeEvents, already mapped into the client
// coordinates of the window's picture; the shared message layer turns them into
// the messages the window procedure expects (system keys, double clicks,
// clamping), so that behaviour is the same on both backends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PictureView.h"
#include "platform/WinTypes.h"

namespace platform {

// One input or window-manager event of a native window.
struct NativeEvent {
  enum Type {
    KeyDown,      // key: a virtual-key code; repeat set for auto-repeat
    KeyUp,
    Text,         // text: the typed characters, one byte each (Latin-1)
    MouseMove,    // x, y
    ButtonDown,   // button 1 left, 2 middle, 3 right; clicks 2 = double click
    ButtonUp,
    CloseRequest, // the close box
    Minimized,
    Restored,
    Maximized,
    FocusLost,
    FocusGained,
    Exposed,
    Moved,
    MouseLeave,   // the pointer is no longer over the window's client area
  };
  Type type = MouseMove;
  int nativeId = 0;
  UINT key = 0;
  bool repeat = false;
  int x = 0;
  int y = 0;
  int button = 0;
  int clicks = 1;
  std::string text;
};

// A window icon: width x height pixels, 0xAARRGGBB, top row first.
struct NativeIcon {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// What a native window is asked to be.
struct NativeWindowSpec {
  std::string title;
  int x = 0;
  int y = 0;
  int width = 0;   // client size
  int height = 0;
  bool popup = false;      // borderless
  bool fullscreen = false; // covers the whole (logical) screen
  bool resizable = false;  // has a maximize box
  const NativeIcon* icon = nullptr;  // the window class's icon; null: the system's
};

// The system cursors the engine names.
enum class CursorKind { Arrow, IBeam, Wait, Hand, AppStarting, Help };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // Clock in milliseconds since an arbitrary start (wraps at 2^32) and sleep.
  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Timer resolution requests; only their order matters to callers.
  virtual void BeginPeriod(uint32_t) {}
  virtual void EndPeriod(uint32_t) {}

  // Makes sure there is a screen to show windows on. False, with a one-line
  // reason in error, when there is none.
  virtual bool OpenDisplay(std::string* /*error*/) { return true; }

  // Modifier keys held now: a combination of the Modifier bits.
  enum Modifier { kShift = 1, kControl = 2, kAlt = 4 };
  virtual int HeldModifiers() { return 0; }

  // The desktop: size in pixels and depth in bits per pixel.
  virtual int DesktopWidth() = 0;
  virtual int DesktopHeight() = 0;
  virtual int DesktopDepth() = 0;

  // Native windows. Create returns a positive id, or 0 on failure.
  virtual int CreateNativeWindow(const NativeWindowSpec& spec) = 0;
  virtual void DestroyNativeWindow(int id) = 0;
  virtual void ShowNativeWindow(int id, bool visible) = 0;
  virtual void MinimizeNativeWindow(int id) = 0;
  virtual void RestoreNativeWindow(int id) = 0;
  virtual void RaiseNativeWindow(int id) = 0;
  virtual void SetNativeTitle(int id, const std::string& title) = 0;
  virtual void ReshapeNativeWindow(int id, const NativeWindowSpec& spec) = 0;

  // Appends every native event that is waiting to out; never blocks.
  virtual void PollEvents(std::vector<NativeEvent>& out) = 0;

  // Shows a picture in the window, scaled to fit. Returns false when the
  // window cannot show it.
  virtual bool PresentPicture(int id, const PictureView& picture) = 0;
  // What the window shows in the rectangle of its last picture, at the
  // picture's size, as 0x00RRGGBB (captures of tests); false where the
  // backend cannot read it back.
  virtual bool ReadShownPicture(int id, int* width, int* height, std::vector<uint32_t>* pixels) {
    (void)id, (void)width, (void)height, (void)pixels;
    return false;
  }

  // A modal message box; returns IDOK, IDYES or IDNO. When it cannot be shown,
  // the backend returns defaultAnswer.
  virtual int ShowMessageBox(const std::string& caption, const std::string& text, UINT type,
                             int defaultAnswer) = 0;

  virtual void SetCursor(CursorKind kind) = 0;

  // The display is gone for good: from now on the backend makes no call
  // into the display library, not even when it is destroyed.
  virtual void ForgetDisplay() {}
};

// The backend in use. The first call without an installed backend installs
// the SDL one.
Backend& GetBackend();
// Installs a backend (the platform layer owns it); passing null returns to
// "none installed". Windows of the previous backend are forgotten.
void InstallBackend(std::unique_ptr<Backend> backend);
bool HasBackend();

// A message box that is not shown: written to standard error with the reason
// (`why`) and answered with its default button, which is returned.
int AnswerUnshownBox(const std::string& caption, const std::string& text, int defaultAnswer,
                     const char* why);

// How the display was lost: the connection ended (the X server went away), or
// the display refused a request for one of our windows (another client
// destroyed it), after which nothing more can be shown.
enum class DisplayLoss { ConnectionEnded, WindowRefused };

// The display was lost for good (`loss` says how). The
// backend in use forgets its display and an inert one takes its place: windows,
// presenting, input and cursors do nothing from then on, message boxes are
// answered with their default button on standard error, the clock goes on.
// Then the handler set with SetDisplayLostHandler runs, which is expected to
// end the process; without one (or when it returns) the process ends with
// status 1 at once, without exit handlers. A loss noticed while the handler
// runs ends the process the same way.
[[noreturn]] void DisplayConnectionLost(DisplayLoss loss = DisplayLoss::ConnectionEnded);
using DisplayLostHandler = void (*)(DisplayLoss loss);
void SetDisplayLostHandler(DisplayLostHandler handler);

}  // namespace platform
