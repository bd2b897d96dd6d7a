// Layout containers: placement by the layout cursor, FitComponents, input
// routing to listed children, event bubbling, and children that leave the
// container by any path leaving its lists too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/InputContainer.h"
#include "engine/gui/LayoutContainer.h"

namespace {

// A widget that records the input calls it receives.
class Probe : public Widget {
 public:
  Probe(int32_t width, int32_t height, bool keys = true, bool buttons = true, bool moves = true)
      : Widget(0, 0, width, height) {
    SetFlag(INPUTFLAG_KEYS, keys);
    SetFlag(INPUTFLAG_MOUSE_BUTTONS, buttons);
    SetFlag(INPUTFLAG_MOUSE_MOVES, moves);
  }
  void OnKeyDown(int32_t key) override { calls.push_back("keydown " + std::to_string(key)); }
  void OnKeyUp(int32_t key) override { calls.push_back("keyup " + std::to_string(key)); }
  void OnChar(int32_t c) override { calls.push_back("char " + std::to_string(c)); }
  void OnMouseMove(int32_t x, int32_t y, int32_t) override {
    calls.push_back("move " + std::to_string(x) + " " + std::to_string(y));
  }
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t, int32_t dbl) override {
    calls.push_back("down " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(dbl));
  }
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t) override {
    calls.push_back("up " + std::to_string(x) + " " + std::to_string(y));
  }
  void OnRightButtonDown(int32_t, int32_t, int32_t, int32_t) override { calls.push_back("rdown"); }
  void OnMiddleButtonDown(int32_t, int32_t, int32_t, int32_t) override {
    calls.push_back("mdown");
  }
  std::vector<std::string> calls;
};

class Recorder : public ComponentListener {
 public:
  int32_t HandleComponentEvent(ComponentEvent* event) override {
    events.push_back(event);
    return 0;
  }
  std::vector<ComponentEvent*> events;
};

// Holds a new component for the test's lifetime.
template <class T>
T* Held(T* object) {
  object->AddRef();
  return object;
}

struct PlacementCase {
  int32_t placement;
  float x;
  float y;
};

TEST(LayoutContainerTest, PlacementsAgainstTheCursor) {
  // Cursor (100, 50) 40 x 20, spaces 3 and 5; the component is 10 x 7 at
  // its own (1.5, 2.5).
  const PlacementCase cases[] = {
      {POS_ABSOLUTE, 1.5f, 2.5f},       {POS_CURSOR, 100, 50},
      {POS_RIGHT_TOP, 143, 50},         {POS_RIGHT_CENTER, 143, 56},
      {POS_RIGHT_BOTTOM, 143, 63},      {POS_LEFT_TOP, 87, 50},
      {POS_LEFT_CENTER, 87, 56},        {POS_LEFT_BOTTOM, 100, 50},
      {POS_BELOW_LEFT, 100, 75},        {POS_BELOW_CENTER, 115, 75},
      {POS_BELOW_RIGHT, 130, 75},       {POS_ABOVE_LEFT, 100, 38},
      {POS_ABOVE_CENTER, 115, 38},      {POS_ABOVE_RIGHT, 130, 38},
      {14, 0, 0},                       {-1, 0, 0},
  };
  for (const PlacementCase& c : cases) {
    LayoutContainer page;
    page.SetCursor(100, 50, 40.9f, 20.2f);
    page.SetHorizontalSpace(3);
    page.SetVerticalSpace(5);
    Container* child = Held(new Container(1.5f, 2.5f, 10, 7));
    page.AddAt(child, c.placement);
    EXPECT_FLOAT_EQ(child->GetX(), c.x) << "placement " << c.placement;
    EXPECT_FLOAT_EQ(child->GetY(), c.y) << "placement " << c.placement;
    EXPECT_TRUE(child->IsRelative());
    EXPECT_EQ(child->GetParent(), &page);
    // The cursor follows the component just added.
    EXPECT_FLOAT_EQ(page.GetCursorX(), c.x);
    EXPECT_FLOAT_EQ(page.GetCursorWidth(), 10.0f);
    child->Release();
  }
}

TEST(LayoutContainerTest, HalvesTruncateTowardZeroAndLeftBottomUsesTwenty) {
  LayoutContainer page;
  page.SetCursor(0, 10, 30, 20);
  Container* tall = Held(new Container(0, 0, 5, 23));
  page.AddAt(tall, POS_RIGHT_CENTER);
  EXPECT_FLOAT_EQ(tall->GetY(), 9.0f);  // half(20 - 23) = -1

  page.SetCursor(0, 100, 30, 40);
  page.SetVerticalSpace(17);
  Container* low = Held(new Container(0, 0, 5, 3));
  page.AddAt(low, POS_LEFT_BOTTOM);
  EXPECT_FLOAT_EQ(low->GetY(), 120.0f);
  tall->Release();
  low->Release();
}

