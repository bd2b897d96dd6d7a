// Labels over a real bitmap font whose every character advances 10 pixels
// (char space included) with lines 10 pixels high: layout, fitting, caret
// positions, the box of a box label and the rendered picture.
#include <gtest/gtest.h>

#include "GuiDrawSupport.h"
#include "GuiTestSupport.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Surface.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/Tooltip.h"

namespace {

using gui_test::DrawFixture;
using gui_test::Frame;
using Lines = std::vector<std::string>;

class FontLabelTest : public ::testing::Test {
 protected:
  void SetUp() override { font = gui_test::MakeTenPixelFont(display, "abcdefx."); }
  void TearDown() override { font->Release(); }

  SimpleLabel* Label(int32_t wrapStyle, int32_t width, int32_t height, const std::string& text) {
    auto* label = new SimpleLabel(font, wrapStyle, nullptr);
    label->AddRef();
    label->SetSize(width, height);
    label->SetText(text);
    label->UpdateLabel();
    return label;
  }

  DrawFixture display;
  BitmapFont* font = nullptr;
};

TEST_F(FontLabelTest, TheFontAdvancesTenPixels) {
  EXPECT_EQ(font->GetTextWidth("ab"), 20);
  EXPECT_EQ(font->GetTextWidth("a b"), 30);
  EXPECT_EQ(font->GetCharHeight(), 10);
}

TEST_F(FontLabelTest, WordWrapAtTheLabelsWidth) {
  SimpleLabel* narrow = Label(WRAPSTYLE_WORDWRAP, 45, 100, "aa bb cc");
  EXPECT_EQ(narrow->GetLines(), (Lines{"aa", "bb", "cc"}));
  SimpleLabel* wide = Label(WRAPSTYLE_WORDWRAP, 51, 100, "aa bb cc");
  EXPECT_EQ(wide->GetLines(), (Lines{"aa bb", "cc"}));
  SimpleLabel* piece = Label(WRAPSTYLE_WORDWRAP, 35, 100, "abcdef");
  EXPECT_EQ(piece->GetLines(), (Lines{"abc", "def"}));
  SimpleLabel* low = Label(WRAPSTYLE_WORDWRAP, 25, 25, "aa bb cc");
  EXPECT_EQ(low->GetLines(), (Lines{"aa", "bb"}));
  SimpleLabel* empty = Label(WRAPSTYLE_WORDWRAP, 100, 20, "aa\n\nbb");
  EXPECT_EQ(empty->GetLines(), (Lines{"aa", "", "bb"}));
  for (SimpleLabel* label : {narrow, wide, piece, low, empty}) label->Release();
}

TEST_F(FontLabelTest, TruncationAndAlignment) {
  SimpleLabel* cut = Label(WRAPSTYLE_TRUNCATE, 45, 100, "abcdef\nabcd");
  EXPECT_EQ(cut->GetLines(), (Lines{"a...", "abcd"}));
  cut->Release();

  SimpleLabel* centred = Label(WRAPSTYLE_NONE, 100, 100, "abc");
  centred->SetAlignH(ALIGNH_CENTER);
  centred->SetAlignV(ALIGNV_BOTTOM);
  centred->UpdateLabel();
  EXPECT_EQ(centred->GetLineOrigins()[0].x, 35);
  EXPECT_EQ(centred->GetLineOrigins()[0].y, 90);
  centred->SetAlignH(ALIGNH_RIGHT);
  centred->SetLineHeightModifier(1.5f);
  centred->SetText("a\nb\nc");
  centred->SetAlignV(ALIGNV_CENTER);
  centred->UpdateLabel();
  EXPECT_EQ(centred->GetLineOrigins()[0].x, 90);
  EXPECT_EQ(centred->GetLineOrigins()[1].y, 45);
  EXPECT_EQ(centred->GetTextBounds().height, 45);
  centred->Release();
}

TEST_F(FontLabelTest, FitToTextAndAutoFit) {
  SimpleLabel* label = Label(WRAPSTYLE_WORDWRAP, 0, 0, "abc");
  label->FitToText();
  EXPECT_EQ(label->GetWidth(), 31);
  EXPECT_EQ(label->GetHeight(), 10);
  label->SetAutoFit(1);
  label->SetText("abcdef x");
  EXPECT_EQ(label->GetWidth(), 81);
  label->Release();
}

TEST_F(FontLabelTest, CaretAndClicksFollowTheGlyphs) {
  auto* field = new InputLabel(font, 0, nullptr);
  field->AddRef();
  field->SetBounds(20.0f, 5.0f, 100, 10);
  field->SetFocus(1);
  field->SetText("abc");
  EXPECT_FLOAT_EQ(field->GetCursor()->GetX(), 30.0f);
  EXPECT_EQ(field->GetCursor()->GetHeight(), 10);
  EXPECT_EQ(field->GetCursor()->GetScreenY(), 5);
  EXPECT_EQ(field->CaretIndexAt(24), 0);
  EXPECT_EQ(field->CaretIndexAt(31), 1);
  EXPECT_EQ(field->CaretIndexAt(49), 2);
  EXPECT_EQ(field->CaretIndexAt(50), 3);
  field->OnLeftButtonDown(33, 7, 1, 0);
  field->OnMouseMove(45, 7, 1);
  field->OnLeftButtonUp(45, 7, 0);
  EXPECT_EQ(field->GetSelectionStart(), 1);
  EXPECT_EQ(field->GetSelectionEnd(), 2);
  field->Release();
}

TEST_F(FontLabelTest, BoxLabelBoxSizes) {
  auto* label = new BoxLabel(font, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  label->SetBounds(50.0f, 40.0f, 100, 20);
  label->SetText("ab");
  Graphic* target = display.MakeGraphic(200, 100, 0);
  label->Draw(target, Frame(16));
  ASSERT_NE(label->GetBox(), nullptr);
  EXPECT_EQ(label->GetBox()->GetWidth(), 108u);
  EXPECT_EQ(label->GetBox()->GetHeight(), 28u);
  EXPECT_EQ(label->GetBoxScreenX(), 46);
  label->SetFitBoxToText(1);
  label->SetAlignH(ALIGNH_CENTER);
  label->Draw(target, Frame(16));
  EXPECT_EQ(label->GetBox()->GetWidth(), 28u);
  EXPECT_EQ(label->GetBox()->GetHeight(), 18u);
  EXPECT_EQ(label->GetBoxScreenX(), 50 + 40 - 4);
  target->Release();
  label->Release();
}

TEST_F(FontLabelTest, ColouredLabelPicture) {
  // The exact picture of the plain mask blit: the vector one blends a mask
  // byte 255 that pairs with a 0 (E(s, d, 255)) instead of copying it.
  struct PlainBlitters {
    bool saved = mmxAvailable;
    PlainBlitters() { mmxAvailable = false; }
    ~PlainBlitters() { mmxAvailable = saved; }
  } plain;
  Graphic* target = display.MakeGraphic(24, 12, 0x000000);
  auto* label = new SimpleLabel(font, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  label->SetBounds(2.0f, 1.0f, 20, 10);
  label->SetText("ab");
  label->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
  label->SetFontColor(0xFF0000);
  label->Draw(target, Frame(16));
  const std::vector<std::pair<uint32_t, char>> legend = {{0x000000, '.'}, {0xFF0000, 'r'}};
  const Lines expected = {
      "........................", "........................", "...rrrrrrr...rrrrrrr....",
      "...rrrrrrr...rrrrrrr....", "...rrrrrrr...rrrrrrr....", "...rrrrrrr...rrrrrrr....",
      "...rrrrrrr...rrrrrrr....", "...rrrrrrr...rrrrrrr....", "...rrrrrrr...rrrrrrr....",
      "...rrrrrrr...rrrrrrr....", "........................", "........................"};
  EXPECT_EQ(gui_test::Picture(target, 0, 0, 24, 12, legend), expected);
  EXPECT_FALSE(label->IsChanged());
  EXPECT_NE(label->GetBufferGraphic(), nullptr);

  // Unbuffered and half transparent: the text is blended straight in.
  gui_test::Fill(target, 0, 0, 24, 12, 0x000000);
  label->SetBufferTextImage(0);
  label->SetAlpha(128);
  label->Draw(target, Frame(16));
  const uint32_t blended = gui_test::PixelAt(target, 4, 4);
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 2);
  EXPECT_EQ(gui_test::PixelAt(target, 2, 2), 0u);
  label->Release();
  target->Release();
}

}  // namespace

namespace {

// Any sequence of keys, characters and clicks keeps the caret and the
// selection inside the text.
TEST_F(FontLabelTest, RandomEditingKeepsCaretAndSelectionInRange) {
  auto* field = new InputLabel(font, 0, nullptr);
  field->AddRef();
  field->SetBounds(10.0f, 10.0f, 200, 12);
  field->SetMaxLength(20);
  gui_test::EventRecorder events;
  field->AddListener(&events);
  Graphic* target = display.MakeGraphic(240, 40, 0);
  const int32_t keys[] = {EDITKEY_BACKSPACE, EDITKEY_SHIFT, EDITKEY_CONTROL, EDITKEY_ESCAPE,
                          EDITKEY_END,       EDITKEY_HOME,  EDITKEY_LEFT,    EDITKEY_RIGHT,
                          EDITKEY_INSERT,    EDITKEY_DELETE, EDITKEY_TAB,    EDITKEY_ENTER};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    switch (next(6)) {
      case 0:
        field->OnKeyDown(keys[next(12)]);
        break;
      case 1:
        field->OnKeyUp(keys[next(12)]);
        break;
      case 2:
        field->OnChar(static_cast<int32_t>(next(300)));
        break;
      case 3:
        field->OnLeftButtonDown(static_cast<int32_t>(next(240)), 15, 1, static_cast<int32_t>(next(2)));
        break;
      case 4:
        field->OnMouseMove(static_cast<int32_t>(next(240)), 15, 1);
        break;
      default:
        field->OnLeftButtonUp(static_cast<int32_t>(next(240)), 15, 0);
        if (next(4) == 0) field->SetFocus(1);
        break;
    }
    const auto length = static_cast<int32_t>(field->GetText().size());
    ASSERT_LE(length, 20);
    ASSERT_GE(field->GetCaret(), 0);
    ASSERT_LE(field->GetCaret(), length);
    if (field->HasSelection()) {
      ASSERT_NE(field->GetSelectionStart(), field->GetSelectionEnd());
    }
    if (step % 50 == 0) field->Draw(target, Frame(16));
  }
  field->RemoveListener(&events);
  field->Release();
  target->Release();
}

}  // namespace

