// The widget test page: a label, a text field, a button, a toggle group, a
// slider and a list box on one page of the test application, driven by
// scripted input through the real frame loop and captured as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TestApplication.h"
#include "engine/app/Entry.h"
#include "engine/app/Logger.h"
#include "engine/app/TestDriver.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/InputContainer.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Slider.h"
#include "engine/gui/Tooltip.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/resources/ResourceManager.h"
#include "platform/ImageDecoder.h"
#include "platform/Window.h"

namespace {

// The resources of the page, from the game's own content.
std::string PageProperties() {
  std::string text = TestProperties();
  const std::string resources =
      "<Surface id=\"IMAGE_BUTTON_OK\"><Image>images/ui/button_ok.png</Image>"
      "<Mask id=\"MASK_BUTTON_OK\">images/ui/button_ok_mask.png</Mask></Surface>\n"
      "<Surface id=\"IMAGE_TOGGLE_CHECKBOX\"><Image>images/ui/checkbox.png</Image>"
      "<Mask id=\"MASK_TOGGLE_CHECKBOX\">images/ui/checkbox_mask.png</Mask></Surface>\n"
      "<Surface id=\"IMAGE_SLIDER_BACKGROUND\"><Image>images/ui/slider_track.png</Image>"
      "<Mask id=\"MASK_SLIDER_BACKGROUND\">images/ui/slider_track_mask.png</Mask></Surface>\n"
      "<Surface id=\"IMAGE_SLIDER_KNOB\"><Image>images/ui/slider_knob.png</Image>"
      "<Mask id=\"MASK_SLIDER_KNOB\">images/ui/slider_knob_mask.png</Mask></Surface>\n"
      "<Surface id=\"IMAGE_FIELD_SMALL\"><Image>images/ui/field_small.png</Image>"
      "<Mask id=\"MASK_FIELD_SMALL\">images/ui/field_small_mask.png</Mask></Surface>\n"
      "<Surface id=\"IMAGE_FONT_TILVARAN_16\"><Image>images/fonts/tilvaran_16.png</Image>"
      "<Mask id=\"MASK_IMAGE_FONT_TILVARAN_16\">images/fonts/tilvaran_16_mask.png</Mask>"
      "</Surface>\n";
  // The font's element, copied from the content set (its characters are
  // Latin-1 bytes).
  std::ifstream in("properties/default.uprop", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string uprop = all.str();
  const std::string::size_type start = uprop.find("<Font id=\"FONT_TILVARAN_16\"");
  const std::string::size_type end = uprop.find("</Font>", start);
  std::string font;
  if (start != std::string::npos && end != std::string::npos) {
    font = uprop.substr(start, end + 7 - start) + "\n";
  }
  text.insert(text.rfind("</Properties>"), resources + font);
  return text;
}

// A list entry: its text, drawn in white, yellow while hovered, on a blue
// box while selected.
class TextItem : public ListBoxItem {
 public:
  TextItem(BitmapFont* font, const std::string& text) {
    label_ = new BoxLabel(font, WRAPSTYLE_NONE, nullptr);
    label_->AddRef();
    label_->SetText(text);
    label_->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
    label_->SetBoxColor(0x2040A0);
    label_->SetBoxAlpha(255);
    label_->SetPadding(0);
    label_->SetBorderVisible(0);
    label_->SetBoxVisible(0);
    label_->SetRelative(1);
    AddChild(label_);
  }
  ~TextItem() override { label_->Release(); }
  void SetOffsetX(int32_t x) override {
    ListBoxItem::SetOffsetX(x);
    label_->SetPosition(static_cast<float>(x), 2.0f);
  }
  void SetSize(int32_t width, int32_t height) override {
    ListBoxItem::SetSize(width, height);
    label_->SetSize(width - 2 * GetOffsetX(), height - 4);
  }
  void HoverOn() override { label_->SetFontColor(0xFFFF40); }
  void HoverOff() override { label_->SetFontColor(0xFFFFFF); }
  void OnSelected() override { label_->SetBoxVisible(1); }
  void OnDeselected() override { label_->SetBoxVisible(0); }

 private:
  BoxLabel* label_;
};

// The page; it shows what its widgets last posted in a status line.
class WidgetPage : public InputContainer {
 public:
  explicit WidgetPage(BitmapFont* font) : font_(font) {
    SetBounds(0.0f, 0.0f, 640, 480);
    SetName("WIDGET_PAGE");
  }
  void Build() {
    Place(MakeLabel("TITLE", "Widget test page", 400, 24), 40, 30);

    auto* fieldBack = new BoxLabel(font_, WRAPSTYLE_NONE, nullptr);
    fieldBack->SetSize(200, 24);
    fieldBack->SetPadding(0);
    fieldBack->SetBoxColor(0x101820);
    fieldBack->SetBorderColor(0xC0C0C0);
    fieldBack->SetBoxAlpha(255);
    Place(fieldBack, 40, 72);
    auto* input = new InputLabel(font_, 0, nullptr);
    input->SetName("NAME_FIELD");
    input->SetSize(190, 20);
    input->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
    input->SetMaxLength(12);
    Place(input, 45, 74);

    Graphic* ok = GetImage("IMAGE_BUTTON_OK");
    auto* button = new Button(ok, 0, 0, Width(ok), Height(ok) / 4, 0);
    button->SetName("OK_BUTTON");
    Place(button, 40, 110);

    Graphic* check = GetImage("IMAGE_TOGGLE_CHECKBOX");
    auto* group = new ToggleButtonGroup();
    group->AddRef();
    for (int i = 0; i < 3; ++i) {
      auto* toggle = new ToggleButton(check, 0, 0, Width(check), Height(check) / 6, 0);
      toggle->SetName("TOGGLE_" + std::to_string(i));
      Place(toggle, 40 + 30 * i, 160);
      toggle->JoinGroup(group);
      if (i == 0) toggle->SetToggleButtonOn(1);
    }
    group->Release();

    Graphic* track = GetImage("IMAGE_SLIDER_BACKGROUND");
    Place(new Image(track, 0, 0, 0, 0, 1, IMAGESTRIP_DIRECTION_VERT), 40, 200);
    Graphic* knobImage = GetImage("IMAGE_SLIDER_KNOB");
    auto* knob = new Button(knobImage, 0, 0, Width(knobImage), Height(knobImage) / 4, 0);
    knob->SetName("VOLUME!");
    auto* slider = new Slider(knob, 0.0f, 0.0f, 200, 20, SLIDER_DIRECTION_LEFT_RIGHT);
    slider->SetName("VOLUME");
    Place(slider, 40, 200);
    slider->SetFraction(0.25f);

    auto* list = new ListBox();
    list->SetName("PROFILES");
    list->SetSize(220, 90);
    list->SetItemHeight(26);
    list->SetItemOffsetX(6);
    for (const char* name : {"Ada", "Grace", "Linus"}) list->AddItem(new TextItem(font_, name));
    Place(list, 40, 240);

    status_ = MakeLabel("STATUS", "Nothing happened yet", 560, 24);
    Place(status_, 40, 420);
  }

  // The page hears its children's events (it listens to every child it
  // registered for input); it passes them on as an InputContainer does.
  int32_t HandleComponentEvent(ComponentEvent* event) override {
    InputContainer::HandleComponentEvent(event);
    auto* source = dynamic_cast<Component*>(event->GetSource());
    const std::string name = source != nullptr ? source->GetName() : "?";
    std::string what;
    switch (event->GetCode()) {
      case GUI_EVENT_CLICK:
        what = "clicked " + name;
        break;
      case GUI_EVENT_TEXT_CHANGED:
        what = "typed " + dynamic_cast<InputLabel*>(source)->GetText();
        break;
      case GUI_EVENT_SLIDER_CHANGED:
        what = "volume " + std::to_string(static_cast<int>(
                               dynamic_cast<Slider*>(source)->GetFraction() * 100.0f + 0.5f));
        break;
      case GUI_EVENT_ITEM_SELECTED:
        what = "selected an item of " + name;
        break;
      default:
        return 0;
    }
    PageLog().push_back(what);
    if (status_ != nullptr) status_->SetText(what);
    return 0;
  }

  static std::vector<std::string>& PageLog() {
    static std::vector<std::string> log;
    return log;
  }

 private:
  template <class T>
  void Place(T* component, int32_t x, int32_t y) {
    component->SetPosition(static_cast<float>(x), static_cast<float>(y));
    AddAt(component, POS_ABSOLUTE);
  }
  static int32_t Width(Graphic* g) { return g != nullptr ? g->GetWidth() : 0; }
  static int32_t Height(Graphic* g) { return g != nullptr ? g->GetHeight() : 0; }
  SimpleLabel* MakeLabel(const std::string& name, const std::string& text, int32_t w, int32_t h) {
    auto* label = new SimpleLabel(font_, WRAPSTYLE_WORDWRAP, nullptr);
    label->SetName(name);
    label->SetSize(w, h);
    label->SetText(text);
    label->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
    label->SetShadowActive(1);
    return label;
  }

  BitmapFont* font_;
  SimpleLabel* status_ = nullptr;
};

class PageScene : public Scene {
 public:
  // The page, and above it the tooltips of its button.
  PageScene(Application* app, WidgetPage* page, BitmapFont* font)
      : Scene(app, "SCENE_WIDGETS"), page_(page) {
    AddChild(page);
    auto* tooltips = new TooltipManager(new Tooltip(font));
    if (auto* button = dynamic_cast<Button*>(FindComponentByName(page, "OK_BUTTON"))) {
      button->SetTooltipText("Confirms the page");
      tooltips->AddRegion(button);
    }
    AddChild(tooltips);
  }
  void DrawSelf(Graphic* target, const FrameInfo&) override {
    FillRect(*target->GetSurface(), 0, 0, 640, 480, 0x203040);
  }
  void OnEnter() override { page_->RegisterInput(); }

 private:
  WidgetPage* page_;
};

struct PageExit {
  int code;
};
[[noreturn]] void ThrowPageExit(int code) { throw PageExit{code}; }
void IgnoreReport(uint8_t, const char*, uint8_t) {}

}  // namespace

TEST(GuiPageTest, WidgetsFollowScriptedInput) {
  const std::filesystem::path runFolder = std::filesystem::current_path().parent_path() / "run";
  if (!std::filesystem::exists(runFolder / "images" / "ui" / "button_ok.png")) {
    GTEST_SKIP() << "the content set is not built";
  }
  AppFixture fx;
  // The fake clock moves with every read, so that start-up's timing loops end.
  fx.fake->advancePerRead = 1;
  std::filesystem::create_symlink(runFolder / "images", std::filesystem::path(fx.dir) / "images");
  std::filesystem::create_directories(std::filesystem::path(fx.dir) / "properties");
  std::filesystem::copy_file(runFolder / "properties" / "default.uprop",
                             std::filesystem::path(fx.dir) / "properties" / "default.uprop");
  auto* app = new TestApplication(PageProperties());
  WidgetPage* page = nullptr;
  app->onStart = [&page](TestApplication* a) {
    ResourceManager* resources = GetResourceManager();
    while (!resources->IsLoadingDone()) resources->LoadStep();
    page = new WidgetPage(GetFont("FONT_TILVARAN_16"));
    page->Build();
    auto* scene = new PageScene(a, page, GetFont("FONT_TILVARAN_16"));
    a->AddScene(scene);
    a->SetScene(scene);
  };
  SetApplication(app);
  const std::string script =
      "@3 capture widgets_start\n"
      "@4 move 60 120\n@5 down 60 120\n@6 up 60 120\n"
      "@7 move 50 84\n@8 down 50 84\n@9 up 50 84\n"
      "@10 char A\n@11 char d\n@12 char a\n"
      "@13 move 80 170\n@14 down 80 170\n@15 up 80 170\n"
      "@16 move 90 210\n@17 down 90 210\n@18 move 190 210\n@19 up 190 210\n"
      "@20 move 70 275\n@21 down 70 275\n@22 up 70 275\n"
      "@24 capture widgets_done\n"
      "@25 move 60 120\n"
      "@62 capture widgets_tooltip\n"
      "@63 quit\n";
  WidgetPage::PageLog().clear();
  const std::string scriptPath = fx.dir + "/widgets.txt";
  std::ofstream(scriptPath) << script;
  setenv("TILVARAN_SCRIPT", scriptPath.c_str(), 1);
  setenv("TILVARAN_CAPTURE", fx.dir.c_str(), 1);
  setenv("TILVARAN_FIXED_STEP", "1", 1);
  TestDriver::ConfigureFromEnvironment();
  unsetenv("TILVARAN_SCRIPT");
  SetExitFunction(ThrowPageExit);
  SetDebugReportFunction(IgnoreReport);
  int result = -100;
  try {
    result = RunApplication(platform::GetModuleHandleA(nullptr));
  } catch (const PageExit& exit) {
    result = 1000 + exit.code;
  }
  SetExitFunction(nullptr);
  SetDebugReportFunction(nullptr);
  unsetenv("TILVARAN_CAPTURE");
  unsetenv("TILVARAN_FIXED_STEP");
  TestDriver::ConfigureFromEnvironment();
  EXPECT_EQ(result, 0) << GetLogger()->GetText();
  EXPECT_TRUE(std::filesystem::exists(fx.dir + "/widgets_start.png"));
  EXPECT_TRUE(std::filesystem::exists(fx.dir + "/widgets_done.png"));
  const std::vector<std::string> expected = {
      "clicked OK_BUTTON", "typed A",         "typed Ad", "typed Ada", "clicked TOGGLE_1",
      "volume 75",         "selected an item of PROFILES"};
  EXPECT_EQ(WidgetPage::PageLog(), expected);
  // The captures show the changes: the knob moved from a quarter to three
  // quarters of the track, and the selected entry has its box.
  platform::DecodedImage start;
  platform::DecodedImage done;
  std::string error;
  auto decode = [&error](const std::string& path, platform::DecodedImage& picture) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), picture, error);
  };
  ASSERT_TRUE(decode(fx.dir + "/widgets_start.png", start)) << error;
  ASSERT_TRUE(decode(fx.dir + "/widgets_done.png", done)) << error;
  auto at = [](const platform::DecodedImage& picture, int x, int y) {
    return picture.pixels[static_cast<size_t>(y * picture.width + x)] & 0xFFFFFFu;
  };
  EXPECT_NE(at(start, 90, 210), at(done, 90, 210));
  EXPECT_NE(at(start, 190, 210), at(done, 190, 210));
  // Colours within the display's 16-bit rounding.
  auto near = [](uint32_t colour, uint32_t expected) {
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((colour >> shift) & 0xFF);
      const int b = static_cast<int>((expected >> shift) & 0xFF);
      if (a - b > 8 || b - a > 8) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(at(start, 150, 278), 0x203040u)) << std::hex << at(start, 150, 278);
  EXPECT_TRUE(near(at(done, 150, 278), 0x2040A0u)) << std::hex << at(done, 150, 278);
  // After resting over the button for more than half a second its tooltip
  // shows: a yellow box (alpha 200 over the page) with a black border. Below
  // the mouse it would cover the toggles, above it the text field, so it
  // stands right of the button.
  platform::DecodedImage tooltip;
  ASSERT_TRUE(decode(fx.dir + "/widgets_tooltip.png", tooltip)) << error;
  EXPECT_TRUE(near(at(done, 146, 114), 0x203040u)) << std::hex << at(done, 146, 114);
  EXPECT_TRUE(near(at(tooltip, 144, 112), 0x000000u)) << std::hex << at(tooltip, 144, 112);
  EXPECT_TRUE(near(at(tooltip, 146, 114), 0xCED008u)) << std::hex << at(tooltip, 146, 114);
  EXPECT_TRUE(near(at(tooltip, 62, 142), 0x203040u)) << std::hex << at(tooltip, 62, 142);
  if (const char* keep = std::getenv("TILVARAN_KEEP_CAPTURES")) {
    for (const char* name : {"widgets_start.png", "widgets_done.png", "widgets_tooltip.png"}) {
      std::filesystem::copy_file(fx.dir + "/" + name, std::string(keep) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}
