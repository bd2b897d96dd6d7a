// GameInputListener: hands the input manager's calls for the play screen to
// the running game (the game itself stays free of the input manager, so that
// its rules run without an application).
#pragma once

#include "engine/input/InputListener.h"

class Game;

class GameInputListener : public InputListener {
 public:
  explicit GameInputListener(Game* game) : game_(game) {}
  void OnChar(int32_t character) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) override;
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override;
  void OnRightButtonUp(int32_t x, int32_t y, int32_t flags) override;

 private:
  Game* game_;
};
