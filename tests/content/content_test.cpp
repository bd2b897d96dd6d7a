// Checks the built data set in the run folder: every id the game looks up is
// defined with the right element type, every declared file exists in the
// archive and decodes, pictures have the sizes their integers promise, font
// strips end every glyph cell as the font reader expects, and every page
// script runs against a recording stand-in of the script functions and
// creates the components its page looks up.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/GameException.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/Layout.h"
#include "game/board/LayoutList.h"
#include "platform/ImageDecoder.h"

namespace {

std::string SourceDir() {
  const char* s = std::getenv("TILVARAN_SOURCE_DIR");
  return s ? s : TILVARAN_TEST_SOURCE_DIR;
}

// The run folder: build/<type>/run beside the tests' working folder.
std::string RunDir() {
  if (const char* d = std::getenv("TILVARAN_CONTENT_RUN_DIR")) return d;
  char buf[4096];
  std::string cwd = getcwd(buf, sizeof buf) ? buf : ".";
  return cwd + "/../run";
}

enum Kind { kSurface, kMask, kFont, kSound, kScript };

struct Declared {
  Kind kind;
  std::string imageFile, maskFile, maskId, file;
  FontSettings font;
};

// A resource manager that only records what the property files declare.
class RecordingResources : public ResourceManager {
 public:
  void AddResource(Resource* r) override {
    Declared d{};
    if (auto* s = dynamic_cast<SurfaceResource*>(r)) {
      d.kind = kSurface;
      d.imageFile = s->GetImageFile();
      d.maskFile = s->GetMaskFile();
      d.maskId = s->GetMaskId();
    } else if (dynamic_cast<MaskResource*>(r)) {
      d.kind = kMask;
    } else if (dynamic_cast<SoundResource*>(r)) {
      d.kind = kSound;
    } else {
      d.kind = kScript;
    }
    d.file = r->GetFileName();
    declared[r->GetId()] = d;
    order.push_back(r->GetId());
    ResourceManager::AddResource(r);
  }
  void AddFontResource(FontResource* r) override {
    Declared d{};
    d.kind = kFont;
    d.font = r->GetSettings();
    declared[r->GetId()] = d;
    ResourceManager::AddFontResource(r);
  }
  std::map<std::string, Declared> declared;
  std::vector<std::string> order;
};

class ContentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = RunDir();
    ASSERT_EQ(0, chdir(run_.c_str())) << "no run folder at " << run_;
    resources_ = new RecordingResources;
    archive_ = new Archive("tilvaran.dat");
    archive_->AddRef();
    props_ = new PropertyManager(resources_);
    props_->AddRef();
    ASSERT_TRUE(props_->LoadPropertyFile(archive_, "properties/default.uprop", false));
  }
  static void TearDownTestSuite() {
    props_->Release();
    archive_->Release();
    delete resources_;
  }

  static bool Read(const std::string& name, std::vector<uint8_t>& bytes) {
    ArchiveBuffer buf;
    if (!LoadFileData(name, archive_, buf)) return false;
    bytes.assign(buf.GetData(), buf.GetData() + buf.GetSize());
    return true;
  }
  static bool Decode(const std::string& name, platform::DecodedImage& img) {
    std::vector<uint8_t> bytes;
    std::string error;
    return Read(name, bytes) && platform::ImageDecoder::Decode(bytes.data(), bytes.size(), img, error);
  }
  static platform::DecodedImage Image(const std::string& id) {
    platform::DecodedImage img;
    auto it = resources_->declared.find(id);
    if (it != resources_->declared.end()) Decode(it->second.imageFile, img);
    return img;
  }
  static int Int(const std::string& id) { return props_->GetInteger(id); }

  static std::string run_;
  static RecordingResources* resources_;
  static Archive* archive_;
  static PropertyManager* props_;
};

std::string ContentTest::run_;
RecordingResources* ContentTest::resources_;
Archive* ContentTest::archive_;
PropertyManager* ContentTest::props_;

TEST_F(ContentTest, EveryRequiredIdIsDefinedWithItsElementType) {
  std::ifstream in(SourceDir() + "/tests/content/data/required_ids.txt");
  ASSERT_TRUE(in) << "required id list missing";
  std::string kind, id;
  int count = 0;
  const std::map<std::string, Kind> resourceKinds = {
      {"Surface", kSurface}, {"Mask", kMask}, {"Font", kFont}, {"Sound", kSound}, {"Script", kScript}};
  while (in >> kind >> id) {
    ++count;
    SCOPED_TRACE(kind + " " + id);
    auto rk = resourceKinds.find(kind);
    if (rk != resourceKinds.end()) {
      auto it = resources_->declared.find(id);
      ASSERT_NE(it, resources_->declared.end());
      EXPECT_EQ(it->second.kind, rk->second);
    } else if (kind == "String") {
      EXPECT_TRUE(props_->HasString(id));
    } else if (kind == "Integer") {
      EXPECT_NO_THROW(props_->GetInteger(id));
    } else if (kind == "Double") {
      EXPECT_NO_THROW(props_->GetDouble(id));
    } else if (kind == "Point") {
      EXPECT_NO_THROW(props_->GetPoint(id));
    } else if (kind == "Rectangle") {
      EXPECT_NO_THROW(props_->GetRectangle(id));
    } else if (kind == "ArrayInteger") {
      EXPECT_NO_THROW(props_->GetArrayInteger(id));
    } else if (kind == "ArrayString") {
      EXPECT_NO_THROW(props_->GetArrayString(id));
    } else {
      ADD_FAILURE() << "unknown element type";
    }
  }
  EXPECT_EQ(count, 457);
  EXPECT_EQ(props_->GetHeaderLanguage(), "en");
  EXPECT_EQ(props_->GetHeaderCountry(), "US");
}

