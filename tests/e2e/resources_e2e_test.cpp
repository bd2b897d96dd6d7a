// End to end through the real entry: a small engine application with a
// fixture run folder (property file, a picture, a font with its mask, a sound
// and a script, some of them in the archive) starts headless, loads its
// resources one per frame, draws a text with the font, captures the picture
// and quits with 0; a second instance started meanwhile ends with 255.
//
// Each instance is a forked child of the test, so the parent stays free of
// SDL and of the instance lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../engine/resources/ResourceTestSupport.h"
#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/app/Logger.h"
#include "engine/app/Scene.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ScriptText.h"
#include "platform/ImageDecoder.h"

using namespace resource_test;

namespace {

const char* const kText = "TILVARAN";
const int kScale = 3;            // each font cell is 3 x 3 pixels
const int kCellWidth = 5, kCellHeight = 7;
const int kGlyphWidth = (kCellWidth + 1) * kScale;  // ink plus one blank cell
const int kGlyphHeight = kCellHeight * kScale;
const int kTextX = 100, kTextY = 200;
const char* const kCharacters = "AILNRTV";

// 5 x 7 cells of each character, top row first.
const char* const kGlyphRows[] = {
    ".###.#...##...#######...##...##...#",  // A
    "#####..#....#....#....#....#..#####",  // I
    "#....#....#....#....#....#....#####",  // L
    "#...###..##.#.##..###...##...##...#",  // N
    "####.#...##...#####.#.#..#..#.#...#",  // R
    "#####..#....#....#....#....#....#..",  // T
    "#...##...##...##...##...#.#.#..#...",  // V
};

bool Ink(int glyph, int column, int row) {
  return kGlyphRows[glyph][row * kCellWidth + column] == '#';
}

platform::DecodedImage Blank(int width, int height, uint32_t colour) {
  platform::DecodedImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, colour);
  return image;
}

void Save(const std::string& name, const platform::DecodedImage& image) {
  std::string error;
  ASSERT_TRUE(platform::WritePng(name, image, error)) << error;
}

// The font picture (white ink on black, one white end pixel per glyph in
// the bottom row) and its mask (coverage 255 on the ink).
void WriteFontPictures() {
  int count = static_cast<int>(std::string(kCharacters).size());
  platform::DecodedImage picture = Blank(count * kGlyphWidth, kGlyphHeight + 1, 0xFF000000u);
  platform::DecodedImage mask = Blank(count * kGlyphWidth, kGlyphHeight + 1, 0xFF000000u);
  for (int g = 0; g < count; ++g) {
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int x = 0; x < kCellWidth * kScale; ++x)
        if (Ink(g, x / kScale, row / kScale)) {
          size_t at = static_cast<size_t>(row) * picture.width + g * kGlyphWidth + x;
          picture.pixels[at] = 0xFFFFFFFFu;
          mask.pixels[at] = 0xFFFFFFFFu;
        }
    picture.pixels[static_cast<size_t>(kGlyphHeight) * picture.width + g * kGlyphWidth +
                   kGlyphWidth - 1] = 0xFFFFFFFFu;
  }
  std::filesystem::create_directories("fonts");
  Save("fonts/test_font.png", picture);
  Save("fonts/test_font_mask.png", mask);
}

std::string Wav() {
  std::string data(2000, '\0');
  std::string s = "RIFF";
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(static_cast<uint32_t>(36 + data.size()), 4);
  s += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(22050, 4);
  put(44100, 4);
  put(2, 2);
  put(16, 2);
  s += "data";
  put(static_cast<uint32_t>(data.size()), 4);
  return s + data;
}

