// Timing and size of the exit advertisement; the registry overrides the
// interval and the minimum seconds (GameServiceSettings::LoadSettings).
#pragma once

#include <cstdint>

class AdSettings {
 public:
  virtual ~AdSettings() = default;
  virtual int32_t GetAdMinSeconds() { return minSeconds_; }
  virtual void SetAdMinSeconds(int32_t seconds) { minSeconds_ = seconds; }
  virtual int32_t GetWidth() { return width_; }
  virtual void SetWidth(int32_t width) { width_ = width; }
  virtual int32_t GetHeight() { return height_; }
  virtual void SetHeight(int32_t height) { height_ = height; }
  // An exit advertisement shows with chance 1 in this number; 0: never.
  virtual int32_t GetAdInterval() { return adInterval_; }
  virtual void SetAdInterval(int32_t interval) { adInterval_ = interval; }

 private:
  int32_t minSeconds_ = 60;  // also the time budget of the ad synchronisation
  int32_t width_ = 560;
  int32_t height_ = 345;
  int32_t adInterval_ = 3;
};
