// The screen's changed parts: every frame drawn through them shows what
// drawing the whole tree from nothing shows, and an unchanged frame draws
// and hands over nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiDrawSupport.h"
#include "GuiTestSupport.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Surface.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/gui/Tooltip.h"
#include "engine/gui/WidgetHost.h"
#include "engine/input/InputManager.h"
#include "platform/DirectDrawDevice.h"
#include "platform/WinTypes.h"

namespace {

using gui_test::DrawFixture;
using gui_test::Frame;

constexpr int32_t kWidth = 64, kHeight = 48;

// A component that does not state its appearance: it draws a colour of its
// own.
class Flicker : public Container {
 public:
  Flicker() : Container(40.0f, 30.0f, 8, 6) {}
  void DrawSelf(Graphic* target, const FrameInfo&) override {
    FillRect(*target->GetSurface(), GetScreenX(), GetScreenY(), GetWidth(), GetHeight(), color);
  }
  uint32_t color = 0;
};

// A component that draws nothing but counts its draws (as a tooltip manager
// keeps its delay).
class Counter : public Component {
 public:
  void DrawSelf(Graphic*, const FrameInfo&) override { ++drawn; }
  bool GetAppearance(Appearance&) const override { return true; }
  int drawn = 0;
};

class ScreenChangesTest : public ::testing::Test {
 public:
  void SetUp() override {
    scene = new Component();
    scene->AddRef();
    background = display.MakeGraphic(kWidth, kHeight, 0x204060);
    gui_test::Fill(background, 10, 10, 20, 20, 0x808080);
    picture = display.MakeGraphic(12, 16, 0xFF0000);
    gui_test::Fill(picture, 0, 8, 12, 8, 0x00FF00);
    target = display.MakeGraphic(kWidth, kHeight, 0);
    fresh = display.MakeGraphic(kWidth, kHeight, 0);
    back = new Image(background, 0, 0, 0, 0, 1, 0);
    scene->AddChild(back);
    image = new Image(picture, 0, 0, 12, 8, 2, IMAGESTRIP_DIRECTION_VERT);
    image->SetPosition(5.0f, 7.0f);
    scene->AddChild(image);
  }
  void TearDown() override {
    scene->Release();
    for (Graphic* g : {background, picture, target, fresh}) g->Release();
  }

  // Draws a frame through the changes; the target then shows what the tree
  // drawn from nothing shows.
  void DrawFrame() {
    changes.Draw(scene, target, Frame(16));
    ExpectWhole();
  }
  // The target shows what the tree drawn from nothing shows (drawing it
  // writes a picture of its own: the next frame walks).
  void ExpectWhole() {
    gui_test::Fill(fresh, 0, 0, kWidth, kHeight, 0x5A5A5A);
    scene->Draw(fresh, Frame(0));
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        ASSERT_EQ(gui_test::PixelAt(target, x, y), gui_test::PixelAt(fresh, x, y)) << x << "," << y;
  }
  int64_t DrawnArea() const {
    int64_t area = 0;
    for (const Rect& r : changes.LastParts()) area += int64_t{r.width} * r.height;
    return area;
  }
  // Whether the last draw drew every pixel of r.
  bool Drew(const Rect& r) const {
    int64_t covered = 0;
    for (const Rect& p : changes.LastParts()) {
      const Rect in = RectIntersection(p, r);
      covered += int64_t{in.width} * in.height;
    }
    return covered == int64_t{r.width} * r.height;
  }
  // A label pulsing between 30 % and 100 % once a second, drawn without its
  // buffer, "ab" in the middle of (2, 20) 60 x 26, added to the scene.
  PulseLabel* AddPulsingLabel(BitmapFont* font) {
    LabelBufferOptions unbuffered(0, 0, 1);
    auto* label = new PulseLabel(font, 0, WRAPSTYLE_NONE, &unbuffered);
    label->SetBounds(2, 20, 60, 26);
    label->SetText("ab");
    label->SetAlignH(ALIGNH_CENTER);
    label->SetAlignV(ALIGNV_CENTER);
    label->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
    label->SetRange(0.3f, 1.0f);
    label->SetSpeed(2.0f);
    scene->AddChild(label);
    return label;
  }

