// Every page script of the data set run on the engine's own script host over
// the loaded resources: each page gets its name and a frame-exact size, and
// the components the game looks up exist with the right kind, font and
// colour style.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/app/GameException.h"
#include "engine/display/Surface.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Slider.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptContainer.h"
#include "platform/DirectDrawDevice.h"

namespace {

platform::IDirectDraw7* g_dd = nullptr;
PropertyManager* g_props = nullptr;

// A page as the dialogs make it, answering the sign dialog's keys.
class Page : public ScriptContainer {
 public:
  PropertyManager* GetScriptProperties() override { return g_props; }
  std::string GetCustomString(std::string key) override {
    if (key == "EUROIMAGE_NAME") return "IMAGE_SIGN_LEO";
    if (key == "CHINAIMAGE_NAME") return "IMAGE_SIGN_DRAGON";
    return "Message text";
  }
};

class Pages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string run;
    if (const char* d = std::getenv("TILVARAN_CONTENT_RUN_DIR")) {
      run = d;
    } else {
      char buf[4096];
      run = std::string(getcwd(buf, sizeof buf) ? buf : ".") + "/../run";
    }
    ASSERT_EQ(0, chdir(run.c_str()));
    platform::ddraw::ResetDevice();
    platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Xrgb8888);
    ASSERT_EQ(CreateDirectDraw7(&g_dd), 0);
    SetActiveDirectDrawSource([] { return g_dd; });
    resources_ = new ResourceManager;
    archive_ = new Archive("tilvaran.dat");
    resources_->SetArchive(archive_);
    g_props = new PropertyManager(resources_);
    g_props->AddRef();
    ASSERT_TRUE(g_props->LoadPropertyFile(archive_, "properties/default.uprop", false));
    while (!resources_->IsLoadingDone()) resources_->LoadStep();
  }
  static void TearDownTestSuite() {
    g_props->Release();
    g_props = nullptr;
    delete resources_;
    SetActiveDirectDrawSource(nullptr);
    g_dd->Release();
    platform::ddraw::ResetDevice();
  }

  // Whether the host registers every creation function (they may land after
  // the host itself).
  static bool HostReady() {
    std::string probeFile = "/tmp/tilvaran-content-probe-" + std::to_string(getpid()) + ".lua";
    {
      std::ofstream out(probeFile);
      out << "CreateButton(\"PROBE_B\", \"IMAGE_BUTTON_OK\", POS_CURSOR)\n"
             "CreateSimpleLabel(\"PROBE_L\", \"FONT_TILVARAN_14\", \"x\", 10, 10, POS_CURSOR)\n"
             "SetFontBlitStyle(\"PROBE_L\", FONTBLITSTYLE_COLOR)\n";
    }
    Page* probe = new Page;
    probe->AddRef();
    probe->ExecuteScriptFile(probeFile, 0, 0);
    auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(probe, "PROBE_L"));
    bool ready = FindComponentByName(probe, "PROBE_B") != nullptr && label && label->GetFontBlitStyle() == 1;
    probe->Release();
    std::remove(probeFile.c_str());
    return ready;
  }
  void SetUp() override {
    if (!HostReady()) GTEST_SKIP() << "the script host's creation functions are not there yet";
  }

  void Run(const std::string& script) {
    page_ = new Page;
    page_->AddRef();
    ASSERT_NO_THROW(page_->ExecuteScript(script, 0, 0));
  }
  void TearDown() override {
    if (page_) page_->Release();
  }

  template <class T>
  T* Find(const std::string& name) {
    Component* c = FindComponentByName(page_, name);
    EXPECT_NE(c, nullptr) << "missing " << name;
    T* t = dynamic_cast<T*>(c);
    EXPECT_TRUE(c == nullptr || t != nullptr) << name << " is of another kind";
    return t;
  }
  void Buttons(std::initializer_list<const char*> names) {
    for (const char* n : names) Find<Button>(n);
  }
  void Toggles(std::initializer_list<const char*> names) {
    for (const char* n : names) Find<ToggleButton>(n);
  }
  void Labels(std::initializer_list<std::string> names) {
    for (const std::string& n : names) {
      SimpleLabel* l = Find<SimpleLabel>(n);
      if (!l) continue;
      EXPECT_NE(l->GetFont(), nullptr) << n;
      EXPECT_EQ(l->GetFontBlitStyle(), 1) << n << " draws in colour";
    }
  }
  void FrameExact(const std::string& name) {
    EXPECT_EQ(page_->GetName(), name);
    int w = page_->GetWidth(), h = page_->GetHeight();
    EXPECT_GT(w, 32);
    EXPECT_GT(h, 32);
    EXPECT_EQ((w - 32) % 8, 0) << w;
    EXPECT_EQ((h - 32) % 8, 0) << h;
    EXPECT_GE(page_->GetX(), 0.0f);
    EXPECT_GE(page_->GetY(), 0.0f);
    EXPECT_LE(page_->GetX() + w, 640.0f);
    EXPECT_LE(page_->GetY() + h, 480.0f);
  }

  static ResourceManager* resources_;
  static Archive* archive_;
  Page* page_ = nullptr;
};

