// The running game's environment over the scenes and the game resources.
#include "game/scenes/SceneGameEnvironment.h"

#include "engine/app/Application.h"
#include "game/board/Layout.h"
#include "game/board/TileSet.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/MenuScene.h"
#include "game/views/GameResources.h"
#include "game/views/Music.h"

void SceneGameEnvironment::StopMusic() { ::StopMusic(); }

void SceneGameEnvironment::PlayGameMusic() { ::PlayGameMusic(); }

void SceneGameEnvironment::ExitToMenu(int32_t highScoreFlag) {
  Application* app = ::GetApplication();
  if (app == nullptr) return;
  MenuScene* menu = dynamic_cast<MenuScene*>(app->FindScene("SCENE_MENU"));
  if (menu == nullptr) return;
  menu->SetShowHighScores(highScoreFlag);
  app->SetNextSceneByName("SCENE_MENU");
}

std::vector<std::string> SceneGameEnvironment::GetLayoutNames() {
  std::vector<std::string> names;
  if (GameResources* resources = GetGameResources()) {
    for (Layout* layout : resources->GetLayouts()) names.push_back(layout->GetName());
  }
  return names;
}

Layout* SceneGameEnvironment::CreateLevel(const std::string& layoutName,
                                          const SetupParameters* parameters) {
  return ::CreateLevel(layoutName, parameters);
}

std::string SceneGameEnvironment::GetTileSetLabel(const std::string& tileSetKey) {
  GameResources* resources = GetGameResources();
  if (resources == nullptr) return "";
  for (TileSet* set : resources->GetTileSets()) {
    if (set->GetId() == tileSetKey) return set->GetDisplayName();
  }
  return "";
}

void SceneGameEnvironment::SetSaveTarget(SaveTarget* target) {
  GameEnvironment::SetSaveTarget(target);
  if (application_ != nullptr) application_->SetSaveTarget(target);
}

SceneGameEnvironment* GetSceneGameEnvironment() {
  static SceneGameEnvironment environment;
  return &environment;
}