  DrawFixture display;
  ScreenChanges changes;
  Component* scene = nullptr;
  Graphic* background = nullptr;
  Graphic* picture = nullptr;
  Graphic* target = nullptr;
  Graphic* fresh = nullptr;
  Image* back = nullptr;
  Image* image = nullptr;
};

// Components of each kind through the changes they allow: each frame shows
// what a whole drawing shows, the part it drew holds the change in its old
// and new place, and a frame after it draws nothing.
TEST_F(ScreenChangesTest, EveryChangeIsDrawnWhereItLiesAndNothingElse) {
  Graphic* strip = display.MakeGraphic(6, 16, 0x0000FF);
  gui_test::Fill(strip, 0, 4, 6, 4, 0xFFFF00);
  auto* button = new Button(strip, 0, 0, 6, 4, 0);
  button->SetPosition(30.0f, 2.0f);
  scene->AddChild(button);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<Rect> drawn;  // what must have been drawn again
  };
  const Rect at(5, 7, 12, 8);
  const std::vector<Case> cases = {
      {"the image's frame", [&] { image->SetCurrentFrame(1); }, {at}},
      {"the image moves", [&] { image->SetPosition(9.0f, 3.0f); }, {at, Rect(9, 3, 12, 8)}},
      {"the image moves back", [&] { image->SetPosition(5.0f, 7.0f); }, {at, Rect(9, 3, 12, 8)}},
      {"its picture is written", [&] { gui_test::Fill(picture, 2, 2, 3, 3, 0xFFFFFF); }, {at}},
      {"its picture's blit options", [&] {
         picture->GetBlitOptions()->flags = 0x8;
         picture->GetBlitOptions()->alpha = 128;
       }, {at}},
      {"its clip", [&] {
         image->SetClipRectActive(1);
         image->GetClipRect() = Rect(0, 0, 10, 11);
       }, {at}},
      {"hidden", [&] { image->SetVisible(0); }, {Rect(5, 7, 5, 4)}},
      {"shown", [&] { image->SetVisible(1); }, {Rect(5, 7, 5, 4)}},
      {"the button's state", [&] { button->SetState(BUTTON_STATE_HOVER); }, {Rect(30, 2, 6, 4)}},
      {"the background's picture is written", [&] { gui_test::Fill(background, 50, 40, 4, 4, 0x00FFFF); },
       {Rect(0, 0, kWidth, kHeight)}},
      {"the image leaves the tree", [&] { scene->RemoveChild(image); }, {Rect(5, 7, 5, 4)}},
  };
  DrawFrame();
  EXPECT_TRUE(changes.LastPaintedAll());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    DrawFrame();
    EXPECT_FALSE(changes.LastPaintedAll());
    for (const Rect& r : c.drawn) EXPECT_TRUE(Drew(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    DrawFrame();
    EXPECT_EQ(DrawnArea(), 0);
  }
  strip->Release();
}

// A label drawn straight onto the target, without its buffer, through every
// change of what its glyphs' pixels take: each frame shows what a whole
// drawing shows, and the frame after it draws nothing.
TEST_F(ScreenChangesTest, ALabelWithoutBufferIsDrawnAgainWhenWhatItsGlyphsTakeChanges) {
  BitmapFont* font = gui_test::MakeTenPixelFont(display, "ab");
  LabelBufferOptions unbuffered(0, 0, 1);
  auto* label = new SimpleLabel(font, WRAPSTYLE_NONE, &unbuffered);
  label->SetBounds(4, 20, 50, 20);
  label->SetText("ab a");
  label->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
  label->SetFontColor(0xFFFF00);
  scene->AddChild(label);
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"its alpha", [&] { label->SetAlpha(100); }},
      {"its colour", [&] { label->SetFontColor(0x00FFFF); }},
      {"its text", [&] { label->SetText("ba"); }},
      {"it moves", [&] { label->SetPosition(6.0f, 24.0f); }},
      {"its alignment", [&] { label->SetAlignH(ALIGNH_RIGHT); }},
      {"its shadow shows", [&] { label->SetShadowActive(1); }},
      {"the shadow's offset", [&] { label->GetShadow().offset = Point(-3, 4); }},
      {"the shadow's colour", [&] { label->GetShadow().color = 0xFF00FF; }},
      {"the shadow's alpha", [&] { label->GetShadow().alpha = 90; }},
      {"the font's char space", [&] { font->SetCharSpace(4); }},
      {"the font's space width", [&] { font->SetSpaceWidth(2); }},
      {"drawn in the glyphs' own pixels", [&] { label->SetFontBlitStyle(FONTBLITSTYLE_BITMAP); }},
      {"the glyphs' pixels written", [&] { gui_test::Fill(font->GetGraphic(), 0, 0, 18, 10, 0x3060C0); }},
      {"the font's image gets blit options", [&] { font->GetGraphic()->GetBlitOptions()->flags = 0x0; }},
  };
  // A label laid out anew tells nothing in that frame: the frame after it
  // draws its area once more.
  auto settle = [&] {
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(DrawnArea(), 0);
  };
  DrawFrame();
  settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    DrawFrame();
    EXPECT_GT(DrawnArea(), 0);
    settle();
  }
  font->Release();
}

