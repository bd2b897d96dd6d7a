// corelib::Object reference counting and monitor, the exceptions and Thread.
#include "services/corelib/Exception.h"
#include "services/corelib/Object.h"
#include "services/corelib/String.h"
#include "services/corelib/Thread.h"

#include <gtest/gtest.h>

#include <ace/Guard_T.h>

#include <atomic>
#include <chrono>

using namespace corelib;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(ObjectTest, ReleaseRule) {
  testing::internal::CaptureStderr();
  auto* single = new Object();
  EXPECT_EQ(single->Release(), 0);  // the caller held the last reference
  EXPECT_EQ(single->RefCount(), 1);
  delete single;

  auto* shared = new Object();
  shared->AddRef();
  EXPECT_EQ(shared->Release(), 1);
  EXPECT_EQ(shared->Release(), 0);
  delete shared;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ObjectTest, LeakReportNamesTheCount) {
  auto* leaked = new Object();
  leaked->AddRef();
  leaked->AddRef();
  testing::internal::CaptureStderr();
  delete leaked;
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(report.rfind("##DEBUG## memory leak for object at ", 0), 0u) << report;
  EXPECT_NE(report.find(" ref count = 3 ##DEBUG##\n"), std::string::npos) << report;
}

TEST(ObjectTest, CopyIsAFreshObject) {
  Object a;
  a.AddRef();
  Object b(a);
  EXPECT_EQ(b.RefCount(), 1);
  EXPECT_EQ(a.Release(), 1);
}

TEST(ObjectTest, TimedWaitEndsAfterItsTime) {
  Object o;
  const auto start = Clock::now();
  o.TimedWait(1500);
  const double waited = SecondsSince(start);
  EXPECT_GE(waited, 1.4);
  EXPECT_LT(waited, 10.0);  // nobody notifies: without its time it would not end
}

struct Notifier : Runnable {
  Object* target = nullptr;
  std::atomic<bool> flag{false};
  void Run() override {
    Thread::Sleep(100);
    ACE_Guard<ACE_Thread_Mutex> guard(target->Monitor());
    flag = true;
    target->NotifyAllLocked();
  }
};

TEST(ObjectTest, WaitWithoutLimitEndsOnNotify) {
  Object target;
  Notifier notifier;
  notifier.target = &target;
  auto* thread = new Thread(&notifier);
  thread->Start();
  {
    ACE_Guard<ACE_Thread_Mutex> guard(target.Monitor());
    while (!notifier.flag) target.WaitLocked();
  }
  thread->Join();
  EXPECT_TRUE(notifier.flag);
  ReleaseObject(thread);
}

struct Slow : Runnable {
  std::atomic<int> runs{0};
  void Run() override {
    Thread::Sleep(200);
    ++runs;
  }
};

TEST(ThreadTest, JoinWaitsForTheRunnableEvenRightAfterStart) {
  Slow slow;
  auto* thread = new Thread(&slow);
  thread->Start();
  EXPECT_TRUE(thread->IsAlive());
  thread->Join();
  EXPECT_EQ(slow.runs.load(), 1);
  EXPECT_FALSE(thread->IsAlive());
  ReleaseObject(thread);
}

TEST(ThreadTest, CreatorMayReleaseBeforeTheThreadEnds) {
  Slow slow;
  auto* thread = new Thread(&slow);
  thread->Start();
  ReleaseObject(thread);  // the running thread keeps its own reference
  for (int i = 0; i < 100 && slow.runs.load() == 0; ++i) Thread::Sleep(20);
  EXPECT_EQ(slow.runs.load(), 1);
  Thread::Sleep(50);
}

TEST(ThreadTest, SleepSleeps) {
  const auto start = Clock::now();
  Thread::Sleep(1500);
  EXPECT_GE(SecondsSince(start), 1.45);
}

TEST(ExceptionTest, CopiesShareTheMessageAndDeleteItOnce) {
  testing::internal::CaptureStderr();
  {
    IOException original(String("Unable to connect"));
    const String* message = original.Message();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->RefCount(), 1);
    {
      IOException copy(original);
      EXPECT_EQ(copy.Message(), message);
      EXPECT_EQ(message->RefCount(), 2);
    }
    EXPECT_EQ(message->RefCount(), 1);
    EXPECT_EQ(original.MessageText(), "Unable to connect");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no leak report either way
}

TEST(ExceptionTest, HierarchyAsCatchSitesExpect) {
  try {
    throw InterruptedIOException(0);
  } catch (const IOException& e) {
    EXPECT_EQ(e.Message(), nullptr);
  }
  bool caughtAsException = false;
  try {
    throw EOFException();
  } catch (const IOException&) {
    FAIL() << "end of data is not an I/O error";
  } catch (const Exception&) {
    caughtAsException = true;
  }
  EXPECT_TRUE(caughtAsException);
}

}  // namespace