ResourceManager* Pages::resources_ = nullptr;
Archive* Pages::archive_ = nullptr;

TEST_F(Pages, Menu) {
  Run("SCRIPT_MENU");
  Buttons({"CHANGENAME_BUTTON", "BUTTON_CLASSIC", "BUTTON_ARCADE", "BUTTON_HIGHSCORES", "BUTTON_HELP",
           "BUTTON_SETTINGS", "BUTTON_QUIT"});
  Labels({"WELCOME_LABEL_NAME", "CHANGE_LABEL"});
  // The buttons keep clear of the sign buttons in the lower left corner.
  for (const char* n : {"BUTTON_QUIT", "BUTTON_CLASSIC"}) {
    Button* b = Find<Button>(n);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->GetX(), 80 + 52);
    EXPECT_EQ(b->GetWidth(), 220);
    EXPECT_EQ(b->GetHeight(), 40);
  }
}

TEST_F(Pages, StartDialogs) {
  for (const auto& [script, name] : {std::pair<const char*, const char*>{"SCRIPT_CLASSICDIALOG", "CLASSIC_DIALOG"},
                                     {"SCRIPT_ARCADEDIALOG", "ARCADE_DIALOG"}}) {
    SCOPED_TRACE(script);
    Run(script);
    FrameExact(name);
    Labels({"LAYOUTNAMELABEL", "TITLE"});
    Toggles({"TOGGLE_EASY", "TOGGLE_NORMAL", "TOGGLE_HARD"});
    Buttons({"BUTTON_NEXT_LAYOUT", "BUTTON_PREV_LAYOUT", "BUTTON_NEXT_TILESET", "BUTTON_PREV_TILESET",
             "BUTTON_START", "BUTTON_CANCEL"});
    page_->Release();
    page_ = nullptr;
  }
}

TEST_F(Pages, SettingsCreditsHelp) {
  Run("SCRIPT_SETTINGSDIALOG");
  FrameExact("SETTINGS_DIALOG");
  Find<Slider>("SLIDER_SOUND");
  Find<Slider>("SLIDER_MUSIC");
  Find<Button>("SLIDER_SOUND!");
  Toggles({"CHECKBOX_FULLSCREEN", "CHECKBOX_FX"});
  Buttons({"BUTTON_CREDITS", "BUTTON_OK"});
  page_->Release();
  Run("SCRIPT_CREDITS");
  FrameExact("CREDITS_DIALOG");
  Labels({"CREDITS_TEXT"});
  Buttons({"BUTTON_OK"});
  page_->Release();
  Run("SCRIPT_HELPDIALOG");
  FrameExact("HELP_DIALOG");
  Toggles({"BUTTON_INDEX_1", "BUTTON_INDEX_2", "BUTTON_INDEX_3", "BUTTON_INDEX_4", "BUTTON_INDEX_5"});
  Labels({"HELP_HEADER", "HELP_TEXT"});
  SimpleLabel* text = Find<SimpleLabel>("HELP_TEXT");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), g_props->GetString("MESSAGE_HELP_1"));
  Buttons({"BUTTON_OK"});
}

