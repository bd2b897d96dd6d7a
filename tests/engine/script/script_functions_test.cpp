// The creation functions and the widget families: short and long forms,
// names and placements, toggle groups, sliders and their knobs, unknown
// images, kind checks, the family getters and setters, and clicks on
// script-made buttons reaching the page's listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "engine/app/FrameInfo.h"
#include "engine/app/Logger.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Slider.h"
#include "platform/DirectDrawDevice.h"

namespace {

using script_test::ScriptFixture;
using script_test::TestPage;

class Recorder : public ComponentListener {
 public:
  int32_t HandleComponentEvent(ComponentEvent* event) override {
    codes.push_back(event->GetCode());
    sources.push_back(event->GetSource() ? event->GetSource()->GetName() : "");
    return 0;
  }
  std::vector<uint32_t> codes;
  std::vector<std::string> sources;
};

class ScriptFunctionsTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    platform::ddraw::ResetDevice();
    ASSERT_EQ(CreateDirectDraw7(&dd_), 0);
    AddImage("IMAGE_BUTTON", 40, 50);
    AddImage("IMAGE_TOGGLE", 30, 60);
    AddImage("IMAGE_KNOB", 16, 64);
  }
  void TearDown() override {
    ScriptFixture::TearDown();  // the registry releases its images first
    if (dd_ != nullptr) dd_->Release();
    platform::ddraw::ResetDevice();
  }
  void AddImage(const std::string& name, uint32_t width, uint32_t height) {
    Graphic* graphic = new Graphic();
    graphic->AddRef();
    ASSERT_EQ(graphic->CreateSurface(dd_, SurfaceDescription(width, height)), 0);
    resources_->Images().Insert(name, graphic);
    graphic->Release();
  }
  // A bottom-row font of three 10 x 10 glyphs for "abc".
  void AddFont(const std::string& name) {
    Graphic* graphic = new Graphic();
    graphic->AddRef();
    ASSERT_EQ(graphic->CreateSurface(dd_, SurfaceDescription(30, 10)), 0);
    FillRect(*graphic->GetSurface(), 0, 0, 30, 10, 0x000000);
    for (int32_t end : {9, 19, 29}) FillRect(*graphic->GetSurface(), end, 9, 1, 1, 0xFFFFFF);
    BitmapFont* font = new BitmapFont(graphic, "abc");
    resources_->Fonts().Insert(name, font);
    graphic->Release();
  }
  template <class T>
  T* Find(ScriptContainer& page, const std::string& name) {
    return dynamic_cast<T*>(FindComponentByName(&page, name));
  }

  platform::IDirectDraw7* dd_ = nullptr;
};

TEST_F(ScriptFunctionsTest, ButtonsInShortAndLongForm) {
  TestPage page;
  Run(page,
      "SetCursor(10, 20, 100, 30) SetVerticalSpace(5) "
      "CreateButton('short', 'IMAGE_BUTTON', POS_BELOW_LEFT) "
      "CreateButton('long', 'IMAGE_BUTTON', -0.5, 12.7, 30.9, 10, POS_BELOW_LEFT)");
  Button* shortForm = Find<Button>(page, "short");
  Button* longForm = Find<Button>(page, "long");
  ASSERT_NE(shortForm, nullptr);
  ASSERT_NE(longForm, nullptr);
  EXPECT_EQ(shortForm->GetWidth(), 40);
  EXPECT_EQ(shortForm->GetHeight(), 12);  // 50 / 4
  EXPECT_EQ(shortForm->GetStripOrigin().x, 0);
  EXPECT_FLOAT_EQ(shortForm->GetX(), 10.0f);
  EXPECT_FLOAT_EQ(shortForm->GetY(), 55.0f);
  EXPECT_EQ(longForm->GetWidth(), 30);
  EXPECT_EQ(longForm->GetHeight(), 10);
  EXPECT_EQ(longForm->GetStripOrigin().x, 0);
  EXPECT_EQ(longForm->GetStripOrigin().y, 12);
  EXPECT_FLOAT_EQ(longForm->GetY(), 72.0f);  // chained below the first
  EXPECT_EQ(page.GetMouseButtonList().Size(), 2u);
}

