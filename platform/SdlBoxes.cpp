// The message boxes of the SDL2 backend: a box is shown only with
// initialised video and a real driver, its text wrapped to the screen, and
// is otherwise answered with its default button; while it waits, TERM and
// INT and the loss of the display end it.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/BoxDisplayWatch.h"
#include "platform/MessageText.h"
#include "platform/SdlBackendInternal.h"

namespace platform {
namespace sdl_detail {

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

int SdlBackend::ShowMessageBox(const std::string& caption, const std::string& text, UINT type,
                               int defaultAnswer) {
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

}  // namespace sdl_detail
}  // namespace platform