// A pulsing label's alpha changes its glyphs' pixels, and those alone are
// drawn again; once the alpha the glyphs are drawn with stays the same,
// nothing is.
TEST_F(ScreenChangesTest, APulsingLabelDrawsItsGlyphsAloneAndOnlyWhenTheirAlphaChanges) {
  BitmapFont* font = gui_test::MakeTenPixelFont(display, "ab");
  PulseLabel* label = AddPulsingLabel(font);
  label->Update(nullptr, Frame(16));
  DrawFrame();
  DrawFrame();
  const Rect ink = font->GetTextInk(label->GetScreenX() + label->GetLineOrigins()[0].x,
                                    label->GetScreenY() + label->GetLineOrigins()[0].y, "ab");
  ASSERT_EQ(ink.width * ink.height, 19 * 10);
  int pulsed = 0;
  for (int frame = 0; frame < 40; ++frame) {
    const uint8_t alpha = label->GetAlpha();
    label->Update(nullptr, Frame(16));
    DrawFrame();
    const bool changed = label->GetAlpha() != alpha;
    pulsed += changed;
    EXPECT_EQ(DrawnArea(), changed ? ink.width * ink.height : 0) << frame;
    EXPECT_TRUE(!changed || Drew(ink)) << frame;
  }
  EXPECT_GT(pulsed, 20);
  // The range held at one value: the alpha stays, and so do the pixels.
  label->SetRange(0.5f, 0.5f);
  label->Update(nullptr, Frame(16));
  DrawFrame();
  for (int frame = 0; frame < 3; ++frame) {
    label->Update(nullptr, Frame(16));
    DrawFrame();
    EXPECT_EQ(DrawnArea(), 0);
  }
  font->Release();
}

// A component that states its appearance: one colour over its rectangle.
class Swatch : public Container {
 public:
  Swatch(float x, float y) : Container(x, y, 4, 4) {}
  void DrawSelf(Graphic* target, const FrameInfo&) override {
    FillRect(*target->GetSurface(), GetScreenX(), GetScreenY(), GetWidth(), GetHeight(), color);
  }
  bool GetAppearance(Appearance& a) const override {
    ++asked;
    a.area = Rect(GetScreenX(), GetScreenY(), GetWidth(), GetHeight());
    a.Add(color);
    return true;
  }
  void SetColor(uint32_t c) {
    color = c;
    SetDirty(1);
  }
  uint32_t color = 0x00C0C0;
  mutable int asked = 0;
};

