// ResourceHooks: the resource registry's links to the application and display.
#include "engine/resources/ResourceHooks.h"

namespace resource_hooks {

void PostLoadingProgress(int32_t, int32_t) {}
void ShowWaitCursor() {}
uint32_t RestoreCounter() { return 0; }
void RestoreImage(Graphic*) {}
void RestoreMask(Mask*) {}
void RestoreFont(BitmapFont*) {}

}  // namespace resource_hooks
