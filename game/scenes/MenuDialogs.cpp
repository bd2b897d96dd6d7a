// The menu's dialogs over the game's dialog classes.
#include "game/scenes/MenuDialogs.h"

#include "engine/app/Application.h"
#include "engine/gui/Component.h"
#include "engine/resources/PropertyManager.h"
#include "engine/gui/Tooltip.h"
#include "game/dialogs/Dialog.h"
#include "game/dialogs/DialogOpeners.h"
#include "game/dialogs/HelpDialog.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/InputDialog.h"
#include "game/dialogs/NameSelectDialog.h"
#include "game/dialogs/QuestionDialog.h"
#include "game/dialogs/QuitDialog.h"
#include "game/dialogs/SettingsDialog.h"
#include "game/dialogs/StartDialog.h"
#include "game/dialogs/Tooltips.h"
#include "game/dialogs/YourSignDialog.h"
#include "game/views/GameResources.h"

namespace menu_dialogs {

namespace {

std::string Entry(const ArrayString* table, int32_t index) {
  if (table == nullptr || index < 0 || static_cast<uint32_t>(index) >= table->Size()) return "";
  const std::string* entry = table->ElementAt(static_cast<uint32_t>(index));
  return entry != nullptr ? *entry : "";
}

}  // namespace

bool IsDialogClosed(const ComponentEvent& event) {
  return event.GetSourceType() == DIALOG_EVENT_TYPE && event.GetCode() == DIALOG_CLOSED &&
         dynamic_cast<Window*>(event.GetSource()) != nullptr;
}

std::string GetAnswer(Component* dialog) {
  Window* window = dynamic_cast<Window*>(dialog);
  return window != nullptr ? window->GetAnswer() : "";
}

Component* OpenClassicStartDialog(const GameSetup& setup) { return ::OpenClassicStartDialog(&setup); }
Component* OpenArcadeStartDialog(const GameSetup& setup) { return ::OpenArcadeStartDialog(&setup); }
Component* OpenHighScoreDialog(int32_t mode) { return ::OpenHighScoreDialog(mode); }
Component* OpenHelpDialog() { return ::OpenHelpDialog(); }
Component* OpenSettingsDialog(int32_t centre) { return ::OpenSettingsDialog(centre); }

Component* OpenResumeQuestion(const std::string& message) {
  return new QuestionDialog(message, QUESTION_RESUME, 1);
}

Component* OpenQuitQuestion(const std::string& message) { return new QuitDialog(message, 1); }

// The player selection with the tooltips of its add and remove buttons.
Component* OpenNameSelectDialog() {
  NameSelectDialog* dialog = new NameSelectDialog();
  TooltipManager* tooltips = CreateTooltip();
  if (tooltips != nullptr) {
    PropertyManager* props = GetApplication()->GetProperties();
    ::SetTooltip(dialog, "BUTTON_ADD", props->GetString("TOOLTIP_SELECT_NAME_ADD"), tooltips);
    ::SetTooltip(dialog, "BUTTON_REMOVE", props->GetString("TOOLTIP_SELECT_NAME_REMOVE"), tooltips);
    dialog->AddChild(tooltips);
  }
  return dialog;
}

Component* OpenSignDialog(int32_t western, int32_t chinese) {
  GameResources* r = GetGameResources();
  if (r == nullptr) return nullptr;
  return new YourSignDialog(Entry(r->euroSignNames, western), Entry(r->chinaSignNames, chinese),
                            "IMAGE" + Entry(r->euroSignImageNames, western),
                            "IMAGE" + Entry(r->chinaSignImageNames, chinese),
                            Entry(r->euroSignFortunes, western),
                            Entry(r->chinaSignFortunes, chinese), 1);
}

// Not cancelable, the check button always enabled, shown at once.
Component* OpenFirstNameDialog() { return new InputDialog("", 0, 1, 0); }

bool GetStartSetup(Component* dialog, GameSetup& setup) {
  StartDialog* start = dynamic_cast<StartDialog*>(dialog);
  if (start == nullptr || start->GetSetup() == nullptr) return false;
  setup = *start->GetSetup();
  return true;
}

bool GetFirstNameEntry(Component* dialog, std::string& name, int32_t& westernSign,
                       int32_t& chineseSign, int32_t& chineseSignExtra) {
  InputDialog* input = dynamic_cast<InputDialog*>(dialog);
  if (input == nullptr) return false;
  name = input->GetPlayerName();
  westernSign = input->GetWesternSign();
  input->GetChineseSign(&chineseSign, &chineseSignExtra);
  return true;
}

TooltipManager* CreateMenuTooltips() {
  TooltipManager* manager = CreateTooltip();
  if (manager != nullptr) manager->AddRef();
  return manager;
}

void SetTooltip(TooltipManager* tooltips, Component* root, const std::string& name,
                const std::string& text) {
  if (tooltips != nullptr) ::SetTooltip(root, name, text, tooltips);
}

}  // namespace menu_dialogs
