// Restorable: restore at most once per frame.
#include "engine/display/Restorable.h"

#include "engine/app/Application.h"

void Restorable::CheckRestore() {
  const uint32_t frame = GetApplication() ? GetApplication()->GetFrameCounter() : 0;
  if (frame == restoreFrame_) return;
  restoreFrame_ = frame;
  Restore();
}