TEST(LayoutContainerTest, BelowLeftChainsFromComponentToComponent) {
  LayoutContainer page;
  page.SetCursor(10, 10, 100, 20);
  page.SetVerticalSpace(5);
  std::vector<Container*> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.push_back(Held(new Container(0, 0, 80, 12)));
    page.AddAt(buttons.back(), POS_BELOW_LEFT);
  }
  EXPECT_FLOAT_EQ(buttons[0]->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(buttons[0]->GetY(), 35.0f);
  EXPECT_FLOAT_EQ(buttons[1]->GetY(), 52.0f);
  EXPECT_FLOAT_EQ(buttons[2]->GetY(), 69.0f);
  for (Container* b : buttons) b->Release();

  // A truncated cursor dimension: 30 units plus the space below the top.
  LayoutContainer other;
  other.SetCursorPosition(0, 0);
  other.SetCursorDimension(120.9f, 30.2f);
  other.SetVerticalSpace(4);
  EXPECT_FLOAT_EQ(other.GetCursorWidth(), 120.0f);
  Container* c = Held(new Container(0, 0, 1, 1));
  other.AddAt(c, POS_BELOW_LEFT);
  EXPECT_FLOAT_EQ(c->GetY(), 34.0f);
  c->Release();
}

TEST(LayoutContainerTest, AddRelativeToLeavesTheCursorOnTheNewComponent) {
  LayoutContainer page;
  Container* anchor = Held(new Container(20, 30, 40, 10));
  Container* c = Held(new Container(0, 0, 7, 7));
  page.Add(anchor);
  page.SetCursor(0, 0, 0, 0);
  page.AddRelativeTo(c, anchor, POS_RIGHT_TOP);
  EXPECT_FLOAT_EQ(c->GetX(), 60.0f);
  EXPECT_FLOAT_EQ(c->GetY(), 30.0f);
  EXPECT_FLOAT_EQ(page.GetCursorX(), 60.0f);
  EXPECT_FLOAT_EQ(page.GetCursorWidth(), 7.0f);
  anchor->Release();
  c->Release();
}

TEST(LayoutContainerTest, FitComponentsShrinksToPlacedComponents) {
  LayoutContainer page;
  page.SetPosition(200.0f, 100.0f);
  Container* a = Held(new Container(-10, 5, 20, 10));
  Container* b = Held(new Container(30, -4, 10, 10));
  Container* unplaced = Held(new Container(500, 500, 10, 10));
  page.Add(a);
  page.Add(b);
  page.AddChild(unplaced);
  page.FitComponents();
  EXPECT_EQ(page.GetWidth(), 50);
  EXPECT_EQ(page.GetHeight(), 19);
  EXPECT_FLOAT_EQ(a->GetX(), 0.0f);
  EXPECT_FLOAT_EQ(a->GetY(), 9.0f);
  EXPECT_FLOAT_EQ(b->GetX(), 40.0f);
  EXPECT_FLOAT_EQ(b->GetY(), 0.0f);
  EXPECT_FLOAT_EQ(unplaced->GetX(), 500.0f);
  EXPECT_FLOAT_EQ(page.GetX(), 200.0f);

  // With nothing placed the size stays.
  LayoutContainer empty;
  empty.SetSize(12, 34);
  empty.FitComponents();
  EXPECT_EQ(empty.GetWidth(), 12);
  EXPECT_EQ(empty.GetHeight(), 34);
  a->Release();
  b->Release();
  unplaced->Release();
}

TEST(LayoutContainerTest, ChildrenLeavingByAnyPathLeaveThePlacedList) {
  LayoutContainer page;
  Container* a = Held(new Container(0, 0, 5, 5));
  Container* b = Held(new Container(0, 0, 5, 5));
  Container* c = Held(new Container(0, 0, 5, 5));
  page.Add(a);
  page.Add(b);
  page.Add(c);
  page.Remove(a);
  b->SetObsolete(1);
  page.Update(nullptr, FrameInfo());
  EXPECT_EQ(page.GetPlacedComponents().Size(), 1u);
  LayoutContainer other;
  other.Add(c);  // moves c out of page
  EXPECT_EQ(page.GetPlacedComponents().Size(), 0u);
  EXPECT_EQ(page.GetChildCount(), 0u);
  other.Add(a);
  other.Add(a);  // adding again keeps one entry
  EXPECT_EQ(other.GetPlacedComponents().Size(), 2u);
  other.RemoveAllChildren();
  EXPECT_EQ(other.GetPlacedComponents().Size(), 0u);
  other.Add(b);
  other.DisposeChildren();
  EXPECT_EQ(other.GetPlacedComponents().Size(), 0u);
  other.FitComponents();  // nothing dangling
  a->Release();
  b->Release();
  c->Release();
}

