// The dialog openers and their tooltip tables.
#include "game/dialogs/DialogOpeners.h"

#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "game/dialogs/HelpDialog.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/SettingsDialog.h"
#include "game/dialogs/StartDialog.h"
#include "game/dialogs/Tooltips.h"
#include "game/views/ViewSupport.h"

namespace {

struct TooltipRow {
  const char* key;
  const char* control;
};

template <size_t N>
TooltipManager* AttachTooltips(Component* root, const TooltipRow (&rows)[N]) {
  if (root == nullptr) return nullptr;
  PropertyManager& properties = GetViewProperties();
  TooltipManager* manager = CreateTooltip();
  for (const TooltipRow& row : rows)
    SetTooltip(root, row.control, properties.GetString(row.key), manager);
  root->AddChild(manager);
  return manager;
}

const TooltipRow kClassicStart[] = {
    {"TOOLTIP_CLASSIC_START_NEXT_LAYOUT", "BUTTON_NEXT_LAYOUT"},
    {"TOOLTIP_CLASSIC_START_PREV_LAYOUT", "BUTTON_PREV_LAYOUT"},
    {"TOOLTIP_CLASSIC_START_NEXT_TILESET", "BUTTON_NEXT_TILESET"},
    {"TOOLTIP_CLASSIC_START_PREV_TILESET", "BUTTON_PREV_TILESET"},
    {"TOOLTIP_CLASSIC_START_EASY", "TOGGLE_EASY"},
    {"TOOLTIP_CLASSIC_START_NORMAL", "TOGGLE_NORMAL"},
    {"TOOLTIP_CLASSIC_START_HARD", "TOGGLE_HARD"},
};
const TooltipRow kArcadeStart[] = {
    {"TOOLTIP_ARCADE_START_NEXT_LAYOUT", "BUTTON_NEXT_LAYOUT"},
    {"TOOLTIP_ARCADE_START_PREV_LAYOUT", "BUTTON_PREV_LAYOUT"},
    {"TOOLTIP_ARCADE_START_NEXT_TILESET", "BUTTON_NEXT_TILESET"},
    {"TOOLTIP_ARCADE_START_PREV_TILESET", "BUTTON_PREV_TILESET"},
    {"TOOLTIP_ARCADE_START_EASY", "TOGGLE_EASY"},
    {"TOOLTIP_ARCADE_START_NORMAL", "TOGGLE_NORMAL"},
    {"TOOLTIP_ARCADE_START_HARD", "TOGGLE_HARD"},
};
const TooltipRow kHighScore[] = {
    {"TOOLTIP_HIGHSCORE_SHOW_CLASSIC", "BUTTON_HIGHSCORE_CLASSIC"},
    {"TOOLTIP_HIGHSCORE_SHOW_ARCADE", "BUTTON_HIGHSCORE_ARCADE"},
    {"TOOLTIP_HIGHSCORE_CLEAR", "BUTTON_CLEAR"},
    {"TOOLTIP_HIGHSCORE_NEXT_LAYOUT", "BUTTON_NEXT_LAYOUT"},
    {"TOOLTIP_HIGHSCORE_PREV_LAYOUT", "BUTTON_PREV_LAYOUT"},
};
const TooltipRow kHelp[] = {
    {"TOOLTIP_HELP_OK", "BUTTON_OK"},           {"TOOLTIP_HELP_TAB_1", "BUTTON_INDEX_1"},
    {"TOOLTIP_HELP_TAB_2", "BUTTON_INDEX_2"}, {"TOOLTIP_HELP_TAB_3", "BUTTON_INDEX_3"},
    {"TOOLTIP_HELP_TAB_4", "BUTTON_INDEX_4"}, {"TOOLTIP_HELP_TAB_5", "BUTTON_INDEX_5"},
};
const TooltipRow kSettings[] = {
    {"TOOLTIP_SETTINGS_SOUND", "SLIDER_SOUND"},
    {"TOOLTIP_SETTINGS_MUSIC", "SLIDER_MUSIC"},
    {"TOOLTIP_SETTINGS_FULLSCREEN", "CHECKBOX_FULLSCREEN"},
    {"TOOLTIP_SETTINGS_SHOWFX", "CHECKBOX_FX"},
    {"TOOLTIP_SETTINGS_CREDITS", "BUTTON_CREDITS"},
};

}  // namespace

StartDialog* OpenClassicStartDialog(const GameSetup* setup) {
  auto* dialog = new StartDialog(0, setup);
  SetTooltipOffset(AttachTooltips(dialog, kClassicStart), "POINT_TOOLTIP_OFFSET_START_DIALOG");
  return dialog;
}

StartDialog* OpenArcadeStartDialog(const GameSetup* setup) {
  auto* dialog = new StartDialog(1, setup);
  SetTooltipOffset(AttachTooltips(dialog, kArcadeStart), "POINT_TOOLTIP_OFFSET_START_DIALOG");
  return dialog;
}

HighScoreDialog* OpenHighScoreDialog(int32_t mode) {
  auto* dialog = new HighScoreDialog(mode, "");
  AttachTooltips(dialog->GetArcadePage(), kHighScore);
  AttachTooltips(dialog->GetClassicPage(), kHighScore);
  return dialog;
}

HelpDialog* OpenHelpDialog() {
  auto* dialog = new HelpDialog();
  AttachTooltips(dialog, kHelp);
  return dialog;
}

SettingsDialog* OpenSettingsDialog(int32_t centre) {
  auto* dialog = new SettingsDialog(centre);
  AttachTooltips(dialog, kSettings);
  return dialog;
}
