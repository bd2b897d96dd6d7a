// GameInputListener: forwards input to the game.
#include "game/play/GameInputListener.h"

#include "game/play/Game.h"

void GameInputListener::OnChar(int32_t character) { game_->OnChar(character); }

void GameInputListener::OnMouseMove(int32_t x, int32_t y, int32_t) { game_->OnMouseMove(x, y); }

void GameInputListener::OnLeftButtonDown(int32_t x, int32_t y, int32_t, int32_t) {
  game_->OnLeftButtonDown(x, y);
}

void GameInputListener::OnLeftButtonUp(int32_t x, int32_t y, int32_t) { game_->OnLeftButtonUp(x, y); }

void GameInputListener::OnRightButtonUp(int32_t x, int32_t y, int32_t) {
  game_->OnRightButtonUp(x, y);
}