TEST_F(ContentTest, PropertiesReadTheSameFromDiskAndArchive) {
  // (A second resource manager would replace the global one: read without.)
  PropertyManager* disk = new PropertyManager(nullptr);
  disk->AddRef();
  ASSERT_TRUE(disk->LoadPropertyFile(nullptr, "properties/default.uprop", false));
  EXPECT_EQ(disk->GetString("MESSAGE_HELP_1"), props_->GetString("MESSAGE_HELP_1"));
  EXPECT_EQ(disk->GetArrayString("RES_KOLVANEGS_SETTINGS")->Size(), 35u);
  disk->Release();
}

TEST_F(ContentTest, EveryDeclaredFileExistsAndDecodes) {
  std::set<std::string> maskIds;
  for (const auto& [id, d] : resources_->declared) {
    SCOPED_TRACE(id);
    std::vector<uint8_t> bytes;
    if (d.kind == kSurface) {
      platform::DecodedImage img, mask;
      ASSERT_TRUE(Decode(d.imageFile, img)) << d.imageFile;
      if (!d.maskFile.empty()) {
        ASSERT_TRUE(Decode(d.maskFile, mask)) << d.maskFile;
        EXPECT_EQ(mask.width, img.width);
        EXPECT_EQ(mask.height, img.height);
        EXPECT_FALSE(d.maskId.empty()) << "a mask without id overwrites the empty name";
        EXPECT_TRUE(maskIds.insert(d.maskId).second) << "mask id used twice: " << d.maskId;
      }
    } else if (d.kind == kMask) {
      platform::DecodedImage mask;
      EXPECT_TRUE(Decode(d.file, mask)) << d.file;
      EXPECT_TRUE(maskIds.insert(id).second) << "mask id used twice: " << id;
    } else if (d.kind == kSound) {
      ASSERT_TRUE(Read(d.file, bytes)) << d.file;
      ASSERT_GT(bytes.size(), 44u);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
      EXPECT_EQ(bytes[22], 1) << "mono";
      EXPECT_EQ(bytes[34], 16) << "16 bits";
    } else if (d.kind == kScript) {
      ASSERT_TRUE(Read(d.file, bytes)) << d.file;
      lua_State* L = luaL_newstate();
      EXPECT_EQ(LUA_OK, luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), id.c_str()))
          << lua_tostring(L, -1);
      lua_close(L);
    } else if (d.kind == kFont) {
      auto s = resources_->declared.find(d.font.surfaceId);
      ASSERT_NE(s, resources_->declared.end()) << "font surface " << d.font.surfaceId;
      EXPECT_FALSE(s->second.maskFile.empty()) << "fonts are drawn in colour through their mask";
    }
  }
  // The disk-only files.
  for (const char* id : {"STRING_MENU_MUSIC_STREAM", "STRING_GAME_MUSIC_STREAM"}) {
    std::ifstream f(props_->GetString(id), std::ios::binary);
    char head[4] = {};
    f.read(head, 4);
    EXPECT_EQ(std::string(head, 4), "OggS") << id;
  }
  EXPECT_TRUE(std::ifstream(props_->GetString("RES_GAME_LOGO")).good());
  // setup.reg presets the game services for our game id and names no address.
  std::ifstream reg("setup.reg");
  ASSERT_TRUE(reg.good());
  std::string text((std::istreambuf_iterator<char>(reg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\\games\\" + std::to_string(props_->GetInteger("RES_GAME_ID")) + "\\kolvanegs]"),
            std::string::npos);
  EXPECT_EQ(text.find("://"), std::string::npos);
}

