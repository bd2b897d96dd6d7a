// BoxDisplayWatch: the program's X connection watched while a message box of
// the system waits.
//
// SDL shows such a box from a process of its own and waits for it; in the
// meantime nothing reads the program's connection, so neither a window of
// ours destroyed by another client nor the connection ended by the server
// would be noticed before the box is answered, and the box's process holds
// the single-instance lock as long as it lives. The watch runs on a thread
// of its own from before the box is shown to after it is gone: it looks
// through the events that arrive (without taking any from the queue) for the
// destruction of one of our windows, and sees the end of the connection.
// When it sees either it calls onLoss (which ends the box) and Stop reports
// the loss, for the caller to hand on to DisplayConnectionLost.
//
// Only windows on X are watched (SDL's x11 driver, which makes Xlib
// thread-safe); elsewhere the watch does nothing.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Backend.h"  // DisplayLoss

struct SDL_Window;

namespace platform {

class BoxDisplayWatch {
 public:
  BoxDisplayWatch(const std::vector<SDL_Window*>& windows, void (*onLoss)());
  ~BoxDisplayWatch();
  BoxDisplayWatch(const BoxDisplayWatch&) = delete;
  BoxDisplayWatch& operator=(const BoxDisplayWatch&) = delete;

  // Ends the watch; true with the kind of loss when one was seen.
  bool Stop(DisplayLoss* loss);

  // Whether the calling thread is a watch's (an Xlib error handler that Xlib
  // calls on it must not wait for the main thread, which waits for the box).
  static bool OnWatchThread();

 private:
  void Run();

  void* display_ = nullptr;
  void* checkIfEvent_ = nullptr;  // Xlib's XCheckIfEvent
  int fd_ = -1;                   // the connection's socket
  std::vector<unsigned long> windows_;
  void (*onLoss_)() = nullptr;
  int wake_[2] = {-1, -1};
  std::atomic<int> loss_{-1};  // -1 none, else a DisplayLoss
  std::thread thread_;
};

}  // namespace platform
