// High scores per layout, in three dialogs: the invisible shell
// HighScoreDialog ("HIGHSCORE_DIALOG") that holds the Classic and the Arcade
// page and swaps them when a tab is clicked, and the two pages, each with a
// layout preview, arrows to browse the layouts, the table of the shown
// layout, a button that clears that table after a question, and "BUTTON_OK",
// which closes the page and with it the shell.
#pragma once

#include <cstdint>
#include <string>

#include "game/dialogs/Dialog.h"

class Container;
class PulseLabel;

// What the two pages share; mode 0 is the Classic page, 1 the Arcade page.
class HighScorePage : public Dialog {
 public:
  ~HighScorePage() override;

  int32_t HandleComponentEvent(ComponentEvent* event) override;

  // Resets every row, then fills the rows of the layout in the preview.
  virtual void FillRows();
  virtual void NextLayout();
  virtual void PreviousLayout();
  virtual void SelectLayoutByName(const std::string& name);
  virtual void SelectLayout(int32_t index);

  int32_t GetMode() const { return mode_; }
  // The name of the layout shown in the preview ("" without one).
  std::string GetShownLayoutName();
  PulseLabel* GetRandomLabel() const { return randomLabel_; }

 protected:
  // Runs the page script, makes the Arcade page's random label and selects
  // the layout (empty: the current player's layout of the page's game), then
  // fills the rows.
  HighScorePage(int32_t mode, const std::string& layoutName);

 private:
  void OpenClearQuestion();
  // A table cell's text; the cell keeps the alignment of its column in the
  // page script, so numbers stand right-aligned under their headers.
  void SetCellText(const std::string& name, const std::string& text);

  int32_t mode_;
  PulseLabel* randomLabel_ = nullptr;
  Container* overlay_ = nullptr;
};

class ClassicHighScoreDialog : public HighScorePage {
 public:
  explicit ClassicHighScoreDialog(const std::string& layoutName);
};

class ArcadeHighScoreDialog : public HighScorePage {
 public:
  explicit ArcadeHighScoreDialog(const std::string& layoutName);
};

class HighScoreDialog : public Dialog {
 public:
  // Mode 0 opens on the Classic page, 1 on the Arcade page (any other mode:
  // no page); both pages get the layout name (empty: the player's layout).
  HighScoreDialog(int32_t mode, const std::string& layoutName);
  ~HighScoreDialog() override;

  // The base, then the pages' DIALOG_CLOSED: a tab swaps the pages,
  // "BUTTON_OK" ends the shell.
  int32_t HandleComponentEvent(ComponentEvent* event) override;

  ClassicHighScoreDialog* GetClassicPage() const { return classicPage_; }
  ArcadeHighScoreDialog* GetArcadePage() const { return arcadePage_; }

 private:
  void ShowPage(HighScorePage* page, const char* tab, bool animate);

  ArcadeHighScoreDialog* arcadePage_ = nullptr;
  ClassicHighScoreDialog* classicPage_ = nullptr;
};
