// YesNoCancelDialog: the three-way question of the play screen.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/MessageDialog.h"

class YesNoCancelDialog : public MessageDialog {
 public:
  YesNoCancelDialog(const std::string& message, int32_t animate);
};
