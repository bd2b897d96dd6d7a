// StartMenu: the play screen's game menu, a panel with a background, a
// header and a column of buttons that slides down from above the screen and
// back up; a click outside the panel (and its menu button) closes it.
#pragma once

#include <cstdint>

#include "engine/base/DynamicArray.h"
#include "engine/gui/InputContainer.h"

class Button;
class Image;

class StartMenu : public InputContainer {
 public:
  // Reads "DOUBLE_START_MENU_SPEED".
  explicit StartMenu(Button* menuButton);
  // It draws nothing itself.
  bool GetAppearance(Appearance& out) const override;

  void OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) override;

  virtual void AddImage(Image* image);
  // The first button right of the cursor, top-aligned; later ones at the
  // cursor x, cursor height - 20 below the cursor y.
  virtual void AddButton(Button* button);
  virtual DynamicArray<Button*>& GetButtons() { return buttons_; }
  virtual void Show(int32_t animate);
  virtual void Hide(int32_t animate);

  int32_t IsHidden() const { return hidden_; }
  float GetSpeed() const { return speed_; }

 private:
  DynamicArray<Button*> buttons_{10};
  Button* menuButton_;
  int32_t hidden_ = 0;
  float speed_;
};
