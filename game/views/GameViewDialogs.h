// GameViewDialogs: the in-game dialogs as the play screen asks for them.
// GameDialogs builds the game's own dialogs; the application installs it
// with SetGameViewDialogs. The default factory makes no dialog (null), and
// the view then treats each request as a dialog that closed at once without
// an answer. The play scene installs the handler that starts a new game from
// a start dialog.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/Dialog.h"
#include "game/persist/GameSetup.h"

class Component;
class TooltipManager;

class GameViewDialogs {
 public:
  virtual ~GameViewDialogs() = default;
  // Each returns a new dialog component (no references yet) or null.
  virtual Component* CreateGameStateDialog(const std::string& text, int32_t kind,
                                           int32_t animated);
  virtual Component* CreateYesNoCancelDialog(const std::string& text, int32_t flag);
  virtual Component* CreateQuestionDialog(const std::string& text, int32_t a, int32_t b);
  virtual Component* OpenSettingsDialog(int32_t centre);
  virtual Component* OpenHelpDialog();
  virtual Component* OpenHighScoreDialog(int32_t mode);
  virtual Component* OpenClassicStartDialog(const GameSetup& setup, int32_t flag);
  virtual Component* OpenArcadeStartDialog(const GameSetup& setup, int32_t flag);
  // The notice that the game could not be saved.
  virtual Component* CreateWriteFailureNotice();
  // The name of the button that closed the dialog (empty by default).
  virtual std::string GetAnswer(Component* dialog);
  // A start dialog's choices; false when the dialog is none.
  virtual bool GetStartSetup(Component* dialog, GameSetup& setup);
  // A tooltip manager styled from the properties (new, no references).
  virtual TooltipManager* CreateTooltip();
  // Gives the first descendant of root with that name the text and registers
  // it with the manager; false when there is none.
  virtual bool SetTooltip(Component* root, const std::string& name, const std::string& text,
                          TooltipManager* manager);
};

// The game's dialogs: GameStateDialog, YesNoCancelDialog, QuestionDialog,
// SettingsDialog, HelpDialog, HighScoreDialog and StartDialog.
class GameDialogs : public GameViewDialogs {
 public:
  Component* CreateGameStateDialog(const std::string& text, int32_t kind,
                                   int32_t animated) override;
  Component* CreateYesNoCancelDialog(const std::string& text, int32_t flag) override;
  Component* CreateQuestionDialog(const std::string& text, int32_t kind, int32_t animate) override;
  Component* OpenSettingsDialog(int32_t centre) override;
  Component* OpenHelpDialog() override;
  Component* OpenHighScoreDialog(int32_t mode) override;
  Component* OpenClassicStartDialog(const GameSetup& setup, int32_t flag) override;
  Component* OpenArcadeStartDialog(const GameSetup& setup, int32_t flag) override;
  Component* CreateWriteFailureNotice() override;
  std::string GetAnswer(Component* dialog) override;
  bool GetStartSetup(Component* dialog, GameSetup& setup) override;
};

GameViewDialogs* GetGameViewDialogs();
// Installs a factory (null restores the default); returns the previous one.
GameViewDialogs* SetGameViewDialogs(GameViewDialogs* dialogs);

// AttachDialog for any component: a Dialog through the dialogs' own, any
// other component the same way (notifying, the owner listens, adopted).
void AttachViewDialog(Component* owner, Component* dialog);

// Called when a start dialog closes with "BUTTON_START": the play scene takes
// the setup and becomes the next scene. Nothing by default.
using NewGameHandler = void (*)(const GameSetup& setup);
void SetNewGameHandler(NewGameHandler handler);
NewGameHandler GetNewGameHandler();
