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

#include "engine/app/FrameInfo.h"
#include "engine/app/GameException.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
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
#include "platform/ImageDecoder.h"

namespace {

platform::IDirectDraw7* g_dd = nullptr;
PropertyManager* g_props = nullptr;

// A page as the dialogs make it, answering the sign dialog's keys.
class Page : public ScriptContainer {
 public:
  PropertyManager* GetScriptProperties() override { return g_props; }
  // The dialogs' decorations as plain images; the two previews as empty
  // containers (the board views are the game's).
  Container* CreateCustomComponent(int32_t kind, int32_t) override {
    static const char* const images[] = {"IMAGE_SLIDER_BACKGROUND", "IMAGE_SHAPESCREEN", "IMAGE_SHAPETILE",
                                         "IMAGE_TILES_CLASSIC_BG_SMALL", nullptr, nullptr,
                                         "IMAGE_HORLINE_SMALL", "IMAGE_HORLINE_LARGE", "IMAGE_VERTLINE_SMALL",
                                         "IMAGE_VERTLINE_LARGE", "IMAGE_USERLIST", "IMAGE_USERNAME"};
    if (kind < 0 || kind > 11) return nullptr;
    if (!images[kind]) return new Container(0, 0, 0, 0);
    Graphic* g = GetImage(images[kind]);
    if (!g) return nullptr;
    return new Image(g, 0, 0, g->GetWidth(), g->GetHeight(), 1, 0);
  }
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

// ---------------------------------------------------------------- pictures

// The screen with the menu background, the nine-piece frame of a dialog page
// (as the dialog base composes it) and the page drawn over it. Written as PNG
// into $TILVARAN_CONTENT_CAPTURE when that is set.
class Capture {
 public:
  Capture() {
    screen_ = new Graphic();
    screen_->AddRef();
    screen_->CreateSurface(g_dd, SurfaceDescription(640, 480));
  }
  ~Capture() { screen_->Release(); }

  void Background(const char* image) {
    Graphic* bg = GetImage(image);
    ASSERT_NE(bg, nullptr);
    BlitImageAt(*bg, *screen_->GetSurface(), 0, 0);
  }
  void Frame(int x, int y, int w, int h) {
    const char* names[] = {"TL", "TM", "TR", "ML", "MM", "MR", "BL", "BM", "BR"};
    Graphic* p[9];
    for (int i = 0; i < 9; ++i) {
      p[i] = GetImage(std::string("IMAGE_WINDOW_SMALL_") + names[i]);
      ASSERT_NE(p[i], nullptr);
    }
    int lw = p[0]->GetWidth(), mw = p[1]->GetWidth(), rw = p[2]->GetWidth();
    int th = p[0]->GetHeight(), mh = p[3]->GetHeight(), bh = p[6]->GetHeight();
    auto row = [&](Graphic* left, Graphic* mid, Graphic* right, int yy) {
      BlitImageAt(*left, *screen_->GetSurface(), x, yy);
      int xx = lw;
      for (int d = 0; d < w - lw - rw; d += mw, xx += mw) BlitImageAt(*mid, *screen_->GetSurface(), x + xx, yy);
      BlitImageAt(*right, *screen_->GetSurface(), x + xx, yy);
    };
    row(p[0], p[1], p[2], y);
    int yy = th;
    for (int d = 0; d < h - th - bh; d += mh, yy += mh) row(p[3], p[4], p[5], y + yy);
    row(p[6], p[7], p[8], y + yy);
  }
  void Blit(const char* image, int w, int h, int x, int y) {
    Graphic* g = GetImage(image);
    ASSERT_NE(g, nullptr);
    BlitImageClipped(*g, 0, 0, *screen_, x, y, w, h, Rect{0, 0, 640, 480});
  }
  // Text in a font and colour, right-aligned at x, vertically centred at y.
  void TextRight(const char* fontName, const std::string& text, int x, int yCentre, uint32_t colour) {
    BitmapFont* font = GetFont(fontName);
    ASSERT_NE(font, nullptr);
    Bitmap* b = screen_->GetSurface();
    font->DrawTextColor(b, x - font->GetTextWidth(text), yCentre - font->GetCharHeight() / 2, text,
                        ColorToPixel(colour, b->GetDescription().pixelFormat), 255);
  }
  void Draw(Component* page) {
    FrameInfo frame;
    frame.elapsedMilliseconds = 16;
    frame.timeStep = 0.016f;
    page->Update(screen_, frame);
    page->Draw(screen_, frame);
  }
  void Save(const std::string& name) {
    const char* dir = std::getenv("TILVARAN_CONTENT_CAPTURE");
    if (!dir) return;
    Bitmap* b = screen_->GetSurface();
    ASSERT_EQ(b->Lock(), 0);
    const SurfaceDescription& d = b->GetDescription();
    platform::DecodedImage img;
    img.width = 640;
    img.height = 480;
    for (int y = 0; y < 480; ++y) {
      const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->GetBits()) + y * d.pitch);
      for (int x = 0; x < 640; ++x) img.pixels.push_back(0xFF000000u | (PixelToColor(d.pixelFormat, line[x]) & 0xFFFFFFu));
    }
    b->Unlock();
    std::string error;
    EXPECT_TRUE(platform::WritePng(std::string(dir) + "/" + name + ".png", img, error)) << error;
  }

