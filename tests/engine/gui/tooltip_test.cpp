// The tooltip manager's delay and region choice, and the box placement.
#include "engine/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "engine/gui/Button.h"
#include "engine/gui/WidgetHost.h"
#include "engine/input/InputManager.h"
#include "platform/WinTypes.h"

namespace {

using gui_test::Frame;

// Records what the manager hands to its tooltip.
class RecordingTooltip : public TooltipBase {
 public:
  void SetSource(TooltipSource* s) override { source = s; }
  void SetMousePosition(int32_t x, int32_t y) override {
    mouseX = x;
    mouseY = y;
  }
  TooltipSource* source = nullptr;
  int32_t mouseX = -1;
  int32_t mouseY = -1;
};

class TooltipManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_host::UseInputManager(&input);
    tooltip = new RecordingTooltip();
    manager = new TooltipManager(tooltip);
    manager->AddRef();
    first = new Container(100.0f, 100.0f, 50, 20);
    first->AddRef();
    second = new Container(140.0f, 100.0f, 50, 20);
    second->AddRef();
    manager->AddRegion(first);
    manager->AddRegion(second);
  }
  void TearDown() override {
    manager->Release();
    first->Release();
    second->Release();
    widget_host::UseInputManager(nullptr);
  }
  void Mouse(int32_t x, int32_t y, uint32_t buttons = 0) {
    input.OnMessage(platform::WM_MOUSEMOVE, buttons,
                    static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)));
  }
  void Frames(int count, uint32_t ms) {
    for (int i = 0; i < count; ++i) manager->Draw(nullptr, Frame(ms));
  }

  InputManager input;
  RecordingTooltip* tooltip = nullptr;
  TooltipManager* manager = nullptr;
  Container* first = nullptr;
  Container* second = nullptr;
};

TEST_F(TooltipManagerTest, ShowsAfterTheDelay) {
  Mouse(110, 105);
  Frames(1, 20);  // the candidate is found
  Frames(24, 20);
  EXPECT_EQ(tooltip->source, nullptr);
  Frames(1, 20);  // 500 ms of waiting
  EXPECT_EQ(tooltip->source, first);
  EXPECT_EQ(tooltip->mouseX, 110);
  EXPECT_EQ(tooltip->mouseY, 105);
}

TEST_F(TooltipManagerTest, OverlapGoesToTheFirstAndMovingOnRestartsTheWait) {
  Mouse(145, 105);  // inside both: the first added wins
  Frames(30, 20);
  EXPECT_EQ(manager->GetShown(), first);
  Mouse(170, 105);
  Frames(1, 20);
  EXPECT_EQ(tooltip->source, nullptr);
  Frames(25, 20);
  EXPECT_EQ(tooltip->source, second);
}

TEST_F(TooltipManagerTest, AButtonDownHidesIt) {
  Mouse(110, 105);
  Frames(30, 20);
  EXPECT_EQ(tooltip->source, first);
  Mouse(110, 105, platform::MK_LBUTTON);
  Frames(30, 20);
  EXPECT_EQ(tooltip->source, nullptr);
}

TEST_F(TooltipManagerTest, EdgesCountAndInactiveRegionsNeverShow) {
  Mouse(150, 120);  // right and bottom edge of the first region
  Frames(30, 20);
  EXPECT_EQ(tooltip->source, first);
  auto* button = new Button(nullptr, 0, 0, 10, 10, 0);
  button->AddRef();
  button->SetBounds(300.0f, 300.0f, 10, 10);
  button->SetButtonEnabled(0);
  manager->AddRegion(button);
  Mouse(305, 305);
  Frames(30, 20);
  EXPECT_EQ(tooltip->source, nullptr);
  button->Release();
  EXPECT_EQ(manager->GetRegionCount(), 2);  // the destroyed button left the list
}

TEST(TooltipTest, BoxStaysOnTheScreen) {
  auto* tooltip = new Tooltip(nullptr);
  tooltip->AddRef();
  tooltip->SetBoxSize(100, 20);
  tooltip->SetMousePosition(630, 100);
  tooltip->Layout();
  EXPECT_EQ(tooltip->GetBoxX(), 535);
  EXPECT_EQ(tooltip->GetBoxY(), 120);
  tooltip->SetMousePosition(100, 470);
  tooltip->Layout();
  EXPECT_EQ(tooltip->GetBoxY(), 450);
  tooltip->SetMousePosition(0, 0);
  tooltip->Layout();
  EXPECT_EQ(tooltip->GetBoxX(), 5);
  EXPECT_EQ(tooltip->GetBoxY(), 20);
  tooltip->Release();
}

