// ViewSupport: the property store, the sound system and named sounds.
#include "game/views/ViewSupport.h"

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/app/GameException.h"
#include "engine/audio/SoundSystem.h"
#include "engine/resources/PropertyManager.h"

namespace {
PropertyManager* g_properties = nullptr;
SoundSystem* g_sound = nullptr;
ViewSoundHook g_soundHook = nullptr;
}  // namespace

PropertyManager& GetViewProperties() {
  if (g_properties != nullptr) return *g_properties;
  Application* app = GetApplication();
  if (app != nullptr && app->GetProperties() != nullptr) return *app->GetProperties();
  throw GameTextException(0, "ID not found: %s\n", "PropertyManager");
}

void SetViewProperties(PropertyManager* properties) { g_properties = properties; }

SoundSystem* GetViewSound() {
  if (g_sound != nullptr) return g_sound;
  Application* app = GetApplication();
  if (app != nullptr && app->GetSound() != nullptr) return app->GetSound();
  return GetSoundSystem();
}

void SetViewSound(SoundSystem* sound) { g_sound = sound; }

void PlayViewSound(const std::string& name) {
  if (g_soundHook != nullptr) g_soundHook(name);
  if (GetApplication() != nullptr) PlaySoundByName(name, 255);
}

void SetViewSoundHook(ViewSoundHook hook) { g_soundHook = hook; }