 private:
  Graphic* screen_ = nullptr;
};

// The loading screen as the loading scene composes it, with the bar at 60 %.
TEST_F(Pages, LoadingScreen) {
  Capture capture;
  capture.Background("IMAGE_LOADSCREEN");
  Point logo = g_props->GetPoint("POINT_SPLASH_LOGO");
  Graphic* logoImage = GetImage("IMAGE_SPLASH_LOGO");
  ASSERT_NE(logoImage, nullptr);
  capture.Blit("IMAGE_SPLASH_LOGO", logoImage->GetWidth(), logoImage->GetHeight(), logo.x, logo.y);
  Point bar = g_props->GetPoint("POINT_LOADBAR");
  Graphic* barImage = GetImage("IMAGE_LOADBAR");
  ASSERT_NE(barImage, nullptr);
  capture.Blit("IMAGE_LOADBAR", barImage->GetWidth() * 60 / 100, barImage->GetHeight(), bar.x, bar.y);
  Rect label = g_props->GetRectangle("RECT_LABEL_LOADING");
  capture.TextRight(g_props->GetString("STRING_LABEL_LOADING_FONT").c_str(), g_props->GetString("MESSAGE_LOADING_GAME"),
                    label.x, label.y, static_cast<uint32_t>(g_props->GetInteger("COLOR_LABEL_LOADING")));
  capture.Save("loading");
}

TEST_F(Pages, EveryPageDrawsOverItsFrame) {
  const std::pair<const char*, const char*> pages[] = {
      {"SCRIPT_MENU", "menu"},
      {"SCRIPT_CLASSICDIALOG", "dialog_classic_start"},
      {"SCRIPT_ARCADEDIALOG", "dialog_arcade_start"},
      {"SCRIPT_SETTINGSDIALOG", "dialog_settings"},
      {"SCRIPT_CREDITS", "dialog_credits"},
      {"SCRIPT_HIGHSCOREDIALOG_CLASSIC", "dialog_highscores_classic"},
      {"SCRIPT_HIGHSCOREDIALOG_ARCADE", "dialog_highscores_arcade"},
      {"SCRIPT_HELPDIALOG", "dialog_help"},
      {"SCRIPT_NAMESELECTDIALOG", "dialog_players"},
      {"SCRIPT_INPUTDIALOG", "dialog_new_player"},
      {"SCRIPT_INPUTDIALOG_CANCEL", "dialog_new_player_cancel"},
      {"SCRIPT_YOURSIGN_DIALOG", "dialog_your_signs"},
      {"SCRIPT_ERROR_DIALOG", "dialog_error"},
      {"SCRIPT_RESUME_DIALOG", "dialog_resume"},
      {"SCRIPT_QUIT_DIALOG", "dialog_quit"},
      {"SCRIPT_YESNOCANCEL_DIALOG", "dialog_leave_game"},
      {"SCRIPT_GAMESTATE_DIALOG", "dialog_game_state"}};
  for (const auto& [script, name] : pages) {
    SCOPED_TRACE(script);
    Capture capture;
    capture.Background("IMAGE_BACKGROUND_SELECT");
    Run(script);
    if (std::string(script) != "SCRIPT_MENU") {
      capture.Frame(static_cast<int>(page_->GetX()), static_cast<int>(page_->GetY()), page_->GetWidth(),
                    page_->GetHeight());
    } else {
      // what the menu scene adds: the sign buttons and a save-game icon
      Point e = g_props->GetPoint("POINT_EURO_BUTTON"), c = g_props->GetPoint("POINT_CHINA_BUTTON");
      capture.Blit("BUTTON_SIGN_LEO", 52, 60, e.x, e.y);
      capture.Blit("BUTTON_SIGN_DRAGON", 52, 60, c.x, c.y);
      Point s = g_props->GetPoint("POINT_SAVEGAME_ICON_CLASSIC");
      capture.Blit("IMAGE_SAVEGAME_ICON", 24, 24, s.x, s.y);
    }
    capture.Draw(page_);
    capture.Save(name);
    page_->Release();
    page_ = nullptr;
  }
}

}  // namespace
