// The fake backend: native windows without a display, for unit tests.
//
// Tests install it with FakeBackend::Install() and then drive it: they queue
// native events, move the clock, set the desktop, make calls fail, and read
// what the program did (sleeps, timer calls in order, message boxes, cursors,
// presented pictures). It uses no SDL at all.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace platform {

class FakeBackend : public Backend {
 public:
  struct Window {
    NativeWindowSpec spec;
    bool visible = false;
    bool minimized = false;
    bool raised = false;
    int presents = 0;
    bool lastNamedChanges = false;  // the last picture said where it changed
    int iconWidth = 0;  // the icon it was created with; 0: the system's
    int iconHeight = 0;
  };
  struct Box {
    std::string caption;
    std::string text;
    UINT type = 0;
    int answer = 0;
  };

  // Installs a new fake backend as the platform's backend (forgetting every
  // window) and returns it; it stays valid until the next InstallBackend.
  static FakeBackend& Install();

  const char* Name() const override { return "fake"; }

  uint32_t NowMs() override {
    const uint32_t value = now;
    now += advancePerRead;
    return value;
  }
  void SleepMs(uint32_t ms) override;
  void BeginPeriod(uint32_t period) override;
  void EndPeriod(uint32_t period) override;

  bool OpenDisplay(std::string* error) override;
  // The modifier keys of the delivered key events; like SDL, the keyboard
  // state is reset when a window is destroyed.
  int HeldModifiers() override { return heldModifiers; }

  int DesktopWidth() override { return desktopWidth; }
  int DesktopHeight() override { return desktopHeight; }
  int DesktopDepth() override { return desktopDepth; }

  int CreateNativeWindow(const NativeWindowSpec& spec) override;
  void DestroyNativeWindow(int id) override;
  void ShowNativeWindow(int id, bool visible) override;
  void MinimizeNativeWindow(int id) override;
  void RestoreNativeWindow(int id) override;
  void RaiseNativeWindow(int id) override;
  void SetNativeTitle(int id, const std::string& title) override;
  void ReshapeNativeWindow(int id, const NativeWindowSpec& spec) override;
  void PollEvents(std::vector<NativeEvent>& out) override;
  bool PresentPicture(int id, const PictureView& picture) override;
  int ShowMessageBox(const std::string& caption, const std::string& text, UINT type,
                     int defaultAnswer) override;
  void SetCursor(CursorKind kind) override;

  // Queues a native event for the window with that native id (0: the most
  // recently created window still alive).
  void Push(NativeEvent event, int nativeId = 0);
  // The most recently created window still alive, or 0.
  int LastWindow() const;

  // --- configuration ---
  uint32_t now = 0;            // the clock; SleepMs advances it
  bool sleepAdvancesClock = true;
  uint32_t advancePerRead = 0;  // milliseconds the clock moves at every read
  int desktopWidth = 1920;
  int desktopHeight = 1080;
  int desktopDepth = 32;
  bool noDisplay = false;          // OpenDisplay fails
  int heldModifiers = 0;
  bool failCreateWindow = false;   // the next CreateNativeWindow calls fail
  bool failPresent = false;        // PresentPicture returns false
  // The next PollEvents finds the display connection gone, as a display
  // library does when the server ends (DisplayConnectionLost).
  bool loseDisplayAtPoll = false;
  std::deque<int> boxAnswers;      // answers for the next boxes; else the default

  // --- evidence ---
  std::vector<uint32_t> sleeps;          // every SleepMs, in order
  std::vector<std::string> timerCalls;   // "begin 1", "end 1", "sleep 11", "now"
  std::vector<Box> boxes;
  std::vector<CursorKind> cursors;
  std::map<int, Window> windows;          // live native windows by id
  std::vector<std::string> windowLog;     // "create 1", "destroy 1", "box CAPTION", ...
  int nextId = 1;

 private:
  std::deque<NativeEvent> pending_;
};

}  // namespace platform
