// ViewSupport: what the play-screen code reaches through the application:
// its property store, its sound system and the sounds by name. Tests install
// their own property store and sound system here.
#pragma once

#include <cstdint>
#include <string>

class PropertyManager;
class SoundSystem;

// The installed property store, else the application's; throws
// GameTextException "ID not found: %s\n" (with "PropertyManager") when there
// is none.
PropertyManager& GetViewProperties();
// Installs a store (null goes back to the application's).
void SetViewProperties(PropertyManager* properties);
// The installed sound system, else the application's, else GetSoundSystem();
// may be null.
SoundSystem* GetViewSound();
void SetViewSound(SoundSystem* sound);
// Plays the named sound at volume 255 (nothing for an unknown name). Tests
// can watch the names through a hook.
void PlayViewSound(const std::string& name);
using ViewSoundHook = void (*)(const std::string& name);
void SetViewSoundHook(ViewSoundHook hook);
