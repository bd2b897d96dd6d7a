// The installed backend, its default (SDL) and the inert one that stands in
// once the display is lost.
#include "platform/Backend.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/SdlBackend.h"
#include "platform/Window.h"

namespace platform {
namespace {

// Never destroyed: exit handlers must not tear down the display library (the
// display may be gone, and the process is ending anyway). Tests that install
// backends of their own destroy them when they install the next.
std::unique_ptr<Backend>& Installed() {
  static auto* backend = new std::unique_ptr<Backend>();
  return *backend;
}

DisplayLostHandler g_displayLostHandler = nullptr;

// Stands in for a backend whose display is gone: nothing reaches a screen,
// the clock is the previous backend's own.
class LostDisplayBackend : public Backend {
 public:
  explicit LostDisplayBackend(std::unique_ptr<Backend> previous) : previous_(std::move(previous)) {}
  const char* Name() const override { return "lost"; }
  uint32_t NowMs() override { return previous_->NowMs(); }
  void SleepMs(uint32_t ms) override { previous_->SleepMs(ms); }
  bool OpenDisplay(std::string* error) override {
    if (error) *error = "The connection to the display was lost";
    return false;
  }
  int DesktopWidth() override { return 1024; }
  int DesktopHeight() override { return 768; }
  int DesktopDepth() override { return 32; }
  int CreateNativeWindow(const NativeWindowSpec&) override { return 0; }
  void DestroyNativeWindow(int) override {}
  void ShowNativeWindow(int, bool) override {}
  void MinimizeNativeWindow(int) override {}
  void RestoreNativeWindow(int) override {}
  void RaiseNativeWindow(int) override {}
  void SetNativeTitle(int, const std::string&) override {}
  void ReshapeNativeWindow(int, const NativeWindowSpec&) override {}
  void PollEvents(std::vector<NativeEvent>&) override {}
  bool PresentPicture(int, const PictureView&) override { return true; }
  int ShowMessageBox(const std::string& caption, const std::string& text, UINT,
                     int defaultAnswer) override {
    return AnswerUnshownBox(caption, text, defaultAnswer, "no display");
  }
  void SetCursor(CursorKind) override {}

 private:
  std::unique_ptr<Backend> previous_;
};

}  // namespace

Backend& GetBackend() {
  if (!Installed()) Installed() = CreateSdlBackend();
  return *Installed();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  ResetWindowSystem();
  Installed() = std::move(backend);
}

bool HasBackend() { return Installed() != nullptr; }

int AnswerUnshownBox(const std::string& caption, const std::string& text, int defaultAnswer,
                     const char* why) {
  std::fprintf(stderr, "tilvaran: message box \"%s\" (%s, answer %s):\n%s\n", caption.c_str(), why,
               defaultAnswer == IDYES ? "yes" : defaultAnswer == IDNO ? "no" : "ok", text.c_str());
  return defaultAnswer;
}

void SetDisplayLostHandler(DisplayLostHandler handler) { g_displayLostHandler = handler; }

void DisplayConnectionLost(DisplayLoss loss) {
  // One thread handles the loss (the main thread, or the one that watches
  // the display while a box waits). A loss noticed again on that thread ends
  // the process at once; another thread waits for the end.
  static std::atomic<std::thread::id> handling{};
  std::thread::id none{};
  if (!handling.compare_exchange_strong(none, std::this_thread::get_id())) {
    if (none == std::this_thread::get_id()) _exit(1);
    for (;;) pause();
  }
  // Cleared again only when the handler leaves by an exception (tests).
  struct Reset {
    ~Reset() { handling.store(std::thread::id{}); }
  } reset;
  std::unique_ptr<Backend> previous = std::move(Installed());
  if (!previous) previous = CreateSdlBackend();  // for its clock only
  previous->ForgetDisplay();
  Installed() = std::make_unique<LostDisplayBackend>(std::move(previous));
  if (g_displayLostHandler) g_displayLostHandler(loss);
  _exit(1);
}

}  // namespace platform