TEST_F(ContentTest, PicturesHaveTheSizesTheirIntegersGive) {
  for (const char* x : {"CLASSIC", "EURO", "FANCY"}) {
    SCOPED_TRACE(x);
    for (const std::string sfx : {"", "_SMALL"}) {
      std::string X = std::string(x) + sfx;
      int w = Int("INT_TILE_WIDTH_" + X), h = Int("INT_TILE_HEIGHT_" + X);
      auto faces = Image("IMAGE_TILES_" + X);
      EXPECT_EQ(faces.width / w * (faces.height / h), 45) << "45 face frames";
      auto back = Image("IMAGE_TILEBACK_" + X);
      EXPECT_GE(back.width, w);
      EXPECT_GE(back.height, h);
      EXPECT_LE(back.width - w, std::abs(Int("INT_LAYER_OFFSET_X_" + X)) + 4);
    }
    for (const char* bg : {"_CLBG", "_ARBG"}) {
      auto img = Image(std::string("IMAGE_TILES_") + x + bg);
      EXPECT_EQ(img.width, 640);
      EXPECT_EQ(img.height, 480);
    }
    auto cursor = Image(std::string("IMAGE_CURSORVALID_") + x);
    EXPECT_EQ(cursor.width, Int(std::string("INT_TILE_WIDTH_") + x));
    EXPECT_EQ(cursor.height, Int(std::string("INT_TILE_HEIGHT_") + x));
  }
  for (const char* id : {"IMAGE_LOADSCREEN", "IMAGE_BACKGROUND_SELECT"}) {
    EXPECT_EQ(Image(id).width, 640) << id;
    EXPECT_EQ(Image(id).height, 480) << id;
  }
  for (const char* id : {"IMAGE_MAIN_MENU", "IMAGE_MAIN_HINT", "IMAGE_MAIN_SHUFFLE", "IMAGE_MAIN_UNDO"}) {
    EXPECT_EQ(Image(id).width, Int("INT_GAME_BUTTONS_WIDTH")) << id;
    EXPECT_EQ(Image(id).height, 4 * Int("INT_GAME_BUTTONS_HEIGHT")) << id;
  }
  for (const char* id : {"IMAGE_GAME_MENU_SETTINGS", "IMAGE_GAME_MENU_HIGHSCORE", "IMAGE_GAME_MENU_HELP",
                         "IMAGE_GAME_MENU_NEWGAME", "IMAGE_GAME_MENU_RESTART", "IMAGE_GAME_MENU_PAUSE",
                         "IMAGE_GAME_MENU_EXIT"}) {
    EXPECT_EQ(Image(id).width, Int("INT_GAME_MENU_BUTTONS_WIDTH")) << id;
    EXPECT_EQ(Image(id).height, 4 * Int("INT_GAME_MENU_BUTTONS_HEIGHT")) << id;
  }
  EXPECT_EQ(Image("IMAGE_GAME_MENU_BACKGROUND").width, Int("IMAGE_GAME_MENU_BACKGROUND_WIDTH"));
  EXPECT_EQ(Image("IMAGE_GAME_MENU_BACKGROUND").height, Int("IMAGE_GAME_MENU_BACKGROUND_HEIGHT"));
  EXPECT_EQ(Image("IMAGE_GAME_MENU_HEADER").width, Int("IMAGE_GAME_MENU_HEADER_WIDTH"));
  EXPECT_EQ(Image("IMAGE_GAME_MENU_HEADER").height, Int("IMAGE_GAME_MENU_HEADER_HEIGHT"));
  // Seven Classic menu buttons fit the panel.
  int pitch = Int("INT_GAMEMENUBUTTON_OFFSET") - 20;
  EXPECT_LE(Int("INT_STARTMENU_BUTTONS_OFFSET_Y") + 6 * pitch + Int("INT_GAME_MENU_BUTTONS_HEIGHT"),
            Int("IMAGE_GAME_MENU_BACKGROUND_HEIGHT"));
  EXPECT_GE(Int("INT_GAMEBUTTON_OFFSET"), Int("INT_GAME_BUTTONS_WIDTH"));
  // Clock hands: 5 x 3 square frames; the clock stands clear of the board.
  for (const char* id : {"IMAGE_CLOCK_MINUTES", "IMAGE_CLOCK_SECONDS"}) {
    auto img = Image(id);
    EXPECT_EQ(img.width / 5, img.height / 3) << id;
  }
  Rect board = props_->GetRectangle("RECT_CLASSIC_LAYOUT");
  Point clock = props_->GetPoint("POINT_CLOCK");
  EXPECT_GE(clock.x - Image("IMAGE_CLOCK_MINUTES").width / 10, board.x + board.width);
  // Sign buttons are 4 frames of 52 x 60.
  ArrayString* signs = props_->GetArrayString("ARRAY_EUROSIGN_IMAGE_NAMES");
  for (uint32_t i = 0; i < signs->Size(); ++i) {
    auto b = Image("BUTTON" + *signs->ElementAt(i));
    EXPECT_EQ(b.width, 52);
    EXPECT_EQ(b.height, 240);
    EXPECT_GT(Image("IMAGE" + *signs->ElementAt(i)).width, 0);
  }
  // Every dialog frame piece is there; the corners fix the frame grid of 8.
  EXPECT_EQ(Image("IMAGE_WINDOW_SMALL_TM").width, 8);
  EXPECT_EQ(Image("IMAGE_WINDOW_SMALL_ML").height, 8);
  EXPECT_EQ(Image("IMAGE_WINDOW_SMALL_TL").width, 16);
  EXPECT_EQ(Image("IMAGE_WINDOW_SMALL_TL").height, 16);
}

TEST_F(ContentTest, FontStripsEndEveryGlyphInTheBottomRow) {
  for (const auto& [id, d] : resources_->declared) {
    if (d.kind != kFont) continue;
    SCOPED_TRACE(id);
    const Declared& s = resources_->declared.at(d.font.surfaceId);
    platform::DecodedImage img, mask;
    ASSERT_TRUE(Decode(s.imageFile, img));
    ASSERT_TRUE(Decode(s.maskFile, mask));
    int ends = 0;
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = img.pixels[(img.height - 1) * img.width + x] & 0xFFFFFF;
      if (p) ++ends;
      EXPECT_EQ(mask.pixels[(mask.height - 1) * mask.width + x] & 0xFF, 0u) << "mask bottom row must be empty";
    }
    EXPECT_EQ(ends, static_cast<int>(d.font.characters.size()));
    EXPECT_EQ(img.pixels[(img.height - 1) * img.width + img.width - 1] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(d.font.characters.find('<'), std::string::npos);
    // Latin-1: every accented letter a player name may use.
    for (int c = 0xC0; c <= 0xFF; ++c) EXPECT_NE(d.font.characters.find(char(c)), std::string::npos) << c;
  }
}

