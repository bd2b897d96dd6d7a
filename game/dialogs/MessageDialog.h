// MessageDialog: the base of the message dialogs, which show one text and a
// few buttons, all laid out by their scripts. The script's GetCustomString
// answers the message for every key; the owner reads the closing button with
// GetAnswer after DIALOG_CLOSED. The constructor runs the script and then
// shows the dialog: sliding in from the right when animate is non-zero, else
// at once (and it then also leaves without movement). The concrete dialogs:
//   ErrorDialog        "SCRIPT_ERROR_DIALOG" (errors and notices, one button)
//   QuestionDialog     kind 1 "SCRIPT_RESUME_DIALOG", kind 3
//                      "SCRIPT_CLEAR_DIALOG", any other kind
//                      "SCRIPT_RESTART_DIALOG" (yes / no)
//   QuitDialog         "SCRIPT_QUIT_DIALOG"
//   YesNoCancelDialog  "SCRIPT_YESNOCANCEL_DIALOG"
//   GameStateDialog    "SCRIPT_GAMESTATE_DIALOG" (level cleared, game over,
//                      pause: the message and "BUTTON_OK" to continue)
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/Dialog.h"

class MessageDialog : public Dialog {
 public:
  MessageDialog(const std::string& message, const std::string& scriptKey, int32_t animate);
  ~MessageDialog() override;
  std::string GetCustomString(std::string key) override;
  const std::string& GetMessage() const { return message_; }

 private:
  std::string message_;
};
