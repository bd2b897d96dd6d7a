// The notice a player gets when the settings file or a save game could not
// be written: an ErrorDialog over the current scene with the text of
// "MESSAGE_WRITE_FAILED" (the message itself without that property). One
// notice at a time; the failure is logged by the writer.
#pragma once

#include <string>

// Makes ShowWriteFailureDialog the reporter of GameSettings' write failures.
void InstallWriteFailureDialog();
void ShowWriteFailureDialog(const std::string& message);
