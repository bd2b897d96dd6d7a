// The millisecond clock, sleeping and the timer-resolution calls.
//
// timeGetTime is a 32-bit millisecond clock that wraps; all arithmetic on it
// is unsigned. The clock comes from the backend (monotonic time on SDL, a
// settable clock on the fake). In fixed-step mode (the test driver's
// TILVARAN_FIXED_STEP) the clock starts at the same value every time it is
// switched on, moves only by AdvanceFixedClock and Sleep returns at once, so
// runs are fast and repeatable.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace platform {

DWORD timeGetTime();
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
void Sleep(DWORD milliseconds);

void SetFixedStep(bool on);
bool IsFixedStep();
void AdvanceFixedClock(DWORD milliseconds);

// The processor time the calling thread has spent, in nanoseconds (the
// system's own clock, never the fixed-step one): what a piece of work cost
// whatever else the machine runs. A system call; monotonic time is cheaper.
uint64_t ThreadCpuNanoseconds();

}  // namespace platform
