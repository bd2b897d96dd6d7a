// The high-score dialogs over the real data set, driven by clicks: the rows of
// the shown layout (reset rows, times, colours of the entry added last),
// browsing, the tabs swapping the pages, the random label on the Arcade
// page, and clearing, which asks first and empties every table of both games.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DialogCapture.h"
#include "DialogFixtures.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/persist/GameSettings.h"
#include "game/views/GameResources.h"

using namespace dialog_test;

namespace {

class HighScoreDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "the content set is not built";
    char pattern[] = "/tmp/tilvaran_hs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    settings_ = CreateGameSettings(dir_ + "/tilvaran.cfg");
    auto* player = settings_->AddProfile(new UserProfile("Ada", 1, 2, 0));
    settings_->SelectProfile("Ada");
    CountedDynamicArray<Layout*>& layouts = GetGameResources()->GetLayouts();
    a_ = layouts.ElementAt(1)->GetName();
    b_ = layouts.ElementAt(2)->GetName();
    player->classicLayout = b_;
    player->arcadeLayout = "RANDOM";
    // Classic on A: 3600 s, then 3599 s (added last, so it ranks first).
    settings_->AddClassicHighScore(a_, "Grace", 3600, 2, "Fancy");
    settings_->AddClassicHighScore(b_, "Linus", 100, 0, "Fancy");
    settings_->AddArcadeHighScore(a_, 3, "Grace", 5000, 1, "Fancy");
    settings_->AddArcadeHighScore("RANDOM", 4, "Ada", 7000, 2, "Fancy");
    settings_->AddClassicHighScore(a_, "Ada", 3599, 1, "Fancy");
  }
  void TearDown() override {
    delete stage_;
    DeleteGameSettings();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  HighScoreDialog* Open(int32_t mode, const std::string& layout) {
    stage_ = new Stage();
    shell_ = new HighScoreDialog(mode, layout);
    AttachDialog(stage_, shell_);
    stage_->Settle();
    return shell_;
  }
  HighScorePage* Shown() {
    for (HighScorePage* page : {static_cast<HighScorePage*>(shell_->GetClassicPage()),
                                static_cast<HighScorePage*>(shell_->GetArcadePage())}) {
      if (page->GetParent() == shell_) return page;
    }
    return nullptr;
  }
  SimpleLabel* Label(const std::string& name) {
    auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(Shown(), name));
    EXPECT_NE(label, nullptr) << name;
    return label;
  }
  std::string Text(const std::string& name) {
    SimpleLabel* label = Label(name);
    return label != nullptr ? label->GetText() : "(none)";
  }
  void Click(const char* name) {
    ASSERT_TRUE(stage_->Click(name)) << name;
    stage_->Settle();
  }
  uint32_t Colour(const char* key) { return static_cast<uint32_t>(Properties()->GetInteger(key)); }

  // Clearing from the page of a game (0 Classic, 1 Arcade) asks first, then
  // empties every table of both games and resets both ids of the entries
  // added last, in the file too; the players stay.
  void ClearFrom(int32_t mode) {
    Open(mode, a_);
    HighScorePage* page = Shown();
    ASSERT_NE(page, nullptr);
    const char* column = mode == 0 ? "TIMELABEL0" : "SCORELABEL0";
    // "No" changes nothing and gives the page its input back.
    Click("BUTTON_CLEAR");
    auto* question = dynamic_cast<Dialog*>(FindComponentByName(page, "CLEAR_DIALOG"));
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(page->IsInputRegistered());
    EXPECT_TRUE(question->IsInputRegistered());
    if (mode == 0) dialog_capture::KeepCapture(stage_->target, "highscore_clear_question");
    Click("BUTTON_NO");
    EXPECT_TRUE(page->IsInputRegistered());
    EXPECT_EQ(FindComponentByName(page, "CLEAR_DIALOG"), nullptr);
    EXPECT_EQ(Text("NAMELABEL0"), mode == 0 ? "Ada" : "Grace");
    EXPECT_EQ(settings_->GetClassicHighScores().Size(), 3u);
    EXPECT_EQ(settings_->GetArcadeHighScores().Size(), 2u);
    ASSERT_NE(settings_->GetClassicIdCounter(), 0u);
    ASSERT_NE(settings_->GetArcadeIdCounter(), 0u);

    // "Yes" empties both tables of every layout and resets both ids.
    Click("BUTTON_CLEAR");
    Click("BUTTON_YES");
    EXPECT_TRUE(page->IsInputRegistered());
    EXPECT_EQ(Text("NAMELABEL0"), "......");
    EXPECT_EQ(Text(column), "...");
    EXPECT_EQ(settings_->GetClassicHighScores().Size(), 0u);
    EXPECT_EQ(settings_->GetArcadeHighScores().Size(), 0u);
    EXPECT_EQ(settings_->GetClassicIdCounter(), 0u);
    EXPECT_EQ(settings_->GetArcadeIdCounter(), 0u);
    // Every layout of the other page shows reset rows too.
    Click(mode == 0 ? "BUTTON_HIGHSCORE_ARCADE" : "BUTTON_HIGHSCORE_CLASSIC");
    stage_->Settle();
    const size_t layouts = GetGameResources()->GetLayouts().Size();
    for (size_t i = 0; i < layouts; ++i) {
      EXPECT_EQ(Text("NAMELABEL0"), "......")
          << GetGameResources()->GetLayouts().ElementAt(i)->GetName();
      Click("BUTTON_NEXT_LAYOUT");
    }
    // The file says the same.
    settings_ = CreateGameSettings(dir_ + "/tilvaran.cfg");
    ASSERT_TRUE(settings_->ReadSettings());
    EXPECT_EQ(settings_->GetClassicHighScores().Size(), 0u);
    EXPECT_EQ(settings_->GetArcadeHighScores().Size(), 0u);
    EXPECT_EQ(settings_->GetClassicIdCounter(), 0u);
    EXPECT_EQ(settings_->GetArcadeIdCounter(), 0u);
    ASSERT_NE(settings_->FindProfile("Ada"), nullptr) << "the players stay";
  }

  std::string dir_;
  std::string a_;
  std::string b_;
  GameSettings* settings_ = nullptr;
  Stage* stage_ = nullptr;
  HighScoreDialog* shell_ = nullptr;
};

