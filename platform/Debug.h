// Debugger output and the short audible signals of the platform layer.
//
// OutputDebugStringA writes the text unchanged to standard error when the
// environment variable TILVARAN_DEBUG_OUTPUT is set, and nowhere
// otherwise. Beep and MessageBeep play a short tone through the sound device
// when the program has one open, and do nothing while none is open; they never
// block and never fail loudly.
#pragma once

#include <cstdint>

namespace platform {

// Types of MessageBeep; every value gives the same short tone here.
constexpr uint32_t MB_OK = 0x00000000u;
constexpr uint32_t MB_ICONHAND = 0x00000010u;
constexpr uint32_t MB_ICONQUESTION = 0x00000020u;
constexpr uint32_t MB_ICONEXCLAMATION = 0x00000030u;
constexpr uint32_t MB_ICONASTERISK = 0x00000040u;

void OutputDebugStringA(const char* text);

// Whether debugger output goes anywhere in this run.
bool DebugOutputEnabled();

// A tone of the given frequency (Hz) and duration (ms). Returns true when a
// tone was started.
bool Beep(uint32_t frequency, uint32_t duration);

// The short signal for a refused input (about 100 ms).
bool MessageBeep(uint32_t type);

// How many times Beep and MessageBeep were called in this run (with or without
// a sound device), so tests can see the signals.
uint32_t GetBeepCount();
uint32_t GetMessageBeepCount();

}  // namespace platform
