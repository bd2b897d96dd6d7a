// InputDialog: a new player's name and birth date. "BUTTON_CHECK_OK" (and
// Enter in any of its fields) checks the entry: the name, trimmed, must not
// be empty ("ERROR_ENTER_NAME") nor be taken by a profile or its save-game
// file name ("ERROR_NAME_EXISTS"), and the date must be real
// ("ERROR_DATE_NOT_VALID"); each refusal opens an ErrorDialog over it. An
// accepted entry opens the YourSignDialog with the player's signs, and when
// that closes with "BUTTON_OK" the input dialog closes with the answer
// "BUTTON_CHECK_OK"; the owner then reads GetPlayerName, GetWesternSign and
// GetChineseSign. Any other answer means the entry was abandoned.
//
// The order of day and month in the date fields follows the user's locale;
// the captions under the fields follow it too.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/Dialog.h"

class InputDialog : public Dialog {
 public:
  // cancelable chooses "SCRIPT_INPUTDIALOG_CANCEL" over "SCRIPT_INPUTDIALOG";
  // with okAlwaysEnabled 0 "BUTTON_OK" (when the script has one) is enabled
  // only while the changed field holds more than blanks.
  InputDialog(const std::string& message, int32_t cancelable, int32_t okAlwaysEnabled,
              int32_t animate);
  ~InputDialog() override;

  std::string GetCustomString(std::string key) override;
  // Base, then the focus chain name -> date fields, digits only, the focus
  // on the name.
  void OnShown() override;
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  virtual void SetOkEnabled(int32_t flag);
  // The accepted name (trimmed); empty before an accepted check.
  virtual std::string GetPlayerName() const { return name_; }
  virtual int32_t GetWesternSign() const { return westernSign_; }
  virtual void GetChineseSign(int32_t* sign, int32_t* extra) const;

  // The date pattern in use ("dd/MM/yyyy" or "MM/dd/yyyy").
  const std::string& GetDatePattern() const { return pattern_; }
  // Replaces the pattern (tests; the locale's otherwise) and relabels the
  // captions.
  void SetDatePattern(const std::string& pattern);
  // Runs the check as "BUTTON_CHECK_OK" does.
  void Check();

 private:
  // Opens a dialog over this one and stops taking input until it closes.
  void OpenOver(Dialog* dialog);
  void ShowError(const std::string& messageKey);

  std::string message_;
  std::string name_;
  int32_t westernSign_ = -1;
  int32_t chineseSign_ = -1;
  int32_t chineseSignExtra_ = -1;
  int32_t okAlwaysEnabled_;
  std::string pattern_;
  // A dialog opened over this one is still open.
  int32_t subDialogOpen_ = 0;
};
