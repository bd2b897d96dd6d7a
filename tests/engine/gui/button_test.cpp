// Button and ToggleButton mouse sequences and the toggle group rule.
#include "engine/gui/Button.h"

#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "engine/gui/InputContainer.h"
#include "engine/gui/WidgetHost.h"
#include "engine/input/InputManager.h"
#include "platform/WinTypes.h"

namespace {

using gui_test::EventRecorder;

// A 40 x 20 button at (100, 50) without a picture.
template <class T>
T* MakeButton() {
  auto* button = new T(nullptr, 0, 0, 40, 20, 0);
  button->AddRef();
  button->SetSize(40, 20);
  button->SetPosition(100.0f, 50.0f);
  return button;
}

TEST(ButtonTest, EnterAndLeaveArePostedOnce) {
  Button* button = MakeButton<Button>();
  EventRecorder events;
  button->AddListener(&events);
  button->OnMouseMove(110, 55, 0);
  button->OnMouseMove(120, 60, 0);
  EXPECT_EQ(button->GetState(), BUTTON_STATE_HOVER);
  EXPECT_TRUE(button->HasHandCursor());
  button->OnMouseMove(300, 300, 0);
  button->OnMouseMove(310, 300, 0);
  EXPECT_EQ(button->GetState(), BUTTON_STATE_NORMAL);
  EXPECT_EQ(events.codes, (std::vector<uint32_t>{GUI_EVENT_MOUSE_ENTER, GUI_EVENT_MOUSE_LEAVE}));
  button->RemoveListener(&events);
  button->Release();
}

// The page's mouse position for the buttons (as the input manager records it).
void MouseAt(InputManager& input, int32_t x, int32_t y) {
  input.OnMessage(platform::WM_MOUSEMOVE, 0,
                  static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)));
}

TEST(ButtonTest, APageThatGivesWayEndsTheHoverAndComingBackTakesItFromTheMouse) {
  InputManager input;
  widget_host::UseInputManager(&input);
  for (bool toggle : {false, true}) {
    SCOPED_TRACE(toggle ? "toggle button" : "button");
    InputContainer page;
    Image* widget = toggle ? static_cast<Image*>(MakeButton<ToggleButton>()) : MakeButton<Button>();
    auto lit = [&]() {
      return toggle ? static_cast<ToggleButton*>(widget)->GetState() == TOGGLE_STATE_OFF_HOVER
                    : static_cast<Button*>(widget)->GetState() == BUTTON_STATE_HOVER;
    };
    page.Add(widget);
    page.RegisterInput();
    EventRecorder events;
    widget->AddListener(&events);
    MouseAt(input, 110, 55);
    page.OnMouseMove(110, 55, 0);
    ASSERT_TRUE(lit());
    // Another dialog takes the page's place: the hover ends, as on a move
    // away, and no capture is left behind.
    page.UnregisterInput();
    EXPECT_FALSE(lit());
    EXPECT_EQ(input.GetCaptureListener(), nullptr);
    EXPECT_EQ(events.codes, (std::vector<uint32_t>{GUI_EVENT_MOUSE_ENTER, GUI_EVENT_MOUSE_LEAVE}));
    // It comes back with the mouse elsewhere: still dark; with the mouse
    // over the widget: lit at once.
    MouseAt(input, 300, 300);
    page.RegisterInput();
    EXPECT_FALSE(lit());
    page.UnregisterInput();
    MouseAt(input, 120, 60);
    page.RegisterInput();
    EXPECT_TRUE(lit());
    page.UnregisterInput();
    widget->RemoveListener(&events);
    page.Remove(widget);
    widget->Release();
  }
  widget_host::UseInputManager(nullptr);
}

TEST(ButtonTest, ClickPostsPressedReleasedClick) {
  Button* button = MakeButton<Button>();
  EventRecorder events;
  button->AddListener(&events);
  button->OnMouseMove(110, 55, 0);
  button->OnLeftButtonDown(110, 55, 1, 0);
  EXPECT_EQ(button->GetState(), BUTTON_STATE_PRESSED);
  EXPECT_TRUE(button->IsDown());
  button->OnLeftButtonUp(111, 56, 0);
  EXPECT_EQ(button->GetState(), BUTTON_STATE_HOVER);
  EXPECT_EQ(events.codes, (std::vector<uint32_t>{GUI_EVENT_MOUSE_ENTER, GUI_EVENT_PRESSED,
                                                 GUI_EVENT_RELEASED, GUI_EVENT_CLICK}));
  button->RemoveListener(&events);
  button->Release();
}

TEST(ButtonTest, PressInsideReleaseOutsideGivesNoClick) {
  Button* button = MakeButton<Button>();
  EventRecorder events;
  button->AddListener(&events);
  button->OnMouseMove(110, 55, 0);
  button->OnLeftButtonDown(110, 55, 1, 0);
  button->OnMouseMove(300, 300, 1);  // dragged out with the button held
  button->OnLeftButtonUp(300, 300, 0);
  EXPECT_EQ(button->GetState(), BUTTON_STATE_NORMAL);
  EXPECT_EQ(events.Count(GUI_EVENT_CLICK), 0);
  EXPECT_EQ(events.Count(GUI_EVENT_RELEASED), 1);
  EXPECT_EQ(events.Count(GUI_EVENT_MOUSE_LEAVE), 0);
  button->OnMouseMove(301, 300, 0);
  EXPECT_EQ(events.Count(GUI_EVENT_MOUSE_LEAVE), 1);
  button->RemoveListener(&events);
  button->Release();
}

