// The dialog openers: each dialog comes with a tooltip manager as its (or
// its page's) last child, holding a region for every control of its table
// that the script created, with the text of the table's key; the styled
// tooltip; SetTooltip on a missing control changes nothing.
#include <gtest/gtest.h>

#include "DialogFixtures.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "game/dialogs/DialogOpeners.h"
#include "game/dialogs/HelpDialog.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/SettingsDialog.h"
#include "game/dialogs/StartDialog.h"
#include "game/dialogs/Tooltips.h"
#include "game/persist/GameSettings.h"
#include "game/persist/GameSetup.h"
#include "engine/audio/SoundSystem.h"
#include "engine/io/RegistrySettings.h"
#include "game/views/ViewSupport.h"
#include "platform/RegistryStore.h"

using namespace dialog_test;

namespace {

// The last child of root, when it is a tooltip manager.
TooltipManager* ManagerOf(Component* root) {
  if (root == nullptr || root->GetChildCount() == 0) return nullptr;
  return dynamic_cast<TooltipManager*>(root->GetChildAt(root->GetChildCount() - 1));
}

// How many controls of the table exist below root, each checked for its text.
int32_t Expect(Component* root, const std::vector<std::pair<const char*, const char*>>& table) {
  int32_t present = 0;
  for (const auto& [key, control] : table) {
    auto* c = dynamic_cast<Container*>(FindComponentByName(root, control));
    if (c == nullptr) continue;
    ++present;
    EXPECT_EQ(c->GetTooltipText(), Properties()->GetString(key)) << control;
  }
  return present;
}

class OpenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "no data set in the run folder";
    char dir[] = "/tmp/tilvaran_openers_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    platform::RegistryStore::Instance().Open(dir_ + "/registry");
    GetRegistrySettings()->Reset();
    GetRegistrySettings()->SetKeyPath("Software\\Test\\Tilvaran Openers\\");
    GetRegistrySettings()->Load();
    sound_ = new SoundSystem(0x700, 44100, 32);
    SetViewSound(sound_);
    CreateGameSettings(dir_ + "/tilvaran.cfg");
    GetGameSettings()->AddProfile(new UserProfile("Mira", 1, 2, -1));
    GetGameSettings()->SelectProfile("Mira");
    stage = new Stage();
    stage->AddRef();
  }
  void TearDown() override {
    if (stage) stage->Release();
    DeleteGameSettings();
    SetViewSound(nullptr);
    delete sound_;
    GetRegistrySettings()->Reset();
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }
  Stage* stage = nullptr;
  SoundSystem* sound_ = nullptr;
  std::string dir_;
};

TEST_F(OpenersTest, StartDialogsDifferOnlyByTheirKeys) {
  GameSetup setup;
  setup.mode = 0;
  GetGameSettings()->SavedGameSummary(0, setup);
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    StartDialog* d = mode == 0 ? OpenClassicStartDialog(&setup) : OpenArcadeStartDialog(&setup);
    AttachDialog(stage, d);
    const std::string p = mode == 0 ? "TOOLTIP_CLASSIC_START_" : "TOOLTIP_ARCADE_START_";
    const std::vector<std::string> keys = {p + "NEXT_LAYOUT", p + "PREV_LAYOUT", p + "NEXT_TILESET",
                                           p + "PREV_TILESET", p + "EASY", p + "NORMAL", p + "HARD"};
    const char* controls[] = {"BUTTON_NEXT_LAYOUT", "BUTTON_PREV_LAYOUT", "BUTTON_NEXT_TILESET",
                              "BUTTON_PREV_TILESET", "TOGGLE_EASY", "TOGGLE_NORMAL", "TOGGLE_HARD"};
    std::vector<std::pair<const char*, const char*>> table;
    for (int i = 0; i < 7; ++i) table.emplace_back(keys[i].c_str(), controls[i]);
    TooltipManager* m = ManagerOf(d);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Expect(d, table), 7);
    EXPECT_EQ(m->GetRegionCount(), 7);
    stage->Settle();
    stage->Click("BUTTON_CANCEL");
    stage->Settle();
  }
  EXPECT_EQ(stage->closed.size(), 2u);
}