// A component whose drawing writes a picture before it draws its own
// rectangle (as a tint copies what lies under it), once armed.
class Writer : public Swatch {
 public:
  Writer(float x, float y, Graphic* written) : Swatch(x, y), written_(written) {}
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override {
    if (armed_) gui_test::Fill(written_, 0, 0, 12, 8, 0xFFFFFF);
    armed_ = false;
    Swatch::DrawSelf(target, frameInfo);
  }
  void Arm() { armed_ = true; SetColor(color ^ 0x010101); }

 private:
  Graphic* written_;
  bool armed_ = false;
};

// A pulsing label beside other components, run as the application runs a
// frame: the last drawing presented, the update, the drawing.
class NotedAloneTest : public ScreenChangesTest {
 public:
  void SetUp() override {
    ScreenChangesTest::SetUp();
    font = gui_test::MakeTenPixelFont(display, "ab");
    label = AddPulsingLabel(font);
    for (int i = 0; i < 5; ++i) {
      swatches[i] = new Swatch(20.0f + 5.0f * static_cast<float>(i), 1.0f);
      scene->AddChild(swatches[i]);
    }
    // A swatch holding another: what it notes moves its child too.
    holder = new Swatch(50.0f, 8.0f);
    holder->AddChild(new Swatch(2.0f, 2.0f));
    scene->AddChild(holder);
    writer = new Writer(56.0f, 40.0f, picture);
    scene->AddChild(writer);
    DrawFrame();
  }
  void TearDown() override {
    font->Release();
    ScreenChangesTest::TearDown();
  }
  // One frame; `inUpdate` runs beside the label's update.
  void Tick(const std::function<void()>& inUpdate = {}) {
    changes.TakePresentParts();
    changes.Presented();
    label->Update(nullptr, Frame(16));
    if (inUpdate) inUpdate();
    changes.Draw(scene, target, Frame(16));
  }
  Rect Ink() const {
    return font->GetTextInk(label->GetScreenX() + label->GetLineOrigins()[0].x,
                            label->GetScreenY() + label->GetLineOrigins()[0].y, "ab");
  }

  BitmapFont* font = nullptr;
  PulseLabel* label = nullptr;
  Swatch* swatches[5] = {};
  Swatch* holder = nullptr;
  Writer* writer = nullptr;
};

// While only the label pulses, its frames walk nothing: the label alone
// states its appearance again and its glyphs alone are drawn, frame after
// frame, and the picture stays what a whole drawing shows.
TEST_F(NotedAloneTest, APulsingLabelsFramesStateItAlone) {
  Tick();
  EXPECT_FALSE(changes.LastWasAlone());  // the whole drawing above wrote a picture of its own
  const Rect ink = Ink();
  int alone = 0;
  for (int frame = 0; frame < 30; ++frame) {
    const uint8_t alpha = label->GetAlpha();
    const int asked = swatches[0]->asked;
    Tick();
    if (label->GetAlpha() == alpha) continue;
    ++alone;
    EXPECT_TRUE(changes.LastWasAlone()) << frame;
    EXPECT_EQ(swatches[0]->asked, asked) << frame;
    EXPECT_EQ(DrawnArea(), ink.width * ink.height) << frame;
    EXPECT_TRUE(Drew(ink)) << frame;
    EXPECT_FALSE(label->IsDirty()) << frame;
  }
  EXPECT_GT(alone, 20);
  ExpectWhole();
}