namespace {

TEST_F(FontLabelTest, CaretAndSelectionInvertThePixels) {
  Graphic* target = display.MakeGraphic(80, 20, 0x000000);
  auto* field = new InputLabel(font, 0, nullptr);
  field->AddRef();
  field->SetBounds(5.0f, 4.0f, 70, 12);
  field->SetText("ab");
  field->SetFocus(1);
  field->Draw(target, Frame(16));
  // The caret: 3 pixels wide after the 20-pixel text, one line high.
  EXPECT_EQ(gui_test::PixelAt(target, 25, 4), 0xFFFFFFu);
  EXPECT_EQ(gui_test::PixelAt(target, 27, 13), 0xFFFFFFu);
  EXPECT_EQ(gui_test::PixelAt(target, 28, 4), 0x000000u);
  EXPECT_EQ(gui_test::PixelAt(target, 25, 14), 0x000000u);
  // Half a second later the caret is hidden.
  gui_test::Fill(target, 0, 0, 80, 20, 0);
  for (int i = 0; i < 6; ++i) field->Update(target, Frame(100));
  field->Draw(target, Frame(16));
  EXPECT_EQ(gui_test::PixelAt(target, 25, 4), 0x000000u);
  // A selection of the first character inverts its cell (the glyph's ink
  // turns black, the background white).
  gui_test::Fill(target, 0, 0, 80, 20, 0);
  field->SetSelection(0, 1);
  field->Draw(target, Frame(16));
  EXPECT_EQ(gui_test::PixelAt(target, 5, 4), 0xFFFFFFu);
  EXPECT_EQ(gui_test::PixelAt(target, 7, 6), 0x000000u);
  EXPECT_EQ(gui_test::PixelAt(target, 15, 4), 0x000000u);
  field->Release();
  target->Release();
}

TEST_F(FontLabelTest, TooltipDrawsItsBoxBelowTheMouse) {
  Graphic* target = display.MakeGraphic(640, 480, 0x000000);
  auto* region = new Container(100.0f, 100.0f, 50, 20);
  region->AddRef();
  region->SetTooltipText("ab");
  auto* tooltip = new Tooltip(font);
  tooltip->AddRef();
  tooltip->SetAlpha(255);
  tooltip->SetSource(region);
  tooltip->SetMousePosition(120, 110);
  tooltip->Draw(target, Frame(16));
  // Label 21 x 10 plus the inner margins: a 27 x 14 box at (120, 130).
  EXPECT_EQ(tooltip->GetBoxWidth(), 27);
  EXPECT_EQ(tooltip->GetBoxHeight(), 14);
  EXPECT_EQ(tooltip->GetBoxX(), 120);
  EXPECT_EQ(tooltip->GetBoxY(), 130);
  EXPECT_EQ(gui_test::PixelAt(target, 120, 130), 0x000000u);  // the border
  // The constant-alpha blit scales by alpha / 256, so 255 leaves a trace of
  // what lies below.
  const uint32_t background = gui_test::PixelAt(target, 121, 131);
  EXPECT_GE((background >> 16) & 0xFF, 0xFDu);
  EXPECT_GE((background >> 8) & 0xFF, 0xFDu);
  EXPECT_EQ(background & 0xFF, 0u);
  EXPECT_LE(gui_test::PixelAt(target, 125, 134) >> 16, 2u);  // the text, in black
  EXPECT_EQ(gui_test::PixelAt(target, 119, 130), 0x000000u);
  tooltip->Release();
  region->Release();
  target->Release();
}

}  // namespace

