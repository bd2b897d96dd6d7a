// ResourceHooks: the resource registry's links to the application and display.
#include "engine/resources/ResourceHooks.h"

#include "engine/resources/ResourceManager.h"

namespace resource_hooks {

void PostLoadingProgress(int32_t, int32_t) {}
void ShowWaitCursor() {}
uint32_t RestoreCounter() { return 0; }
void RestoreImage(Graphic*) {}
void RestoreMask(Mask*) {}
void RestoreFont(BitmapFont*) {}

}  // namespace resource_hooks

// No Graphic or Mask can exist before the display objects do.
void ResourceAddRef(Graphic*) {}
void ResourceRelease(Graphic*) {}
void ResourceAddRef(Mask*) {}
void ResourceRelease(Mask*) {}
void ResourceAddRef(BitmapFont*) {}
void ResourceRelease(BitmapFont*) {}
