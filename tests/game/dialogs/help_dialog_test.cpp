// The help dialog over the real data set: the first tab is on at the start
// with the script's texts, a tab click shows its chapter, a plain button of a
// tab's name changes nothing, and "BUTTON_OK" closes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogCapture.h"
#include "DialogFixtures.h"
#include "engine/gui/Button.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/resources/PropertyManager.h"
#include "game/dialogs/HelpDialog.h"

using namespace dialog_test;

namespace {

class HelpDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "the content set is not built";
    stage_ = new Stage();
    dialog_ = new HelpDialog();
    AttachDialog(stage_, dialog_);
    stage_->Settle();
  }
  void TearDown() override { delete stage_; }
  std::string Text(const char* name) {
    auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(dialog_, name));
    EXPECT_NE(label, nullptr) << name;
    return label != nullptr ? label->GetText() : "(none)";
  }
  bool On(const char* name) {
    auto* toggle = dynamic_cast<ToggleButton*>(FindComponentByName(dialog_, name));
    EXPECT_NE(toggle, nullptr) << name;
    return toggle != nullptr && toggle->IsToggleButtonOn() != 0;
  }
  std::string Property(const std::string& key) { return Properties()->GetString(key); }

  Stage* stage_ = nullptr;
  HelpDialog* dialog_ = nullptr;
};

TEST_F(HelpDialogTest, TabsShowTheirChaptersAndOkCloses) {
  EXPECT_EQ(stage_->log, std::vector<std::string>{"shown HELP_DIALOG"});
  EXPECT_TRUE(On("BUTTON_INDEX_1"));
  dialog_capture::KeepCapture(stage_->target, "help");
  EXPECT_EQ(Text("HELP_HEADER"), Property("MESSAGE_HELP_INDEX_1_HEADER"));
  EXPECT_EQ(Text("HELP_TEXT"), Property("MESSAGE_HELP_1"));

  for (int tab : {3, 5, 2, 4, 1, 1}) {
    const std::string name = "BUTTON_INDEX_" + std::to_string(tab);
    ASSERT_TRUE(stage_->Click(name));
    stage_->Step(2);
    EXPECT_TRUE(On(name.c_str()));
    EXPECT_EQ(Text("HELP_HEADER"), Property("MESSAGE_HELP_INDEX_" + std::to_string(tab) + "_HEADER"));
    EXPECT_EQ(Text("HELP_TEXT"), Property("MESSAGE_HELP_" + std::to_string(tab)));
    EXPECT_EQ(dynamic_cast<SimpleLabel*>(FindComponentByName(dialog_, "HELP_TEXT"))->GetAlignH(),
              ALIGNH_LEFT);
  }

  dialog_capture::KeepCapture(stage_->target, "help_chapter_1");
  // A plain button named like a tab is no tab.
  auto* fake = new Button(nullptr, 0, 0, 0, 0, 0);
  fake->AddRef();
  fake->SetName("BUTTON_INDEX_4");
  ComponentEvent fakeClick(fake, GUI_EVENT_CLICK, COMPONENT_TYPE_BUTTON, 0);
  dialog_->HandleComponentEvent(&fakeClick);
  EXPECT_EQ(Text("HELP_HEADER"), Property("MESSAGE_HELP_INDEX_1_HEADER"));
  fake->Release();

  ASSERT_TRUE(stage_->Click("BUTTON_OK"));
  stage_->Settle();
  EXPECT_EQ(stage_->log.back(), "closed HELP_DIALOG BUTTON_OK");
  EXPECT_EQ(stage_->GetChildCount(), 0u);
}

}  // namespace
