// GameViewDialogs: the default factory (no dialogs), the game's dialogs
// (GameDialogs) and the shared helpers.
#include "game/views/GameViewDialogs.h"

#include "game/dialogs/DialogOpeners.h"
#include "game/dialogs/GameStateDialog.h"
#include "game/dialogs/HelpDialog.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/QuestionDialog.h"
#include "game/dialogs/SettingsDialog.h"
#include "game/dialogs/StartDialog.h"
#include "game/dialogs/Tooltips.h"
#include "game/dialogs/Window.h"
#include "game/dialogs/WriteFailureDialog.h"
#include "game/dialogs/YesNoCancelDialog.h"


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
Component* GameViewDialogs::CreateWriteFailureNotice() { return nullptr; }
std::string GameViewDialogs::GetAnswer(Component*) { return std::string(); }
bool GameViewDialogs::GetStartSetup(Component*, GameSetup&) { return false; }

TooltipManager* GameViewDialogs::CreateTooltip() { return ::CreateTooltip(); }

bool GameViewDialogs::SetTooltip(Component* root, const std::string& name, const std::string& text,
                                 TooltipManager* manager) {
  return ::SetTooltip(root, name, text, manager);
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

void AttachViewDialog(Component* owner, Component* dialog) {
  if (owner == nullptr || dialog == nullptr) return;
  if (auto* real = dynamic_cast<Dialog*>(dialog)) {
    AttachDialog(owner, real);
    return;
  }
  dialog->SetNotifying(1);
  dialog->AddListener(owner);
  owner->AddChild(dialog);
}

void SetNewGameHandler(NewGameHandler handler) { g_newGame = handler; }
NewGameHandler GetNewGameHandler() { return g_newGame; }

// ---------------------------------------------------------------------------
// The game's dialogs.

Component* GameDialogs::CreateGameStateDialog(const std::string& text, int32_t kind,
                                                  int32_t animated) {
  return new GameStateDialog(text, kind, animated);
}

Component* GameDialogs::CreateYesNoCancelDialog(const std::string& text, int32_t flag) {
  return new YesNoCancelDialog(text, flag);
}

Component* GameDialogs::CreateQuestionDialog(const std::string& text, int32_t kind,
                                                 int32_t animate) {
  return new QuestionDialog(text, kind, animate);
}

Component* GameDialogs::OpenSettingsDialog(int32_t centre) { return ::OpenSettingsDialog(centre); }

Component* GameDialogs::OpenHelpDialog() { return ::OpenHelpDialog(); }

Component* GameDialogs::OpenHighScoreDialog(int32_t mode) { return ::OpenHighScoreDialog(mode); }

Component* GameDialogs::OpenClassicStartDialog(const GameSetup& setup, int32_t) {
  return ::OpenClassicStartDialog(&setup);
}

Component* GameDialogs::CreateWriteFailureNotice() {
  return ::CreateWriteFailureNotice("ERROR: Could not save the game!");
}

Component* GameDialogs::OpenArcadeStartDialog(const GameSetup& setup, int32_t) {
  return ::OpenArcadeStartDialog(&setup);
}

std::string GameDialogs::GetAnswer(Component* dialog) {
  auto* window = dynamic_cast<Window*>(dialog);
  return window != nullptr ? window->GetAnswer() : std::string();
}

bool GameDialogs::GetStartSetup(Component* dialog, GameSetup& setup) {
  auto* start = dynamic_cast<StartDialog*>(dialog);
  if (start == nullptr || start->GetSetup() == nullptr) return false;
  setup = *start->GetSetup();
  return true;
}

