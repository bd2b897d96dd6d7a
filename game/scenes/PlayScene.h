// PlayScene: the scene "SCENE_PLAY" in which a game is played. It holds the
// setup of the next game and the running game. Entering it records the
// choices in the player's profile, writes the settings and builds the game
// (StartClassicGame / StartArcadeGame), fading in over half a second; the
// application's focus changes pause and resume the game; leaving drops it.
#pragma once

#include <cstdint>

#include "engine/gui/Transition.h"
#include "game/persist/GameSetup.h"

class Game;
class GameInputListener;

class PlayScene : public TransitionScene {
 public:
  explicit PlayScene(Application* owner);
  ~PlayScene() override;
  // It draws nothing itself; not known while a transition runs.
  bool GetAppearance(Appearance& out) const override;

  void OnEnter() override;
  void OnLeave() override;
  void HandleAppEvent(AppEvent* event) override;

  virtual void StartGame();
  // Removes the running game from the scene and the input manager and
  // releases it.
  virtual void DropGame();
  virtual void SetSetup(const GameSetup& setup) { setup_ = setup; }
  // Takes the setup and asks for the switch to this scene; returns 1.
  virtual int32_t PlayGame(const GameSetup& setup);

  // Puts a newly built game in: the previous one is dropped first; the scene
  // holds a reference, registers the game's input and adds it as a child.
  void InstallGame(Game* game);

  const GameSetup& GetSetup() const { return setup_; }
  Game* GetGame() const { return game_; }

 protected:
  // The running game draws its view itself, so the view's tree is restored
  // here with the scene's.
  void RestoreSelf() override;

 private:
  Game* game_ = nullptr;
  GameInputListener* gameInput_ = nullptr;
  GameSetup setup_;
};
