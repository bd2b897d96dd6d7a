// Timer and CountdownTimer: the Classic game's clock that counts up and the
// Arcade game's countdown. Both read the platform's millisecond clock (one
// monotonic clock for the whole game) and keep whole milliseconds while
// stopped, so a pause is a stop and a start. Every setter keeps the running
// state it found.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/RefCounted.h"

class Timer : public RefCounted {
 public:
  // Stopped at 0; startTime is the clock now.
  Timer();
  ~Timer() override;

  virtual void Start();
  virtual void Stop();
  // SetMilliseconds(start value).
  virtual void Reset();
  virtual void Set(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);
  // Sets the value and the start value.
  virtual void SetMilliseconds(int32_t milliseconds);
  virtual int32_t GetMilliseconds();
  virtual int32_t GetMillisecondPart();
  virtual int32_t GetHundredthPart();
  virtual int32_t GetSecondPart();
  virtual int32_t GetMinutePart();
  // Hours wrap at 60.
  virtual int32_t GetHourPart();
  // FormatTime of the milliseconds: "hh"/"h", "mm"/"m", "ss"/"s".
  virtual std::string Format(const std::string& pattern);
  virtual int32_t GetStartValue() const { return startValue_; }
  // now - startTime, running or not.
  virtual int32_t GetDelta() const;

  bool IsRunning() const { return running_ != 0; }

 protected:
  static uint32_t Now();

  int32_t startTime_ = 0;
  int32_t value_ = 0;
  int32_t startValue_ = 0;
  int32_t running_ = 0;
};

// The remaining time is never below 0: a countdown that runs out holds 0,
// whether it is stopped after its end (also unseen, as when a dialog opens
// in that frame) or read while running, and starting it again keeps it at 0.
class CountdownTimer : public Timer {
 public:
  CountdownTimer() = default;
  ~CountdownTimer() override;

  // Takes the time run off the remaining time, which holds 0 when it has
  // run out.
  void Stop() override;
  // The remaining time; a running countdown that has run out stops at 0.
  int32_t GetMilliseconds() override;
  // Adds time, never above the start value.
  virtual void AddCapped(int32_t milliseconds);
  // Takes time off, never below 0.
  virtual void Subtract(int32_t milliseconds);
  // Sets the remaining time (0 for negative values); the start value stays.
  virtual void SetRemaining(int32_t milliseconds);
  virtual void SetRemaining(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);
};
