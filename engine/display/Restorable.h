// Restorable: the interface of everything that holds display surfaces. After
// the display was lost each object is asked to restore itself; the
// application's frame counter makes that happen at most once per object and
// frame.
#pragma once

#include <cstdint>

class Restorable {
 public:
  virtual ~Restorable() = default;

  // Runs Restore when the application's frame counter differs from the
  // stored frame number, and stores the counter. Without an application the
  // counter reads as 0.
  virtual void CheckRestore();
  // The object's own restoration.
  virtual void Restore() = 0;

  uint32_t GetRestoreFrame() const { return restoreFrame_; }

 protected:
  // A new object has never been restored: the first check always runs.
  uint32_t restoreFrame_ = 0xFFFFFFFFu;
};

// The frame number read without an application (0 until advanced): lets the
// display tests run frames without building an application.
uint32_t GetFallbackFrameNumber();
void AdvanceFallbackFrame();