TEST_F(ScriptFunctionsTest, ToggleButtonsAndTheirGroups) {
  TestPage page;
  Run(page,
      "CreateToggleButton('alone', 'IMAGE_TOGGLE', POS_CURSOR) "
      "StartToggleButtonGroup() "
      "CreateToggleButton('a', 'IMAGE_TOGGLE', POS_BELOW_LEFT) "
      "StartToggleButtonGroup() "
      "CreateToggleButton('b', 'IMAGE_TOGGLE', 0, 0, 30, 10, POS_BELOW_LEFT) "
      "EndToggleButtonGroup() "
      "CreateToggleButton('after', 'IMAGE_TOGGLE', POS_BELOW_LEFT)");
  ToggleButton* alone = Find<ToggleButton>(page, "alone");
  ToggleButton* a = Find<ToggleButton>(page, "a");
  ToggleButton* b = Find<ToggleButton>(page, "b");
  ToggleButton* after = Find<ToggleButton>(page, "after");
  ASSERT_TRUE(alone && a && b && after);
  EXPECT_EQ(a->GetHeight(), 10);  // 60 / 6
  EXPECT_EQ(alone->GetGroup(), nullptr);
  ASSERT_NE(a->GetGroup(), nullptr);
  EXPECT_EQ(a->GetGroup(), b->GetGroup());
  EXPECT_EQ(a->GetGroup()->Size(), 2u);
  EXPECT_EQ(after->GetGroup(), nullptr);
  Run(page,
      "SetToggleButtonOn('a', 1) SetToggleButtonOn('b', 1) "
      "SetName((IsToggleButtonOn('a') == nil and IsToggleButtonOff('a') == 1 and "
      "IsToggleButtonOn('b') == 1) and 'one on' or 'wrong')");
  EXPECT_EQ(page.GetName(), "one on");
}

