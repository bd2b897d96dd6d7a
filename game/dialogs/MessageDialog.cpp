// The message dialogs: MessageDialog and the five dialogs built on it.
#include "game/dialogs/MessageDialog.h"

#include "game/dialogs/ErrorDialog.h"
#include "game/dialogs/GameStateDialog.h"
#include "game/dialogs/QuestionDialog.h"
#include "game/dialogs/QuitDialog.h"
#include "game/dialogs/YesNoCancelDialog.h"

MessageDialog::MessageDialog(const std::string& message, const std::string& scriptKey,
                             int32_t animate)
    : message_(message) {
  RunDialogScript(scriptKey);
  if (animate != 0) {
    Show(0);
  } else {
    ShowNow();
  }
}

MessageDialog::~MessageDialog() = default;

std::string MessageDialog::GetCustomString(std::string /*key*/) { return message_; }

ErrorDialog::ErrorDialog(const std::string& message, int32_t animate)
    : MessageDialog(message, "SCRIPT_ERROR_DIALOG", animate) {}

const char* QuestionDialog::ScriptFor(int32_t kind) {
  if (kind == QUESTION_RESUME) return "SCRIPT_RESUME_DIALOG";
  if (kind == QUESTION_CLEAR) return "SCRIPT_CLEAR_DIALOG";
  return "SCRIPT_RESTART_DIALOG";
}

QuestionDialog::QuestionDialog(const std::string& message, int32_t kind, int32_t animate)
    : MessageDialog(message, ScriptFor(kind), animate) {}

QuitDialog::QuitDialog(const std::string& message, int32_t animate)
    : MessageDialog(message, "SCRIPT_QUIT_DIALOG", animate) {}

YesNoCancelDialog::YesNoCancelDialog(const std::string& message, int32_t animate)
    : MessageDialog(message, "SCRIPT_YESNOCANCEL_DIALOG", animate) {}

GameStateDialog::GameStateDialog(const std::string& message, int32_t kind, int32_t animate)
    : MessageDialog(message, "SCRIPT_GAMESTATE_DIALOG", animate), kind_(kind) {}

void GameStateDialog::OnChar(int32_t character) {
  MessageDialog::OnChar(character);
  if (kind_ != GAMESTATE_DIALOG_PAUSE || GetClosing() == 2) return;
  SetAnswer("BUTTON_OK");
  Close();
}