TEST_F(ContentTest, ArraysAndFormatsHoldWhatTheCodeExpects) {
  EXPECT_EQ(props_->GetArrayString("RES_KOLVANEGS_SETTINGS")->Size(), 35u);
  // After a failure the game asks (texts 31 and 32) whether to send the
  // report to its makers, which is what Yes does.
  const std::string question = *props_->GetArrayString("RES_KOLVANEGS_SETTINGS")->ElementAt(32);
  EXPECT_NE(question.find("Send the report"), std::string::npos) << question;
  EXPECT_NE(question.find("makers"), std::string::npos) << question;
  EXPECT_EQ(question.back(), '?') << question;
  for (const char* id : {"ARRAY_EUROSIGN_NAMES", "ARRAY_EUROSIGN_IMAGE_NAMES", "ARRAY_EUROSIGN_FORTUNE",
                         "ARRAY_CHINASIGN_NAMES", "ARRAY_CHINASIGN_IMAGE_NAMES", "ARRAY_CHINASIGN_FORTUNE"})
    EXPECT_EQ(props_->GetArrayString(id)->Size(), 12u) << id;
  EXPECT_EQ(props_->GetArrayString("ARRAY_DIFFICULTY_SETTINGS")->Size(), 3u);
  EXPECT_GE(props_->GetArrayString("ARRAY_HIGHSCORE_NAMES")->Size(), 6u);
  EXPECT_GE(props_->GetArrayString("RES_HELP_TEXT")->Size(), 2u);
  EXPECT_GE(props_->GetArrayString("RES_INCORRECT_DIRECTX")->Size(), 2u);
  for (const char* d : {"EASY", "NORMAL", "HARD"}) {
    uint32_t n = props_->GetArrayInteger(std::string("ARRAY_ARCADE_LEVELS_TIME_") + d)->Size();
    EXPECT_GE(n, 1u);
    EXPECT_EQ(props_->GetArrayInteger(std::string("ARRAY_ARCADE_LEVELS_BONUS_TIME_") + d)->Size(), n);
  }
  for (int k = 2; k <= Int("INT_ARCADE_MAX_COMBO_MULTIPLIER"); ++k)
    EXPECT_TRUE(resources_->declared.count("SOUND_COMBO_" + std::to_string(k))) << k;
  EXPECT_EQ(resources_->order.front().rfind("IMAGE_LOADSCREEN", 0), 0u);
  // Formats: placeholders as the code fills them.
  auto count = [](const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
  };
  const std::pair<const char*, const char*> formats[] = {
      {"MESSAGE_WELCOME_1", "%s"}, {"MESSAGE_CHANGE", "%s"}, {"MESSAGE_CLASSIC_START_OF_GAME", "%s"},
      {"MESSAGE_CLASSIC_FINISHED_HIGHSCORE", "%s"}, {"MESSAGE_CLASSIC_FINISHED_NOHIGHSCORE", "%s"},
      {"MESSAGE_ARCADE_COMBO", "%d"}};
  for (const auto& f : formats) {
    EXPECT_EQ(count(props_->GetString(f.first), "%"), 1) << f.first;
    EXPECT_EQ(count(props_->GetString(f.first), f.second), 1) << f.first;
  }
  const std::string& arcade = props_->GetString("MESSAGE_ARCADE_START_OF_GAME");
  EXPECT_LT(arcade.find("%d"), arcade.find("%s"));
  for (const char* id : {"KEY_PAUZE", "KEY_QUIT", "KEY_RESTART"}) EXPECT_EQ(props_->GetString(id).size(), 1u);
  const std::string& root = props_->GetString("RES_REGISTRY_ROOT");
  EXPECT_EQ(root.back(), '\\');
  for (const char* id : {"STRING_LABEL_LOADING_FONT", "STRING_LABEL_NOCOMBINATIONS", "STRING_LABEL_GETREADY_CRACK",
                         "STRING_LABEL_TILES_LEFT_FONT", "STRING_LABEL_TILES_LEFT_STATIC_FONT",
                         "STRING_ARCADE_LABEL_LEVEL_FONT", "STRING_LABEL_RANDOM_LAYOUT_FONT",
                         "STRING_LABEL_RANDOM_LAYOUT_HIGHSCORE_FONT"}) {
    auto it = resources_->declared.find(props_->GetString(id));
    ASSERT_NE(it, resources_->declared.end()) << id;
    EXPECT_EQ(it->second.kind, kFont) << id;
  }
  EXPECT_GT(props_->GetDouble("FLOAT_LOADSPEEDMULTIPLIER"), 0.0);
  EXPECT_TRUE(props_->HasString("NAME_TRADITIONAL"));
}

// ---------------------------------------------------------------- scripts

struct Created {
  std::string type;
  int kind = -1;  // custom components
  int group = -1; // toggle buttons
};

struct ScriptRun {
  std::string pageName;
  int width = 0, height = 0;
  std::map<std::string, Created> components;
  std::vector<std::string> customOrder;
  std::vector<std::string> problems;
  std::set<std::string> colorLabels;
  int group = 0, openGroup = -1;
};

ScriptRun* g_run = nullptr;
PropertyManager* g_props = nullptr;
RecordingResources* g_resources = nullptr;
bool (*g_read)(const std::string&, std::vector<uint8_t>&) = nullptr;

std::string Arg(lua_State* L, int i) {
  const char* s = lua_tostring(L, i);
  return s ? s : "";
}

bool IsResource(const std::string& id, Kind kind) {
  auto it = g_resources->declared.find(id);
  return it != g_resources->declared.end() && it->second.kind == kind;
}

void Create(lua_State* L, const std::string& type, const std::string& name) {
  if (g_run->components.count(name)) g_run->problems.push_back("name used twice: " + name);
  Created c;
  c.type = type;
  if (type == "ToggleButton") c.group = g_run->openGroup;
  g_run->components[name] = c;
  (void)L;
}

int Creation(lua_State* L) {
  std::string fn = lua_tostring(L, lua_upvalueindex(1));
  std::string name = Arg(L, 1);
  if (fn == "CreateCustomComponent") {
    Created c;
    c.type = "Custom";
    c.kind = static_cast<int>(lua_tonumber(L, 2));
    if (c.kind < 0 || c.kind > 11) g_run->problems.push_back("custom kind out of range: " + name);
    g_run->components[name] = c;
    g_run->customOrder.push_back(name);
    return 0;
  }
  std::string resource = Arg(L, 2);
  if (fn == "CreateButton" || fn == "CreateToggleButton" || fn == "CreateImage" || fn == "CreateSlider") {
    if (!IsResource(resource, kSurface)) g_run->problems.push_back(fn + " with unknown image " + resource);
  } else if (fn == "CreateSimpleLabel" || fn == "CreateIntegerLabel" || fn == "CreateInputLabel") {
    if (!IsResource(resource, kFont)) g_run->problems.push_back(fn + " with unknown font " + resource);
  }
  static const std::map<std::string, std::string> types = {
      {"CreateButton", "Button"},         {"CreateToggleButton", "ToggleButton"}, {"CreateSimpleLabel", "Label"},
      {"CreateIntegerLabel", "Label"},    {"CreateInputLabel", "InputLabel"},     {"CreateImage", "Image"},
      {"CreateSlider", "Slider"},         {"CreateListBox", "ListBox"}};
  Create(L, types.at(fn), name);
  if (fn == "CreateSlider") Create(L, "Button", name + "!");
  return 0;
}