TEST(ButtonTest, DisabledButtonIgnoresTheMouse) {
  Button* button = MakeButton<Button>();
  EventRecorder events;
  button->AddListener(&events);
  button->SetButtonEnabled(0);
  EXPECT_EQ(button->GetState(), BUTTON_STATE_DISABLED);
  EXPECT_FALSE(button->IsButtonEnabled());
  EXPECT_EQ(button->IsTooltipActive(), 0);
  button->OnMouseMove(110, 55, 0);
  button->OnLeftButtonDown(110, 55, 1, 0);
  button->OnLeftButtonUp(110, 55, 0);
  EXPECT_TRUE(events.codes.empty());
  button->SetButtonEnabled(1);
  EXPECT_EQ(button->GetState(), BUTTON_STATE_NORMAL);
  EXPECT_EQ(button->IsTooltipActive(), 1);
  button->RemoveListener(&events);
  button->Release();
}

TEST(ToggleButtonTest, ClickOutsideAGroupTogglesTheValue) {
  ToggleButton* toggle = MakeButton<ToggleButton>();
  EventRecorder events;
  toggle->AddListener(&events);
  EXPECT_EQ(toggle->GetState(), TOGGLE_STATE_OFF);
  toggle->OnMouseMove(110, 55, 0);
  toggle->OnLeftButtonDown(110, 55, 1, 0);
  toggle->OnLeftButtonUp(110, 55, 0);
  EXPECT_TRUE(toggle->IsToggleButtonOn());
  EXPECT_EQ(toggle->GetState(), TOGGLE_STATE_ON);
  EXPECT_EQ(events.Count(GUI_EVENT_CLICK), 1);
  toggle->OnLeftButtonDown(110, 55, 1, 0);
  toggle->OnLeftButtonUp(110, 55, 0);
  EXPECT_TRUE(toggle->IsToggleButtonOff());
  EXPECT_EQ(toggle->GetState(), TOGGLE_STATE_OFF);
  toggle->RemoveListener(&events);
  toggle->Release();
}

TEST(ToggleButtonTest, GroupOfThreeKeepsOneOn) {
  auto* group = new ToggleButtonGroup();
  group->AddRef();
  ToggleButton* members[3];
  for (int i = 0; i < 3; ++i) {
    members[i] = MakeButton<ToggleButton>();
    members[i]->SetPosition(100.0f, 50.0f + 30.0f * static_cast<float>(i));
    members[i]->JoinGroup(group);
  }
  EXPECT_EQ(group->Size(), 3u);
  members[0]->SetToggleButtonOn(1);
  EventRecorder events;
  members[1]->AddListener(&events);

  auto click = [](ToggleButton* b, int32_t x, int32_t y) {
    b->OnMouseMove(x, y, 0);
    b->OnLeftButtonDown(x, y, 1, 0);
    b->OnLeftButtonUp(x, y, 0);
  };
  click(members[1], 110, 85);
  EXPECT_TRUE(members[1]->IsToggleButtonOn());
  EXPECT_EQ(members[0]->GetState(), TOGGLE_STATE_OFF);
  EXPECT_TRUE(members[2]->IsToggleButtonOff());
  EXPECT_EQ(events.Count(GUI_EVENT_CLICK), 1);

  click(members[1], 111, 86);
  EXPECT_TRUE(members[1]->IsToggleButtonOn());
  EXPECT_EQ(members[1]->GetState(), TOGGLE_STATE_ON);
  EXPECT_EQ(events.Count(GUI_EVENT_CLICK), 2);

  members[1]->SetToggleButtonOn(0);
  EXPECT_TRUE(members[1]->IsToggleButtonOn());

  members[1]->RemoveListener(&events);
  members[1]->LeaveGroup();
  members[1]->LeaveGroup();
  EXPECT_EQ(group->Size(), 2u);
  for (ToggleButton* member : members) member->Release();
  EXPECT_EQ(group->Size(), 0u);
  EXPECT_EQ(group->GetRefCount(), 1);
  group->Release();
}

TEST(ToggleButtonTest, DisablingKeepsTheValue) {
  ToggleButton* toggle = MakeButton<ToggleButton>();
  toggle->SetToggleButtonOn(1);
  toggle->SetToggleButtonEnabled(0);
  EXPECT_EQ(toggle->GetState(), TOGGLE_STATE_ON_DISABLED);
  EXPECT_TRUE(toggle->IsToggleButtonOn());
  toggle->SetToggleButtonEnabled(1);
  EXPECT_EQ(toggle->GetState(), TOGGLE_STATE_ON);
  toggle->Release();
}

}  // namespace
