// GameEnvironment: the engine services the running game uses (sounds,
// properties, the pointer, music, the menu scene, the game resources' layouts
// and the window-close save target), behind one seam so that the rules run
// and are tested without an application. The play scene installs the engine's
// environment; the default one does nothing and knows no property.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/board/Dealer.h"

class Layout;

// What the application saves when the window is closed during a game.
class SaveTarget {
 public:
  virtual ~SaveTarget() = default;
  // Returns whether the game is on disk now.
  virtual bool SaveGame() = 0;
};

class GameEnvironment {
 public:
  virtual ~GameEnvironment();

  // PlaySoundByName(name, 255).
  virtual void PlaySound(const std::string& name);
  // String and integer properties; an unknown id raises GameTextException
  // "ID not found: %s\n".
  virtual std::string GetString(const std::string& id);
  virtual int32_t GetInteger(const std::string& id);
  // The input manager's last pointer position.
  virtual void GetMousePosition(int32_t& x, int32_t& y);
  virtual void SetMusicVolume(int32_t volume);
  // The volume stored in the registry settings.
  virtual int32_t GetStoredMusicVolume();
  virtual void StopMusic();
  virtual void PlayGameMusic();
  // Finds "SCENE_MENU", hands it the high-score flag and makes it the next scene.
  virtual void ExitToMenu(int32_t highScoreFlag);
  // The names of the game resources' layouts; index 0 is "RANDOM".
  virtual std::vector<std::string> GetLayoutNames();
  // A new dealt copy of the named layout (no holders yet), or null.
  virtual Layout* CreateLevel(const std::string& layoutName, const SetupParameters* parameters);
  // The display label of a tile set (a continued game's record has only
  // the key); "" when unknown.
  virtual std::string GetTileSetLabel(const std::string& tileSetKey);
  // Registers (or with null clears) the game saved when the window closes.
  virtual void SetSaveTarget(SaveTarget* target);
  virtual SaveTarget* GetSaveTarget() const { return saveTarget_; }

 private:
  SaveTarget* saveTarget_ = nullptr;
};

GameEnvironment* GetGameEnvironment();
// Installs an environment (null restores the default); returns the previous.
GameEnvironment* SetGameEnvironment(GameEnvironment* environment);
