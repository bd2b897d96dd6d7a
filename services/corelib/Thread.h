// The class library's thread: runs a Runnable on an operating-system thread
// that the object can be joined on.
#pragma once

#include "services/corelib/Object.h"

namespace corelib {

class Runnable {
 public:
  virtual void Run() = 0;
  virtual ~Runnable() = default;
};

class Thread : public Object {
 public:
  // The runnable is not owned and must outlive the run.
  explicit Thread(Runnable* runnable = nullptr) : runnable_(runnable) {}

  // True from Start until the runnable has returned.
  virtual bool IsAlive();
  virtual void Run() {}
  // Starts the runnable on a new thread. When the thread cannot be created,
  // "FATAL ERROR Unable to create thread" goes to the standard error stream
  // and nothing else happens.
  virtual void Start();

  // Waits until the runnable has returned (at once when none is running).
  void Join();
  // Yields once, then sleeps for the given time.
  static void Sleep(int64_t milliseconds);

  uint32_t ThreadId() const { return threadId_; }

 private:
  static void* Entry(void* self);

  uint32_t threadId_ = 0;
  bool running_ = false;  // guarded by the monitor
  Runnable* runnable_;
};

}  // namespace corelib