std::string FixtureProperties() {
  std::string services;
  for (int i = 0; i < 35; ++i) services += "<String>service text " + std::to_string(i) + "</String>";
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<Properties xsi:noNamespaceSchemaLocation=\"http://www.tilvaran.example/xml/"
         "clientproperties.xsd\" version=\"1.0\" language=\"en\" country=\"US\" "
         "lookandfeel=\"NORMAL\">\n"
         "<String id=\"RES_REGISTRY_ROOT\">Software\\\\Tilvaran Resource Test\\\\</String>\n"
         "<Integer id=\"RES_GAME_ID\">4242</Integer>\n"
         "<String id=\"RES_GAME_LOGO\"></String>\n"
         "<ArrayString id=\"RES_INCORRECT_DIRECTX\"><String>DirectX</String>"
         "<String>Too old</String></ArrayString>\n"
         "<ArrayString id=\"RES_KOLVANEGS_SETTINGS\">" + services + "</ArrayString>\n"
         "<ArrayString id=\"RES_HELP_TEXT\"><String>Help</String><String>None</String>"
         "</ArrayString>\n"
         "<Font id=\"FONT_TEST\" charspace=\"0\"><Surface>IMAGE_FONT_TEST</Surface>"
         "<Characters>" + std::string(kCharacters) + "</Characters></Font>\n"
         "<Surface id=\"IMAGE_BACKDROP\"><Image>images\\backdrop.png</Image></Surface>\n"
         "<Surface id=\"IMAGE_FONT_TEST\"><Image>FONTS\\Test_Font.png</Image>"
         "<Mask>fonts/test_font_mask.png</Mask></Surface>\n"
         "<Sound id=\"SOUND_CLICK\">sounds\\click.wav</Sound>\n"
         "<Script id=\"SCRIPT_TEST\">scripts\\test.lua</Script>\n"
         "</Properties>\n";
}

// The scene of the test application: one resource per frame, then the text;
// it quits once the test lets it (the file "release" appears in its working
// directory, the player folder).
class FixtureScene : public Scene {
 public:
  explicit FixtureScene(Application* app) : Scene(app, "SCENE_FIXTURE") {}

  void UpdateSelf(Graphic*, const FrameInfo&) override {
    ResourceManager* manager = GetResourceManager();
    if (!manager->IsLoadingDone()) {
      manager->LoadStep();
      if (!manager->IsLoadingDone()) return;
      ScriptText* script = GetScript("SCRIPT_TEST");
      std::string line = "fixture: font " + std::to_string(GetFont("FONT_TEST") != nullptr) +
                         " image " + std::to_string(GetImage("IMAGE_BACKDROP") != nullptr) +
                         " script " + std::to_string(script ? script->GetSize() : 0) +
                         " sound " + std::to_string(GetSoundIndex("SOUND_CLICK")) + "\n";
      GetLogger()->Log(line);
      PlaySoundByName("SOUND_CLICK", 255);
    }
    struct stat st;
    if (!closing_ && ::stat("release", &st) == 0) {
      closing_ = true;
      GetApplication()->Close();
    }
  }

  void DrawSelf(Graphic* target, const FrameInfo&) override {
    if (target == nullptr || target->GetSurface() == nullptr) return;
    Bitmap* surface = target->GetSurface();
    FillRect(*surface, 0, 0, 640, 480, 0x00102040u);
    if (!GetResourceManager()->IsLoadingDone()) return;
    if (Graphic* backdrop = GetImage("IMAGE_BACKDROP")) BlitImageAt(*backdrop, *surface, 0, 0);
    if (BitmapFont* font = GetFont("FONT_TEST")) {
      uint32_t yellow = ColorToPixel(0x00FFFF00u, surface->GetDescription().pixelFormat);
      font->DrawTextColor(surface, kTextX, kTextY, kText, yellow, 255);
    }
  }

 private:
  bool closing_ = false;
};

class FixtureApplication : public Application {
 public:
  FixtureApplication()
      : Application(1, "Tilvaran Resource Test", "1.1.0", "Tilvaran Resource Test", 60, 2000) {}
  platform::HRESULT Start() override {
    Scene* scene = new FixtureScene(this);
    AddScene(scene);
    SetScene(scene);
    return 0;
  }
};

[[noreturn]] void ExitNow(int code) {
  std::fflush(nullptr);
  _exit(code);
}

