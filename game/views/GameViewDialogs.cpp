// GameViewDialogs: the default factory (no dialogs) and the shared helpers.
#include "game/views/GameViewDialogs.h"

#include "engine/gui/Container.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/views/ViewSupport.h"

Component* GameViewDialogs::CreateGameStateDialog(const std::string&, int32_t, int32_t) {
  return nullptr;
}
Component* GameViewDialogs::CreateYesNoCancelDialog(const std::string&, int32_t) { return nullptr; }
Component* GameViewDialogs::CreateQuestionDialog(const std::string&, int32_t, int32_t) {
  return nullptr;
}
Component* GameViewDialogs::OpenSettingsDialog(int32_t) { return nullptr; }
Component* GameViewDialogs::OpenHelpDialog() { return nullptr; }
Component* GameViewDialogs::OpenHighScoreDialog(int32_t) { return nullptr; }
Component* GameViewDialogs::OpenClassicStartDialog(const GameSetup&, int32_t) { return nullptr; }
Component* GameViewDialogs::OpenArcadeStartDialog(const GameSetup&, int32_t) { return nullptr; }
std::string GameViewDialogs::GetAnswer(Component*) { return std::string(); }
bool GameViewDialogs::GetStartSetup(Component*, GameSetup&) { return false; }

TooltipManager* GameViewDialogs::CreateTooltip() {
  PropertyManager& p = GetViewProperties();
  auto* tooltip = new Tooltip(GetFont("FONT_TILVARAN2_12"));
  tooltip->SetBackgroundColor(static_cast<uint32_t>(p.GetInteger("COLOR_TOOLTIP_BG")));
  tooltip->SetBorderColor(static_cast<uint32_t>(p.GetInteger("COLOR_TOOLTIP_BORDER")));
  tooltip->SetFontColor(static_cast<uint32_t>(p.GetInteger("COLOR_TOOLTIP_FONT")));
  tooltip->SetAlpha(static_cast<uint8_t>(p.GetInteger("INT_TOOLTIP_ALPHA")));
  return new TooltipManager(tooltip);
}

bool GameViewDialogs::SetTooltip(Component* root, const std::string& name, const std::string& text,
                                 TooltipManager* manager) {
  auto* control = dynamic_cast<Container*>(FindComponentByName(root, name));
  if (control == nullptr) return false;
  control->SetTooltipText(text);
  if (manager != nullptr) manager->AddRegion(control);
  return true;
}

namespace {
GameViewDialogs g_defaultDialogs;
GameViewDialogs* g_dialogs = nullptr;
NewGameHandler g_newGame = nullptr;
}  // namespace

GameViewDialogs* GetGameViewDialogs() { return g_dialogs != nullptr ? g_dialogs : &g_defaultDialogs; }

GameViewDialogs* SetGameViewDialogs(GameViewDialogs* dialogs) {
  GameViewDialogs* previous = g_dialogs;
  g_dialogs = dialogs;
  return previous;
}

void AttachDialog(Component* owner, Component* dialog) {
  if (owner == nullptr || dialog == nullptr) return;
  dialog->SetNotifying(1);
  dialog->AddListener(owner);
  owner->AddChild(dialog);
}

void SetNewGameHandler(NewGameHandler handler) { g_newGame = handler; }
NewGameHandler GetNewGameHandler() { return g_newGame; }
