// The whole program on a scripted page: the engine starts headless (SDL's
// dummy driver, the fixed frame step), a scene shows a page whose Lua script
// builds a small menu (labels, two buttons, a slider, a list box), and the
// scripted mouse input of the test driver clicks through it. The page's
// listener writes what it hears to events.txt; the quit button closes the
// program, which then ends with 0.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/app/Scene.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/ListBox.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptContainer.h"

namespace {

namespace fs = std::filesystem;

const char kMenuScript[] = R"(-- A small menu laid out with the cursor.
SetName("TEST_MENU")
SetSize("TEST_MENU", 640, 480)
SetCursor(100, 100, 0, 0)
SetVerticalSpace(10)
CreateSimpleLabel("TITLE", "FONT_NONE", GetString("STRING_TITLE"), 200, 20, POS_CURSOR)
CreateButton("BUTTON_PLAY", "IMAGE_TEST_BUTTON", POS_BELOW_LEFT)
CreateButton("BUTTON_QUIT", "IMAGE_TEST_BUTTON", POS_BELOW_LEFT)
CreateSimpleLabel("VOLUME_LABEL", "FONT_NONE", "Volume", 200, 20, POS_BELOW_LEFT)
CreateSlider("VOLUME", "IMAGE_TEST_KNOB", 200, 20, SLIDER_DIRECTION_LEFT_RIGHT, POS_BELOW_LEFT)
CreateListBox("LIST", POS_BELOW_LEFT)
SetSize("LIST", 200, 60)
SetItemHeight("LIST", 20)
)";

std::string Properties() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<Properties xsi:noNamespaceSchemaLocation=\"http://www.tilvaran.example/xml/"
      "clientproperties.xsd\" version=\"1.0\" language=\"en\" country=\"US\" "
      "lookandfeel=\"NORMAL\">\n"
      "<Integer id=\"RES_GAME_ID\">78</Integer>\n"
      "<String id=\"RES_REGISTRY_ROOT\">Software\\\\Test\\\\Script Menu\\\\</String>\n"
      "<String id=\"STRING_TITLE\">Test menu</String>\n"
      "<ArrayString id=\"RES_HELP_TEXT\"><String>Hint</String><String>Full screen</String>"
      "</ArrayString>\n"
      "<ArrayString id=\"RES_INCORRECT_DIRECTX\"><String>Graphics</String><String>Too old"
      "</String></ArrayString>\n"
      "<ArrayString id=\"RES_KOLVANEGS_SETTINGS\">";
  for (int i = 0; i < 35; ++i) text += "<String>text " + std::to_string(i) + "</String>";
  return text + "</ArrayString>\n</Properties>\n";
}

void AppendEvent(const std::string& line) {
  std::ofstream("events.txt", std::ios::app) << line << "\n";
}

// The scene that shows the scripted page and listens to it.
class MenuScene : public Scene {
 public:
  explicit MenuScene(Application* app) : Scene(app, "SCENE_TEST_MENU") {
    page_ = new ScriptContainer();
    AddChild(page_);
    page_->ExecuteScript("SCRIPT_TEST_MENU", 0, 0);
    if (ListBox* list = dynamic_cast<ListBox*>(FindComponentByName(page_, "LIST"))) {
      for (int i = 0; i < 3; ++i) list->AddItem(new ListBoxItem());
    }
    page_->AddListener(this);
    page_->RegisterInput();
  }
  int32_t HandleComponentEvent(ComponentEvent* event) override {
    const std::string source = event->GetSource() ? event->GetSource()->GetName() : "";
    switch (event->GetCode()) {
      case GUI_EVENT_CLICK:
        AppendEvent("click " + source);
        if (source == "BUTTON_QUIT") GetApplication()->Close();
        break;
      case GUI_EVENT_SLIDER_CHANGED: AppendEvent("slider " + source); break;
      case GUI_EVENT_ITEM_SELECTED: AppendEvent("selected " + source); break;
      default: break;
    }
    return 0;
  }

 private:
  ScriptContainer* page_;
};

