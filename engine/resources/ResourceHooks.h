// ResourceHooks: the few places where the resource registry reaches the
// application and the display: the progress event, the wait cursor, the
// application's restore counter and the restore check of each kind of
// object. Kept in one file so the registry itself stays free of them.
#pragma once

#include <cstdint>

class BitmapFont;
class Graphic;
class Mask;

namespace resource_hooks {

void PostLoadingProgress(int32_t loaded, int32_t total);
void ShowWaitCursor();
void RestoreImage(Graphic* image);
void RestoreMask(Mask* mask);
void RestoreFont(BitmapFont* font);

}  // namespace resource_hooks
