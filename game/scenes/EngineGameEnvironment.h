// EngineGameEnvironment: the running game's environment over the engine and
// the game application: sounds by name, the property store, the input
// manager's pointer, the music, the menu scene, the game resources' layouts
// and the window-close save target. The game application installs it when it
// starts.
#pragma once

#include "game/play/GameEnvironment.h"

class GameApplication;

class EngineGameEnvironment : public GameEnvironment {
 public:
  void PlaySound(const std::string& name) override;
  std::string GetString(const std::string& id) override;
  int32_t GetInteger(const std::string& id) override;
  void GetMousePosition(int32_t& x, int32_t& y) override;
  void SetMusicVolume(int32_t volume) override;
  int32_t GetStoredMusicVolume() override;
  void StopMusic() override;
  void PlayGameMusic() override;
  void ExitToMenu(int32_t highScoreFlag) override;
  std::vector<std::string> GetLayoutNames() override;
  Layout* CreateLevel(const std::string& layoutName, const SetupParameters* parameters) override;
  void SetSaveTarget(SaveTarget* target) override;

  void SetApplication(GameApplication* application) { application_ = application; }
  GameApplication* GetApplication() const { return application_; }

 private:
  GameApplication* application_ = nullptr;
};

// The one engine environment of the process.
EngineGameEnvironment* GetEngineGameEnvironment();
