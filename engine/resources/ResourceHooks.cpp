// ResourceHooks: the resource registry's links to the application and display.
#include "engine/resources/ResourceHooks.h"

#include "engine/app/Application.h"
#include "engine/app/FrameInfo.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/resources/ResourceManager.h"

namespace resource_hooks {

void PostLoadingProgress(int32_t loaded, int32_t total) {
  if (Application* application = GetApplication())
    application->PostEvent(new AppEvent(APP_EVENT_LOADING_PROGRESS, loaded, total));
}

void ShowWaitCursor() {
  if (Application* application = GetApplication()) application->SetCursorType(5);
}

void RestoreImage(Graphic* image) { image->CheckRestore(); }
void RestoreMask(Mask* mask) { mask->CheckRestore(); }
void RestoreFont(BitmapFont* font) { font->CheckRestore(); }

}  // namespace resource_hooks

void ResourceAddRef(Graphic* object) { object->AddRef(); }
void ResourceRelease(Graphic* object) { object->Release(); }
void ResourceAddRef(Mask* object) { object->AddRef(); }
void ResourceRelease(Mask* object) { object->Release(); }
void ResourceAddRef(BitmapFont* object) { object->AddRef(); }
void ResourceRelease(BitmapFont* object) { object->Release(); }