// Whatever else changed beside the pulse, or may have, makes the frame
// walk, and the change is drawn: a picture written before the present or
// in the update, a note that names no component, a component with
// children, one hidden, more components than are kept, a drawing that
// wrote another picture before the frame.
TEST_F(NotedAloneTest, WhatElseChangedMakesTheFrameWalk) {
  struct Case {
    const char* name;
    std::function<void()> beforePresent, inUpdate;
    bool nextWalks;  // the frame after the change walks, not the one it comes in
  };
  const std::vector<Case> cases = {
      {"a picture written before the present", [&] { gui_test::Fill(picture, 1, 1, 2, 2, 0xFFFFFF); }, {}, false},
      {"a picture written in the update", {}, [&] { gui_test::Fill(picture, 3, 1, 2, 2, 0x0000FF); }, false},
      {"a note that names no component", {},
       [&] {
         swatches[0]->color = 0xFF00FF;
         ScreenChanges::NoteChange();
       },
       false},
      {"a component with children moved", {}, [&] { holder->SetPosition(48.0f, 10.0f); }, false},
      {"more components than are kept", {},
       [&] {
         for (Swatch* s : swatches) s->SetColor(s->color + 0x100000);
       },
       false},
      {"a component hidden", {}, [&] { swatches[1]->SetVisible(0); }, false},
      {"a drawing wrote a picture drawn before it", [&] { writer->Arm(); }, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) Tick();
    ASSERT_TRUE(changes.LastWasAlone());
    if (c.beforePresent) c.beforePresent();
    Tick(c.inUpdate);
    EXPECT_TRUE(c.nextWalks || !changes.LastWasAlone());
    Tick();
    EXPECT_TRUE(!c.nextWalks || !changes.LastWasAlone());
    ExpectWhole();
  }
}

// With TILVARAN_CHECK_STILL_FRAMES set, a frame drawn from the label alone
// is walked all the same, and a change it would have missed (one that no
// note tells) is printed and drawn.
TEST_F(NotedAloneTest, TheCheckOfStillFramesCatchesAChangeTheLabelsFrameWouldMiss) {
  setenv("TILVARAN_CHECK_STILL_FRAMES", "1", 1);
  changes = ScreenChanges();
  unsetenv("TILVARAN_CHECK_STILL_FRAMES");
  for (int i = 0; i < 3; ++i) Tick();
  testing::internal::CaptureStderr();
  Tick([&] { swatches[2]->color = 0x123456; });
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("a frame taken as unchanged changed: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("Swatch"), std::string::npos) << printed;
  ExpectWhole();
}

// A tooltip that shows while the pointer rests on its region is drawn once
// and then stands: the frames after it draw nothing until the pointer moves
// on, and every frame shows what a whole drawing shows.
TEST_F(ScreenChangesTest, AShownTooltipDrawsNothingWhileThePointerRests) {
  InputManager input;
  widget_host::UseInputManager(&input);
  auto mouse = [&](int32_t x, int32_t y) {
    input.OnMessage(platform::WM_MOUSEMOVE, 0,
                    static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)));
  };
  BitmapFont* font = gui_test::MakeTenPixelFont(display, "ab");
  auto* region = new Container(30.0f, 2.0f, 10, 8);
  region->SetTooltipText("ab");
  scene->AddChild(region);
  auto* tooltip = new Tooltip(font);
  auto* manager = new TooltipManager(tooltip);
  manager->AddRegion(region);
  scene->AddChild(manager);
  DrawFrame();
  mouse(34, 5);
  int frames = 0;
  for (; frames < 100 && !tooltip->IsShowing(); ++frames) DrawFrame();
  ASSERT_TRUE(tooltip->IsShowing());
  const Rect box(tooltip->GetBoxX(), tooltip->GetBoxY(), tooltip->GetBoxWidth(), tooltip->GetBoxHeight());
  DrawFrame();
  EXPECT_TRUE(Drew(box));
  for (int frame = 0; frame < 5; ++frame) {
    DrawFrame();
    EXPECT_EQ(DrawnArea(), 0) << frame;
  }
  mouse(60, 44);
  DrawFrame();
  EXPECT_FALSE(tooltip->IsShowing());
  DrawFrame();
  DrawFrame();
  EXPECT_EQ(DrawnArea(), 0);
  scene->RemoveChild(manager);
  widget_host::UseInputManager(nullptr);
  font->Release();
}

