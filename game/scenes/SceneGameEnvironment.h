// SceneGameEnvironment: the running game's environment once the scenes exist:
// the engine environment plus the game music, the menu's high-score request,
// the game resources' layouts and tile sets and the application's
// window-close save target. The game application installs it when it starts.
#pragma once

#include "game/play/EngineGameEnvironment.h"

class GameApplication;

class SceneGameEnvironment : public EngineGameEnvironment {
 public:
  void StopMusic() override;
  void PlayGameMusic() override;
  // Hands the flag to the menu scene, then asks for the switch to it.
  void ExitToMenu(int32_t highScoreFlag) override;
  std::vector<std::string> GetLayoutNames() override;
  Layout* CreateLevel(const std::string& layoutName, const SetupParameters* parameters) override;
  std::string GetTileSetLabel(const std::string& tileSetKey) override;
  void SetSaveTarget(SaveTarget* target) override;

  void SetApplication(GameApplication* application) { application_ = application; }
  GameApplication* GetOwner() const { return application_; }

 private:
  GameApplication* application_ = nullptr;
};

// The one scene environment of the process.
SceneGameEnvironment* GetSceneGameEnvironment();
