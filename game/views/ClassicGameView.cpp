// ClassicGameView: building the Classic screen and refreshing its status.
#include "game/views/ClassicGameView.h"

#include "engine/gui/Button.h"
#include "engine/gui/InputContainer.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/persist/GameInfo.h"
#include "game/play/Timer.h"
#include "game/views/ClockView.h"
#include "game/views/StartMenu.h"
#include "game/views/ViewSupport.h"

namespace {

SimpleLabel* MakeStatusLabel(const std::string& fontKey, const std::string& text,
                             const std::string& colorKey, const std::string& rectKey, int32_t alignH) {
  PropertyManager& p = GetViewProperties();
  auto* label = new SimpleLabel(GetFont(p.GetString(fontKey)), 0, nullptr);
  label->SetFontBlitStyle(1);
  label->SetText(text);
  label->SetFontColor(static_cast<uint32_t>(p.GetInteger(colorKey)));
  label->SetID(GAMELABEL_COUNTER);
  label->SetBounds(p.GetRectangle(rectKey));
  label->SetAlignH(alignH);
  label->SetAlignV(1);
  return label;
}

void EnableButton(Component* root, int32_t id, int32_t enabled) {
  if (auto* button = dynamic_cast<Button*>(FindComponentByID(root, id))) {
    button->SetButtonEnabled(enabled);
  }
}

}  // namespace

ClassicGameView::ClassicGameView(Timer& clock) : GameView(0, clock) {}

void ClassicGameView::BuildGui(const GameInfo& info) {
  GameView::BuildGui(info);
  PropertyManager& p = GetViewProperties();

  Component* status = NewStatusLayer();
  const Point& point = p.GetPoint("POINT_CLOCK");
  auto* clock = new ClockView(GetTimer(), GetImage("IMAGE_CLOCK_MINUTES"), GetImage("IMAGE_CLOCK_SECONDS"),
                              point.x, point.y, 5, 3);
  clock->SetAnchor(1, 1);
  clock->SetName("CLOCK_VIEW");
  status->AddChild(clock);
  if (GetClockTooltips() != nullptr) GetClockTooltips()->AddRegion(clock);
  status->AddChild(MakeStatusLabel("STRING_LABEL_TILES_LEFT_FONT", "0", "COLOR_LABEL_TILES_LEFT",
                                   "RECT_LABEL_TILES_LEFT_BOUNDS", 1));
  status->AddChild(MakeStatusLabel("STRING_LABEL_TILES_LEFT_STATIC_FONT",
                                   p.GetString("STRING_LABEL_TILES_LEFT_STATIC_1"),
                                   "COLOR_ARCADE_LABEL_TILES_LEFT_OLD",
                                   "RECT_LABEL_TILES_LEFT_STATIC_BOUNDS", 2));
  AddChild(status);

  std::vector<BarButton> buttons;
  if (info.difficulty == 0 || info.difficulty == 1) {
    buttons.push_back({"IMAGE_MAIN_HINT", GAMEBUTTON_HINT, "TOOLTIP_HINT_BUTTON", nullptr});
    buttons.push_back({"IMAGE_MAIN_SHUFFLE", GAMEBUTTON_SHUFFLE, "TOOLTIP_SHUFFLE_BUTTON", nullptr});
  }
  buttons.push_back({"IMAGE_MAIN_UNDO", GAMEBUTTON_UNDO, "TOOLTIP_UNDO_BUTTON", nullptr});
  BuildControls(buttons, true, -30, 0);

  if (GetButtonTooltips() != nullptr) AddChild(GetButtonTooltips());
  if (GetClockTooltips() != nullptr) AddChild(GetClockTooltips());
}

void ClassicGameView::ShowBoardStatus(const GameInfo& info) {
  if (auto* counter = dynamic_cast<SimpleLabel*>(FindComponentByID(GetStatusLayer(), GAMELABEL_COUNTER))) {
    const int32_t pairs = info.possiblePairs;
    counter->SetText(pairs >= 0 && pairs < 10 ? "0" + std::to_string(pairs) : std::to_string(pairs));
  }
  InputContainer* bar = GetButtonBar();
  EnableButton(bar, GAMEBUTTON_UNDO, info.moves != 0 ? 1 : 0);
  PropertyManager& p = GetViewProperties();
  if (info.freeTiles == 1) {
    ShowNoCombinationsLabel(p.GetString("MESSAGE_CLASSIC_DEADLOCK"));
    EnableButton(bar, GAMEBUTTON_HINT, 0);
    EnableButton(bar, GAMEBUTTON_SHUFFLE, 0);
  } else if (info.possiblePairs == 0 && info.tilesLeft != 0) {
    if (info.difficulty == 0 || info.difficulty == 1) {
      ShowNoCombinationsLabel(p.GetString("MESSAGE_CLASSIC_NO_COMBINATIONS_1"));
    } else if (info.difficulty == 2) {
      ShowNoCombinationsLabel(p.GetString("MESSAGE_CLASSIC_NO_COMBINATIONS_2"));
    }
    EnableButton(bar, GAMEBUTTON_HINT, 0);
  } else {
    HideNoCombinationsLabel();
    EnableButton(bar, GAMEBUTTON_HINT, 1);
    EnableButton(bar, GAMEBUTTON_SHUFFLE, 1);
  }
}
