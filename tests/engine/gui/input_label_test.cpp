// InputLabel editing: typing through filter, case mode and maximum length,
// the caret and selection keys, Tab focus hand-over and the events.
#include "engine/gui/InputLabel.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/Debug.h"

namespace {

using gui_test::EventRecorder;

class InputLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field = new InputLabel(nullptr, 0, nullptr);
    field->AddRef();
    field->AddListener(&events);
    field->SetFocus(1);
  }
  void TearDown() override {
    field->RemoveListener(&events);
    field->Release();
  }
  void Type(const std::string& text) {
    for (char c : text) field->OnChar(static_cast<unsigned char>(c));
  }
  void Key(int32_t key) { field->OnKeyDown(key); }

  InputLabel* field = nullptr;
  EventRecorder events;
};

TEST_F(InputLabelTest, MaximumLengthCountsAfterTheSelectionIsGone) {
  field->SetMaxLength(3);
  Type("abc");
  EXPECT_EQ(events.Count(GUI_EVENT_TEXT_CHANGED), 3);
  const uint32_t beeps = platform::GetMessageBeepCount();
  Type("d");
  EXPECT_EQ(field->GetText(), "abc");
  EXPECT_EQ(platform::GetMessageBeepCount(), beeps + 1);
  field->SetSelection(1, 3);
  field->SetCaretPosition(3);
  Type("d");
  EXPECT_EQ(field->GetText(), "ad");
  EXPECT_EQ(field->GetCaret(), 2);
  EXPECT_EQ(events.Count(GUI_EVENT_TEXT_CHANGED), 4);
}

TEST_F(InputLabelTest, FilterRefusalBeepsButTheSelectionStaysDeleted) {
  field->SetFilter("0123456789");
  field->SetText("a");
  events.Clear();
  field->SelectAll();
  const uint32_t beeps = platform::GetMessageBeepCount();
  Type("x");
  EXPECT_EQ(field->GetText(), "");
  EXPECT_EQ(platform::GetMessageBeepCount(), beeps + 1);
  EXPECT_EQ(events.Count(GUI_EVENT_TEXT_CHANGED), 1);
  // Not typeable at all: ignored without a sound.
  Type("#");
  EXPECT_EQ(platform::GetMessageBeepCount(), beeps + 1);
  EXPECT_EQ(events.Count(GUI_EVENT_TEXT_CHANGED), 1);
}

TEST_F(InputLabelTest, EveryPrintableCharacterOfTheFilterTypes) {
  // The name field's filter allows punctuation beyond the letters.
  field->SetFilter("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz -_.'\xDE\xFE");
  const uint32_t beeps = platform::GetMessageBeepCount();
  Type("Anne-Marie O'Neil");
  EXPECT_EQ(field->GetText(), "Anne-Marie O'Neil");
  field->SetText("");
  Type("J._\xDE\xFE");
  EXPECT_EQ(field->GetText(), "J._\xDE\xFE");
  EXPECT_EQ(platform::GetMessageBeepCount(), beeps);
  // Outside the filter: a letter is refused with a beep, '#' silently.
  Type("7#");
  EXPECT_EQ(field->GetText(), "J._\xDE\xFE");
  EXPECT_EQ(platform::GetMessageBeepCount(), beeps + 1);
  // The default filter takes its punctuation too; control characters never
  // type, whatever the filter holds.
  field->ResetFilter();
  field->SetText("");
  Type("a#(b)");
  EXPECT_EQ(field->GetText(), "a#(b)");
  field->SetFilter(std::string("ab\r\x7F", 4));
  field->SetText("");
  Type(std::string("a\r\x7F", 3));
  EXPECT_EQ(field->GetText(), "a");
}

TEST_F(InputLabelTest, CaseModesAndDigitsOnly) {
  field->SetCaseMode(1);
  Type("e\xE9");
  EXPECT_EQ(field->GetText(), "E\xE9");
  field->SetCaseMode(2);
  Type("Q");
  EXPECT_EQ(field->GetText(), "E\xE9q");
  field->digitsOnly = 1;
  Type("z5");
  EXPECT_EQ(field->GetText(), "E\xE9q5");
}

TEST_F(InputLabelTest, BackspaceAndDeleteAtTheEnds) {
  field->SetText("ab");
  events.Clear();
  field->SetCaretPosition(0);
  Key(EDITKEY_BACKSPACE);
  field->SetCaretPosition(2);
  Key(EDITKEY_DELETE);
  EXPECT_EQ(field->GetText(), "ab");
  EXPECT_TRUE(events.codes.empty());
  Key(EDITKEY_BACKSPACE);
  EXPECT_EQ(field->GetText(), "a");
  EXPECT_EQ(events.Count(GUI_EVENT_TEXT_CHANGED), 1);
  field->SelectAll();
  Key(EDITKEY_DELETE);
  EXPECT_EQ(field->GetText(), "");
  EXPECT_EQ(events.Count(GUI_EVENT_TEXT_CHANGED), 2);
}

