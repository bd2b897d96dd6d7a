// The error signal over the platform's tone.
#include "engine/base/SignalError.h"

#include "platform/Debug.h"

void SignalError() { platform::Beep(1000, 500); }