TEST_F(OpenersTest, EachHighScorePageHasItsOwnManager) {
  HighScoreDialog* d = OpenHighScoreDialog(1);
  AttachDialog(stage, d);
  const std::vector<std::pair<const char*, const char*>> table = {
      {"TOOLTIP_HIGHSCORE_SHOW_CLASSIC", "BUTTON_HIGHSCORE_CLASSIC"},
      {"TOOLTIP_HIGHSCORE_SHOW_ARCADE", "BUTTON_HIGHSCORE_ARCADE"},
      {"TOOLTIP_HIGHSCORE_CLEAR", "BUTTON_CLEAR"},
      {"TOOLTIP_HIGHSCORE_NEXT_LAYOUT", "BUTTON_NEXT_LAYOUT"},
      {"TOOLTIP_HIGHSCORE_PREV_LAYOUT", "BUTTON_PREV_LAYOUT"}};
  for (Component* page : {static_cast<Component*>(d->GetArcadePage()), static_cast<Component*>(d->GetClassicPage())}) {
    ASSERT_NE(page, nullptr);
    TooltipManager* m = ManagerOf(page);
    ASSERT_NE(m, nullptr);
    const int32_t present = Expect(page, table);
    EXPECT_GT(present, 0);
    EXPECT_EQ(m->GetRegionCount(), present);
  }
  EXPECT_NE(ManagerOf(d->GetArcadePage()), ManagerOf(d->GetClassicPage()));
}

TEST_F(OpenersTest, HelpAndSettings) {
  HelpDialog* help = OpenHelpDialog();
  AttachDialog(stage, help);
  TooltipManager* m = ManagerOf(help);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetRegionCount(), Expect(help, {{"TOOLTIP_HELP_OK", "BUTTON_OK"},
                                               {"TOOLTIP_HELP_TAB_1", "BUTTON_INDEX_1"},
                                               {"TOOLTIP_HELP_TAB_2", "BUTTON_INDEX_2"},
                                               {"TOOLTIP_HELP_TAB_3", "BUTTON_INDEX_3"},
                                               {"TOOLTIP_HELP_TAB_4", "BUTTON_INDEX_4"},
                                               {"TOOLTIP_HELP_TAB_5", "BUTTON_INDEX_5"}}));
  EXPECT_GE(m->GetRegionCount(), 2);

  SettingsDialog* settings = OpenSettingsDialog(0);
  AttachDialog(stage, settings);
  m = ManagerOf(settings);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetRegionCount(), Expect(settings, {{"TOOLTIP_SETTINGS_SOUND", "SLIDER_SOUND"},
                                                   {"TOOLTIP_SETTINGS_MUSIC", "SLIDER_MUSIC"},
                                                   {"TOOLTIP_SETTINGS_FULLSCREEN", "CHECKBOX_FULLSCREEN"},
                                                   {"TOOLTIP_SETTINGS_SHOWFX", "CHECKBOX_FX"},
                                                   {"TOOLTIP_SETTINGS_CREDITS", "BUTTON_CREDITS"}}));
  EXPECT_GE(m->GetRegionCount(), 4);
  stage->Settle();
}

TEST_F(OpenersTest, TheTooltipIsStyledFromThePropertiesAndMissingControlsAreSkipped) {
  TooltipManager* m = CreateTooltip();
  m->AddRef();
  auto* tip = dynamic_cast<Tooltip*>(m->GetTooltip());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetBackgroundColor(), static_cast<uint32_t>(Properties()->GetInteger("COLOR_TOOLTIP_BG")) & 0xFFFFFFu);
  EXPECT_EQ(tip->GetBorderColor(), static_cast<uint32_t>(Properties()->GetInteger("COLOR_TOOLTIP_BORDER")) & 0xFFFFFFu);
  EXPECT_NE(tip->GetFont(), nullptr);
  auto* root = new Container(0, 0, 10, 10);
  root->AddRef();
  EXPECT_FALSE(SetTooltip(root, "BUTTON_NOWHERE", "text", m));
  EXPECT_EQ(m->GetRegionCount(), 0);
  root->Release();
  m->Release();
}

}  // namespace
