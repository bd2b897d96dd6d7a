// HelpDialog: the game's help in five chapters behind five tab toggles. The
// texts are string properties; a tab click copies its chapter's header and
// text into the two labels of the dialog script.
#pragma once

#include <cstdint>

#include "game/dialogs/Dialog.h"

class HelpDialog : public Dialog {
 public:
  // Runs "SCRIPT_HELPDIALOG", slides in and turns the first tab on (the
  // labels keep the script's text until a tab is clicked).
  HelpDialog();
  ~HelpDialog() override;

  int32_t HandleComponentEvent(ComponentEvent* event) override;
};