TEST_F(HighScoreDialogTest, ClassicRowsOfTheShownLayoutWithTimesAndTheLastEntryColoured) {
  Open(0, a_);
  EXPECT_EQ(stage_->log, std::vector<std::string>{"shown HIGHSCORE_DIALOG"});
  ASSERT_EQ(Shown(), shell_->GetClassicPage());
  EXPECT_EQ(shell_->GetName(), "HIGHSCORE_DIALOG");
  auto* tab = dynamic_cast<ToggleButton*>(FindComponentByName(Shown(), "BUTTON_HIGHSCORE_CLASSIC"));
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->IsToggleButtonOn());
  EXPECT_EQ(Shown()->GetShownLayoutName(), a_);
  EXPECT_EQ(Text("LAYOUTNAMELABEL"), GetGameResources()->GetLayout(a_)->GetTitle());

  dialog_capture::KeepCapture(stage_->target, "highscore_classic");
  EXPECT_EQ(Text("RANKINGLABEL0"), "1");
  EXPECT_EQ(Text("NAMELABEL0"), "Ada");
  EXPECT_EQ(Text("TIMELABEL0"), "59:59");
  EXPECT_EQ(Text("DIFFICULTYLABEL0"), "Normal");
  EXPECT_EQ(Text("NAMELABEL1"), "Grace");
  EXPECT_EQ(Text("TIMELABEL1"), "1:00:00");
  EXPECT_EQ(Text("DIFFICULTYLABEL1"), "Hard");
  EXPECT_FALSE(Text("DATELABEL1").empty());
  // Reset rows: rank, six full stops, three in every other column.
  EXPECT_EQ(Text("RANKINGLABEL5"), "6");
  EXPECT_EQ(Text("NAMELABEL2"), "......");
  EXPECT_EQ(Text("TIMELABEL2"), "...");
  EXPECT_EQ(Text("DATELABEL2"), "...");
  // The entry added last is in its own colour; its rank keeps the script's.
  const uint32_t rankColour = Label("RANKINGLABEL1")->GetFontColor();
  EXPECT_EQ(Label("NAMELABEL0")->GetFontColor(), Colour("COLOR_LABEL_HIGHSCORE_LAST"));
  EXPECT_EQ(Label("TIMELABEL0")->GetFontColor(), Colour("COLOR_LABEL_HIGHSCORE_LAST"));
  EXPECT_EQ(Label("RANKINGLABEL0")->GetFontColor(), rankColour);
  EXPECT_EQ(Label("NAMELABEL1")->GetFontColor(), Colour("COLOR_LABEL_HIGHSCORE"));

  // Browsing refills the table.
  Click("BUTTON_NEXT_LAYOUT");
  EXPECT_EQ(Shown()->GetShownLayoutName(), b_);
  EXPECT_EQ(Text("NAMELABEL0"), "Linus");
  EXPECT_EQ(Text("TIMELABEL0"), "1:40");
  EXPECT_EQ(Text("DIFFICULTYLABEL0"), "Easy");
  EXPECT_EQ(Text("NAMELABEL1"), "......");
  Click("BUTTON_PREV_LAYOUT");
  Click("BUTTON_PREV_LAYOUT");
  // Back from entry 1 the Classic page skips "RANDOM".
  EXPECT_EQ(Shown()->GetShownLayoutName(),
            GetGameResources()->GetLayouts().ElementAt(GetGameResources()->GetLayouts().Size() - 1)->GetName());

  // "BUTTON_OK" slides the page out and ends the shell.
  Click("BUTTON_OK");
  EXPECT_EQ(stage_->log.back().rfind("closed HIGHSCORE_DIALOG", 0), 0u) << stage_->log.back();
  EXPECT_EQ(stage_->GetChildCount(), 0u);
}

