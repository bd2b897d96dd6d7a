// The millisecond clock and sleeping, over the backend's clock.
#include "platform/Timer.h"

#include <time.h>

#include "platform/Backend.h"

namespace platform {
namespace {
// Where the fixed-step clock starts: the same value in every run.
constexpr DWORD kFixedStepStart = 1000000;
bool g_fixedStep = false;
DWORD g_fixedClock = 0;
}  // namespace

DWORD timeGetTime() { return g_fixedStep ? g_fixedClock : GetBackend().NowMs(); }

UINT timeBeginPeriod(UINT period) {
  GetBackend().BeginPeriod(period);
  return 0;
}

UINT timeEndPeriod(UINT period) {
  GetBackend().EndPeriod(period);
  return 0;
}

void Sleep(DWORD milliseconds) {
  if (g_fixedStep) return;
  GetBackend().SleepMs(milliseconds);
}

void SetFixedStep(bool on) {
  if (on && !g_fixedStep) g_fixedClock = kFixedStepStart;
  g_fixedStep = on;
}

bool IsFixedStep() { return g_fixedStep; }

void AdvanceFixedClock(DWORD milliseconds) { g_fixedClock += milliseconds; }

uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace platform
