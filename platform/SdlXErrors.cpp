// The X error handlers of the SDL2 backend: when the X server goes away, or
// refuses a request on the game's window, the game is saved and the run ends
// through DisplayConnectionLost instead of Xlib's exit().
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>

#include "platform/BoxDisplayWatch.h"
#include "platform/SdlBackendInternal.h"

namespace platform {
namespace sdl_detail {

namespace {

// The process that installed the X error handlers. SDL shows message boxes
// from a child process with a connection of its own; an X error there ends
// just that process, as Xlib's own handlers would.
pid_t g_xOwner = 0;

// Xlib ends the process with exit() when its I/O error handler returns (the
// X server went away), and exit handlers would then call into SDL and X on
// the dead connection. Ours hands over to DisplayConnectionLost, which never
// returns into Xlib.
int OnXConnectionLost(void* /*display*/) {
  if (getpid() != g_xOwner) _exit(1);
  // On the thread that watches the connection while a box waits: the box
  // ends first (its process holds the lock), then the loss is handled here,
  // while the main thread waits for this one.
  if (BoxDisplayWatch::OnWatchThread()) box_signals::EndTheBox();
  DisplayConnectionLost(DisplayLoss::ConnectionEnded);
}

// A request the X server refused and that no temporary handler of SDL's
// expected: in practice one on our window after another client destroyed it.
// Xlib's default handler would exit() with the game unsaved; like a lost
// connection this saves through the inert backend, so no further request
// reaches the broken window.
int OnXRequestRefused(void* /*display*/, void* /*error*/) {
  if (getpid() != g_xOwner) _exit(1);
  if (BoxDisplayWatch::OnWatchThread()) box_signals::EndTheBox();
  DisplayConnectionLost(DisplayLoss::WindowRefused);
}

}  // namespace

// Installs the handlers in the libX11 that SDL loaded (SDL loads it at run
// time; the program is not linked with it). They take the place of the
// process-wide ones (Xlib's default, or SDL's, which ends in it); SDL's
// temporary handlers around single requests put ours back when done.
void CatchLostXConnection() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  g_xOwner = getpid();
  // A request written after the X server went away (a present between two
  // reads of the connection) would end the process by SIGPIPE, the game
  // unsaved; ignored, the write fails and Xlib calls the I/O error handler.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler")))
    set(&OnXConnectionLost);
  using ErrorHandler = int (*)(void*, void*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler")))
    set(&OnXRequestRefused);
  dlclose(x11);
}

}  // namespace sdl_detail
}  // namespace platform