TEST_F(ScriptFunctionsTest, ImagesSlidersLabelsAndListBoxes) {
  TestPage page;
  Run(page,
      "CreateImage('whole', 'IMAGE_BUTTON', POS_CURSOR) "
      "CreateImage('strip', 'IMAGE_BUTTON', 0, 10, 20, 10, 3, POS_RIGHT_TOP) "
      "CreateSlider('volume', 'IMAGE_KNOB', 99.9, 20, SLIDER_DIRECTION_LEFT_RIGHT, POS_BELOW_LEFT) "
      "CreateSimpleLabel('title', 'FONT_NONE', 'Hello', 120, 20, POS_BELOW_LEFT) "
      "CreateIntegerLabel('score', 'FONT_NONE', 60, 20, POS_BELOW_LEFT) "
      "CreateInputLabel('name', 'FONT_NONE', 100, 18, POS_BELOW_LEFT) "
      "CreateListBox('list', POS_BELOW_LEFT)");
  Image* whole = Find<Image>(page, "whole");
  Image* strip = Find<Image>(page, "strip");
  ASSERT_TRUE(whole && strip);
  EXPECT_EQ(whole->GetWidth(), 40);
  EXPECT_EQ(whole->GetHeight(), 50);
  EXPECT_EQ(whole->GetFrameCount(), 1);
  EXPECT_EQ(strip->GetFrameCount(), 3);
  EXPECT_FLOAT_EQ(strip->GetX(), 40.0f);

  Slider* slider = Find<Slider>(page, "volume");
  Button* knob = Find<Button>(page, "volume!");
  ASSERT_TRUE(slider && knob);
  EXPECT_EQ(slider->GetWidth(), 99);
  EXPECT_EQ(knob->GetParent(), slider);
  EXPECT_EQ(knob->GetHeight(), 16);  // 64 / 4
  EXPECT_EQ(slider->GetParent(), &page);

  SimpleLabel* title = Find<SimpleLabel>(page, "title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetText(), "Hello");
  EXPECT_EQ(title->GetWrapStyle(), WRAPSTYLE_WORDWRAP);
  EXPECT_EQ(title->GetWidth(), 120);
  IntegerLabel* score = Find<IntegerLabel>(page, "score");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->GetValue(), 0);
  EXPECT_EQ(score->GetAnimationSteps(), 25);
  EXPECT_EQ(score->IsAnimateValue(), 1);
  InputLabel* name = Find<InputLabel>(page, "name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetHeight(), 18);
  EXPECT_NE(Find<ListBox>(page, "list"), nullptr);
  EXPECT_EQ(page.GetPlacedComponents().Size(), 7u);
}

TEST_F(ScriptFunctionsTest, UnknownImagesCreateNothingAndAreLogged) {
  TestPage page;
  Run(page,
      "CreateButton('b', 'IMAGE_MISSING', POS_CURSOR) "
      "CreateToggleButton('t', 'IMAGE_MISSING', POS_CURSOR) "
      "CreateImage('i', 'IMAGE_MISSING', 0, 0, 1, 1, 1, POS_CURSOR) "
      "CreateSlider('s', 'IMAGE_MISSING', 10, 10, 0, POS_CURSOR) "
      "CreateListBox('after', POS_CURSOR)");
  EXPECT_EQ(page.GetChildCount(), 1u);
  EXPECT_NE(GetLogger()->GetText().find("image not found: IMAGE_MISSING"), std::string::npos);
}

TEST_F(ScriptFunctionsTest, AnErrorAfterTwoButtonsLeavesTheTwo) {
  TestPage page;
  Run(page, "CreateButton('one', 'IMAGE_BUTTON', POS_CURSOR) (");
  EXPECT_EQ(page.GetChildCount(), 0u);
  Run(page,
      "CreateButton('one', 'IMAGE_BUTTON', POS_CURSOR) "
      "CreateButton('two', 'IMAGE_BUTTON', POS_BELOW_LEFT) "
      "no_such_function() "
      "CreateButton('three', 'IMAGE_BUTTON', POS_BELOW_LEFT)");
  EXPECT_EQ(page.GetChildCount(), 2u);
  EXPECT_EQ(Find<Button>(page, "three"), nullptr);
}

TEST_F(ScriptFunctionsTest, FamiliesActOnlyOnTheirOwnKind) {
  TestPage page;
  Run(page,
      "CreateButton('ok', 'IMAGE_BUTTON', POS_CURSOR) "
      "CreateSimpleLabel('label', 'FONT_NONE', 'text', 50, 10, POS_BELOW_LEFT) "
      "SetText('ok', 'not a label') SetFraction('ok', 0.5) SetButtonEnabled('label', 0) "
      "SetName((GetText('ok') == nil and IsButtonEnabled('label') == nil and "
      "GetText('nobody') == nil) and 'no results' or 'results')");
  EXPECT_EQ(page.GetName(), "no results");
  EXPECT_EQ(Find<SimpleLabel>(page, "label")->GetText(), "text");
  // A button is an image: the image family reaches it.
  Run(page, "SetCurrentFrame('ok', 2) SetName(GetCurrentFrame('ok') .. ' ' .. GetFrameCount('ok'))");
  EXPECT_EQ(page.GetName(), "2 4");
}

TEST_F(ScriptFunctionsTest, FamilyGettersAndSetters) {
  TestPage page;
  Run(page,
      "CreateButton('ok', 'IMAGE_BUTTON', POS_CURSOR) "
      "CreateSimpleLabel('label', 'FONT_NONE', 'text', 50, 10, POS_BELOW_LEFT) "
      "CreateIntegerLabel('score', 'FONT_NONE', 60, 20, POS_BELOW_LEFT) "
      "CreateInputLabel('name', 'FONT_NONE', 100, 18, POS_BELOW_LEFT) "
      "CreateSlider('volume', 'IMAGE_KNOB', 100, 20, 0, POS_BELOW_LEFT) "
      "CreateListBox('list', POS_BELOW_LEFT)");
  Run(page,
      "SetButtonEnabled('ok', 0) local disabled = IsButtonEnabled('ok') "
      "SetButtonEnabled('ok', 1) local enabled = IsButtonEnabled('ok') "
      "SetFontColor('label', 255, 128, 0) local r, g, b = GetFontColor('label') "
      "SetAlignH('label', ALIGNH_RIGHT) SetAlignV('label', ALIGNV_BOTTOM) "
      "SetWrapStyle('label', WRAPSTYLE_TRUNCATE) SetFontBlitStyle('label', FONTBLITSTYLE_COLOR) "
      "SetShadowOffset('label', 3, -4) SetShadowColor('label', 1, 2, 3) "
      "SetShadowAlpha('label', 0x1FF) SetText('label', 'changed') "
      "SetValue('score', 7.9) SetAnimationSteps('score', 3) SetAnimateValue('score', 0) "
      "SetFilter('name', 'abc') SetMaxLength('name', 12) "
      "SetFraction('volume', 1.5) SetItemHeight('list', 22) SetItemOffsetX('list', 3) "
      "SetItemOffsetY('list', 4) "
      "SetName((disabled == nil and enabled == 1) and 'enabled' or 'wrong')");
  EXPECT_EQ(page.GetName(), "enabled");
  Run(page,
      "local r, g, b = GetFontColor('label') "
      "SetName((IsButtonEnabled('ok') == 1 and 'enabled' or 'disabled') .. ' ' .. r .. ',' .. g .. "
      "',' .. b .. ' ' .. GetAlignH('label') .. GetAlignV('label') .. GetWrapStyle('label') .. "
      "GetFontBlitStyle('label') .. ' ' .. GetText('label') .. ' ' .. GetValue('score') .. ' ' .. "
      "GetAnimationSteps('score') .. ' ' .. (IsAnimateValue('score') == nil and 'still' or 'anim') "
      ".. ' ' .. GetFilter('name') .. GetMaxLength('name') .. ' ' .. GetFraction('volume') .. ' ' "
      ".. GetItemHeight('list') .. GetItemOffsetX('list') .. GetItemOffsetY('list'))");
  EXPECT_EQ(page.GetName(), "enabled 255,128,0 2211 changed 7 3 still abc12 1 2234");
  SimpleLabel* label = Find<SimpleLabel>(page, "label");
  EXPECT_EQ(label->GetShadow().offset.x, 3);
  EXPECT_EQ(label->GetShadow().offset.y, -4);
  EXPECT_EQ(label->GetShadow().color, 0x010203u);
  EXPECT_EQ(label->GetShadow().alpha, 0xFF);
  EXPECT_TRUE(Find<ListBox>(page, "list")->IsChanged());

  // OptimizeWidth adds one unit to the text bounds; OptimizeHeight none.
  Run(page, "OptimizeWidth('label') OptimizeHeight('label') "
            "local x, y, w, h = GetTextBounds('label') SetName(w .. 'x' .. h)");
  const Rect& bounds = label->GetTextBounds();
  EXPECT_EQ(page.GetName(), std::to_string(bounds.width) + "x" + std::to_string(bounds.height));
  EXPECT_EQ(label->GetWidth(), bounds.width + 1);
  EXPECT_EQ(label->GetHeight(), bounds.height);
}

TEST_F(ScriptFunctionsTest, TextBoundsFollowTheTextSetInTheSameFrame) {
  AddFont("FONT_TEST");
  TestPage page;
  Run(page,
      "CreateSimpleLabel('label', 'FONT_TEST', 'a', 200, 40, POS_CURSOR) "
      "SetWrapStyle('label', WRAPSTYLE_NONE) "
      "local x, y, w1 = GetTextBounds('label') "
      "SetText('label', 'abcabc') "
      "local x2, y2, w2, h2 = GetTextBounds('label') "
      "OptimizeWidth('label') OptimizeHeight('label') "
      "SetName(w1 .. ' ' .. w2 .. ' ' .. h2 .. ' ' .. GetWidth('label') .. ' ' .. GetHeight('label'))");
  SimpleLabel* label = Find<SimpleLabel>(page, "label");
  ASSERT_NE(label, nullptr);
  const Rect& bounds = label->GetTextBounds();
  EXPECT_GT(bounds.width, 0);
  // One glyph: 10 pixels and the char space of 1.
  EXPECT_EQ(page.GetName(), "11 " + std::to_string(bounds.width) + " " +
                                std::to_string(bounds.height) + " " +
                                std::to_string(bounds.width + 1) + " " +
                                std::to_string(bounds.height));
  EXPECT_GT(bounds.width, 50);  // six glyphs, not the one of the first text
  // SetFont with a name that is no font keeps the font.
  BitmapFont* font = label->GetFont();
  Run(page, "SetFont('label', 'FONT_MISSING')");
  EXPECT_EQ(label->GetFont(), font);
}

// A page whose factory makes plain containers for kind 1.
class CustomPage : public TestPage {
 public:
  Container* CreateCustomComponent(int32_t kind, int32_t) override {
    if (kind != 1) return nullptr;
    return new Container(0, 0, 25, 15);
  }
};

TEST_F(ScriptFunctionsTest, CustomComponentsArePlacedWithoutInput) {
  CustomPage page;
  Run(page,
      "SetCursor(0, 0, 10, 10) CreateCustomComponent('deco', 1, POS_RIGHT_TOP) "
      "CreateCustomComponent('nothing', 2, POS_RIGHT_TOP)");
  Container* deco = Find<Container>(page, "deco");
  ASSERT_NE(deco, nullptr);
  EXPECT_FLOAT_EQ(deco->GetX(), 10.0f);
  EXPECT_EQ(page.GetChildCount(), 1u);
  TestPage plain;
  Run(plain, "CreateCustomComponent('x', 1, POS_CURSOR)");
  EXPECT_EQ(plain.GetChildCount(), 0u);
}

TEST_F(ScriptFunctionsTest, ClicksOnScriptedButtonsReachThePageListener) {
  TestPage page;
  Recorder owner;
  page.AddListener(&owner);
  Run(page,
      "SetCursor(100, 100, 0, 0) "
      "CreateButton('play', 'IMAGE_BUTTON', POS_CURSOR) "
      "CreateButton('quit', 'IMAGE_BUTTON', POS_BELOW_LEFT)");
  // 40 x 12 buttons at (100, 100) and (100, 112).
  page.OnMouseMove(110, 115, 0);
  page.OnLeftButtonDown(110, 115, 1, 0);
  page.OnLeftButtonUp(110, 115, 0);
  std::vector<std::string> clicked;
  for (size_t i = 0; i < owner.codes.size(); ++i)
    if (owner.codes[i] == GUI_EVENT_CLICK) clicked.push_back(owner.sources[i]);
  EXPECT_EQ(clicked, (std::vector<std::string>{"quit"}));

  // Obsolete, removed at the next update: no more input, no more events.
  Find<Button>(page, "quit")->SetObsolete(1);
  page.Update(nullptr, FrameInfo());
  owner.codes.clear();
  page.OnMouseMove(110, 115, 0);
  page.OnLeftButtonDown(110, 115, 1, 0);
  page.OnLeftButtonUp(110, 115, 0);
  EXPECT_TRUE(owner.codes.empty());
  page.RemoveListener(&owner);
}

}  // namespace

