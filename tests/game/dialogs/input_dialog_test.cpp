// The input dialog driven through its script with typed keys and clicks:
// the refusals (empty, blank, taken, save-file collision, bad date) each open
// an error dialog and keep the entry open, Enter runs the same check, an
// accepted entry shows the signs and closes with "BUTTON_CHECK_OK", the
// cancel variant abandons, and the captions follow the date order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "DialogCapture.h"
#include "DialogFixtures.h"
#include "engine/gui/Button.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/SimpleLabel.h"
#include "game/dialogs/InputDialog.h"
#include "engine/resources/PropertyManager.h"
#include "game/persist/GameSettings.h"
#include "game/views/GameResources.h"
#include "platform/WinTypes.h"

using namespace dialog_test;

namespace {

const std::string* GetGameResourcesSign(bool western, uint32_t index) {
  GameResources* r = GetGameResources();
  return (western ? r->euroSignNames : r->chinaSignNames)->ElementAt(index);
}

class InputDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "no data set in the run folder";
    char dir[] = "/tmp/tilvaran_input_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    CreateGameSettings(dir_ + "/tilvaran.cfg");
    GetGameSettings()->AddProfile(new UserProfile("Mira", 1, 2, -1));
    GetGameSettings()->AddProfile(new UserProfile("Jo_Ann", 1, 2, -1));
    GetGameSettings()->AddProfile(new UserProfile("Zo\xE1", 1, 2, -1));
    stage = new Stage();
    stage->AddRef();
    TakeSounds();
  }
  void TearDown() override {
    if (stage) stage->Release();
    DeleteGameSettings();
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }

  InputDialog* Open(int32_t cancelable, const std::string& pattern = "dd/MM/yyyy") {
    auto* d = new InputDialog("", cancelable, 1, 0);
    d->SetDatePattern(pattern);
    AttachDialog(stage, d);
    stage->Step(2);
    return d;
  }
  // Types the name and the three date fields, moving on with Tab.
  void Fill(const std::string& name, const std::string& a, const std::string& b, const std::string& year) {
    stage->Type(name);
    stage->Key(platform::VK_TAB);
    stage->Type(a);
    stage->Key(platform::VK_TAB);
    stage->Type(b);
    stage->Key(platform::VK_TAB);
    stage->Type(year);
  }
  std::string Text(InputDialog* d, const std::string& name) {
    auto* l = dynamic_cast<SimpleLabel*>(FindComponentByName(d, name));
    return l != nullptr ? l->GetText() : "<missing>";
  }
  // The message of the error dialog now open over d, or "".
  std::string ErrorShown(InputDialog* d) {
    Component* e = FindComponentByName(d, "ERROR_DIALOG");
    if (e == nullptr) return "";
    auto* l = dynamic_cast<SimpleLabel*>(FindComponentByName(e, "MESSAGE_LABEL"));
    return l != nullptr ? l->GetText() : "?";
  }
  std::string Property(const char* id) { return GetViewPropertiesText(id); }
  static std::string GetViewPropertiesText(const char* id);

  Stage* stage = nullptr;
  std::string dir_;
};

std::string InputDialogTest::GetViewPropertiesText(const char* id) {
  return Properties()->GetString(id);
}

TEST_F(InputDialogTest, TheNameFieldTypesThePunctuationItsFilterAllows) {
  InputDialog* d = Open(1);
  stage->Type("Jo-Ann O'Day");
  EXPECT_EQ(Text(d, "INPUT_LABEL1"), "Jo-Ann O'Day");
  auto* field = dynamic_cast<InputLabel*>(FindComponentByName(d, "INPUT_LABEL1"));
  ASSERT_NE(field, nullptr);
  // At most 12 characters: the rest of a longer name is refused.
  field->SetText("");
  stage->Type("Anne-Marie O'Neil");
  EXPECT_EQ(Text(d, "INPUT_LABEL1"), "Anne-Marie O");
  field->SetText("");
  stage->Type("Jo_Ann");
  EXPECT_EQ(Text(d, "INPUT_LABEL1"), "Jo_Ann");
  field->SetText("");
  stage->Type("Dr. J\xF6rg");
  EXPECT_EQ(Text(d, "INPUT_LABEL1"), "Dr. J\xF6rg");
}