TEST(InputContainerTest, ForwardsInputToTheListsTheFlagsName) {
  InputContainer page;
  Probe* all = Held(new Probe(10, 10));
  Probe* keysOnly = Held(new Probe(10, 10, true, false, false));
  Probe* none = Held(new Probe(10, 10, false, false, false));
  page.AddAt(all, POS_CURSOR);
  page.AddAt(keysOnly, POS_CURSOR);
  page.AddAt(none, POS_CURSOR);
  EXPECT_EQ(page.GetKeyList().Size(), 2u);
  EXPECT_EQ(page.GetMouseButtonList().Size(), 1u);
  EXPECT_EQ(page.GetMouseMoveList().Size(), 1u);

  page.OnKeyDown(65);
  page.OnKeyUp(65);
  page.OnChar(97);
  page.OnMouseMove(500, 400, 0);  // no hit test: far away still arrives
  page.OnLeftButtonDown(1, 2, 1, 1);
  page.OnLeftButtonUp(1, 2, 0);
  page.OnRightButtonDown(1, 2, 2, 0);
  page.OnMiddleButtonDown(1, 2, 16, 0);
  EXPECT_EQ(all->calls, (std::vector<std::string>{"keydown 65", "keyup 65", "char 97",
                                                  "move 500 400", "down 1 2 1", "up 1 2"}));
  EXPECT_EQ(keysOnly->calls, (std::vector<std::string>{"keydown 65", "keyup 65", "char 97"}));
  EXPECT_TRUE(none->calls.empty());

  // Hidden: nothing is forwarded.
  page.SetVisible(0);
  page.OnKeyDown(66);
  page.OnLeftButtonDown(1, 2, 1, 0);
  EXPECT_EQ(all->calls.size(), 6u);
  all->Release();
  keysOnly->Release();
  none->Release();
}

TEST(InputContainerTest, ChildEventsBubbleUnchangedToThePageListeners) {
  InputContainer page;
  Recorder owner;
  page.AddListener(&owner);
  Probe* button = Held(new Probe(10, 10));
  button->SetName("ok");
  page.AddAt(button, POS_CURSOR);
  ComponentEvent click(button, GUI_EVENT_CLICK, button->GetType(), 7);
  button->PostEvent(&click);
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0], &click);
  EXPECT_EQ(owner.events[0]->GetSource(), button);

  // Removed: its events no longer reach the page.
  page.Remove(static_cast<Widget*>(button));
  button->PostEvent(&click);
  EXPECT_EQ(owner.events.size(), 1u);
  button->Release();
}

TEST(InputContainerTest, DetachedChildrenGetNoMoreInput) {
  InputContainer page;
  Recorder owner;
  page.AddListener(&owner);
  Probe* obsolete = Held(new Probe(10, 10));
  Probe* removed = Held(new Probe(10, 10));
  Probe* cleared = Held(new Probe(10, 10));
  page.AddAt(obsolete, POS_CURSOR);
  page.AddAt(removed, POS_CURSOR);
  obsolete->SetObsolete(1);
  page.Update(nullptr, FrameInfo());
  page.RemoveChild(removed);
  page.OnLeftButtonDown(0, 0, 1, 0);
  page.OnKeyDown(13);
  EXPECT_TRUE(obsolete->calls.empty());
  EXPECT_TRUE(removed->calls.empty());
  ComponentEvent e(obsolete, GUI_EVENT_CLICK, 0, 0);
  obsolete->PostEvent(&e);
  EXPECT_TRUE(owner.events.empty());

  page.AddAt(cleared, POS_CURSOR);
  page.RemoveAllChildren();
  page.OnMouseMove(1, 1, 0);
  EXPECT_TRUE(cleared->calls.empty());
  EXPECT_EQ(page.GetKeyList().Size(), 0u);
  obsolete->Release();
  removed->Release();
  cleared->Release();
}

TEST(InputContainerTest, ChildThatOutlivesThePageNeverCallsIt) {
  Probe* survivor = Held(new Probe(10, 10));
  {
    InputContainer page;
    page.AddAt(survivor, POS_CURSOR);
  }
  EXPECT_EQ(survivor->GetParent(), nullptr);
  ComponentEvent e(survivor, GUI_EVENT_CLICK, 0, 0);
  survivor->PostEvent(&e);  // the page's listener is gone
  EXPECT_EQ(survivor->GetListenerList()->Size(), 0u);
  survivor->Release();
}

