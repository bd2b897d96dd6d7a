// MenuDialogs: the dialogs that the menu scene opens and reads, behind one
// small seam (the dialog openers, the answer of a closed dialog, the choices
// of the start and the first-name dialogs, the menu's tooltips). Every opener
// returns a new dialog without references, or null when it cannot make one.
#pragma once

#include <cstdint>
#include <string>

#include "game/persist/GameSetup.h"

class Component;
class ComponentEvent;
class TooltipManager;

namespace menu_dialogs {

// The dialog's end: the DIALOG_CLOSED event of a dialog.
bool IsDialogClosed(const ComponentEvent& event);
// The name of the button that closed the dialog ("" when none).
std::string GetAnswer(Component* dialog);

Component* OpenClassicStartDialog(const GameSetup& setup);
Component* OpenArcadeStartDialog(const GameSetup& setup);
Component* OpenHighScoreDialog(int32_t mode);
Component* OpenHelpDialog();
Component* OpenSettingsDialog(int32_t keepScriptPosition);
// The saved-game question (resume kind) and the quit question.
Component* OpenResumeQuestion(const std::string& message);
Component* OpenQuitQuestion(const std::string& message);
// The player selection with its add/remove tooltips.
Component* OpenNameSelectDialog();
// The zodiac sign dialog of the two signs.
Component* OpenSignDialog(int32_t westernSign, int32_t chineseSign);
// The first player's name and birth date (not cancelable, shown at once).
Component* OpenFirstNameDialog();

// The setup chosen in a start dialog; false when the dialog is not one.
bool GetStartSetup(Component* dialog, GameSetup& setup);
// The first-name dialog's entry; false when the dialog is not one.
bool GetFirstNameEntry(Component* dialog, std::string& name, int32_t& westernSign,
                       int32_t& chineseSign, int32_t& chineseSignExtra);

// A tooltip manager for the menu (one reference is the caller's), or null.
TooltipManager* CreateMenuTooltips();
// Gives the named component below root the tooltip text.
void SetTooltip(TooltipManager* tooltips, Component* root, const std::string& name,
                const std::string& text);

}  // namespace menu_dialogs
