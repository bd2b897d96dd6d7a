// The root of the class library: an intrusively reference-counted object
// that also carries a monitor (a mutex with a condition) for waiting and
// notifying.
//
// Reference convention: a new object belongs to its creator with count 1.
// AddRef takes another reference; Release gives one back and returns 0 when
// the caller held the last one, in which case the caller deletes the object
// (ReleaseObject below does both). Getters that hand out an object with a
// reference added leave the release to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <ace/Condition_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>

namespace corelib {

class Object {
 public:
  Object();
  // A copy is a fresh object: count 1 and a monitor of its own.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }  // counts and monitors never move
  // Reports a leak on the standard error stream when the count is not 1.
  virtual ~Object();

  // Under the count lock: above 1 the count drops and the new count is
  // returned; at 1 it stays 1 and the result is 0 (delete the object).
  virtual int32_t Release();
  virtual void AddRef();
  // Waits until notified or until `milliseconds` have passed; 0 waits
  // without a limit. Like any plain condition, a notification that comes
  // before the wait is lost: test your own condition under the monitor
  // (LockMonitor) before waiting.
  virtual void TimedWait(int64_t milliseconds);
  virtual void Wait();
  virtual void Notify();
  virtual void NotifyAll();
  virtual std::string ToString() const;

  // The monitor mutex, for code that tests a condition before waiting on
  // it. The *Locked variants wait with the mutex already held.
  ACE_Thread_Mutex& Monitor() { return *monitorMutex_; }
  void WaitLocked();
  void NotifyAllLocked();
  // Returns false when the time ran out.
  bool TimedWaitLocked(int64_t milliseconds);

  int32_t RefCount() const;

 private:
  int32_t refCount_ = 1;
  std::unique_ptr<ACE_Thread_Mutex> monitorMutex_;
  std::unique_ptr<ACE_Condition_Thread_Mutex> monitorCondition_;
  mutable ACE_Thread_Mutex countLock_;
};

// Gives back one reference and deletes the object when it was the last.
// Null does nothing.
inline void ReleaseObject(Object* object) {
  if (object && object->Release() == 0) delete object;
}

}  // namespace corelib
