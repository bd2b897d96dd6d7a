// SignalError: the audible error signal (a short tone of 1000 Hz for 500 ms
// when a sound device is open; nothing otherwise). It does not block.
#pragma once

void SignalError();
