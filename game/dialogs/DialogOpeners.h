// The openers of the larger dialogs: each builds the dialog (which runs its
// script and starts to show itself), gives its controls their tooltips
// through a tooltip manager that becomes the dialog's (or page's) last child,
// and returns it; the caller attaches it (AttachDialog) and waits for
// DIALOG_CLOSED. A control the script did not create gets no tooltip.
#pragma once

#include <cstdint>

class HelpDialog;
class HighScoreDialog;
class SettingsDialog;
class StartDialog;
struct GameSetup;

StartDialog* OpenClassicStartDialog(const GameSetup* setup);
StartDialog* OpenArcadeStartDialog(const GameSetup* setup);
// The page it opens on: 0 Classic, 1 Arcade; each page gets its own manager.
HighScoreDialog* OpenHighScoreDialog(int32_t mode);
HelpDialog* OpenHelpDialog();
// centre: 0 from the menu, 1 from the play screen.
SettingsDialog* OpenSettingsDialog(int32_t centre);
