// Thread start, entry, join and sleep on ACE.
#include "services/corelib/Thread.h"

#include <cstdio>

#include <ace/Guard_T.h>
#include <ace/OS_NS_Thread.h>
#include <ace/OS_NS_unistd.h>
#include <ace/Time_Value.h>

namespace corelib {

bool Thread::IsAlive() {
  ACE_Guard<ACE_Thread_Mutex> guard(Monitor());
  return running_;
}

void Thread::Start() {
  if (!runnable_) return;
  // The running flag and the thread's reference are taken here, not in the
  // new thread: a Join right after Start must wait, and the creator may
  // release its reference before the thread is scheduled.
  {
    ACE_Guard<ACE_Thread_Mutex> guard(Monitor());
    if (running_) return;
    running_ = true;
  }
  AddRef();
  ACE_thread_t id;
  if (ACE_OS::thr_create(&Thread::Entry, this, THR_NEW_LWP | THR_DETACHED, &id) != 0) {
    std::fprintf(stderr, "FATAL ERROR Unable to create thread\n");
    {
      ACE_Guard<ACE_Thread_Mutex> guard(Monitor());
      running_ = false;
    }
    Release();  // the creator still holds its own reference
  }
}

void* Thread::Entry(void* arg) {
  auto* self = static_cast<Thread*>(arg);
  self->threadId_ = static_cast<uint32_t>(ACE_OS::thr_self());
  self->runnable_->Run();
  {
    ACE_Guard<ACE_Thread_Mutex> guard(self->Monitor());
    self->running_ = false;
    // Notify under the mutex Join tests the flag under, so no wake-up is lost.
    self->NotifyAllLocked();
  }
  ReleaseObject(self);
  return nullptr;
}

void Thread::Join() {
  AddRef();
  {
    ACE_Guard<ACE_Thread_Mutex> guard(Monitor());
    while (running_) WaitLocked();
  }
  ACE_OS::thr_yield();
  ReleaseObject(this);
}

void Thread::Sleep(int64_t milliseconds) {
  ACE_OS::thr_yield();
  if (milliseconds <= 0) return;
  ACE_OS::sleep(ACE_Time_Value(static_cast<time_t>(milliseconds / 1000),
                               static_cast<suseconds_t>((milliseconds % 1000) * 1000)));
}

}  // namespace corelib
