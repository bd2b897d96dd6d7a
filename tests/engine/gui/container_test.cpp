// Container: screen position, anchor, hit test, focus chain and links that
// must not outlive the components they name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/gui/Container.h"
#include "engine/gui/Widget.h"

namespace {

class Mover : public Container {
 public:
  Mover() : Container(0, 0, 10, 10) {}
  void SetPosition(float x, float y) override {
    ++moves;
    Container::SetPosition(x, y);
  }
  using Container::SetPosition;
  int moves = 0;
};

TEST(ContainerTest, ScreenPositionWithAnchorTruncatesTowardZero) {
  Container c(100.9f, 50.2f, 40, 20);
  c.SetAnchor(1, 1);
  EXPECT_EQ(c.GetScreenX(), 80);
  EXPECT_EQ(c.GetScreenY(), 40);
  Container odd(2.5f, 0, 10, 10);
  odd.SetAnchor(1, 7);  // 7 keeps anchor y
  EXPECT_EQ(odd.GetScreenX(), -2);
  EXPECT_EQ(odd.GetAnchor().y, 0);
  Container wide(0, 0, 41, 1);
  wide.SetAnchor(1, 0);
  EXPECT_EQ(wide.GetAnchor().x, 20);
  EXPECT_EQ(c.GetType(), COMPONENT_TYPE_CONTAINER);
  EXPECT_TRUE(c.HasFlag(INPUTFLAG_POSITIONED));
}

TEST(ContainerTest, RelativeChainTruncatesAtEveryLevel) {
  Container* parent = new Container(10.7f, 0, 100, 100);
  parent->AddRef();
  Container* child = new Container(0.6f, 3.0f, 5, 5);
  parent->AddChild(child);
  child->SetDirty(0);
  child->SetRelative(1);
  EXPECT_FALSE(child->IsDirty());
  EXPECT_EQ(parent->GetScreenX(), 10);
  EXPECT_EQ(child->GetScreenX(), 10);
  EXPECT_EQ(child->GetScreenY(), 3);
  parent->Release();
}

TEST(ContainerTest, ContainsExcludesTheFarEdges) {
  Container c(10, 20, 30, 40);
  EXPECT_TRUE(c.Contains(10, 20));
  EXPECT_TRUE(c.Contains(39, 59));
  EXPECT_FALSE(c.Contains(40, 20));
  EXPECT_FALSE(c.Contains(10, 60));
  EXPECT_FALSE(c.Contains(9, 20));
}

TEST(ContainerTest, PositionsBeyondTheIntegerRangeSaturate) {
  Container c(1e30f, -1e30f, 30, 40);
  EXPECT_EQ(c.GetScreenX(), INT32_MAX);
  EXPECT_EQ(c.GetScreenY(), INT32_MIN);
  // The far edges lie beyond the range and do not wrap around.
  EXPECT_TRUE(c.Contains(INT32_MAX, INT32_MIN));
  EXPECT_FALSE(c.Contains(INT32_MIN, INT32_MIN));
  c.SetPosition(std::nanf(""), 2147483000.0f);
  EXPECT_EQ(c.GetScreenX(), 0);
  EXPECT_EQ(c.GetScreenY(), 2147483008);
  EXPECT_TRUE(c.Contains(29, 2147483047));
  EXPECT_FALSE(c.Contains(30, 2147483047));
  EXPECT_FALSE(c.Contains(29, 2147483048));
}

TEST(ContainerTest, EveryMoveGoesThroughSetPosition) {
  Mover m;
  m.SetX(5);
  m.SetY(6);
  m.SetPosition(Point(1, 2));
  m.SetBounds(Rect(3, 4, 5, 6));
  EXPECT_EQ(m.moves, 4);
  EXPECT_EQ(m.GetX(), 3.0f);
  EXPECT_EQ(m.GetY(), 4.0f);
  EXPECT_EQ(m.GetWidth(), 5);
  EXPECT_EQ(m.GetHeight(), 6);
}

TEST(ContainerTest, FocusNextAndLinksThatDieWithTheirTarget) {
  Container first(0, 0, 1, 1);
  EXPECT_EQ(first.FocusNext(), 0);
  first.SetFocus(1);
  EXPECT_EQ(first.FocusNext(), 0);
  EXPECT_TRUE(first.HasFocus());
  {
    Container second(0, 0, 1, 1);
    first.SetNextFocus(&second);
    EXPECT_EQ(first.FocusNext(), 1);
    EXPECT_FALSE(first.HasFocus());
    EXPECT_TRUE(second.HasFocus());
  }
  EXPECT_EQ(first.GetNextFocus(), nullptr);
}

Container* g_destroyed = nullptr;

TEST(ContainerTest, DestroyHookAndTooltipSource) {
  SetContainerDestroyHook([](Container* c) { g_destroyed = c; });
  Container* seen = nullptr;
  {
    Widget w(5, 6, 7, 8);
    seen = &w;
    w.SetTooltipText("tip");
    EXPECT_EQ(w.GetTooltipText(), "tip");
    Rect r;
    w.GetScreenRect(r);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.height, 8);
    EXPECT_EQ(w.IsTooltipActive(), 1);
    EXPECT_EQ(w.IsTooltipChanged(), 0);
    EXPECT_EQ(w.GetType(), COMPONENT_TYPE_CONTAINER);
  }
  EXPECT_EQ(g_destroyed, seen);
  SetContainerDestroyHook(nullptr);
}

}  // namespace