TEST_F(InputDialogTest, AnAcceptedEntryShowsTheSignsAndClosesWithTheCheck) {
  InputDialog* d = Open(1);
  EXPECT_EQ(stage->log, std::vector<std::string>({"shown INPUT_DIALOG"}));
  Fill("  Ada  ", "29", "2", "1944");
  EXPECT_EQ(Text(d, "INPUT_LABEL1"), "  Ada  ");
  EXPECT_EQ(Text(d, "INPUT_LABELDATE1"), "29");
  EXPECT_EQ(Text(d, "INPUT_LABELDATE3"), "1944");
  EXPECT_FALSE(TakeSounds().empty()) << "every key clicks";
  stage->Step(1);
  dialog_capture::KeepCapture(stage->target, "input_filled");
  ASSERT_TRUE(stage->Click("BUTTON_CHECK_OK"));
  stage->Step(2);
  Component* sign = FindComponentByName(d, "YOURSIGN_DIALOG");
  ASSERT_NE(sign, nullptr);
  dialog_capture::KeepCapture(stage->target, "your_sign");
  EXPECT_FALSE(d->IsInputRegistered()) << "the entry waits under the sign dialog";
  // Pisces (1) and, born before March, the Chinese sign of 1943 (7).
  EXPECT_EQ(Text(d, "EURO_SIGN_NAME"), *GetGameResourcesSign(true, 1));
  EXPECT_EQ(Text(d, "CHINA_SIGN_NAME"), *GetGameResourcesSign(false, 7));
  ASSERT_TRUE(stage->Click("BUTTON_OK"));
  stage->Settle();
  EXPECT_EQ(stage->log.back(), "closed INPUT_DIALOG BUTTON_CHECK_OK");
  EXPECT_EQ(d->GetPlayerName(), "Ada");
  EXPECT_EQ(d->GetWesternSign(), 1);
  int32_t c = 0, x = 0;
  d->GetChineseSign(&c, &x);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(x, -1);
}