// Runs one instance in a child process; returns its pid.
pid_t StartInstance(const std::string& runDir) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("TILVARAN_DATA", runDir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (runDir + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (runDir + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (runDir + "/runtime").c_str(), 1);
  setenv("TILVARAN_SCRIPT", (runDir + "/drive.txt").c_str(), 1);
  setenv("TILVARAN_CAPTURE", (runDir + "/captures").c_str(), 1);
  setenv("TILVARAN_FIXED_STEP", "1", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SetExitFunction(ExitNow);
  SetApplication(new FixtureApplication());
  char program[] = "e2e";
  char* argv[] = {program, nullptr};
  ExitNow(ProgramMain(1, argv));
}

// How long the program may take to show or to end: long enough that only a
// hang trips it, whatever the machine's speed and load.
constexpr int kHangSeconds = 600;

int WaitExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(ResourcesEndToEnd, LoadsDrawsCapturesAndRefusesASecondInstance) {
  TempDir dir;
  const std::string run = dir.Path();
  std::filesystem::create_directories("config");
  std::filesystem::create_directories("runtime");
  std::filesystem::create_directories("captures");
  std::filesystem::permissions("runtime", std::filesystem::perms::owner_all);
  WriteFile("properties/default.uprop", FixtureProperties());
  std::filesystem::create_directories("images");
  Save("images/backdrop.png", Blank(640, 100, 0xFF305070u));
  WriteFontPictures();
  // The sound and the script come from the archive named after the program.
  WriteZip("e2e.dat", {{"sounds/click.wav", Wav(), true},
                       {"scripts/test.lua", "-- fixture script\nlocal x = 1\n", true}});
  WriteFile("drive.txt", "@30 capture text\n");

  pid_t first = StartInstance(run);
  // Wait for the capture: the first instance then runs until released.
  bool captured = false;
  for (int i = 0; i < kHangSeconds * 100 && !captured; ++i) {
    captured = std::filesystem::exists("captures/text.png");
    if (!captured) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int secondExit = -2;
  if (captured) secondExit = WaitExit(StartInstance(run), kHangSeconds);
  WriteFile("data/tilvaran/release", "");
  int firstExit = WaitExit(first, kHangSeconds);
  ASSERT_TRUE(captured) << ReadFile("data/tilvaran/game.log");
  EXPECT_EQ(secondExit, 255);
  EXPECT_EQ(firstExit, 0) << ReadFile("data/tilvaran/game.log");

  std::string log = ReadFile("data/tilvaran/game.log");
  EXPECT_NE(log.find("fixture: font 1 image 1 script 30 sound 0\n"), std::string::npos) << log;

  // The capture shows the text: every ink cell yellow, every blank cell not.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  platform::DecodedImage shot;
  std::string error;
  ASSERT_TRUE(platform::ImageDecoder::DecodeFile("captures/text.png", shot, error)) << error;
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  auto yellow = [&](int x, int y) {
    uint32_t p = shot.pixels[static_cast<size_t>(y) * 640 + x];
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 80;
  };
  int checked = 0;
  std::string characters = kCharacters;
  for (size_t i = 0; i < std::string(kText).size(); ++i) {
    int glyph = static_cast<int>(characters.find(kText[i]));
    int left = kTextX + static_cast<int>(i) * kGlyphWidth;  // char space 0, no trims
    for (int row = 0; row < kCellHeight; ++row)
      for (int column = 0; column < kCellWidth; ++column) {
        int x = left + column * kScale + 1, y = kTextY + row * kScale + 1;
        EXPECT_EQ(yellow(x, y), Ink(glyph, column, row)) << kText[i] << " " << column << "," << row;
        ++checked;
      }
  }
  EXPECT_EQ(checked, 8 * 35);
  // The backdrop is drawn above the text and the background below it (within
  // what a 16-bit display keeps of a colour).
  auto near = [&](int x, int y, uint32_t colour) {
    uint32_t p = shot.pixels[static_cast<size_t>(y) * 640 + x];
    for (int shift : {16, 8, 0}) {
      int a = static_cast<int>((p >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
      if (a - b > 8 || b - a > 8) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(10, 50, 0x305070u));
  EXPECT_TRUE(near(10, 400, 0x102040u));
}

}  // namespace