// A restore renews what the picture's pixels are known by (their content
// may be anything after it): the image is drawn again.
TEST_F(ScreenChangesTest, APictureRestoredIsDrawnAgain) {
  DrawFrame();
  DrawFrame();
  ASSERT_EQ(DrawnArea(), 0);
  ASSERT_GE(picture->GetSurface()->RestoreSurface(), 0);
  DrawFrame();
  EXPECT_TRUE(Drew(Rect(5, 7, 12, 8)));
}

// A target of another surface, size or pixel format, or written by anything
// else since the last draw, is painted whole, as after RepaintAll.
TEST_F(ScreenChangesTest, ATargetMadeAgainOrWrittenElsewhereIsPaintedWhole) {
  DrawFrame();
  DrawFrame();
  ASSERT_FALSE(changes.LastPaintedAll());
  // Written by another drawing (a restore, the frame-rate text).
  FillRect(*target->GetSurface(), 0, 0, 1, 1, 0xABCDEF);
  DrawFrame();
  EXPECT_TRUE(changes.LastPaintedAll());
  // Made again in 16 bits (a switch to full screen).
  platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Rgb565);
  target->CreateSurface(display.dd, SurfaceDescription(kWidth, kHeight));
  fresh->CreateSurface(display.dd, SurfaceDescription(kWidth, kHeight));
  for (Graphic* g : {background, picture}) g->GetSurface()->Recreate();
  gui_test::Fill(background, 0, 0, kWidth, kHeight, 0x204060);
  gui_test::Fill(picture, 0, 0, 12, 16, 0xFF0000);
  DrawFrame();
  EXPECT_TRUE(changes.LastPaintedAll());
  DrawFrame();
  EXPECT_EQ(DrawnArea(), 0);
  changes.RepaintAll();
  DrawFrame();
  EXPECT_TRUE(changes.LastPaintedAll());
  EXPECT_EQ(changes.TakePresentParts(), nullptr);
}

// A component that cannot state its appearance is drawn in every frame,
// where it lies; one that draws nothing still has its DrawSelf run in every
// frame, the unchanged ones too.
TEST_F(ScreenChangesTest, WhatCannotTellIsDrawnEveryFrameAndWhatDrawsNothingStillRuns) {
  auto* flicker = new Flicker();
  scene->AddChild(flicker);
  auto* counter = new Counter();
  scene->AddChild(counter);
  for (uint32_t frame = 1; frame <= 4; ++frame) {
    flicker->color = 0x102030u * frame;
    DrawFrame();
    EXPECT_EQ(gui_test::PixelAt(target, 41, 31), 0x102030u * frame);
    EXPECT_TRUE(Drew(Rect(40, 30, 8, 6)));
    if (frame > 1) {
      EXPECT_EQ(DrawnArea(), 8 * 6);
    }
  }
  scene->RemoveChild(flicker);
  DrawFrame();
  DrawFrame();
  EXPECT_EQ(DrawnArea(), 0);
  EXPECT_EQ(counter->drawn, 2 * 6);
}

