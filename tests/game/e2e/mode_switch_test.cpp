// Switches between full screen and a window (F11, Alt+Enter) in the real
// game: the settings dialog's full-screen box follows a switch made while
// the dialog is open, and closing it carries out only the player's own
// change; a hover under a pointer that stays still is found again after a
// switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2eSteps.h"
#include "GameHarness.h"
#include "GameSteps.h"
#include "engine/app/Application.h"
#include "engine/display/DisplayWindow.h"
#include "engine/gui/Container.h"
#include "platform/Backend.h"
#include "platform/Window.h"

using namespace e2e;

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int32_t Windowed(Player& p) { return p.App()->GetDisplay()->IsWindowed(); }

void Inject(Player& p, platform::NativeEvent::Type type, uint32_t key) {
  platform::NativeEvent e;
  e.type = type;
  e.key = key;
  platform::InjectNativeEvent(p.App()->GetDisplay()->GetHwnd(), e);
}

// Presses F11 or Alt+Enter, then waits until the display has left its mode.
Step SwitchMode(bool altEnter) {
  auto from = std::make_shared<int32_t>(-1);
  return [=](Player& p) {
    if (*from < 0) {
      *from = Windowed(p);
      if (altEnter) {
        Inject(p, platform::NativeEvent::KeyDown, platform::VK_MENU);
        Inject(p, platform::NativeEvent::KeyDown, platform::VK_RETURN);
        Inject(p, platform::NativeEvent::KeyUp, platform::VK_RETURN);
        Inject(p, platform::NativeEvent::KeyUp, platform::VK_MENU);
      } else {
        p.Key(platform::VK_F11);
      }
      return false;
    }
    return Windowed(p) != *from;
  };
}

// Switches with F11 until the display is in that mode.
Step EnsureWindowed(int32_t windowed) {
  auto switching = std::make_shared<Step>();
  return [=](Player& p) {
    if (!*switching) {
      if (Windowed(p) == windowed) return true;
      *switching = SwitchMode(false);
    }
    return (*switching)(p);
  };
}

Step NoteBox(const std::string& key) {
  return Do([key](Player& p) {
    auto* box = dynamic_cast<ToggleButton*>(p.Find("CHECKBOX_FULLSCREEN"));
    const char* shown = box == nullptr ? "missing" : box->IsToggleButtonOn() ? "on" : "off";
    p.Note(key + " box " + shown + " windowed " + std::to_string(Windowed(p)));
  });
}

Step NoteHover(const std::string& key, const std::string& name) {
  return Do([=](Player& p) {
    auto* button = dynamic_cast<Button*>(p.Find(name));
    const char* look = button == nullptr ? "missing" : button->IsHovering() ? "hovered" : "plain";
    p.Note(key + " " + name + " " + look);
  });
}

// The screen point in the middle of a named component.
void Centre(Player& p, const std::string& name, int32_t& x, int32_t& y) {
  auto* c = dynamic_cast<Container*>(p.Find(name));
  x = c == nullptr ? 0 : static_cast<int32_t>(c->GetScreenX()) + c->GetWidth() / 2;
  y = c == nullptr ? 0 : static_cast<int32_t>(c->GetScreenY()) + c->GetHeight() / 2;
}

