// The name select dialog driven through its script: the limits of adding and
// removing, selecting rows, removing the current player (no current player
// at once), adding a player through the name entry (stored trimmed), a
// refused duplicate, and closing making the selection current and writing
// the settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "DialogCapture.h"
#include "DialogFixtures.h"
#include "engine/app/FileExists.h"
#include "engine/gui/Button.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "game/dialogs/InputDialog.h"
#include "game/dialogs/NameSelectDialog.h"
#include "game/persist/GameSettings.h"
#include "platform/WinTypes.h"

using namespace dialog_test;

namespace {

class NameSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "no data set in the run folder";
    char dir[] = "/tmp/tilvaran_names_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    CreateGameSettings(dir_ + "/tilvaran.cfg");
    stage = new Stage();
    stage->AddRef();
    TakeSounds();
  }
  void TearDown() override {
    if (stage) stage->Release();
    DeleteGameSettings();
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }
  void Players(std::initializer_list<const char*> names, const char* current) {
    for (const char* n : names) GetGameSettings()->AddProfile(new UserProfile(n, 0, 0, -1));
    if (current) GetGameSettings()->SelectProfile(current);
  }
  NameSelectDialog* Open() {
    auto* d = new NameSelectDialog();
    AttachDialog(stage, d);
    stage->Settle();
    return d;
  }
  bool Enabled(Dialog* d, const char* name) {
    auto* b = dynamic_cast<Button*>(FindComponentByName(d, name));
    return b != nullptr && b->IsButtonEnabled();
  }
  void ClickRow(Dialog* d, int32_t row) {
    auto* list = dynamic_cast<ListBox*>(FindComponentByName(d, "USERLIST_LISTBOX"));
    ASSERT_NE(list, nullptr);
    const int32_t x = list->GetScreenX() + list->GetWidth() / 2;
    const int32_t y = list->GetScreenY() + row * list->GetItemHeight() + list->GetItemHeight() / 2;
    stage->MouseAt(x, y, true);
    stage->Step(1);
  }
  int32_t Count(const std::vector<std::string>& sounds, const char* name) {
    int32_t n = 0;
    for (const std::string& s : sounds) n += s == name ? 1 : 0;
    return n;
  }
  Stage* stage = nullptr;
  std::string dir_;
};

TEST_F(NameSelectTest, TheLimitsOfAddingAndRemoving) {
  Players({"Ada"}, "Ada");
  NameSelectDialog* d = Open();
  EXPECT_EQ(stage->log, std::vector<std::string>({"shown NAMESELECT_DIALOG"}));
  EXPECT_FALSE(Enabled(d, "BUTTON_REMOVE")) << "the last player stays";
  EXPECT_TRUE(Enabled(d, "BUTTON_ADD"));
  stage->Click("BUTTON_REMOVE");
  EXPECT_EQ(GetGameSettings()->GetProfiles().Size(), 1u);

  Players({"Bo", "Cy", "Di", "Ed"}, nullptr);
  d->FillUserList();
  EXPECT_TRUE(Enabled(d, "BUTTON_REMOVE"));
  EXPECT_FALSE(Enabled(d, "BUTTON_ADD")) << "five players are the most";
  stage->Click("BUTTON_ADD");
  stage->Step(2);
  EXPECT_EQ(FindComponentByName(d, "INPUT_DIALOG"), nullptr);
}

TEST_F(NameSelectTest, RowsSelectWithASoundAndClosingMakesTheSelectionCurrent) {
  Players({"Ada", "Bo", "Cy"}, "Bo");
  NameSelectDialog* d = Open();
  EXPECT_EQ(d->GetSelectedName(), "Bo");
  TakeSounds();
  dialog_capture::KeepCapture(stage->target, "name_select");
  ClickRow(d, 2);
  EXPECT_EQ(d->GetSelectedName(), "Cy");
  EXPECT_EQ(Count(TakeSounds(), "SOUND_SELECT"), 1);
  ClickRow(d, 2);
  EXPECT_EQ(d->GetSelectedName(), "Cy");
  EXPECT_EQ(Count(TakeSounds(), "SOUND_SELECT"), 0) << "the selected row is not selected again";
  EXPECT_EQ(GetGameSettings()->GetCurrentProfile()->name, "Bo") << "only closing changes the player";
  ASSERT_TRUE(stage->Click("BUTTON_OK"));
  stage->Settle();
  EXPECT_EQ(stage->log.back(), "closed NAMESELECT_DIALOG BUTTON_OK");
  EXPECT_EQ(GetGameSettings()->GetCurrentProfile()->name, "Cy");
  EXPECT_TRUE(FileExists(dir_ + "/tilvaran.cfg"));
  // The file holds the choice.
  GameSettings* reread = CreateGameSettings(dir_ + "/tilvaran.cfg");
  ASSERT_TRUE(reread->ReadSettings());
  ASSERT_NE(reread->GetCurrentProfile(), nullptr);
  EXPECT_EQ(reread->GetCurrentProfile()->name, "Cy");
}