// A child that removes itself from its page in its own handler.
class SelfRemover : public Probe {
 public:
  SelfRemover() : Probe(10, 10) {}
  void OnLeftButtonDown(int32_t x, int32_t y, int32_t f, int32_t d) override {
    Probe::OnLeftButtonDown(x, y, f, d);
    GetParent()->RemoveChild(this);
  }
};

TEST(InputContainerTest, ListShrinkingDuringDispatchEndsEarlyAndSafely) {
  InputContainer page;
  SelfRemover* first = new SelfRemover();  // the page holds the only reference
  Probe* second = Held(new Probe(10, 10));
  page.AddAt(first, POS_CURSOR);
  page.AddAt(second, POS_CURSOR);
  page.OnLeftButtonDown(0, 0, 1, 0);
  // The list shrank under the walk, which read its length again: the second
  // child moved into the finished slot and is reached at the next call.
  EXPECT_TRUE(second->calls.empty());
  EXPECT_EQ(page.GetChildCount(), 1u);
  page.OnLeftButtonDown(0, 0, 1, 0);
  EXPECT_EQ(second->calls.size(), 1u);
  second->Release();
}

TEST(InputContainerTest, RegisterInputActivatesTheListedChildren) {
  InputContainer page;
  Probe* a = Held(new Probe(10, 10));
  Probe* quiet = Held(new Probe(10, 10, false, false, false));
  page.AddAt(a, POS_CURSOR);
  page.AddAt(quiet, POS_CURSOR);
  page.UnregisterInput();  // not registered: only the children change
  EXPECT_EQ(a->IsActive(), 0);
  EXPECT_EQ(quiet->IsActive(), 1);
  page.RegisterInput();
  EXPECT_EQ(a->IsActive(), 1);
  EXPECT_EQ(page.IsInputRegistered(), 1);
  page.UnregisterInput();
  EXPECT_EQ(page.IsInputRegistered(), 0);
  EXPECT_EQ(a->IsActive(), 0);
  a->Release();
  quiet->Release();
}

TEST(InputContainerTest, APointIsOnAShownControlOnlyWhereOneTakesTheMouse) {
  // A screen of 640 x 480 holding: a registered panel (100..200, 100..200)
  // with a clickable widget beside it (outside the panel's box, 300..340,
  // 100..120), a picture (400..440) that takes no clicks, and a clickable
  // widget in a hidden layer (500..540).
  Container* screen = Held(new Container(0.0f, 0.0f, 640, 480));
  InputContainer* panel = Held(new InputContainer());
  panel->SetBounds(100.0f, 100.0f, 100, 100);
  screen->AddChild(panel);
  panel->RegisterInput();
  Probe* beside = Held(new Probe(40, 20, false, true, false));
  beside->SetPosition(300.0f, 100.0f);
  screen->AddChild(beside);
  Probe* picture = Held(new Probe(40, 20, false, false, true));
  picture->SetPosition(400.0f, 100.0f);
  screen->AddChild(picture);
  Container* layer = Held(new Container(0.0f, 0.0f, 640, 480));
  Probe* hidden = Held(new Probe(40, 20, false, true, false));
  hidden->SetPosition(500.0f, 100.0f);
  layer->AddChild(hidden);
  screen->AddChild(layer);
  layer->SetVisible(0);
  const struct {
    int32_t x, y;
    bool onControl;
  } cases[] = {
      {150, 150, true},   // the registered panel
      {99, 150, false},   // just left of it
      {310, 110, true},   // a widget that takes the mouse buttons
      {410, 110, false},  // a picture: only moves
      {510, 110, false},  // a widget of a hidden layer
      {20, 20, false},    // nothing: the screen itself does not count
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsOnShownControl(screen, c.x, c.y), c.onControl) << c.x << "," << c.y;
  // An unregistered panel is no control any more; a hidden screen has none.
  panel->UnregisterInput();
  EXPECT_FALSE(IsOnShownControl(screen, 150, 150));
  layer->SetVisible(1);
  EXPECT_TRUE(IsOnShownControl(screen, 510, 110));
  screen->SetVisible(0);
  EXPECT_FALSE(IsOnShownControl(screen, 310, 110));
  EXPECT_FALSE(IsOnShownControl(nullptr, 310, 110));
  for (Component* c : std::vector<Component*>{hidden, layer, picture, beside, panel, screen}) c->Release();
}

}  // namespace
