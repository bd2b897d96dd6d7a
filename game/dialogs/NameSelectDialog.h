// NameSelectDialog: choose who plays, add a player (the InputDialog opens
// over it) or remove one. Closing it, by any closing button, makes the
// selected player the current one and writes the settings file; the owner
// reads nothing from it. At most 5 players can be added here, and the last
// one cannot be removed.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/Dialog.h"

class ListBox;

// Whether a profile has exactly this name.
bool UserExists(const std::string& name);

class NameSelectDialog : public Dialog {
 public:
  static const int32_t kMaxPlayers = 5;

  NameSelectDialog();
  ~NameSelectDialog() override;

  void OnHidden() override;
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  // Rebuilds the rows from the profiles and enables "BUTTON_ADD" and
  // "BUTTON_REMOVE" by the number of players.
  virtual void FillUserList();
  // Removes and destroys the player (no longer current if it was), then
  // rebuilds the rows.
  virtual void DeleteUser(const std::string& name);
  // Selects the row with that text, else the first.
  virtual void SelectUser(const std::string& name);

  // The text of the selected row; empty without a list or selection.
  std::string GetSelectedName() const;

 private:
  ListBox* FindList() const;
};
