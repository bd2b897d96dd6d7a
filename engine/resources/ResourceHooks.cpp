// ResourceHooks: the resource registry's links to the application and display.
#include "engine/resources/ResourceHooks.h"

#include "engine/app/Application.h"
#include "engine/app/FrameInfo.h"
#include "engine/resources/ResourceManager.h"

namespace resource_hooks {

void PostLoadingProgress(int32_t loaded, int32_t total) {
  if (Application* application = GetApplication())
    application->PostEvent(new AppEvent(APP_EVENT_LOADING_PROGRESS, loaded, total));
}

void ShowWaitCursor() {}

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
