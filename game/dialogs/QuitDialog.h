// QuitDialog: the menu's quit question.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/MessageDialog.h"

class QuitDialog : public MessageDialog {
 public:
  QuitDialog(const std::string& message, int32_t animate);
};
