// Timer and CountdownTimer.
#include "game/play/Timer.h"

#include "engine/base/StringUtils.h"
#include "platform/Timer.h"

namespace {

int32_t ToMilliseconds(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds) {
  int64_t total = ((int64_t{hours} * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
  return static_cast<int32_t>(total);
}

}  // namespace

uint32_t Timer::Now() { return platform::timeGetTime(); }

Timer::Timer() : startTime_(static_cast<int32_t>(Now())) {}

Timer::~Timer() = default;

int32_t Timer::GetDelta() const { return static_cast<int32_t>(Now() - static_cast<uint32_t>(startTime_)); }

void Timer::Start() {
  if (running_ != 0) return;
  running_ = 1;
  startTime_ = static_cast<int32_t>(Now());
}

void Timer::Stop() {
  if (running_ == 0) return;
  value_ += GetDelta();
  running_ = 0;
}

void Timer::Reset() { SetMilliseconds(startValue_); }

void Timer::Set(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds) {
  SetMilliseconds(ToMilliseconds(hours, minutes, seconds, milliseconds));
}

void Timer::SetMilliseconds(int32_t milliseconds) {
  bool wasRunning = running_ != 0;
  if (wasRunning) Stop();
  value_ = milliseconds;
  startValue_ = milliseconds;
  if (wasRunning) Start();
}

int32_t Timer::GetMilliseconds() { return running_ != 0 ? value_ + GetDelta() : value_; }

int32_t Timer::GetMillisecondPart() { return static_cast<int32_t>(static_cast<uint32_t>(GetMilliseconds()) % 1000u); }

int32_t Timer::GetHundredthPart() { return GetMillisecondPart() / 10; }

int32_t Timer::GetSecondPart() {
  return static_cast<int32_t>((static_cast<uint32_t>(GetMilliseconds()) % 60000u) / 1000u);
}

int32_t Timer::GetMinutePart() {
  return static_cast<int32_t>((static_cast<uint32_t>(GetMilliseconds()) % 3600000u) / 60000u);
}

int32_t Timer::GetHourPart() {
  return static_cast<int32_t>((static_cast<uint32_t>(GetMilliseconds()) % 216000000u) / 3600000u);
}

std::string Timer::Format(const std::string& pattern) {
  return FormatTime(static_cast<uint32_t>(GetMilliseconds()), pattern);
}

CountdownTimer::~CountdownTimer() = default;

void CountdownTimer::Stop() {
  if (running_ == 0) return;
  value_ -= GetDelta();
  if (value_ < 0) value_ = 0;
  running_ = 0;
}

int32_t CountdownTimer::GetMilliseconds() {
  if (running_ == 0) return value_;
  int32_t remaining = value_ - GetDelta();
  if (remaining < 0) {
    Stop();
    value_ = 0;
    return 0;
  }
  return remaining;
}

void CountdownTimer::AddCapped(int32_t milliseconds) {
  bool wasRunning = running_ != 0;
  if (wasRunning) Stop();
  value_ += milliseconds;
  if (value_ > startValue_) value_ = startValue_;
  if (wasRunning) Start();
}

void CountdownTimer::Subtract(int32_t milliseconds) {
  bool wasRunning = running_ != 0;
  if (wasRunning) Stop();
  value_ -= milliseconds;
  if (value_ < 0) value_ = 0;
  if (wasRunning) Start();
}

void CountdownTimer::SetRemaining(int32_t milliseconds) {
  bool wasRunning = running_ != 0;
  if (wasRunning) Stop();
  value_ = milliseconds < 0 ? 0 : milliseconds;
  if (wasRunning) Start();
}

void CountdownTimer::SetRemaining(int32_t hours, int32_t minutes, int32_t seconds,
                                  int32_t milliseconds) {
  SetRemaining(ToMilliseconds(hours, minutes, seconds, milliseconds));
}
