// The menu's dialogs. Until the dialog classes exist the openers make
// nothing, so the menu's buttons open nothing and stay usable.
#include "game/scenes/MenuDialogs.h"

#include "engine/gui/Component.h"

namespace menu_dialogs {

bool IsDialogClosed(const ComponentEvent&) { return false; }
std::string GetAnswer(Component*) { return ""; }
Component* OpenClassicStartDialog(const GameSetup&) { return nullptr; }
Component* OpenArcadeStartDialog(const GameSetup&) { return nullptr; }
Component* OpenHighScoreDialog(int32_t) { return nullptr; }
Component* OpenHelpDialog() { return nullptr; }
Component* OpenSettingsDialog(int32_t) { return nullptr; }
Component* OpenResumeQuestion(const std::string&) { return nullptr; }
Component* OpenQuitQuestion(const std::string&) { return nullptr; }
Component* OpenNameSelectDialog() { return nullptr; }
Component* OpenSignDialog(int32_t, int32_t) { return nullptr; }
Component* OpenFirstNameDialog() { return nullptr; }
bool GetStartSetup(Component*, GameSetup&) { return false; }
bool GetFirstNameEntry(Component*, std::string&, int32_t&, int32_t&, int32_t&) { return false; }
TooltipManager* CreateMenuTooltips() { return nullptr; }
void SetTooltip(TooltipManager*, Component*, const std::string&, const std::string&) {}

}  // namespace menu_dialogs