TEST_F(HighScoreDialogTest, TabsSwapThePagesAndEachKeepsItsLayout) {
  // An empty name: the player's layouts (Classic B, Arcade RANDOM).
  Open(0, "");
  ASSERT_EQ(Shown(), shell_->GetClassicPage());
  EXPECT_EQ(Shown()->GetShownLayoutName(), b_);
  Click("BUTTON_HIGHSCORE_ARCADE");
  ASSERT_EQ(Shown(), shell_->GetArcadePage());
  EXPECT_EQ(shell_->GetChildCount(), 1u);
  auto* tab = dynamic_cast<ToggleButton*>(FindComponentByName(Shown(), "BUTTON_HIGHSCORE_ARCADE"));
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->IsToggleButtonOn());
  // The Arcade page on "RANDOM": the pulsing label over the empty preview
  // and the entries stored under "RANDOM".
  EXPECT_EQ(Shown()->GetShownLayoutName(), "RANDOM");
  PulseLabel* label = Shown()->GetRandomLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->GetParent(), nullptr);
  EXPECT_EQ(label->GetText(), Properties()->GetString("MESSAGE_LABEL_RANDOM_ARCADE_HIGHSCORE"));
  EXPECT_EQ(Text("NAMELABEL0"), "Ada");
  EXPECT_EQ(Text("SCORELABEL0"), "7000");
  EXPECT_EQ(Text("LEVELLABEL0"), "4");
  EXPECT_EQ(Text("DIFFICULTYLABEL0"), "Hard");
  dialog_capture::KeepCapture(stage_->target, "highscore_arcade_random");
  EXPECT_EQ(Text("SCORELABEL1"), "...");
  EXPECT_EQ(Text("LEVELLABEL1"), "...");
  // Filled and reset cells stand as their headers do: numbers right-aligned.
  EXPECT_EQ(Label("SCORELABEL0")->GetAlignH(), ALIGNH_RIGHT);
  for (const char* column : {"RANKINGLABEL", "NAMELABEL", "SCORELABEL", "LEVELLABEL", "DIFFICULTYLABEL", "DATELABEL"}) {
    const int32_t header = Label(std::string("HEADER_") + column)->GetAlignH();
    for (int row = 0; row < 6; ++row)
      EXPECT_EQ(Label(column + std::to_string(row))->GetAlignH(), header) << column << row;
  }
  // Forward from "RANDOM" on the Arcade page: entry 1 (A), label gone.
  Click("BUTTON_NEXT_LAYOUT");
  EXPECT_EQ(Shown()->GetShownLayoutName(), a_);
  EXPECT_EQ(label->GetParent(), nullptr);
  EXPECT_EQ(Text("NAMELABEL0"), "Grace");
  EXPECT_EQ(Text("SCORELABEL0"), "5000");

  Click("BUTTON_HIGHSCORE_CLASSIC");
  ASSERT_EQ(Shown(), shell_->GetClassicPage());
  EXPECT_EQ(Shown()->GetShownLayoutName(), b_);
  EXPECT_EQ(Text("NAMELABEL0"), "Linus");
  Click("BUTTON_HIGHSCORE_ARCADE");
  EXPECT_EQ(Shown()->GetShownLayoutName(), a_);
  // A page shown at once by a tab still slides out on "BUTTON_OK".
  ASSERT_TRUE(stage_->Click("BUTTON_OK"));
  stage_->Step(2);
  EXPECT_GT(shell_->GetArcadePage()->GetX(), 24.0f);
  EXPECT_LT(shell_->GetArcadePage()->GetX(), 640.0f);
  stage_->Settle();
  EXPECT_EQ(stage_->log.back().rfind("closed HIGHSCORE_DIALOG", 0), 0u) << stage_->log.back();
}