// A control whose tooltip text is fixed.
class Explained : public Container {
 public:
  Explained(float x, float y) : Container(x, y, 40, 20) { SetTooltipText("tip"); }
};

TEST(TooltipTest, BoxKeepsClearOfThePagesOtherControls) {
  auto* page = new Container(0.0f, 0.0f, 640, 480);
  page->AddRef();
  auto* tooltip = new Tooltip(nullptr);
  auto* manager = new TooltipManager(tooltip);
  auto* control = new Explained(100.0f, 100.0f);
  // Right below the control, where the box goes at the mouse.
  auto* below = new Button(nullptr, 0, 0, 40, 30, 0);
  below->SetPosition(100.0f, 124.0f);
  below->SetSize(40, 30);
  page->AddChild(control);
  page->AddChild(below);
  page->AddChild(manager);
  tooltip->SetSource(control);
  tooltip->SetBoxSize(60, 16);
  tooltip->SetMousePosition(110, 110);
  tooltip->Layout();
  // At the mouse it would lie over the button: it goes above the control.
  EXPECT_EQ(tooltip->GetBoxX(), 100);
  EXPECT_EQ(tooltip->GetBoxY(), 100 - 4 - 16);
  // With the room above taken too, below is taken, so it goes right.
  auto* above = new Button(nullptr, 0, 0, 140, 28, 0);
  above->SetPosition(60.0f, 70.0f);
  above->SetSize(140, 28);
  page->AddChild(above);
  tooltip->Layout();
  EXPECT_EQ(tooltip->GetBoxX(), 144);
  EXPECT_EQ(tooltip->GetBoxY(), 102);
  // A hidden control is no obstacle: the box is back at the mouse.
  above->SetVisible(0);
  below->SetVisible(0);
  tooltip->Layout();
  EXPECT_EQ(tooltip->GetBoxX(), 110);
  EXPECT_EQ(tooltip->GetBoxY(), 130);
  tooltip->SetSource(nullptr);
  page->Release();
}

// A page that draws pictures of its own (as a dialog draws its previews and
// frames into its window picture).
class PicturePage : public Container {
 public:
  PicturePage() : Container(0.0f, 0.0f, 640, 480) {}
  void CollectDrawnPictures(std::vector<Rect>& rects) const override {
    rects.insert(rects.end(), pictures.begin(), pictures.end());
  }
  std::vector<Rect> pictures;
};

TEST(TooltipTest, BoxKeepsClearOfThePicturesThePageDrawsAndGoesFurtherWhenPacked) {
  auto* page = new PicturePage();
  page->AddRef();
  auto* tooltip = new Tooltip(nullptr);
  auto* manager = new TooltipManager(tooltip);
  auto* control = new Explained(100.0f, 100.0f);
  page->AddChild(control);
  page->AddChild(manager);
  tooltip->SetSource(control);
  tooltip->SetBoxSize(60, 16);
  tooltip->SetMousePosition(110, 110);
  // The control's own frame is no obstacle; a picture at the mouse's place
  // sends the box above the control.
  page->pictures = {Rect(96, 96, 48, 28), Rect(100, 124, 120, 40)};
  tooltip->Layout();
  EXPECT_EQ(tooltip->GetBoxX(), 100);
  EXPECT_EQ(tooltip->GetBoxY(), 80);
  // Pictures all around, close: the nearest clear place is further above
  // (y 44, just clear of the picture above, left-aligned with the control
  // as the first places are), not further below (y 164).
  page->pictures.push_back(Rect(60, 60, 200, 36));
  page->pictures.push_back(Rect(144, 90, 200, 40));
  page->pictures.push_back(Rect(0, 90, 100, 40));
  tooltip->Layout();
  EXPECT_EQ(tooltip->GetBoxX(), 100);
  EXPECT_EQ(tooltip->GetBoxY(), 44);
  tooltip->SetSource(nullptr);
  page->Release();
}

}  // namespace