int PageFunction(lua_State* L) {
  std::string fn = lua_tostring(L, lua_upvalueindex(1));
  if (fn == "SetName") {
    g_run->pageName = Arg(L, 1);
  } else if (fn == "GetString") {
    std::string id = Arg(L, lua_gettop(L));
    if (!g_props->HasString(id)) g_run->problems.push_back("GetString of unknown id " + id);
    lua_pushstring(L, g_props->HasString(id) ? g_props->GetString(id).c_str() : "");
    return 1;
  } else if (fn == "GetCustomString") {
    std::string key = Arg(L, 1);
    if (key == "EUROIMAGE_NAME") lua_pushstring(L, "IMAGE_SIGN_AQUARIUS");
    else if (key == "CHINAIMAGE_NAME") lua_pushstring(L, "IMAGE_SIGN_RAT");
    else lua_pushstring(L, "A message");
    return 1;
  } else if (fn == "StartToggleButtonGroup") {
    if (g_run->openGroup < 0) g_run->openGroup = ++g_run->group;
  } else if (fn == "EndToggleButtonGroup") {
    g_run->openGroup = -1;
  } else if (fn == "RunScript") {
    // a shared body: the Script resource of that name, in the same state
    std::string id = Arg(L, lua_gettop(L));
    auto it = g_resources->declared.find(id);
    std::vector<uint8_t> bytes;
    if (it == g_resources->declared.end() || it->second.kind != kScript || !g_read(it->second.file, bytes)) {
      g_run->problems.push_back("no script " + id + " to run");
      return 0;
    }
    int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), id.c_str());
    if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
    if (status != LUA_OK) {
      g_run->problems.push_back(std::string("script error: ") + lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  } else if (fn == "RunScriptFile") {
    g_run->problems.push_back("scripts include no files");
  }
  return 0;
}

// Every other function acts on a component by name.
int ComponentFunction(lua_State* L) {
  std::string fn = lua_tostring(L, lua_upvalueindex(1));
  std::string name = Arg(L, 1);
  bool isPage = !g_run->pageName.empty() && name == g_run->pageName;
  bool geometry = fn.rfind("Set", 0) == 0 && (fn == "SetX" || fn == "SetY" || fn == "SetWidth" ||
                                             fn == "SetHeight" || fn == "SetPosition" || fn == "SetSize");
  if (!g_run->components.count(name) && !(isPage && (geometry || fn.rfind("Get", 0) == 0)))
    g_run->problems.push_back(fn + " on unknown component " + name);
  if (isPage && fn == "SetSize") {
    g_run->width = static_cast<int>(lua_tonumber(L, 2));
    g_run->height = static_cast<int>(lua_tonumber(L, 3));
  }
  if ((fn == "SetButtonSound" || fn == "SetToggleButtonSound") && !IsResource(Arg(L, 2), kSound))
    g_run->problems.push_back(fn + " with unknown sound " + Arg(L, 2));
  if (fn == "SetFont" && !IsResource(Arg(L, 2), kFont)) g_run->problems.push_back("SetFont with unknown font");
  if (fn == "SetImage" && !IsResource(Arg(L, 2), kSurface)) g_run->problems.push_back("SetImage with unknown image");
  if (fn == "SetFontBlitStyle" && lua_tonumber(L, 2) == 1) g_run->colorLabels.insert(name);
  return 0;
}

const char* const kCreation[] = {"CreateCustomComponent", "CreateButton", "CreateToggleButton",
                                 "CreateSimpleLabel", "CreateIntegerLabel", "CreateInputLabel",
                                 "CreateImage", "CreateSlider", "CreateListBox"};
const char* const kPage[] = {"SetName", "SetCursor", "SetCursorComponent", "SetCursorPosition",
                             "SetCursorDimension", "SetHorizontalSpace", "SetVerticalSpace", "GetName",
                             "GetHorizontalSpace", "GetVerticalSpace", "GetCursor", "GetCustomString",
                             "GetCustomInteger", "FitComponents", "StartToggleButtonGroup",
                             "EndToggleButtonGroup", "PrintStringList", "GetString", "RunScript", "RunScriptFile"};
const char* const kComponent[] = {
    "SetX", "SetY", "SetWidth", "SetHeight", "SetPosition", "SetSize", "GetX", "GetY", "GetWidth", "GetHeight",
    "GetPosition", "GetSize", "GetScreenX", "GetScreenY", "SetButtonEnabled", "SetButtonSound", "IsButtonEnabled",
    "SetToggleButtonEnabled", "SetToggleButtonOn", "SetToggleButtonSound", "IsToggleButtonEnabled",
    "IsToggleButtonOn", "IsToggleButtonOff", "SetAlignV", "SetAlignH", "SetWrapStyle", "SetFont", "SetText",
    "SetLineHeightModifier", "SetBufferTextImage", "SetGrabDestination", "SetFontBlitStyle", "SetFontColor",
    "SetShadowActive", "SetShadowOffset", "SetShadowColor", "SetShadowAlpha", "GetAlignV", "GetAlignH",
    "GetWrapStyle", "GetText", "GetTextBounds", "IsBufferTextImage", "IsGrabDestinationBuffer",
    "GetFontBlitStyle", "GetFontColor", "UpdateLabel", "OptimizeWidth", "OptimizeHeight", "SetValue",
    "SetAnimationSteps", "SetAnimateValue", "GetValue", "GetAnimationSteps", "IsAnimateValue", "SetFilter",
    "SetMaxLength", "SetHasFocus", "GetFilter", "GetMaxLength", "SetAnimationSpeed", "SetAnimationSpeedFPS",
    "SetCurrentFrame", "SetFrameCount", "SetClipRectActive", "SetAnimationDirection", "SetAnimationStyle",
    "SetImage", "GetAnimationSpeed", "GetCurrentFrame", "GetFrameCount", "GetCurrentFrameOffset",
    "IsClipRectActive", "GetClipRect", "GetAnimationDirection", "GetAnimationStyle", "SetFraction",
    "GetFraction", "SetItemHeight", "GetItemHeight", "SetItemOffsetX", "GetItemOffsetX", "SetItemOffsetY",
    "GetItemOffsetY"};
