// Restorable: restore at most once per frame.
#include "engine/display/Restorable.h"

#include "engine/app/Application.h"

namespace {
uint32_t g_fallbackFrame = 0;
}  // namespace

uint32_t GetFallbackFrameNumber() { return g_fallbackFrame; }
void AdvanceFallbackFrame() { ++g_fallbackFrame; }

void Restorable::CheckRestore() {
  const uint32_t frame = GetApplication() ? GetApplication()->GetFrameCounter() : g_fallbackFrame;
  if (frame == restoreFrame_) return;
  restoreFrame_ = frame;
  Restore();
}