TEST_F(InputDialogTest, RefusalsOpenAnErrorAndKeepTheEntryOpen) {
  struct Case {
    const char* name;
    const char* day;
    const char* month;
    const char* year;
    const char* error;
  };
  const Case cases[] = {
      {"", "1", "1", "1980", "ERROR_ENTER_NAME"},
      {"   ", "1", "1", "1980", "ERROR_ENTER_NAME"},
      {"Mira", "1", "1", "1980", "ERROR_NAME_EXISTS"},
      {" Mira ", "1", "1", "1980", "ERROR_NAME_EXISTS"},
      {"Jo Ann", "1", "1", "1980", "ERROR_NAME_EXISTS"},  // the same save-game file
      // Its Latin-1 bytes spell the UTF-8 file name of "Zo\xE1" (earlier
      // versions wrote files under those bytes).
      {"Zo\xC3\xA1", "1", "1", "1980", "ERROR_NAME_EXISTS"},
      {"Bo", "29", "2", "1943", "ERROR_DATE_NOT_VALID"},
      {"Bo", "31", "4", "1980", "ERROR_DATE_NOT_VALID"},
      {"Bo", "1", "1", "1909", "ERROR_DATE_NOT_VALID"},
      {"Bo", "", "1", "1980", "ERROR_DATE_NOT_VALID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.day + "." + c.month + "." + c.year);
    Stage s;
    s.AddRef();
    auto* d = new InputDialog("", 1, 1, 0);
    d->SetDatePattern("dd/MM/yyyy");
    AttachDialog(&s, d);
    s.Step(2);
    s.Type(c.name);
    s.Key(platform::VK_TAB);
    s.Type(c.day);
    s.Key(platform::VK_TAB);
    s.Type(c.month);
    s.Key(platform::VK_TAB);
    s.Type(c.year);
    ASSERT_TRUE(s.Click("BUTTON_CHECK_OK"));
    s.Step(2);
    EXPECT_EQ(ErrorShown(d), Property(c.error));
    if (std::string(c.name) == "Mira") dialog_capture::KeepCapture(s.target, "input_error_name_exists");
    EXPECT_FALSE(d->IsInputRegistered());
    ASSERT_TRUE(s.Click("BUTTON_OK"));
    s.Settle();
    EXPECT_EQ(ErrorShown(d), "");
    EXPECT_TRUE(d->IsInputRegistered()) << "the entry takes input again";
    EXPECT_EQ(s.log, std::vector<std::string>({"shown INPUT_DIALOG"})) << "never closed";
    EXPECT_EQ(d->GetParent(), &s);
  }
}

TEST_F(InputDialogTest, EnterRunsTheCheckAndNeverClosesWithoutAProfile) {
  InputDialog* d = Open(0);
  EXPECT_EQ(FindComponentByName(d, "BUTTON_CANCEL"), nullptr) << "the first-run entry has no way out";
  stage->Key(platform::VK_RETURN);
  stage->Step(2);
  EXPECT_EQ(ErrorShown(d), Property("ERROR_ENTER_NAME"));
  stage->Click("BUTTON_OK");
  stage->Settle();
  // The name field has the focus again: typing goes on there.
  Fill("Lu", "15", "3", "1950");
  stage->Key(platform::VK_RETURN);
  stage->Step(2);
  ASSERT_NE(FindComponentByName(d, "YOURSIGN_DIALOG"), nullptr);
  stage->Click("BUTTON_OK");
  stage->Settle();
  EXPECT_EQ(stage->log.back(), "closed INPUT_DIALOG BUTTON_CHECK_OK");
  EXPECT_EQ(d->GetPlayerName(), "Lu");
  int32_t c = 0;
  d->GetChineseSign(&c, nullptr);
  EXPECT_EQ(c, 2);
}

TEST_F(InputDialogTest, CancelAbandonsTheEntry) {
  InputDialog* d = Open(1);
  Fill("Ada", "1", "1", "1980");
  ASSERT_TRUE(stage->Click("BUTTON_CANCEL"));
  stage->Settle();
  EXPECT_EQ(stage->log.back(), "closed INPUT_DIALOG BUTTON_CANCEL");
  EXPECT_EQ(d->GetPlayerName(), "");
  EXPECT_EQ(d->GetWesternSign(), -1);
}

TEST_F(InputDialogTest, DateFieldsTakeDigitsOnlyAndTwoTwoFour) {
  InputDialog* d = Open(1);
  stage->Key(platform::VK_TAB);
  stage->Type("1x23");
  stage->Key(platform::VK_TAB);
  stage->Type("456");
  stage->Key(platform::VK_TAB);
  stage->Type("198012");
  EXPECT_EQ(Text(d, "INPUT_LABELDATE1"), "12");
  EXPECT_EQ(Text(d, "INPUT_LABELDATE2"), "45");
  EXPECT_EQ(Text(d, "INPUT_LABELDATE3"), "1980");
}

TEST_F(InputDialogTest, TheMonthFirstOrderReadsTheFieldsTheOtherWayRound) {
  InputDialog* d = Open(1, "MM/dd/yyyy");
  EXPECT_EQ(Text(d, "INPUT_CAPTION_DATE1"), Property("STRING_DLG_DATE_FIRST"));
  d->SetDatePattern("dd/MM/yyyy");
  EXPECT_EQ(Text(d, "INPUT_CAPTION_DATE1"), Property("STRING_DLG_DATE_SECOND"));
  EXPECT_EQ(Text(d, "INPUT_CAPTION_DATE2"), Property("STRING_DLG_DATE_FIRST"));
  d->SetDatePattern("MM/dd/yyyy");
  Fill("Ada", "2", "29", "1944");
  stage->Click("BUTTON_CHECK_OK");
  stage->Step(2);
  ASSERT_NE(FindComponentByName(d, "YOURSIGN_DIALOG"), nullptr);
  stage->Click("BUTTON_OK");
  stage->Settle();
  EXPECT_EQ(d->GetWesternSign(), 1);
}

}  // namespace
