// StartMenu: placing the entries and the two slides.
#include "game/views/StartMenu.h"

#include "engine/gui/Button.h"
#include "engine/gui/Effect.h"
#include "engine/gui/Image.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/ViewSupport.h"

bool StartMenu::GetAppearance(Appearance&) const { return true; }

StartMenu::StartMenu(Button* menuButton)
    : menuButton_(menuButton),
      speed_(static_cast<float>(GetViewProperties().GetDouble("DOUBLE_START_MENU_SPEED"))) {}

void StartMenu::AddImage(Image* image) { AddAt(image, 1); }

void StartMenu::AddButton(Button* button) {
  buttons_.AddElement(button);
  AddAt(button, buttons_.Size() == 1 ? 2 : 7);
}

void StartMenu::Show(int32_t animate) {
  if (hidden_ == 0) return;
  hidden_ = 0;
  SetActive(1);
  const auto x = static_cast<float>(GetScreenX());
  const auto y = static_cast<float>(GetViewProperties().GetInteger("INT_STARTMENU_OFFSET_Y"));
  if (animate) {
    SetPosition(x, static_cast<float>(-GetHeight()));
    new MoveEffect(this, x, y, speed_, 2, 1);
    PlayViewSound("SOUND_MENU_INTO_SCREEN");
  } else {
    SetPosition(x, y);
  }
}

void StartMenu::Hide(int32_t animate) {
  if (hidden_ == 1) return;
  hidden_ = 1;
  SetActive(1);
  const auto x = static_cast<float>(GetScreenX());
  const auto y = static_cast<float>(-GetHeight());
  if (animate) {
    new MoveEffect(this, x, y, speed_, 1, 1);
    PlayViewSound("SOUND_MENU_OFF_SCREEN");
  } else {
    SetPosition(x, y);
  }
}

void StartMenu::OnLeftButtonDown(int32_t x, int32_t y, int32_t flags, int32_t doubleClick) {
  InputContainer::OnLeftButtonDown(x, y, flags, doubleClick);
  if (hidden_ != 0) return;
  if (Contains(x, y)) return;
  if (menuButton_ != nullptr && menuButton_->Contains(x, y)) return;
  Hide(1);
}
