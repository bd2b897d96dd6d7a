// Music: the two music starts and the stop.
#include "game/views/Music.h"

#include <string>

#include "engine/audio/SoundSystem.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/ViewSupport.h"

namespace {

void StartMusic(const char* propertyId) {
  const std::string file = GetViewProperties().GetString(propertyId);
  StopMusic();
  SoundSystem* sound = GetViewSound();
  if (sound == nullptr) return;
  sound->OpenMusicStream(file, kMusicStreamMode);
  RegistrySettings* settings = GetRegistrySettings();
  sound->SetMusicVolume(settings != nullptr ? settings->GetMusicVolume() : 255);
  sound->FadeMusicTo(0.0f, 0.0f);
  sound->FadeMusicTo(1.0f, 4.0f);
}

}  // namespace

void StopMusic() {
  if (SoundSystem* sound = GetViewSound()) sound->StopMusic();
}

void PlayMenuMusic() { StartMusic("STRING_MENU_MUSIC_STREAM"); }

void PlayGameMusic() { StartMusic("STRING_GAME_MUSIC_STREAM"); }
