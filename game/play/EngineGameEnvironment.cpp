// EngineGameEnvironment: the game environment over the application.
#include "game/play/EngineGameEnvironment.h"

#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/audio/SoundSystem.h"
#include "engine/input/InputManager.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"

void EngineGameEnvironment::PlaySound(const std::string& name) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetSound() == nullptr) return;
  int32_t index = GetSoundIndex(name);
  if (index >= 0) app->GetSound()->PlaySample(index, 255);
}

std::string EngineGameEnvironment::GetString(const std::string& id) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetProperties() == nullptr) return GameEnvironment::GetString(id);
  return app->GetProperties()->GetString(id);
}

int32_t EngineGameEnvironment::GetInteger(const std::string& id) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetProperties() == nullptr) return GameEnvironment::GetInteger(id);
  return app->GetProperties()->GetInteger(id);
}

void EngineGameEnvironment::GetMousePosition(int32_t& x, int32_t& y) {
  Application* app = GetApplication();
  if (app == nullptr || app->GetInput() == nullptr) {
    GameEnvironment::GetMousePosition(x, y);
    return;
  }
  x = app->GetInput()->GetMouseX();
  y = app->GetInput()->GetMouseY();
}

void EngineGameEnvironment::SetMusicVolume(int32_t volume) {
  Application* app = GetApplication();
  if (app != nullptr && app->GetSound() != nullptr) app->GetSound()->SetMusicVolume(volume);
}

int32_t EngineGameEnvironment::GetStoredMusicVolume() { return GetRegistrySettings()->GetMusicVolume(); }

void EngineGameEnvironment::StopMusic() {
  Application* app = GetApplication();
  if (app != nullptr && app->GetSound() != nullptr) app->GetSound()->StopMusic();
}

void EngineGameEnvironment::ExitToMenu(int32_t) {
  Application* app = GetApplication();
  if (app == nullptr || app->FindScene("SCENE_MENU") == nullptr) return;
  app->SetNextSceneByName("SCENE_MENU");
}
