// QuestionDialog: a yes / no question; the kind chooses the script.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/MessageDialog.h"

// Kinds of question.
constexpr int32_t QUESTION_RESUME = 1;   // "SCRIPT_RESUME_DIALOG"
constexpr int32_t QUESTION_RESTART = 2;  // "SCRIPT_RESTART_DIALOG" (also any other kind)
constexpr int32_t QUESTION_CLEAR = 3;    // "SCRIPT_CLEAR_DIALOG"

class QuestionDialog : public MessageDialog {
 public:
  QuestionDialog(const std::string& message, int32_t kind, int32_t animate);
  static const char* ScriptFor(int32_t kind);
};
