// StartDialog: where the player chooses the layout, the tile set and the
// difficulty of a Classic or an Arcade game before it starts. It edits its
// own copy of a GameSetup; the choices live in its controls while it is open
// and go back into the copy once it has finished hiding, before its owner
// hears DIALOG_CLOSED. Two previews follow the choices: the chosen layout,
// dealt at random in the small version of the chosen tile set over that set's
// background, and a row of tiles of the chosen tile set.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/Dialog.h"
#include "game/persist/GameSetup.h"

class BoardView;
class Container;
class PulseLabel;

// The layout browsing that the start dialog and the high-score pages share.
// Index of the first entry of the game's layout list named exactly so (the
// list's count when none is).
int32_t FindLayoutIndex(const std::string& name);
// The next (forward) or previous entry from index; the Arcade list (arcade
// set) cycles through every entry, "RANDOM" at 0 included, the Classic list
// through entries 1 to count - 1 only.
int32_t StepLayoutIndex(int32_t index, bool forward, bool arcade);
// The pulsing label laid over an empty "RANDOM" preview ("LABEL_LAYOUT_RANDOM";
// one reference held by the caller): font named by the string property
// fontKey, text of textKey, colour "COLOR_LABEL_RANDOM_LAYOUT".
PulseLabel* MakeRandomLayoutLabel(const std::string& fontKey, const std::string& textKey);
// Shows list entry index in the dialog's "LAYOUT_PREVIEW" (a fresh random
// deal), its title in "LAYOUTNAMELABEL", and with a random label the label
// over the preview while "RANDOM" is shown. False when there is no preview.
bool ShowLayoutInPreview(Dialog* dialog, int32_t index, PulseLabel* randomLabel,
                         Container* overlay);
// The dialog's "LAYOUT_PREVIEW" as a board view, or null.
BoardView* FindLayoutPreview(Dialog* dialog);

class StartDialog : public Dialog {
 public:
  // Mode 0 builds the Classic dialog ("SCRIPT_CLASSICDIALOG"), 1 the Arcade
  // dialog ("SCRIPT_ARCADEDIALOG"); the dialog keeps a copy of the setup,
  // selects its layout, tile set and difficulty, centres itself and slides
  // in.
  StartDialog(int32_t mode, const GameSetup* setup);
  ~StartDialog() override;

  // Fills the setup from the controls, then the base: DIALOG_CLOSED.
  void OnHidden() override;
  // The base handling, then the four arrow buttons.
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  // The setup as the last hide wrote it (before that, the copy given to the
  // constructor).
  virtual GameSetup* GetSetup() { return &setup_; }
  virtual void NextLayout();
  virtual void PreviousLayout();
  // The first layout of exactly that name; no match changes nothing.
  virtual void SelectLayoutByName(const std::string& name);
  // Re-deals the preview with that entry of the layout list.
  virtual void SelectLayout(int32_t index);
  virtual void NextTileSet();
  virtual void PreviousTileSet();
  virtual void SelectTileSetByName(const std::string& id);
  virtual void SelectTileSet(int32_t index);
  // Replaces the setup; the controls are not touched.
  virtual void SetSetup(const GameSetup& setup) { setup_ = setup; }

  int32_t GetMode() const { return mode_; }
  PulseLabel* GetRandomLabel() const { return randomLabel_; }
  Container* GetOverlay() const { return overlay_; }

 private:
  // Index of the layout shown in the preview (the list's count when none).
  int32_t CurrentLayoutIndex();
  int32_t CurrentTileSetIndex();

  GameSetup setup_;
  Container* overlay_ = nullptr;
  PulseLabel* randomLabel_ = nullptr;
  int32_t mode_;
};
