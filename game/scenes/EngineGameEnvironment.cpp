// The running game's environment over the engine and the game application.
#include "game/scenes/EngineGameEnvironment.h"

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/audio/SoundSystem.h"
#include "engine/input/InputManager.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/GameResources.h"
#include "game/views/Music.h"
#include "game/board/Dealer.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/MenuScene.h"

namespace {

GameResources* Resources() { return GetGameResources(); }

}  // namespace

void EngineGameEnvironment::PlaySound(const std::string& name) { PlaySoundByName(name, 255); }

std::string EngineGameEnvironment::GetString(const std::string& id) {
  Application* app = ::GetApplication();
  if (app == nullptr || app->GetProperties() == nullptr) return GameEnvironment::GetString(id);
  return app->GetProperties()->GetString(id);
}

int32_t EngineGameEnvironment::GetInteger(const std::string& id) {
  Application* app = ::GetApplication();
  if (app == nullptr || app->GetProperties() == nullptr) return GameEnvironment::GetInteger(id);
  return app->GetProperties()->GetInteger(id);
}

void EngineGameEnvironment::GetMousePosition(int32_t& x, int32_t& y) {
  Application* app = ::GetApplication();
  if (app == nullptr || app->GetInput() == nullptr) {
    GameEnvironment::GetMousePosition(x, y);
    return;
  }
  x = app->GetInput()->GetMouseX();
  y = app->GetInput()->GetMouseY();
}

void EngineGameEnvironment::SetMusicVolume(int32_t volume) {
  if (GetSoundSystem() != nullptr) GetSoundSystem()->SetMusicVolume(volume);
}

int32_t EngineGameEnvironment::GetStoredMusicVolume() {
  return GetRegistrySettings()->GetMusicVolume();
}

void EngineGameEnvironment::StopMusic() { ::StopMusic(); }

void EngineGameEnvironment::PlayGameMusic() { ::PlayGameMusic(); }

void EngineGameEnvironment::ExitToMenu(int32_t highScoreFlag) {
  Application* app = ::GetApplication();
  if (app == nullptr) return;
  MenuScene* menu = dynamic_cast<MenuScene*>(app->FindScene("SCENE_MENU"));
  if (menu != nullptr) menu->SetShowHighScores(highScoreFlag);
  app->SetNextSceneByName("SCENE_MENU");
}

std::vector<std::string> EngineGameEnvironment::GetLayoutNames() {
  std::vector<std::string> names;
  GameResources* resources = Resources();
  if (resources == nullptr) return names;
  for (Layout* layout : resources->GetLayouts()) names.push_back(layout->GetName());
  return names;
}

Layout* EngineGameEnvironment::CreateLevel(const std::string& layoutName,
                                           const SetupParameters* parameters) {
  return ::CreateLevel(layoutName, parameters);
}

void EngineGameEnvironment::SetSaveTarget(SaveTarget* target) {
  GameEnvironment::SetSaveTarget(target);
  if (application_ != nullptr) application_->SetSaveTarget(target);
}

EngineGameEnvironment* GetEngineGameEnvironment() {
  static EngineGameEnvironment environment;
  return &environment;
}
