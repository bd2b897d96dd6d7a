// The notice a player gets when the settings file or a save game could not
// be written: an ErrorDialog over the current scene with the text of
// "MESSAGE_WRITE_FAILED" (the message itself without that property). One
// notice at a time; the failure is logged by the writer.
#pragma once

#include <string>

class Component;

constexpr const char* kWriteFailureNoticeName = "WRITE_FAILURE_DIALOG";
constexpr const char* kSetAsideNoticeName = "SET_ASIDE_DIALOG";

// Makes ShowWriteFailureDialog the reporter of GameSettings' write failures.
void InstallWriteFailureDialog();
// The notice (a new ErrorDialog named kWriteFailureNoticeName, no references).
Component* CreateWriteFailureNotice(const std::string& message);
// Adds the notice to the current scene unless one is open there already.
void ShowWriteFailureDialog(const std::string& message);
// The notice that the save game the player continues could not be read and
// a new game was dealt: an ErrorDialog named kSetAsideNoticeName over the
// current scene with "MESSAGE_SAVE_SET_ASIDE" (the file went to "<file>.bad").
void ShowSetAsideNotice();
