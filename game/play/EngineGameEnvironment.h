// EngineGameEnvironment: the game environment over the running application:
// sounds and properties through the resource registry and the property
// store, the pointer through the input manager, music volume through the
// sound system and the registry settings, the menu through the scene list.
// Whatever the application does not have (yet) is skipped quietly; the parts
// that belong to the game resources, the music and the menu scene are
// virtual so that the play scene can fill them in.
#pragma once

#include "game/play/GameEnvironment.h"

class EngineGameEnvironment : public GameEnvironment {
 public:
  void PlaySound(const std::string& name) override;
  std::string GetString(const std::string& id) override;
  int32_t GetInteger(const std::string& id) override;
  void GetMousePosition(int32_t& x, int32_t& y) override;
  void SetMusicVolume(int32_t volume) override;
  int32_t GetStoredMusicVolume() override;
  void StopMusic() override;
  // Switches to "SCENE_MENU" at the end of the frame (the high-score flag is
  // the menu scene's business: override to hand it over).
  void ExitToMenu(int32_t highScoreFlag) override;
};