TEST(ModeSwitch, TheSettingsBoxFollowsASwitchWhileOpenAndClosingCarriesOutOnlyThePlayersChange) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto gate = std::make_shared<RunGate>();
  struct Case {
    int32_t windowed;  // the mode the dialog is opened in
    bool altEnter;     // else F11
    bool playerClicks;  // the player clicks the box after the switch, then OK
  };
  std::vector<Case> cases;
  for (int32_t windowed : {1, 0})
    for (bool altEnter : {false, true})
      for (bool playerClicks : {false, true}) cases.push_back(Case{windowed, altEnter, playerClicks});
  std::vector<std::vector<Step>> parts = {LoadToMenu()};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string id = "CASE " + std::to_string(i);
    std::vector<Step> steps = {
        EnsureWindowed(c.windowed),
        OpenDialog(gate, "BUTTON_SETTINGS", "SETTINGS_DIALOG"),
        NoteBox(id + " opened"),
        SwitchMode(c.altEnter),
        WaitFrames(2),
        NoteBox(id + " switched"),
    };
    if (c.playerClicks) steps.push_back(ClickOn("CHECKBOX_FULLSCREEN"));
    steps.push_back(ClickButton("BUTTON_OK"));
    steps.push_back(WaitForGone("SETTINGS_DIALOG"));
    steps.push_back(WaitFrames(5));
    steps.push_back(NoteBox(id + " closed"));
    parts.push_back(Guarded(gate, steps));
  }
  const int status = RunGame(folder, Join(parts));
  const std::string report = Report(folder);
  ASSERT_EQ(report.find("NO_DIALOG"), std::string::npos) << report;
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.windowed ? "opened in a window" : "opened in full screen") + ", " +
                 (c.altEnter ? "Alt+Enter" : "F11") + (c.playerClicks ? ", the box clicked, OK" : ", OK"));
    const std::string id = "CASE " + std::to_string(i);
    const std::string before = c.windowed ? "off windowed 1" : "on windowed 0";
    const std::string after = c.windowed ? "on windowed 0" : "off windowed 1";
    EXPECT_TRUE(Contains(report, id + " opened box " + before + "\n")) << report;
    // The box shows the mode the switch made.
    EXPECT_TRUE(Contains(report, id + " switched box " + after + "\n")) << report;
    // OK alone keeps that mode; the player's click on the box asks for the
    // other one, which closing carries out.
    const std::string windowed = std::to_string(c.playerClicks ? c.windowed : 1 - c.windowed);
    EXPECT_TRUE(Contains(report, id + " closed box missing windowed " + windowed + "\n")) << report;
  }
}

// The pointer stays still over a menu button while the display switches;
// the window's picture lies elsewhere on the screen now, so the platform
// reports the pointer at the picture's point under it: over another button
// (the hover moves to that one), or over the same one.
TEST(ModeSwitch, AHoverUnderAStillPointerIsFoundAgainAfterASwitch) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  struct Case {
    bool altEnter;
    const char* under;  // the button under the pointer after the switch
  };
  const std::vector<Case> cases = {
      {false, "BUTTON_HELP"}, {true, "BUTTON_QUIT"}, {false, "BUTTON_SETTINGS"}};
  std::vector<std::vector<Step>> parts = {LoadToMenu()};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string id = "CASE " + std::to_string(i);
    parts.push_back({
        Do([](Player& p) {
          int32_t x = 0, y = 0;
          Centre(p, "BUTTON_SETTINGS", x, y);
          p.Move(x, y);
        }),
        WaitFrames(3),
        NoteHover(id + " before", "BUTTON_SETTINGS"),
        SwitchMode(c.altEnter),
        // Where the still pointer lies in the new picture, as the platform
        // tells it after a switch.
        Do([c](Player& p) {
          int32_t x = 0, y = 0;
          Centre(p, c.under, x, y);
          p.Move(x, y);
        }),
        WaitFrames(3),
        NoteHover(id + " after", c.under),
        NoteHover(id + " after", "BUTTON_SETTINGS"),
        // Off the buttons again for the next case.
        Do([](Player& p) { p.Move(20, 470); }),
        WaitFrames(3),
    });
  }
  const int status = RunGame(folder, Join(parts));
  const std::string report = Report(folder);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.altEnter ? "Alt+Enter" : "F11") + ", then over " + c.under);
    const std::string id = "CASE " + std::to_string(i);
    EXPECT_TRUE(Contains(report, id + " before BUTTON_SETTINGS hovered\n")) << report;
    EXPECT_TRUE(Contains(report, id + " after " + c.under + " hovered\n")) << report;
    if (std::string(c.under) != "BUTTON_SETTINGS") {
      EXPECT_TRUE(Contains(report, id + " after BUTTON_SETTINGS plain\n")) << report;
    }
  }
}

}  // namespace