const std::pair<const char*, int> kConstants[] = {
    {"FALSE", 0}, {"TRUE", 1}, {"POS_ABSOLUTE", 0}, {"POS_CURSOR", 1}, {"POS_RIGHT_TOP", 2},
    {"POS_RIGHT_CENTER", 3}, {"POS_RIGHT_BOTTOM", 4}, {"POS_LEFT_TOP", 5}, {"POS_LEFT_CENTER", 6},
    {"POS_LEFT_BOTTOM", 7}, {"POS_BELOW_LEFT", 8}, {"POS_BELOW_CENTER", 9}, {"POS_BELOW_RIGHT", 10},
    {"POS_ABOVE_LEFT", 11}, {"POS_ABOVE_CENTER", 12}, {"POS_ABOVE_RIGHT", 13}, {"ALIGNV_TOP", 0},
    {"ALIGNV_CENTER", 1}, {"ALIGNV_BOTTOM", 2}, {"ALIGNH_LEFT", 0}, {"ALIGNH_CENTER", 1}, {"ALIGNH_RIGHT", 2},
    {"WRAPSTYLE_NONE", 0}, {"WRAPSTYLE_TRUNCATE", 1}, {"WRAPSTYLE_WORDWRAP", 2}, {"FONTBLITSTYLE_BITMAP", 0},
    {"FONTBLITSTYLE_COLOR", 1}, {"IMAGESTRIP_DIRECTION_VERT", 0}, {"IMAGESTRIP_DIRECTION_HOR", 1},
    {"IMAGESTRIP_DIRECTION_CONTINUOUS", 2}, {"ANIMATIONDIRECTION_STATIC", 0}, {"ANIMATIONDIRECTION_UP", 1},
    {"ANIMATIONDIRECTION_DOWN", 2}, {"ANIMATIONSTYLE_LOOP", 0}, {"ANIMATIONSTYLE_SWITCH", 1},
    {"SLIDER_DIRECTION_LEFT_RIGHT", 0}, {"SLIDER_DIRECTION_RIGHT_LEFT", 1}, {"SLIDER_DIRECTION_TOP_BOTTOM", 2},
    {"SLIDER_DIRECTION_BOTTOM_TOP", 3}};

class ScriptTest : public ContentTest {
 protected:
  ScriptRun RunPage(const std::string& scriptId) {
    ScriptRun run;
    g_run = &run;
    g_props = props_;
    g_resources = resources_;
    g_read = &ContentTest::Read;
    auto it = resources_->declared.find(scriptId);
    if (it == resources_->declared.end()) {
      ADD_FAILURE() << "no script " << scriptId;
      return run;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Read(it->second.file, bytes));
    lua_State* L = luaL_newstate();  // no standard library, as on a page
    auto reg = [L](const char* name, lua_CFunction f) {
      lua_pushstring(L, name);
      lua_pushcclosure(L, f, 1);
      lua_setglobal(L, name);
    };
    for (const char* n : kCreation) reg(n, Creation);
    for (const char* n : kPage) reg(n, PageFunction);
    for (const char* n : kComponent) reg(n, ComponentFunction);
    for (const auto& c : kConstants) {
      lua_pushinteger(L, c.second);
      lua_setglobal(L, c.first);
    }
    int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), scriptId.c_str());
    if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
    if (status != LUA_OK) run.problems.push_back(std::string("script error: ") + lua_tostring(L, -1));
    lua_close(L);
    g_run = nullptr;
    for (const std::string& p : run.problems) ADD_FAILURE() << scriptId << ": " << p;
    return run;
  }
  static void Expect(const ScriptRun& run, const std::string& type, std::initializer_list<std::string> names) {
    for (const std::string& n : names) {
      auto it = run.components.find(n);
      if (it == run.components.end()) {
        ADD_FAILURE() << "missing " << type << " " << n;
        continue;
      }
      EXPECT_EQ(it->second.type, type) << n;
      if (type == "Label" || type == "InputLabel") {
        EXPECT_TRUE(run.colorLabels.count(n)) << n << " in colour style";
      }
    }
  }
  static void ExpectFrameExact(const ScriptRun& run) {
    EXPECT_GT(run.width, 32);
    EXPECT_GT(run.height, 32);
    EXPECT_EQ((run.width - 32) % 8, 0) << run.pageName;
    EXPECT_EQ((run.height - 32) % 8, 0) << run.pageName;
    EXPECT_LE(run.width, 640);
    EXPECT_LE(run.height, 480);
  }
  static int CountClosing(const ScriptRun& run) {
    int n = 0;
    for (const char* c : {"BUTTON_START", "BUTTON_CANCEL", "BUTTON_OK", "BUTTON_YES", "BUTTON_NO"})
      if (run.components.count(c) && run.components.at(c).type == "Button") ++n;
    return n;
  }
};

