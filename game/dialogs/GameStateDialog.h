// GameStateDialog: the play screen's level-cleared, game-over and pause
// messages: one script for the three kinds, the message in "MESSAGE_LABEL"
// and one closing button "BUTTON_OK" that continues. The pause message also
// continues on any typed character, as "BUTTON_OK" does.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/MessageDialog.h"

// Kinds of the in-game message.
constexpr int32_t GAMESTATE_DIALOG_LEVEL_CLEARED = 0;
constexpr int32_t GAMESTATE_DIALOG_GAME_OVER = 1;
constexpr int32_t GAMESTATE_DIALOG_PAUSE = 2;

class GameStateDialog : public MessageDialog {
 public:
  GameStateDialog(const std::string& message, int32_t kind, int32_t animate);
  int32_t GetKind() const { return kind_; }
  void OnChar(int32_t character) override;

 private:
  int32_t kind_;
};
