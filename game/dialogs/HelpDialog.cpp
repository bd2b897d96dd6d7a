// HelpDialog: five chapters behind five tabs.
#include "game/dialogs/HelpDialog.h"

#include <string>

#include "engine/gui/Button.h"
#include "engine/gui/TextLayout.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/ViewSupport.h"

HelpDialog::HelpDialog() : Dialog() {
  RunDialogScript("SCRIPT_HELPDIALOG");
  Show(0);
  if (auto* first = dynamic_cast<ToggleButton*>(FindComponentByName(this, "BUTTON_INDEX_1"))) {
    first->SetToggleButtonOn(1);
  }
}

HelpDialog::~HelpDialog() = default;

int32_t HelpDialog::HandleComponentEvent(ComponentEvent* event) {
  Dialog::HandleComponentEvent(event);
  if (event->GetCode() != GUI_EVENT_CLICK || event->GetSourceType() != COMPONENT_TYPE_TOGGLEBUTTON ||
      event->GetSource() == nullptr) {
    return 0;
  }
  const std::string& name = event->GetSource()->GetName();
  for (int32_t tab = 1; tab <= 5; ++tab) {
    const std::string number = std::to_string(tab);
    if (name != "BUTTON_INDEX_" + number) continue;
    PropertyManager& properties = GetViewProperties();
    SetLabelText("HELP_HEADER", properties.GetString("MESSAGE_HELP_INDEX_" + number + "_HEADER"),
                 ALIGNH_LEFT);
    SetLabelText("HELP_TEXT", properties.GetString("MESSAGE_HELP_" + number), ALIGNH_LEFT);
    break;
  }
  return 0;
}
