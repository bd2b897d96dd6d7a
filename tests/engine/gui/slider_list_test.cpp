// Slider fraction, dragging and stepping; ListBox layout, hover and
// selection.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "engine/gui/Button.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/Slider.h"

namespace {

using gui_test::EventRecorder;
using gui_test::Frame;

Slider* MakeSlider(int32_t width, int32_t height, int32_t direction) {
  auto* knob = new Button(nullptr, 0, 0, 10, 10, 0);
  knob->SetSize(10, 10);
  auto* slider = new Slider(knob, 0.0f, 0.0f, width, height, direction);
  slider->AddRef();
  return slider;
}

TEST(SliderTest, FractionIsClampedAndPlacesTheKnob) {
  Slider* slider = MakeSlider(100, 20, SLIDER_DIRECTION_LEFT_RIGHT);
  slider->SetFraction(1.5f);
  EXPECT_FLOAT_EQ(slider->GetFraction(), 1.0f);
  EXPECT_FLOAT_EQ(slider->GetKnob()->GetX(), 100.0f);
  EXPECT_FLOAT_EQ(slider->GetKnob()->GetY(), 10.0f);
  slider->SetFraction(-0.2f);
  EXPECT_FLOAT_EQ(slider->GetFraction(), 0.0f);
  slider->Release();

  Slider* reversed = MakeSlider(100, 20, SLIDER_DIRECTION_RIGHT_LEFT);
  reversed->SetFraction(0.25f);
  EXPECT_FLOAT_EQ(reversed->GetKnob()->GetX(), 75.0f);
  reversed->Release();

  Slider* vertical = MakeSlider(20, 100, SLIDER_DIRECTION_BOTTOM_TOP);
  vertical->SetFraction(0.25f);
  EXPECT_FLOAT_EQ(vertical->GetKnob()->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(vertical->GetKnob()->GetY(), 75.0f);
  vertical->Release();
}

TEST(SliderTest, DraggingFollowsTheMouse) {
  Slider* slider = MakeSlider(101, 20, SLIDER_DIRECTION_LEFT_RIGHT);
  EventRecorder events;
  slider->AddListener(&events);
  // The knob is centred on (0, 10): grab it at its centre.
  slider->OnLeftButtonDown(0, 10, 1, 0);
  EXPECT_TRUE(slider->IsDragging());
  EXPECT_TRUE(events.codes.empty());
  slider->OnMouseMove(50, 12, 1);
  EXPECT_FLOAT_EQ(slider->GetFraction(), 0.5f);
  slider->OnMouseMove(400, 12, 1);
  EXPECT_FLOAT_EQ(slider->GetFraction(), 1.0f);
  EXPECT_FLOAT_EQ(slider->GetKnob()->GetX(), 100.0f);
  EXPECT_EQ(events.Count(GUI_EVENT_SLIDER_CHANGED), 2);
  slider->OnLeftButtonUp(400, 12, 0);
  slider->OnMouseMove(10, 12, 0);
  EXPECT_EQ(events.Count(GUI_EVENT_SLIDER_CHANGED), 2);
  slider->RemoveListener(&events);
  slider->Release();
}

TEST(SliderTest, ClickBesideTheKnobSteps) {
  Slider* slider = MakeSlider(100, 20, SLIDER_DIRECTION_LEFT_RIGHT);
  EventRecorder events;
  slider->AddListener(&events);
  slider->SetFraction(0.95f);
  // Below the knob (which covers y 5 to 14), right of its centre.
  slider->OnLeftButtonDown(99, 17, 1, 0);
  EXPECT_FLOAT_EQ(slider->GetFraction(), 1.0f);  // clamped, and still posted
  EXPECT_EQ(events.Count(GUI_EVENT_SLIDER_CHANGED), 1);
  EXPECT_FALSE(slider->IsDragging());
  // At fraction 1 the knob's centre lies at x = 100, past the last pixel.
  slider->OnLeftButtonDown(99, 17, 1, 0);
  EXPECT_NEAR(slider->GetFraction(), 0.9f, 1e-6);
  EXPECT_EQ(events.Count(GUI_EVENT_SLIDER_CHANGED), 2);
  slider->RemoveListener(&events);
  slider->Release();
}

TEST(SliderTest, OnePixelTrackDoesNotDivideByZero) {
  Slider* slider = MakeSlider(1, 20, SLIDER_DIRECTION_RIGHT_LEFT);
  slider->OnLeftButtonDown(0, 10, 1, 0);
  slider->OnMouseMove(5, 10, 1);
  EXPECT_FLOAT_EQ(slider->GetFraction(), 0.0f);
  slider->Release();
}

// A list item that records its hooks.
class RecordingItem : public ListBoxItem {
 public:
  explicit RecordingItem(std::vector<std::string>* log, const char* name)
      : log_(log), name_(name) {}
  void HoverOn() override { log_->push_back(name_ + " on"); }
  void HoverOff() override { log_->push_back(name_ + " off"); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list = new ListBox();
    list->AddRef();
    list->SetBounds(10, 20, 100, 200);
    list->SetItemHeight(30);
    for (const char* name : {"a", "b", "c"}) {
      auto* item = new RecordingItem(&log, name);
      list->AddItem(item);
      items.push_back(item);
    }
    list->Draw(nullptr, Frame(16));
  }
  void TearDown() override { list->Release(); }

  ListBox* list = nullptr;
  std::vector<std::string> log;
  std::vector<ListBoxItem*> items;
};

TEST_F(ListBoxTest, LaysOutItemsAtTheFirstDraw) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(items[i]->GetY(), 30.0f * static_cast<float>(i));
    EXPECT_EQ(items[i]->GetWidth(), 100);
    EXPECT_EQ(items[i]->GetHeight(), 30);
    EXPECT_EQ(items[i]->GetScreenY(), 20 + 30 * i);
    EXPECT_EQ(items[i]->GetOffsetX(), 10);
  }
  EXPECT_TRUE(items[0]->IsSelected());
  EXPECT_FALSE(items[1]->IsSelected());
}

TEST_F(ListBoxTest, ClickSelectsOneItem) {
  EventRecorder events;
  list->AddListener(&events);
  list->OnLeftButtonUp(20, 55, 0);
  EXPECT_TRUE(items[1]->IsSelected());
  EXPECT_FALSE(items[0]->IsSelected());
  EXPECT_EQ(events.Count(GUI_EVENT_ITEM_SELECTED), 1);
  list->OnLeftButtonUp(20, 55, 0);
  EXPECT_TRUE(items[1]->IsSelected());
  EXPECT_EQ(events.Count(GUI_EVENT_ITEM_SELECTED), 1);
  list->RemoveListener(&events);
}

TEST_F(ListBoxTest, HoverMovesFromItemToItem) {
  list->OnMouseMove(20, 25, 0);
  list->OnMouseMove(20, 26, 0);
  list->OnMouseMove(20, 55, 0);
  list->OnMouseMove(500, 55, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a on", "a off", "b on", "b off"}));
  EXPECT_EQ(list->GetHoverItem(), nullptr);
}

TEST_F(ListBoxTest, RemovingDownToOneSelectsIt) {
  list->OnLeftButtonUp(20, 55, 0);
  list->RemoveItemAt(1);
  EXPECT_EQ(list->GetLastSelected(), nullptr);
  list->RemoveItem(items[0]);
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_TRUE(items[2]->IsSelected());
  EXPECT_THROW(list->RemoveItemAt(5), DynamicArrayException);
  items[2]->SetObsolete(1);
  list->Update(nullptr, Frame(16));
  EXPECT_EQ(list->GetItemCount(), 0);
}

}  // namespace
