// SettingsDialog: sound-effect and music volumes, full screen or a window,
// the visual effects and the hints of the current player, and the credits.
// The volumes apply at once and go to the registry settings, the effects and
// hints flags to the current profile; the full-screen choice is carried out
// once the dialog has closed.
#pragma once

#include <cstdint>

#include "game/dialogs/Dialog.h"

class SettingsDialog : public Dialog {
 public:
  // With centre set (the play screen) the dialog is centred horizontally;
  // otherwise (the menu) it stays where its script put it.
  explicit SettingsDialog(int32_t centre);
  ~SettingsDialog() override;

  // The base first (DIALOG_CLOSED), then the full-screen switch when the
  // toggle differs from the display.
  void OnHidden() override;
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  // Sliders from the sound system's volumes, the full-screen toggle from the
  // display, the effects toggle from the current profile.
  virtual void LoadSettings();

  uint32_t GetLastSampleTime() const { return lastSampleTime_; }

 private:
  // A credits or error dialog over this one: this dialog's input is off
  // until the child reports DIALOG_CLOSED.
  void OpenChildDialog(Dialog* child);

  uint32_t lastSampleTime_ = 0;
};