// A frame in which nothing noted a change, nothing was written and every
// component tells its key skips the walk; what draws nothing still runs
// there, and neither an animation's next frame nor a component that cannot
// tell is missed.
TEST_F(ScreenChangesTest, StillFramesSkipTheWalkAndMissNoChange) {
  auto* counter = new Counter();
  scene->AddChild(counter);
  image->SetAnimationSpeed(100);
  image->SetAnimationDirection(ANIMATIONDIRECTION_UP);
  DrawFrame();
  // The frame after a drawing walks once more (the drawing wrote the target).
  changes.Draw(scene, target, Frame(16));
  EXPECT_FALSE(changes.LastWasStill());
  changes.Draw(scene, target, Frame(16));
  ASSERT_TRUE(changes.LastWasStill());
  const int drawn = counter->drawn;
  changes.Draw(scene, target, Frame(16));
  EXPECT_TRUE(changes.LastWasStill());
  EXPECT_EQ(counter->drawn, drawn + 1);

  // Updates move the animation to its next frame after 100 ms.
  const int32_t shown = image->GetCurrentFrame();
  for (int i = 0; i < 8 && image->GetCurrentFrame() == shown; ++i) {
    image->Update(target, Frame(16));
    changes.Draw(scene, target, Frame(16));
  }
  ASSERT_NE(image->GetCurrentFrame(), shown);
  EXPECT_FALSE(changes.LastWasStill());
  DrawFrame();

  // One that cannot tell keeps every frame walked and drawn.
  auto* flicker = new Flicker();
  scene->AddChild(flicker);
  DrawFrame();
  for (uint32_t frame = 1; frame <= 3; ++frame) {
    flicker->color = 0x102030u * frame;
    changes.Draw(scene, target, Frame(16));
    EXPECT_FALSE(changes.LastWasStill());
    EXPECT_EQ(gui_test::PixelAt(target, 41, 31), 0x102030u * frame);
  }
}

// A component that draws nothing and, once, removes another from the scene
// in its DrawSelf.
class Remover : public Component {
 public:
  void DrawSelf(Graphic*, const FrameInfo&) override {
    if (armed && victim != nullptr) {
      Component* gone = victim;
      victim = nullptr;
      gone->GetParent()->RemoveChild(gone);
    }
  }
  bool GetAppearance(Appearance&) const override { return true; }
  bool armed = false;
  Component* victim = nullptr;
};

// What draws nothing after it in a still frame, or in a frame drawn from a
// pulsing label alone, may be gone once a DrawSelf removed a component: the
// frame stops there (the sanitizer build checks that nothing gone is
// touched) and the next frame walks; a part left half drawn makes it paint
// everything.
TEST_F(ScreenChangesTest, AFrameFromTheLastWalkStopsWhereAComponentWent) {
  BitmapFont* font = gui_test::MakeTenPixelFont(display, "ab");
  for (bool pulsing : {false, true}) {
    SCOPED_TRACE(pulsing ? "a pulsing label's frame" : "a still frame");
    PulseLabel* label = pulsing ? AddPulsingLabel(font) : nullptr;
    auto* remover = new Remover();
    scene->AddChild(remover);
    auto* counter = new Counter();
    scene->AddChild(counter);
    remover->victim = counter;
    DrawFrame();
    auto tick = [&] {
      if (label != nullptr) label->Update(nullptr, Frame(16));
      changes.Draw(scene, target, Frame(16));
    };
    tick();
    tick();
    ASSERT_TRUE(pulsing ? changes.LastWasAlone() : changes.LastWasStill());
    remover->armed = true;
    tick();
    EXPECT_EQ(remover->victim, nullptr);
    tick();
    EXPECT_FALSE(changes.LastWasStill() || changes.LastWasAlone());
    EXPECT_EQ(changes.LastPaintedAll(), pulsing);
    DrawFrame();
  }
  font->Release();
}

// What the present hands over: the parts drawn since the last present, all
// of them, then none; the whole picture after a whole drawing.
TEST_F(ScreenChangesTest, ThePresentTakesEveryPartDrawnSinceTheLast) {
  DrawFrame();
  EXPECT_EQ(changes.TakePresentParts(), nullptr);
  image->SetCurrentFrame(1);
  DrawFrame();
  image->SetPosition(30.0f, 30.0f);
  DrawFrame();
  const std::vector<Rect>* parts = changes.TakePresentParts();
  ASSERT_NE(parts, nullptr);
  int64_t area = 0;
  for (const Rect& r : *parts) area += int64_t{r.width} * r.height;
  EXPECT_EQ(area, 12 * 8 * 3);
  DrawFrame();
  parts = changes.TakePresentParts();
  ASSERT_NE(parts, nullptr);
  EXPECT_TRUE(parts->empty());
}

