// InputManager: recording, queueing, dispatch order, capture and listener
// changes during a walk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/input/InputManager.h"

using namespace platform;

namespace {

std::vector<std::string> g_calls;

class Listener : public InputListener {
 public:
  explicit Listener(std::string name) : name_(std::move(name)) {}
  void OnKeyDown(int32_t key) override { Note("key " + std::to_string(key)); }
  void OnChar(int32_t c) override { Note("char " + std::to_string(c)); }
  void OnMouseMove(int32_t x, int32_t y, int32_t) override {
    Note("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnLeftButtonDown(int32_t, int32_t, int32_t, int32_t dbl) override {
    Note("ldown " + std::to_string(dbl));
    if (onLeftDown) onLeftDown();
  }
  void OnLeftButtonUp(int32_t, int32_t, int32_t) override { Note("lup"); }
  void OnRightButtonUp(int32_t, int32_t, int32_t) override { Note("rup"); }
  std::function<void()> onLeftDown;

 private:
  void Note(const std::string& what) { g_calls.push_back(name_ + " " + what); }
  std::string name_;
};

class InputManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  void Mouse(UINT message, int x, int y, WPARAM flags = 0) {
    input.OnMessage(message, flags, MAKELPARAM(x, y));
  }
  InputManager input;
};

TEST_F(InputManagerTest, StateIsRecordedAtOnceAndOnlyInputIsQueued) {
  input.OnMessage(WM_KEYDOWN, 0x141, 0);  // the key table index is masked to 8 bits
  EXPECT_EQ(input.IsKeyDown('A'), 1);
  EXPECT_EQ(input.IsKeyDown(0x341), 1);
  Mouse(WM_MOUSEMOVE, 300, 200, MK_MBUTTON | MK_SHIFT);
  EXPECT_EQ(input.GetMouseX(), 300);
  EXPECT_EQ(input.GetMouseY(), 200);
  EXPECT_EQ(input.IsMiddleButtonDown(), 0x10);
  EXPECT_EQ(input.IsShiftDown(), 0x4);
  input.OnMessage(WM_SYSKEYDOWN, VK_MENU, 0);
  input.OnMessage(WM_MOUSEWHEEL, 0, 0);
  input.OnMessage(WM_PAINT, 0, 0);
  EXPECT_EQ(input.GetQueueLength(), 2u);
  input.OnMessage(WM_KEYUP, 'A', 0);
  EXPECT_EQ(input.IsKeyDown('A'), 0);
}

TEST_F(InputManagerTest, NewestListenerFirstAndNoDuplicates) {
  Listener a("a"), b("b");
  input.AddListener(&a);
  input.AddListener(&b);
  input.AddListener(&a);
  input.OnMessage(WM_KEYDOWN, 65, 0);
  input.OnMessage(WM_CHAR, 97, 0);
  input.Dispatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b key 65", "a key 65", "b char 97", "a char 97"}));
}

TEST_F(InputManagerTest, RepeatedMovesToTheSamePlaceAreDropped) {
  Listener a("a");
  input.AddListener(&a);
  Mouse(WM_MOUSEMOVE, 5, 5);
  Mouse(WM_MOUSEMOVE, 5, 5);
  Mouse(WM_MOUSEMOVE, 6, 5);
  Mouse(WM_LBUTTONDOWN, 6, 5);
  Mouse(WM_MOUSEMOVE, 6, 5);
  Mouse(WM_LBUTTONUP, 6, 5);
  Mouse(WM_LBUTTONDBLCLK, 6, 5);
  input.Dispatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a move 5,5", "a move 6,5", "a ldown 0", "a lup",
                                               "a ldown 1"}));
}

TEST_F(InputManagerTest, CaptureTakesMouseButNotKeys) {
  Listener a("a"), b("b");
  input.AddListener(&a);
  input.AddListener(&b);
  input.SetCaptureListener(&a);
  Mouse(WM_LBUTTONDOWN, 1, 1);
  Mouse(WM_RBUTTONUP, 2, 2);
  input.OnMessage(WM_KEYDOWN, 13, 0);
  input.Dispatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a ldown 0", "a rup", "a move 2,2", "b key 13",
                                               "a key 13"}));
  input.ReleaseCapture(&b);
  EXPECT_EQ(input.GetCaptureListener(), &a);
  // Removing any listener clears the capture.
  input.RemoveListener(&b);
  EXPECT_EQ(input.GetCaptureListener(), nullptr);
}

TEST_F(InputManagerTest, ListenersChangedDuringTheWalk) {
  Listener a("a"), b("b"), c("c"), added("added");
  input.AddListener(&c);
  input.AddListener(&b);
  input.AddListener(&a);  // order: a, b, c
  // a removes its successor b and itself, and adds a new one.
  a.onLeftDown = [&] {
    input.RemoveListener(&b);
    input.RemoveListener(&a);
    input.AddListener(&added);
  };
  Mouse(WM_LBUTTONDOWN, 1, 1);
  Mouse(WM_LBUTTONUP, 1, 1);
  input.Dispatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a ldown 0", "c ldown 0", "added lup", "c lup"}));
  EXPECT_EQ(input.GetListenerCount(), 2u);
}

TEST(InputListenerTest, AListenerDestroyedWhileRegisteredLeavesTheManager) {
  g_calls.clear();
  Application app(1, "Test", "1.0", "Test", 60, 2000);
  app.CreateInput();
  SetApplication(&app);
  InputManager* input = app.GetInput();
  Listener kept("kept");
  kept.RegisterInput();
  Listener* gone = new Listener("gone");
  gone->RegisterInput();
  ASSERT_EQ(gone->IsInputRegistered(), 1);
  ASSERT_TRUE(input->HasListener(gone));
  input->SetCaptureListener(gone);
  delete gone;  // still registered
  EXPECT_EQ(input->GetListenerCount(), 1u);
  EXPECT_EQ(input->GetCaptureListener(), nullptr);
  // Messages dispatched afterwards reach only the listener that is left.
  input->OnMessage(WM_KEYDOWN, 65, 0);
  input->OnMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
  input->Dispatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"kept key 65", "kept ldown 0"}));
  kept.UnregisterInput();
  EXPECT_EQ(input->GetListenerCount(), 0u);
  SetApplication(nullptr);
}

}  // namespace