class MenuApplication : public Application {
 public:
  MenuApplication()
      : Application(1, "Script Menu", "1.1.0", "Script Menu Test " + std::to_string(getpid()), 60,
                    2000) {}
  platform::HRESULT Init() override {
    CreateResources();
    PropertyManager* store = new PropertyManager(GetResourceManager());
    store->ParseProperties(Properties());
    SetProperties(store);
    GetRegistrySettings()->SetKeyPath(store->GetString("RES_REGISTRY_ROOT"));
    return 0;
  }
  platform::HRESULT Start() override {
    ResourceManager* resources = GetResourceManager();
    AddImage(resources, "IMAGE_TEST_BUTTON", 80, 80, 0x3060C0);
    AddImage(resources, "IMAGE_TEST_KNOB", 16, 80, 0xE0C020);
    ScriptText* script = new ScriptText();
    script->Allocate(static_cast<uint32_t>(std::strlen(kMenuScript)));
    std::memcpy(script->GetData(), kMenuScript, std::strlen(kMenuScript));
    resources->Scripts().Insert("SCRIPT_TEST_MENU", script);
    Scene* scene = new MenuScene(this);
    AddScene(scene);
    SetScene(scene);
    return 0;
  }

 private:
  void AddImage(ResourceManager* resources, const std::string& name, uint32_t width,
                uint32_t height, uint32_t color) {
    Graphic* graphic = new Graphic();
    graphic->AddRef();
    graphic->CreateSurface(GetDisplay()->GetDirectDraw(), SurfaceDescription(width, height));
    if (graphic->GetSurface() != nullptr)
      FillRect(*graphic->GetSurface(), 0, 0, static_cast<int32_t>(width),
               static_cast<int32_t>(height), color);
    resources->Images().Insert(name, graphic);
    graphic->Release();
  }
};

int RunMenuProgram(const fs::path& runDir, const std::string& script) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TILVARAN_DATA", runDir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", runDir.c_str(), 1);
    setenv("XDG_DATA_HOME", (runDir / "data").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TILVARAN_FIXED_STEP", "1", 1);
    setenv("TILVARAN_CAPTURE", runDir.c_str(), 1);
    std::ofstream(runDir / "input.txt") << script;
    setenv("TILVARAN_SCRIPT", (runDir / "input.txt").c_str(), 1);
    SetApplication(new MenuApplication());
    char arg0[] = "/usr/games/tilvaran";
    char* argv[] = {arg0, nullptr};
    std::exit(ProgramMain(1, argv));
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(MenuProgramTest, ScriptedClicksReachThePageListener) {
  char pattern[] = "/tmp/tilvaran-menu-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  // Buttons 80 x 20 at (100, 130) and (100, 160); the slider 200 x 20 at
  // (100, 220) with its knob at the left end; list items 20 high from
  // (100, 250).
  const std::string input =
      "@5 move 120 140\n@6 down 120 140\n@7 up 120 140\n"   // play
      "@9 move 400 400\n"                                  // leave the button
      "@10 move 250 230\n@11 down 250 230\n@12 up 250 230\n"  // slider step
      "@14 move 150 280\n@15 down 150 280\n@16 up 150 280\n"  // second item
      "@18 capture menu\n"
      "@20 move 130 170\n@21 down 130 170\n@22 up 130 170\n"  // quit
      "@200 quit\n";
  EXPECT_EQ(RunMenuProgram(root, input), 0);
  // The listener's file lands in the program's working directory, the
  // player folder.
  EXPECT_EQ(Lines(root / "data/tilvaran/events.txt"),
            (std::vector<std::string>{"click BUTTON_PLAY", "slider VOLUME", "selected LIST",
                                      "click BUTTON_QUIT"}));

  // The buttons were drawn: the capture shows their colour where they are
  // (within the rounding of a 16-bit display).
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string shot = (root / "menu.png").string();
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << shot;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  const unsigned char* quit = &rgb[(static_cast<size_t>(170) * 640 + 130) * 3];
  EXPECT_NEAR(quit[0], 0x30, 8);
  EXPECT_NEAR(quit[1], 0x60, 8);
  EXPECT_NEAR(quit[2], 0xC0, 8);
  const unsigned char* empty = &rgb[(static_cast<size_t>(400) * 640 + 400) * 3];
  EXPECT_LT(empty[2], 0x80);
  fs::remove_all(root);
}

}  // namespace
