// SettingsDialog: sound-effect and music volumes, full screen or a window,
// the visual effects and the hints of the current player, and the credits.
// The volumes apply at once and go to the registry settings, the effects and
// hints flags to the current profile; the full-screen choice is carried out
// once the dialog has closed. The full-screen box shows the display's mode
// at every moment, also after a switch made while the dialog is open (F11,
// Alt+Enter), so that closing carries out only a change made in the dialog.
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
  // Follows a switch of the display's mode with the full-screen box.
  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;

  // Sliders from the sound system's volumes, the full-screen toggle from the
  // display, the effects toggle from the current profile.
  virtual void LoadSettings();

  uint32_t GetLastSampleTime() const { return lastSampleTime_; }

 private:
  // A credits or error dialog over this one: this dialog's input is off
  // until the child reports DIALOG_CLOSED.
  void OpenChildDialog(Dialog* child);
  // Sets the full-screen box from the display when the display's mode is
  // no longer the one the box was last set from.
  void FollowDisplayMode();

  uint32_t lastSampleTime_ = 0;
  // The display's windowed flag when the box was last set from it.
  int32_t boxWindowed_ = -1;
};