TEST_F(ScriptTest, MenuPageCreatesTheButtonsAndLabelsOfTheMenu) {
  ScriptRun run = RunPage("SCRIPT_MENU");
  Expect(run, "Button", {"CHANGENAME_BUTTON", "BUTTON_CLASSIC", "BUTTON_ARCADE", "BUTTON_HIGHSCORES", "BUTTON_HELP",
                         "BUTTON_SETTINGS", "BUTTON_QUIT"});
  Expect(run, "Label", {"WELCOME_LABEL_NAME", "CHANGE_LABEL"});
  EXPECT_TRUE(run.customOrder.empty());
}

TEST_F(ScriptTest, StartDialogsHoldPreviewsTogglesAndArrows) {
  for (const auto& [script, page] : {std::pair<std::string, std::string>{"SCRIPT_CLASSICDIALOG", "CLASSIC_DIALOG"},
                                     {"SCRIPT_ARCADEDIALOG", "ARCADE_DIALOG"}}) {
    SCOPED_TRACE(script);
    ScriptRun run = RunPage(script);
    EXPECT_EQ(run.pageName, page);
    ExpectFrameExact(run);
    ASSERT_FALSE(run.customOrder.empty());
    EXPECT_EQ(run.customOrder.front(), "LAYOUT_PREVIEW_BACKGROUND");
    EXPECT_EQ(run.components["LAYOUT_PREVIEW_BACKGROUND"].kind, 3);
    EXPECT_EQ(run.components["LAYOUT_PREVIEW"].kind, 4);
    EXPECT_EQ(run.components["TILESET_PREVIEW"].kind, 5);
    Expect(run, "Label", {"LAYOUTNAMELABEL"});
    Expect(run, "ToggleButton", {"TOGGLE_EASY", "TOGGLE_NORMAL", "TOGGLE_HARD"});
    EXPECT_GT(run.components["TOGGLE_EASY"].group, 0);
    EXPECT_EQ(run.components["TOGGLE_EASY"].group, run.components["TOGGLE_HARD"].group);
    EXPECT_EQ(run.components["TOGGLE_EASY"].group, run.components["TOGGLE_NORMAL"].group);
    Expect(run, "Button", {"BUTTON_NEXT_LAYOUT", "BUTTON_PREV_LAYOUT", "BUTTON_NEXT_TILESET", "BUTTON_PREV_TILESET",
                           "BUTTON_START", "BUTTON_CANCEL"});
  }
}

TEST_F(ScriptTest, SettingsAndCreditsDialogs) {
  ScriptRun run = RunPage("SCRIPT_SETTINGSDIALOG");
  ExpectFrameExact(run);
  Expect(run, "Slider", {"SLIDER_SOUND", "SLIDER_MUSIC"});
  Expect(run, "ToggleButton", {"CHECKBOX_FULLSCREEN", "CHECKBOX_FX"});
  EXPECT_EQ(run.components["CHECKBOX_FX"].group, -1);
  Expect(run, "Button", {"BUTTON_CREDITS", "BUTTON_OK"});
  ScriptRun credits = RunPage("SCRIPT_CREDITS");
  ExpectFrameExact(credits);
  Expect(credits, "Button", {"BUTTON_OK"});
}

TEST_F(ScriptTest, HighScorePagesHaveSixRowsAndOnlyOkCloses) {
  for (const auto& [script, middle] : {std::pair<std::string, std::vector<std::string>>{
                                           "SCRIPT_HIGHSCOREDIALOG_CLASSIC", {"TIMELABEL"}},
                                       {"SCRIPT_HIGHSCOREDIALOG_ARCADE", {"SCORELABEL", "LEVELLABEL"}}}) {
    SCOPED_TRACE(script);
    ScriptRun run = RunPage(script);
    ExpectFrameExact(run);
    EXPECT_EQ(run.components["LAYOUT_PREVIEW"].kind, 4);
    Expect(run, "Label", {"LAYOUTNAMELABEL"});
    std::vector<std::string> columns = {"RANKINGLABEL", "NAMELABEL", "DIFFICULTYLABEL", "DATELABEL"};
    columns.insert(columns.end(), middle.begin(), middle.end());
    for (const std::string& c : columns)
      for (int row = 0; row < 6; ++row) Expect(run, "Label", {c + std::to_string(row)});
    Expect(run, "ToggleButton", {"BUTTON_HIGHSCORE_CLASSIC", "BUTTON_HIGHSCORE_ARCADE"});
    EXPECT_EQ(run.components["BUTTON_HIGHSCORE_CLASSIC"].group, run.components["BUTTON_HIGHSCORE_ARCADE"].group);
    Expect(run, "Button", {"BUTTON_NEXT_LAYOUT", "BUTTON_PREV_LAYOUT", "BUTTON_CLEAR", "BUTTON_OK"});
    EXPECT_EQ(CountClosing(run), 1);
  }
}

TEST_F(ScriptTest, HelpAndPlayerDialogs) {
  ScriptRun help = RunPage("SCRIPT_HELPDIALOG");
  ExpectFrameExact(help);
  Expect(help, "ToggleButton", {"BUTTON_INDEX_1", "BUTTON_INDEX_2", "BUTTON_INDEX_3", "BUTTON_INDEX_4", "BUTTON_INDEX_5"});
  Expect(help, "Label", {"HELP_HEADER", "HELP_TEXT"});
  Expect(help, "Button", {"BUTTON_OK"});

  ScriptRun select = RunPage("SCRIPT_NAMESELECTDIALOG");
  EXPECT_EQ(select.pageName, "NAMESELECT_DIALOG");
  ExpectFrameExact(select);
  Expect(select, "ListBox", {"USERLIST_LISTBOX"});
  Expect(select, "Button", {"BUTTON_ADD", "BUTTON_REMOVE", "BUTTON_OK"});

  for (const auto& [script, cancel] : {std::pair<std::string, bool>{"SCRIPT_INPUTDIALOG", false},
                                       {"SCRIPT_INPUTDIALOG_CANCEL", true}}) {
    SCOPED_TRACE(script);
    ScriptRun input = RunPage(script);
    EXPECT_EQ(input.pageName, "INPUT_DIALOG");
    ExpectFrameExact(input);
    Expect(input, "InputLabel", {"INPUT_LABEL1", "INPUT_LABELDATE1", "INPUT_LABELDATE2", "INPUT_LABELDATE3"});
    Expect(input, "Button", {"BUTTON_CHECK_OK"});
    EXPECT_FALSE(input.components.count("BUTTON_OK")) << "Enter would close without the check";
    EXPECT_EQ(input.components.count("BUTTON_CANCEL") == 1, cancel);
  }

  ScriptRun sign = RunPage("SCRIPT_YOURSIGN_DIALOG");
  EXPECT_EQ(sign.pageName, "YOURSIGN_DIALOG");
  ExpectFrameExact(sign);
  Expect(sign, "Image", {"EURO_SIGN_IMAGE", "CHINA_SIGN_IMAGE"});
  Expect(sign, "Button", {"BUTTON_OK"});
}

