// The X connection watched from a thread while a message box waits.
#include "platform/BoxDisplayWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

thread_local bool t_watching = false;

// Xlib's functions from the library SDL loaded (the program is not linked
// with it).
using ConnectionNumberFunction = int (*)(Display*);
using Predicate = Bool (*)(Display*, XEvent*, XPointer);
using CheckIfEventFunction = Bool (*)(Display*, XEvent*, Predicate, XPointer);

struct Seen {
  const std::vector<unsigned long>* windows;
  bool destroyed;
};

// Looks at every event in the queue and takes none.
Bool LookForDestroyedWindow(Display*, XEvent* event, XPointer arg) {
  Seen* seen = reinterpret_cast<Seen*>(arg);
  if (event->type == DestroyNotify &&
      std::find(seen->windows->begin(), seen->windows->end(), event->xdestroywindow.window) !=
          seen->windows->end()) {
    seen->destroyed = true;
  }
  return False;
}

}  // namespace

BoxDisplayWatch::BoxDisplayWatch(const std::vector<SDL_Window*>& windows, void (*onLoss)())
    : onLoss_(onLoss) {
  for (SDL_Window* window : windows) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) continue;
    display_ = info.info.x11.display;
    windows_.push_back(info.info.x11.window);
  }
  if (display_ == nullptr) return;
  // Looked up here, before the box's process is forked from this thread.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  const auto connectionNumber = reinterpret_cast<ConnectionNumberFunction>(dlsym(x11, "XConnectionNumber"));
  checkIfEvent_ = dlsym(x11, "XCheckIfEvent");
  dlclose(x11);  // SDL keeps the library loaded
  if (connectionNumber == nullptr || checkIfEvent_ == nullptr) return;
  fd_ = connectionNumber(static_cast<Display*>(display_));
  if (fd_ < 0 || pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  thread_ = std::thread([this] { Run(); });
}

BoxDisplayWatch::~BoxDisplayWatch() {
  DisplayLoss ignored;
  Stop(&ignored);
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

bool BoxDisplayWatch::Stop(DisplayLoss* loss) {
  if (thread_.joinable()) {
    const char byte = 1;
    while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  const int seen = loss_.load();
  if (seen < 0) return false;
  *loss = static_cast<DisplayLoss>(seen);
  return true;
}

bool BoxDisplayWatch::OnWatchThread() { return t_watching; }

void BoxDisplayWatch::Run() {
  t_watching = true;
  const auto checkIfEvent = reinterpret_cast<CheckIfEventFunction>(checkIfEvent_);
  Display* display = static_cast<Display*>(display_);
  int fd = fd_;
  DisplayLoss loss = DisplayLoss::ConnectionEnded;
  bool lost = false;
  // The box's process is forked first: no Xlib lock of ours is taken along.
  pollfd first{wake_[0], POLLIN, 0};
  if (poll(&first, 1, 100) != 0) fd = -1;  // gone already (or poll failed)
  while (fd >= 0 && !lost) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;  // the box is gone
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      lost = true;
      break;
    }
    if ((fds[0].revents & POLLIN) == 0) continue;
    // The end of the connection shows as the end of its data; that is seen
    // here, without Xlib (which would call its I/O error handler on this
    // thread).
    char byte;
    const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      lost = true;
      break;
    }
    // Events: Xlib takes them into its queue, where the main thread finds
    // them later, and the predicate looks at each without taking it.
    Seen seen{&windows_, false};
    XEvent event;
    checkIfEvent(display, &event, &LookForDestroyedWindow, reinterpret_cast<XPointer>(&seen));
    if (seen.destroyed) {
      loss = DisplayLoss::WindowRefused;
      lost = true;
      break;
    }
    // Data Xlib leaves unread (a reply another thread waits for) keeps the
    // descriptor readable: look again a moment later.
    usleep(20000);
  }
  if (!lost) return;
  loss_.store(static_cast<int>(loss));
  if (onLoss_ != nullptr) onLoss_();
}

}  // namespace platform
