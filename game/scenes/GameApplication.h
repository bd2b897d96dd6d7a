// GameApplication: the game's application object. It names the game and its
// version, makes the game's resource registry and settings, starts with the
// loading scene, switches between window and full screen on its key, and
// lets the running game save itself when the window is destroyed.
#pragma once

#include <cstdint>

#include "engine/app/Application.h"
#include "engine/input/InputListener.h"

class SaveTarget;
class GameApplication;

// The application's key listener: only key presses are its own.
class GameKeyListener : public InputListener {
 public:
  explicit GameKeyListener(GameApplication* owner) : owner_(owner) {}
  void OnKeyDown(int32_t key) override;

 private:
  GameApplication* owner_;
};

class GameApplication : public Application {
 public:
  GameApplication();
  ~GameApplication() override;

  // The game resources (the engine's resource registry), what interrupted
  // writes of the save games and the settings left, and the settings file
  // "tilvaran.cfg", read at once.
  void CreateResources() override;
  // Key listener, the loading scene (current), the full-screen key.
  platform::HRESULT Start() override;
  // Drops the running scene and game, unregisters the key listener and
  // deletes the settings.
  int32_t OnShutdown() override;
  // Saves the registered game; a game that cannot be saved keeps the window
  // once (the next close lets it go when the save fails again).
  bool OnCloseRequest() override;
  // Saves the registered game (unless the close request did), then quits.
  void OnWindowDestroyed() override;
  uint32_t GetIconId() const override { return 101; }
  std::string GetIconPicture() const override { return "images/ui/icon.png"; }
  std::string GetIconMask() const override { return "images/ui/icon_mask.png"; }

  virtual void SetSaveTarget(SaveTarget* target) { saveTarget_ = target; }
  virtual SaveTarget* GetSaveTarget() const { return saveTarget_; }

  // Posts the full-screen toggle for the full-screen key.
  void OnKeyDown(int32_t key);
  int32_t GetFullscreenKey() const { return fullscreenKey_; }
  GameKeyListener& GetKeyListener() { return keyListener_; }

 private:
  GameKeyListener keyListener_;
  SaveTarget* saveTarget_ = nullptr;
  bool closeRefused_ = false;  // the last close kept the window: a save failed
  int32_t fullscreenKey_ = 0;
};

// Makes the process's one GameApplication (main stores it with SetApplication).
Application* CreateGameApplication();
