// ErrorDialog: an error or a notice with one closing button.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/MessageDialog.h"

class ErrorDialog : public MessageDialog {
 public:
  ErrorDialog(const std::string& message, int32_t animate);
};