TEST_F(NameSelectTest, RemovingTheCurrentPlayerClearsItAtOnce) {
  Players({"Ada", "Bo", "Cy"}, "Bo");
  NameSelectDialog* d = Open();
  ASSERT_TRUE(stage->Click("BUTTON_REMOVE"));
  stage->Step(1);
  EXPECT_EQ(GetGameSettings()->FindProfile("Bo"), nullptr);
  EXPECT_EQ(GetGameSettings()->GetCurrentProfile(), nullptr);
  EXPECT_EQ(d->GetSelectedName(), "Ada") << "the first row is selected";
  stage->Click("BUTTON_OK");
  stage->Settle();
  ASSERT_NE(GetGameSettings()->GetCurrentProfile(), nullptr);
  EXPECT_EQ(GetGameSettings()->GetCurrentProfile()->name, "Ada");
}

TEST_F(NameSelectTest, AddingAPlayerStoresTheTrimmedNameAndSelectsIt) {
  Players({"Ada"}, "Ada");
  NameSelectDialog* d = Open();
  ASSERT_TRUE(stage->Click("BUTTON_ADD"));
  stage->Step(2);
  ASSERT_NE(FindComponentByName(d, "INPUT_DIALOG"), nullptr);
  EXPECT_FALSE(d->IsInputRegistered());
  auto* entry = dynamic_cast<InputDialog*>(FindComponentByName(d, "INPUT_DIALOG"));
  ASSERT_NE(entry, nullptr);
  entry->SetDatePattern("dd/MM/yyyy");
  stage->Type("  Zed ");
  stage->Key(platform::VK_TAB);
  stage->Type("15");
  stage->Key(platform::VK_TAB);
  stage->Type("3");
  stage->Key(platform::VK_TAB);
  stage->Type("1950");
  stage->Key(platform::VK_RETURN);
  stage->Step(2);
  ASSERT_TRUE(stage->Click("BUTTON_OK"));  // the sign dialog's
  TakeSounds();
  stage->Settle();
  UserProfile* zed = GetGameSettings()->FindProfile("Zed");
  ASSERT_NE(zed, nullptr);
  EXPECT_EQ(zed->westernSign, 1);
  EXPECT_EQ(zed->chineseSign, 2);
  EXPECT_EQ(GetGameSettings()->GetCurrentProfile(), zed);
  EXPECT_EQ(d->GetSelectedName(), "Zed");
  EXPECT_EQ(Count(TakeSounds(), "SOUND_NAME_ENTER"), 1);
  EXPECT_TRUE(d->IsInputRegistered()) << "the list takes input again";
  EXPECT_EQ(FindComponentByName(d, "INPUT_DIALOG"), nullptr);
  EXPECT_TRUE(FileExists(dir_ + "/tilvaran.cfg"));
  EXPECT_EQ(stage->log, std::vector<std::string>({"shown NAMESELECT_DIALOG"}));
}

TEST_F(NameSelectTest, ADuplicateIsRefusedAndCancelLeavesEverythingAsItWas) {
  Players({"Ada", "Bo"}, "Bo");
  NameSelectDialog* d = Open();
  stage->Click("BUTTON_ADD");
  stage->Step(2);
  auto* entry = dynamic_cast<InputDialog*>(FindComponentByName(d, "INPUT_DIALOG"));
  ASSERT_NE(entry, nullptr);
  entry->SetDatePattern("dd/MM/yyyy");
  stage->Type("Ada ");
  stage->Key(platform::VK_TAB);
  stage->Type("1");
  stage->Key(platform::VK_TAB);
  stage->Type("1");
  stage->Key(platform::VK_TAB);
  stage->Type("1980");
  stage->Click("BUTTON_CHECK_OK");
  stage->Step(2);
  ASSERT_NE(FindComponentByName(entry, "ERROR_DIALOG"), nullptr);
  stage->Click("BUTTON_OK");
  stage->Settle();
  stage->Click("BUTTON_CANCEL");
  stage->Settle();
  EXPECT_EQ(GetGameSettings()->GetProfiles().Size(), 2u);
  EXPECT_EQ(d->GetSelectedName(), "Bo");
  EXPECT_TRUE(d->IsInputRegistered());
}

}  // namespace
