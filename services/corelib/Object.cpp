// Reference counting, the monitor and the leak report of corelib::Object.
#include "services/corelib/Object.h"

#include <cstdio>

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/Time_Value.h>

namespace corelib {

namespace {

ACE_Time_Value DeadlineAfter(int64_t milliseconds) {
  ACE_Time_Value deadline = ACE_OS::gettimeofday();
  deadline += ACE_Time_Value(static_cast<time_t>(milliseconds / 1000),
                             static_cast<suseconds_t>((milliseconds % 1000) * 1000));
  return deadline;
}

}  // namespace

Object::Object()
    : monitorMutex_(new ACE_Thread_Mutex()),
      monitorCondition_(new ACE_Condition_Thread_Mutex(*monitorMutex_)) {}

Object::Object(const Object&) : Object() {}

Object::~Object() {
  monitorCondition_.reset();
  monitorMutex_.reset();
  const int32_t count = RefCount();
  if (count != 1) {
    std::fprintf(stderr, "##DEBUG## memory leak for object at %p ref count = %d ##DEBUG##\n",
                 static_cast<void*>(this), static_cast<int>(count));
  }
}

int32_t Object::Release() {
  ACE_Guard<ACE_Thread_Mutex> guard(countLock_);
  if (refCount_ > 1) return --refCount_;
  return 0;
}

void Object::AddRef() {
  ACE_Guard<ACE_Thread_Mutex> guard(countLock_);
  ++refCount_;
}

int32_t Object::RefCount() const {
  ACE_Guard<ACE_Thread_Mutex> guard(countLock_);
  return refCount_;
}

void Object::TimedWait(int64_t milliseconds) {
  if (milliseconds == 0) {
    Wait();
    return;
  }
  ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
  TimedWaitLocked(milliseconds);
}

void Object::Wait() {
  ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
  WaitLocked();
}

void Object::WaitLocked() { monitorCondition_->wait(); }

bool Object::TimedWaitLocked(int64_t milliseconds) {
  if (milliseconds <= 0) {
    // A negative time has already passed.
    if (milliseconds < 0) return false;
    WaitLocked();
    return true;
  }
  const ACE_Time_Value deadline = DeadlineAfter(milliseconds);
  return monitorCondition_->wait(&deadline) == 0;
}

void Object::Notify() {
  ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
  monitorCondition_->signal();
}

void Object::NotifyAll() {
  ACE_Guard<ACE_Thread_Mutex> guard(*monitorMutex_);
  monitorCondition_->broadcast();
}

void Object::NotifyAllLocked() { monitorCondition_->broadcast(); }

std::string Object::ToString() const { return std::string(); }

}  // namespace corelib