// Many small changes far apart are joined into few rectangles that share no
// pixel, each drawn once.
TEST_F(ScreenChangesTest, PartsShareNoPixelAndStayFew) {
  std::vector<Image*> dots;
  for (int i = 0; i < 20; ++i) {
    auto* dot = new Image(picture, 0, 0, 2, 2, 1, 0);
    dot->SetPosition(static_cast<float>(3 * i), static_cast<float>((7 * i) % 40));
    scene->AddChild(dot);
    dots.push_back(dot);
  }
  DrawFrame();
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < dots.size(); i += 1 + round) dots[i]->SetPosition(dots[i]->GetX() + 1.0f, dots[i]->GetY());
    DrawFrame();
    const std::vector<Rect>& parts = changes.LastParts();
    EXPECT_LE(parts.size(), ScreenChanges::kMaxParts);
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j) EXPECT_FALSE(RectsOverlap(parts[i], parts[j]));
  }
}

}  // namespace

namespace {

// A blit cut by the clip puts there the pixels the whole blit puts there,
// whatever the row's pairs, groups and steps: for every kind of blend, at
// both depths, every start of the clip and ends of it at every place in a
// group of four, past the blit, at its last pixel and inside it.
TEST(ClippedBlit, APartOfABlitShowsWhatTheWholeBlitShowsThere) {
  for (auto format : {platform::ddraw::Format::Xrgb8888, platform::ddraw::Format::Rgb565}) {
    for (uint32_t flags : {0x0u, kBlitMaskAlpha, kBlitConstantAlpha, kBlitMaskAlpha | kBlitConstantAlpha}) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      DrawFixture display;
      platform::ddraw::SetDesktopFormat(format);
      Graphic* picture = display.MakeGraphic(40, 10, 0);
      for (int x = 0; x < 40; ++x) gui_test::Fill(picture, x, 0, 1, 10, 0x010203u * static_cast<uint32_t>(x * 5 + 7));
      auto* mask = new Mask(40, 10);
      // Runs of five bytes of 255, of 0 and of others, starting two columns on
      // from row to row: whole pairs and groups of four of 255 (copied) and
      // of 0 (left out) at every place, and mixed ones.
      for (int i = 0; i < 400; ++i) {
        const int kind = (i % 40 + 2 * (i / 40)) / 5 % 3;
        mask->GetBytes()[i] = static_cast<uint8_t>(kind == 0 ? 255 : kind == 1 ? 0 : (i * 37) % 256);
      }
      picture->SetMask(mask);
      picture->GetBlitOptions()->flags = flags;
      picture->GetBlitOptions()->alpha = 100;
      Graphic* whole = display.MakeGraphic(64, 20, 0);
      Graphic* cut = display.MakeGraphic(64, 20, 0);
      Graphic* plain = display.MakeGraphic(64, 20, 0);
      auto backdrop = [](Graphic* g) {
        for (int x = 0; x < 64; ++x) gui_test::Fill(g, x, 0, 1, 20, 0x0F0F0Fu * static_cast<uint32_t>(x % 16));
      };
      backdrop(whole);
      backdrop(plain);
      BlitImageAt(*picture, *whole->GetSurface(), 5, 3);
      for (int left = 5; left < 14; ++left)
        for (int right : {47, 45, 44, 43, 42, 41, 30}) {
          backdrop(cut);
          const Rect clip(left, 4, right - left, 7);
          cut->GetSurface()->SetClip(&clip);
          BlitImageAt(*picture, *cut->GetSurface(), 5, 3);
          cut->GetSurface()->SetClip(nullptr);
          for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 20; ++y) {
              const bool inside = x >= left && x < right && y >= 4 && y < 11;
              ASSERT_EQ(gui_test::PixelAt(cut, x, y), gui_test::PixelAt(inside ? whole : plain, x, y))
                  << "clip from " << left << " to " << right << ", at " << x << "," << y;
            }
        }
      for (Graphic* g : {picture, whole, cut, plain}) g->Release();
    }
  }
}

}  // namespace