namespace {

TEST_F(FontLabelTest, ShadowLiesUnderTheTextAtItsOffset) {
  Graphic* target = display.MakeGraphic(24, 16, 0x000000);
  auto* label = new SimpleLabel(font, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  label->SetBounds(2.0f, 1.0f, 20, 10);
  label->SetText("a");
  label->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
  label->SetFontColor(0xFF0000);
  label->GetShadow().color = 0x0000FF;
  label->SetShadowActive(1);
  label->Draw(target, Frame(16));
  // The glyph's ink covers (3..9, 2..9); the shadow's (5..11, 4..11).
  const uint32_t text = gui_test::PixelAt(target, 4, 3);
  const uint32_t shadow = gui_test::PixelAt(target, 11, 11);
  const uint32_t both = gui_test::PixelAt(target, 6, 5);
  EXPECT_EQ(text, 0xFF0000u);
  EXPECT_EQ(shadow >> 8, 0u);
  EXPECT_GE(shadow & 0xFF, 0xF0u);
  EXPECT_EQ(both, 0xFF0000u);
  EXPECT_EQ(gui_test::PixelAt(target, 12, 12), 0u);
  label->Release();
  target->Release();
}

TEST_F(FontLabelTest, RestoreRendersTheLabelAndTheBoxAgain) {
  Graphic* target = display.MakeGraphic(120, 40, 0);
  auto* label = new BoxLabel(font, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  label->SetBounds(10.0f, 10.0f, 100, 20);
  label->SetPadding(0);
  label->SetText("ab");
  label->Draw(target, Frame(16));
  ASSERT_NE(label->GetBox(), nullptr);
  EXPECT_FALSE(label->IsChanged());
  label->Restore();
  EXPECT_TRUE(label->IsChanged());
  EXPECT_EQ(label->GetBox(), nullptr);
  label->Draw(target, Frame(16));
  EXPECT_NE(label->GetBox(), nullptr);
  EXPECT_FALSE(label->IsChanged());
  label->Release();
  target->Release();
}

}  // namespace

namespace {

TEST_F(FontLabelTest, GrabbedBufferKeepsWhatLiesUnderTheLabel) {
  Graphic* target = display.MakeGraphic(30, 14, 0x00FF00);
  gui_test::Fill(target, 0, 0, 2, 14, 0x0000FF);  // a stripe the label covers
  auto* label = new SimpleLabel(font, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  label->SetBounds(0.0f, 0.0f, 20, 10);
  label->SetGrabDestination(1);
  label->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
  label->SetFontColor(0xFF0000);
  label->SetText("a");
  label->Draw(target, Frame(16));
  // The background under the label was copied into the buffer and comes back
  // with the text on it.
  EXPECT_EQ(gui_test::PixelAt(target, 0, 0), 0x0000FFu);
  EXPECT_EQ(gui_test::PixelAt(target, 5, 0), 0x00FF00u);
  EXPECT_GE(gui_test::PixelAt(target, 3, 3) >> 16, 0xF0u);
  EXPECT_EQ(gui_test::PixelAt(target, 25, 5), 0x00FF00u);
  label->Release();
  target->Release();
}

}  // namespace

namespace {

// Sizes, offsets and heights at the ends of the int range (scripts can set
// them) neither overflow nor crash.
TEST_F(FontLabelTest, ExtremeSizesAreSurvived) {
  Graphic* target = display.MakeGraphic(40, 40, 0);
  auto* label = new BoxLabel(font, WRAPSTYLE_NONE, nullptr);
  label->AddRef();
  label->SetText("ab");
  label->SetAlignH(ALIGNH_RIGHT);
  label->SetShadowActive(1);
  label->GetShadow().offset = Point(INT32_MAX, INT32_MAX);
  label->SetPadding(INT32_MAX);
  for (int32_t width : {INT32_MIN, -1, 0, INT32_MAX}) {
    label->SetSize(width, 10);
    label->Draw(target, Frame(16));
    label->GetBoxScreenX();
  }
  label->SetFitBoxToText(1);
  label->SetPadding(INT32_MIN);
  label->Draw(target, Frame(16));
  label->Release();

  auto* list = new ListBox();
  list->AddRef();
  list->SetSize(20, 20);
  list->SetItemHeight(INT32_MAX);
  for (int i = 0; i < 3; ++i) list->AddItem(new ListBoxItem());
  list->Draw(target, Frame(16));
  list->SetItemHeight(INT32_MIN);
  list->Draw(target, Frame(16));
  list->Release();
  target->Release();
}

}  // namespace