TEST_F(ScriptFunctionsTest, SizesAreAtMostAPage) {
  // A label's buffer has its size: 100000 x 100000 would cost gigabytes.
  AddFont("FONT_TEST");
  const std::string longText(5000, 'a');
  const char* const scripts[] = {
      "CreateSimpleLabel('c', 'FONT_TEST', 'abc abc', 100000, 100000, POS_CURSOR)",
      "CreateIntegerLabel('c', 'FONT_TEST', 100000, 100000, POS_CURSOR)",
      "CreateInputLabel('c', 'FONT_TEST', 100000, 100000, POS_CURSOR)",
      "CreateSlider('c', 'IMAGE_KNOB', 100000, 100000, 0, POS_CURSOR)",
      "CreateListBox('c', POS_CURSOR) SetSize('c', 100000, 100000)",
      "CreateSimpleLabel('c', 'FONT_TEST', 'abc', 10, 10, POS_CURSOR) SetWidth('c', 1e9) "
      "SetHeight('c', 1e9)",
      "CreateSimpleLabel('c', 'FONT_TEST', LONG, 10, 10, POS_CURSOR) "
      "SetWrapStyle('c', WRAPSTYLE_NONE) OptimizeWidth('c') SetWrapStyle('c', WRAPSTYLE_WORDWRAP) "
      "SetWidth('c', 10) OptimizeHeight('c')",
      "SetCursorDimension(100000, 100000) "
      "CreateSimpleLabel('c', 'FONT_TEST', 'abc', 100, 10, POS_BELOW_RIGHT)",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    TestPage page;
    Run(page, "LONG = '" + longText + "' " + script);
    Container* c = dynamic_cast<Container*>(FindComponentByName(&page, "c"));
    ASSERT_NE(c, nullptr);
    EXPECT_LE(c->GetWidth(), 640);
    EXPECT_LE(c->GetHeight(), 480);
    EXPECT_LE(page.GetCursorWidth(), 640.0f);
    EXPECT_LE(page.GetCursorHeight(), 480.0f);
    Graphic* target = new Graphic();
    target->AddRef();
    ASSERT_EQ(target->CreateSurface(dd_, SurfaceDescription(640, 480)), 0);
    page.Draw(target, FrameInfo());
    target->Release();
  }
  // Sizes within a page stay as given.
  TestPage page;
  Run(page, "CreateSimpleLabel('c', 'FONT_TEST', 'abc', 640, 480, POS_CURSOR)");
  Container* c = dynamic_cast<Container*>(FindComponentByName(&page, "c"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetWidth(), 640);
  EXPECT_EQ(c->GetHeight(), 480);
}

TEST_F(ScriptFunctionsTest, WorkInProportionToTheInputCostsInProportion) {
  // Loops whose every call is cheap to make but costly to do: each ends at
  // the instruction budget long before its own limit (what a call counted
  // as a fixed cost would have allowed), as a script error, and the page
  // goes on.
  AddFont("FONT_TEST");
  AddImage("IMAGE_PAGE", 640, 480);
  std::string text;
  while (text.size() < 65536) text += "abc ab a abc ";
  struct Case {
    const char* what;
    const char* setup;  // a run of its own
    const char* loop;   // repeated until n reaches the limit
    int limit;
    int below;  // where the budget ends it at the latest
  };
  const Case cases[] = {
      {"laying out a long label", "CreateSimpleLabel('l', 'FONT_TEST', TEXT, 640, 480, POS_CURSOR)",
       "GetTextBounds('l') OptimizeHeight('l')", 1000, 500},
      {"long texts in and out", "CreateSimpleLabel('l', 'FONT_TEST', '', 640, 480, POS_CURSOR)",
       "SetText('l', TEXT .. n) GetText('l')", 20000, 10000},
      {"page-sized images", "", "CreateImage('i' .. n, 'IMAGE_PAGE', POS_CURSOR)", 1000, 500},
      {"sizing to a page", "CreateListBox('b', POS_CURSOR)",
       "SetSize('b', 1, 1) SetSize('b', 640, 480)", 1000, 500},
      // As many components as a page may have: each search costs half a
      // call more.
      {"searching many components",
       "for i = 1, 1000 do CreateListBox('b' .. i, POS_CURSOR) end", "GetWidth('missing')", 50000,
       34000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPage page;
    Run(page, std::string("TEXT = '") + text + "' " + c.setup);
    const size_t logBefore = GetLogger()->GetText().size();
    Run(page, std::string("n = 0 SetName('begun') while n < ") + std::to_string(c.limit) + " do " +
                  c.loop + " n = n + 1 end SetName('ended')");
    EXPECT_EQ(page.GetName(), "begun");
    const std::string logged = GetLogger()->GetText().substr(logBefore);
    EXPECT_NE(logged.find("instruction budget"), std::string::npos) << logged;
    Run(page, "SetName('again ' .. n)");
    EXPECT_EQ(page.GetName().rfind("again ", 0), 0u) << page.GetName();
    EXPECT_LT(std::stoi(page.GetName().substr(6)), c.below) << page.GetName();
  }
}