TEST_F(InputLabelTest, ShiftRightSelectsAndAPlainMoveDropsIt) {
  field->SetText("abcdef");
  field->SetCaretPosition(2);
  Key(EDITKEY_SHIFT);
  Key(EDITKEY_RIGHT);
  Key(EDITKEY_RIGHT);
  EXPECT_TRUE(field->HasSelection());
  EXPECT_EQ(field->GetSelectionStart(), 2);
  EXPECT_EQ(field->GetSelectionEnd(), 4);
  field->OnKeyUp(EDITKEY_SHIFT);
  Key(EDITKEY_LEFT);
  EXPECT_FALSE(field->HasSelection());
  EXPECT_EQ(field->GetCaret(), 4);
  Key(EDITKEY_LEFT);
  EXPECT_EQ(field->GetCaret(), 3);
}

TEST_F(InputLabelTest, CtrlArrowsJumpByWords) {
  field->SetText("one two  ");
  Key(EDITKEY_CONTROL);
  Key(EDITKEY_LEFT);
  EXPECT_EQ(field->GetCaret(), 4);
  Key(EDITKEY_LEFT);
  EXPECT_EQ(field->GetCaret(), 0);
  Key(EDITKEY_RIGHT);
  EXPECT_EQ(field->GetCaret(), 4);
  field->OnKeyUp(EDITKEY_CONTROL);
  Key(EDITKEY_RIGHT);
  EXPECT_EQ(field->GetCaret(), 5);
}

TEST_F(InputLabelTest, TabHandsTheFocusOnInTheSameKeyPress) {
  auto* next = new InputLabel(nullptr, 0, nullptr);
  next->AddRef();
  field->SetNextFocus(next);
  field->SetID(7);
  Key(EDITKEY_TAB);
  // The next field's listener comes later in the same dispatch.
  next->OnKeyDown(EDITKEY_TAB);
  EXPECT_FALSE(field->HasFocus());
  EXPECT_TRUE(next->HasFocus());
  ASSERT_EQ(events.Count(GUI_EVENT_TAB), 1);
  EXPECT_EQ(events.sources.back(), field);
  Key(EDITKEY_ENTER);
  EXPECT_EQ(events.Count(GUI_EVENT_ENTER), 0);  // no longer focused
  next->SetFocus(1);
  field->SetNextFocus(nullptr);
  next->Release();
}

TEST_F(InputLabelTest, LockedOrUnfocusedFieldsIgnoreInput) {
  field->SetFocus(0);
  Type("a");
  Key(EDITKEY_BACKSPACE);
  EXPECT_EQ(field->GetText(), "");
  field->SetFocus(1);
  field->SetLocked(1);
  Type("a");
  EXPECT_EQ(field->GetText(), "");
  EXPECT_TRUE(events.codes.empty());
}

TEST_F(InputLabelTest, SetTextPutsTheCaretAtTheEnd) {
  field->SetText("hello");
  EXPECT_EQ(field->GetCaret(), 5);
  field->SetCaretPosition(99);
  EXPECT_EQ(field->GetCaret(), 5);
  field->SetCaretPosition(-3);
  EXPECT_EQ(field->GetCaret(), 0);
}

TEST_F(InputLabelTest, DoubleClickSelectsAll) {
  field->SetSize(100, 20);
  field->SetText("abc");
  field->OnLeftButtonDown(5, 5, 1, 1);
  EXPECT_TRUE(field->HasSelection());
  EXPECT_EQ(field->GetCaret(), 3);
  field->OnLeftButtonUp(5, 5, 0);
  field->SetText("");
  field->OnLeftButtonDown(5, 5, 1, 1);
  EXPECT_FALSE(field->HasSelection());
  // A press outside drops the focus.
  field->OnLeftButtonDown(500, 5, 1, 0);
  EXPECT_FALSE(field->HasFocus());
}

TEST(TextCursorTest, BlinksOnAOneSecondCycle) {
  TextCursor cursor;
  cursor.Show();
  EXPECT_TRUE(cursor.IsBlinkOn());
  cursor.Update(nullptr, gui_test::Frame(100));
  cursor.Update(nullptr, gui_test::Frame(100));
  cursor.Update(nullptr, gui_test::Frame(100));
  cursor.Update(nullptr, gui_test::Frame(100));
  cursor.Update(nullptr, gui_test::Frame(90));
  EXPECT_TRUE(cursor.IsBlinkOn());
  cursor.Update(nullptr, gui_test::Frame(20));
  EXPECT_FALSE(cursor.IsBlinkOn());
  cursor.ResetBlink();
  EXPECT_TRUE(cursor.IsBlinkOn());
}

}  // namespace