// A date of any locale's numeric form (day-first "19.12.2026", month-first
// "12/19/2026", ISO "2026-12-19"), whatever its digits, fits its column, and
// the columns stand apart from each other inside the page.
TEST_F(HighScoreDialogTest, DatesOfEveryNumericFormFitTheirColumn) {
  for (ClassicHighScore* e : settings_->GetClassicHighScores()) e->date = "19.12.2026";
  for (ArcadeHighScore* e : settings_->GetArcadeHighScores()) e->date = "19.12.2026";
  Open(0, a_);
  for (int32_t mode : {0, 1}) {
    if (mode == 1) Click("BUTTON_HIGHSCORE_ARCADE");
    HighScorePage* page = Shown();
    ASSERT_NE(page, nullptr);
    dialog_capture::KeepCapture(stage_->target, mode == 0 ? "highscore_classic_dates" : "highscore_arcade_dates");
    EXPECT_EQ(Text("DATELABEL0"), "19.12.2026") << mode;
    SimpleLabel* date = Label("DATELABEL0");
    ASSERT_NE(date, nullptr);
    for (char d = '0'; d <= '9'; ++d) {
      const std::string two(2, d), four(4, d);
      for (const std::string& text : {two + "." + two + "." + four, two + "/" + two + "/" + four,
                                      four + "-" + two + "-" + two}) {
        EXPECT_LE(date->GetFont()->GetTextWidth(text), date->GetWidth()) << mode << " " << text;
      }
    }
    EXPECT_LE(date->GetX() + static_cast<float>(date->GetWidth()), static_cast<float>(page->GetWidth() - 8)) << mode;
    std::vector<SimpleLabel*> row;
    for (const char* column : {"RANKINGLABEL", "NAMELABEL", "SCORELABEL", "LEVELLABEL", "TIMELABEL",
                               "DIFFICULTYLABEL", "DATELABEL"}) {
      if (auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(page, std::string(column) + "0")))
        row.push_back(label);
    }
    std::sort(row.begin(), row.end(), [](SimpleLabel* a, SimpleLabel* b) { return a->GetX() < b->GetX(); });
    for (size_t i = 1; i < row.size(); ++i)
      EXPECT_LE(row[i - 1]->GetX() + static_cast<float>(row[i - 1]->GetWidth()), row[i]->GetX())
          << mode << " " << row[i - 1]->GetName() << " " << row[i]->GetName();
  }
}

// Counts the DIALOG_CLOSED events of the dialogs it listens to.
struct CloseCounter : ComponentListener {
  int32_t closed = 0;
  int32_t HandleComponentEvent(ComponentEvent* event) override {
    if (event->GetSourceType() == DIALOG_EVENT_TYPE && event->GetCode() == DIALOG_CLOSED) ++closed;
    return 0;
  }
};

TEST_F(HighScoreDialogTest, APageClosesOnceHoweverOftenItIsClickedWhileSlidingOut) {
  struct Case {
    const char* what;
    bool afterTabSwitch;
    const char* second;
  };
  const Case cases[] = {
      {"slid in, OK twice", false, "BUTTON_OK"},
      {"after a tab switch, OK twice", true, "BUTTON_OK"},
      {"after a tab switch, OK then the other tab", true, "BUTTON_HIGHSCORE_ARCADE"},
      {"after a tab switch, OK then the clear button", true, "BUTTON_CLEAR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(0, a_);
    if (c.afterTabSwitch) {
      Click("BUTTON_HIGHSCORE_ARCADE");
      Click("BUTTON_HIGHSCORE_CLASSIC");
    }
    HighScorePage* page = Shown();
    ASSERT_EQ(page, shell_->GetClassicPage());
    CloseCounter counter;
    page->AddListener(&counter);
    ASSERT_TRUE(stage_->Click("BUTTON_OK"));
    stage_->Step(2);
    ASSERT_GT(page->GetX(), 24.0f) << "the page slides out";
    ASSERT_TRUE(stage_->Click(c.second));
    stage_->Step(1);
    ASSERT_TRUE(stage_->Click(c.second));
    // Long frames, as when the machine stalls: slides that end close
    // together end in the same update.
    stage_->Step(6, 100);
    stage_->Settle();
    page->RemoveListener(&counter);
    EXPECT_EQ(counter.closed, 1);
    EXPECT_EQ(page->GetAnswer(), "BUTTON_OK");
    EXPECT_EQ(FindComponentByName(page, "CLEAR_DIALOG"), nullptr);
    int32_t shellClosed = 0;
    for (const std::string& line : stage_->log) shellClosed += line.rfind("closed HIGHSCORE_DIALOG", 0) == 0;
    EXPECT_EQ(shellClosed, 1);
    EXPECT_EQ(stage_->GetChildCount(), 0u);
    delete stage_;
    stage_ = nullptr;
  }
}

TEST_F(HighScoreDialogTest, ClearingOnTheClassicPageEmptiesEveryTableOfBothGames) { ClearFrom(0); }
TEST_F(HighScoreDialogTest, ClearingOnTheArcadePageEmptiesEveryTableOfBothGames) { ClearFrom(1); }

}  // namespace