TEST_F(ScriptTest, MessageDialogsHaveTheirClosingButtons) {
  const std::pair<const char*, std::vector<std::string>> dialogs[] = {
      {"SCRIPT_ERROR_DIALOG", {"BUTTON_OK"}},
      {"SCRIPT_RESUME_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_CLEAR_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_RESTART_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_QUIT_DIALOG", {"BUTTON_YES", "BUTTON_NO"}},
      {"SCRIPT_YESNOCANCEL_DIALOG", {"BUTTON_YES", "BUTTON_NO", "BUTTON_CANCEL"}},
      {"SCRIPT_GAMESTATE_DIALOG", {"BUTTON_OK"}}};
  for (const auto& [script, buttons] : dialogs) {
    SCOPED_TRACE(script);
    ScriptRun run = RunPage(script);
    ExpectFrameExact(run);
    for (const std::string& b : buttons) Expect(run, "Button", {b});
    Expect(run, "Label", {"MESSAGE_LABEL"});
    if (std::string(script) == "SCRIPT_QUIT_DIALOG") {
      EXPECT_EQ(run.pageName, "QUIT_DIALOG");
    }
  }
}

// The board size the board view computes for a layout and a tile set.
void BoardSize(const Layout& l, float tw, float th, float imgW, float imgH, float lox, float loy, float sox,
               float soy, float shadowW, float shadowH, int& w, int& h) {
  int ox = 0, oy = 0;
  for (int y = 0; y < l.GetHeight(); ++y)
    for (int x = 0; x < l.GetWidth(); ++x) {
      int hgt = l.GetStackHeight(x, y);
      if (hgt <= 0) continue;
      float cx = x * tw * 0.5f - std::abs(lox) * (hgt - 1);
      if (ox >= cx) ox = static_cast<int>(cx);
      float cy = y * th * 0.5f - std::abs(loy) * (hgt - 1);
      if (oy >= cy) oy = static_cast<int>(cy);
    }
  float originX = static_cast<float>(static_cast<int>(std::abs(sox) + std::abs(ox))), originY = std::abs(oy);
  w = static_cast<int>(l.GetWidth() * tw * 0.5f + originX + (imgW - tw) + (shadowW - imgW));
  h = static_cast<int>(l.GetHeight() * th * 0.5f + originY + (imgH - th) + (shadowH - imgH) + soy);
}

TEST_F(ContentTest, LayoutListHoldsTheGamesLayoutsAndEveryBoardFits) {
  CountedDynamicArray<Layout*> layouts;
  ASSERT_NO_THROW(ReadLayoutList(props_->GetString("STRING_LEVELDATA"), layouts));
  ASSERT_GE(layouts.Size(), 16u);
  std::set<std::string> names;
  bool traditional = false;
  for (uint32_t i = 0; i < layouts.Size(); ++i) {
    const Layout& l = *layouts.ElementAt(i);
    SCOPED_TRACE(l.GetName());
    EXPECT_TRUE(names.insert(l.GetName()).second) << "name used twice";
    EXPECT_NE(l.GetName(), "RANDOM");
    EXPECT_TRUE(props_->HasString("NAME_" + l.GetName())) << "no title";
    EXPECT_EQ(l.GetTileCount() % 4, 0);
    EXPECT_LE(l.GetTileCount(), 144);
    if (l.GetName() == "TRADITIONAL") traditional = l.GetTileCount() == 144;
    for (const char* x : {"CLASSIC", "EURO", "FANCY"}) {
      for (const std::string sfx : {"", "_SMALL"}) {
        std::string X = std::string(x) + sfx;
        auto back = Image("IMAGE_TILEBACK_" + X);
        platform::DecodedImage shadow;
        ASSERT_TRUE(Decode(resources_->declared.at("MASK_TILESHADOW_" + X).file, shadow));
        int w = 0, h = 0;
        BoardSize(l, Int("INT_TILE_WIDTH_" + X), Int("INT_TILE_HEIGHT_" + X), back.width, back.height,
                  Int("INT_LAYER_OFFSET_X_" + X), Int("INT_LAYER_OFFSET_Y_" + X), Int("INT_SHADOW_OFFSET_X_" + X),
                  Int("INT_SHADOW_OFFSET_Y_" + X), shadow.width, shadow.height, w, h);
        if (sfx.empty()) {
          for (const char* r : {"RECT_CLASSIC_LAYOUT", "RECT_ARCADE_LAYOUT"}) {
            Rect rect = props_->GetRectangle(r);
            EXPECT_LE(w, rect.width) << X << " " << r;
            EXPECT_LE(h + 2, rect.height) << X << " " << r;
          }
        } else {
          EXPECT_LE(w, 180) << X;
          EXPECT_LE(h + 2, 130) << X;
        }
      }
    }
  }
  EXPECT_TRUE(traditional) << "TRADITIONAL with 144 tiles";
}

}  // namespace