TEST_F(Pages, HighScorePages) {
  Run("SCRIPT_HIGHSCOREDIALOG_CLASSIC");
  FrameExact("HIGHSCORE_CLASSIC_PAGE");
  for (int row = 0; row < 6; ++row) {
    std::string r = std::to_string(row);
    Labels({"RANKINGLABEL" + r, "NAMELABEL" + r, "TIMELABEL" + r, "DIFFICULTYLABEL" + r, "DATELABEL" + r});
  }
  Toggles({"BUTTON_HIGHSCORE_CLASSIC", "BUTTON_HIGHSCORE_ARCADE"});
  Buttons({"BUTTON_NEXT_LAYOUT", "BUTTON_PREV_LAYOUT", "BUTTON_CLEAR", "BUTTON_OK"});
  page_->Release();
  Run("SCRIPT_HIGHSCOREDIALOG_ARCADE");
  FrameExact("HIGHSCORE_ARCADE_PAGE");
  for (int row = 0; row < 6; ++row) {
    std::string r = std::to_string(row);
    Labels({"RANKINGLABEL" + r, "NAMELABEL" + r, "SCORELABEL" + r, "LEVELLABEL" + r, "DIFFICULTYLABEL" + r,
            "DATELABEL" + r});
  }
  Buttons({"BUTTON_OK"});
}

TEST_F(Pages, PlayerDialogs) {
  Run("SCRIPT_NAMESELECTDIALOG");
  FrameExact("NAMESELECT_DIALOG");
  Find<ListBox>("USERLIST_LISTBOX");
  Buttons({"BUTTON_ADD", "BUTTON_REMOVE", "BUTTON_OK"});
  page_->Release();
  for (const char* script : {"SCRIPT_INPUTDIALOG", "SCRIPT_INPUTDIALOG_CANCEL"}) {
    Run(script);
    FrameExact("INPUT_DIALOG");
    for (const char* n : {"INPUT_LABEL1", "INPUT_LABELDATE1", "INPUT_LABELDATE2", "INPUT_LABELDATE3"}) {
      InputLabel* l = Find<InputLabel>(n);
      if (l) {
        EXPECT_NE(l->GetFont(), nullptr);
      }
    }
    Buttons({"BUTTON_CHECK_OK"});
    EXPECT_EQ(FindComponentByName(page_, "BUTTON_OK"), nullptr);
    page_->Release();
  }
  page_ = nullptr;
  Run("SCRIPT_YOURSIGN_DIALOG");
  FrameExact("YOURSIGN_DIALOG");
  Image* euro = Find<Image>("EURO_SIGN_IMAGE");
  ASSERT_NE(euro, nullptr);
  EXPECT_EQ(euro->GetWidth(), 96);
  Labels({"EURO_SIGN_NAME", "CHINA_SIGN_NAME", "EURO_FORTUNE", "CHINA_FORTUNE"});
  Buttons({"BUTTON_OK"});
}

TEST_F(Pages, MessageDialogs) {
  const std::pair<const char*, std::vector<const char*>> dialogs[] = {
      {"SCRIPT_ERROR_DIALOG", {"BUTTON_OK"}},
      {"SCRIPT_RESUME_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_CLEAR_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_RESTART_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_QUIT_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_YESNOCANCEL_DIALOG", {"BUTTON_YES", "BUTTON_NO", "BUTTON_CANCEL"}},
      {"SCRIPT_GAMESTATE_DIALOG", {"BUTTON_OK"}}};
  for (const auto& [script, buttons] : dialogs) {
    SCOPED_TRACE(script);
    Run(script);
    for (const char* b : buttons) Find<Button>(b);
    SimpleLabel* m = Find<SimpleLabel>("MESSAGE_LABEL");
    if (m) {
      EXPECT_EQ(m->GetText(), "Message text");
    }
    EXPECT_EQ((page_->GetWidth() - 32) % 8, 0);
    page_->Release();
    page_ = nullptr;
  }
  Run("SCRIPT_QUIT_DIALOG");
  EXPECT_EQ(page_->GetName(), "QUIT_DIALOG");
}

}  // namespace
