// Game resources: layouts ("RANDOM" first, titles from NAME_ properties),
// tile sets in design order with the small sets' fixed names, the lookups
// and their errors, the load speed; the music starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ViewFixtures.h"
#include "engine/app/GameException.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/Layout.h"
#include "game/scenes/GameLoadingScene.h"
#include "game/views/GameResources.h"
#include "game/views/ViewSupport.h"

using namespace view_test;

namespace {

void PutInt(std::string& out, int32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xFF);
}
void PutString(std::string& out, const std::string& s) {
  PutInt(out, static_cast<int32_t>(s.size()));
  out += s;
}

// Two layouts of four tiles each.
std::string LayoutList() {
  std::string out;
  PutInt(out, 2);
  for (const char* name : {"ALPHA", "BETA"}) {
    PutString(out, name);
    PutString(out, std::string("File ") + name);
    PutInt(out, 9);
    PutInt(out, 3);
    PutInt(out, 1);
    PutInt(out, 4);
    for (int i = 0; i < 4; ++i) {
      out += static_cast<char>(2 * i);
      out += static_cast<char>(0);
      out += static_cast<char>(0);
    }
  }
  return out;
}

std::string ResourceProperties(const std::string& levelFile) {
  std::string p;
  for (const char* a : {"ARRAY_EUROSIGN_NAMES", "ARRAY_EUROSIGN_IMAGE_NAMES", "ARRAY_EUROSIGN_FORTUNE",
                        "ARRAY_CHINASIGN_NAMES", "ARRAY_CHINASIGN_IMAGE_NAMES",
                        "ARRAY_CHINASIGN_FORTUNE"}) {
    p += std::string("<ArrayString id=\"") + a + "\"><String>" + a + "_0</String></ArrayString>\n";
  }
  p += "<String id=\"STRING_LEVELDATA\">" + levelFile + "</String>\n";
  p += "<String id=\"NAME_RANDOM\">Surprise</String>\n<String id=\"NAME_BETA\">Beta title</String>\n";
  p += "<Double id=\"FLOAT_LOADSPEEDMULTIPLIER\">40.5</Double>\n";
  for (const char* x : {"CLASSIC", "EURO", "FANCY"}) {
    p += std::string("<String id=\"TILESET_NAME_") + x + "\">Big " + x + "</String>\n";
    for (const std::string& suffix : {std::string(""), std::string("_SMALL")}) {
      for (const char* k : {"INT_TILE_WIDTH_", "INT_TILE_HEIGHT_", "INT_SHADOW_OFFSET_X_",
                            "INT_SHADOW_OFFSET_Y_", "INT_LAYER_OFFSET_X_", "INT_LAYER_OFFSET_Y_"}) {
        p += std::string("<Integer id=\"") + k + x + suffix + "\">" +
             (suffix.empty() ? "36" : "10") + "</Integer>\n";
      }
    }
    for (const char* k : {"INT_TILE_HEIGHT_MIX_COLOR_", "INT_TILE_HEIGHT_MIX_STRENGTH_",
                          "INT_TILE_FACE_COLOR_"}) {
      p += std::string("<Integer id=\"") + k + x + "\">7</Integer>\n";
    }
  }
  return p;
}

class GameResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tilvaran_res_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ + "/layouts.dat";
    FILE* f = std::fopen(file_.c_str(), "wb");
    const std::string bytes = LayoutList();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    properties_ = MakeProperties(ResourceProperties(file_));
    SetViewProperties(properties_);
    resources_ = new GameResources();
  }
  void TearDown() override {
    delete resources_;
    SetViewProperties(nullptr);
    properties_->Release();
    std::remove(file_.c_str());
    rmdir(dir_.c_str());
  }
  DrawFixture draw_;
  std::string dir_, file_;
  PropertyManager* properties_ = nullptr;
  GameResources* resources_ = nullptr;
};

}  // namespace

TEST_F(GameResourcesTest, FinishLoadingBuildsLayoutsAndTileSets) {
  EXPECT_EQ(GetGameResources(), resources_);
  resources_->FinishLoading();
  auto& layouts = resources_->GetLayouts();
  ASSERT_EQ(layouts.Size(), 3u);
  EXPECT_EQ(layouts.ElementAt(0)->GetName(), "RANDOM");
  EXPECT_EQ(layouts.ElementAt(0)->GetTileCount(), 0);
  EXPECT_EQ(layouts.ElementAt(0)->GetTitle(), "Surprise");
  EXPECT_EQ(layouts.ElementAt(1)->GetTitle(), "File ALPHA");  // no NAME_ property
  EXPECT_EQ(layouts.ElementAt(2)->GetTitle(), "Beta title");
  EXPECT_EQ(resources_->GetLayout("RANDOM"), layouts.ElementAt(0));
  EXPECT_EQ(resources_->GetLayout("BETA"), layouts.ElementAt(2));
  ASSERT_EQ(resources_->GetTileSets().Size(), 3u);
  ASSERT_EQ(resources_->GetSmallTileSets().Size(), 3u);
  EXPECT_EQ(resources_->GetTileSets().ElementAt(1)->GetId(), "TILESET_EURO");
  TileSet* big = resources_->GetTileSet("TILESET_EURO");
  TileSet* small = resources_->GetSmallTileSet("TILESET_EURO");
  EXPECT_NE(big, small);
  EXPECT_EQ(big->GetDisplayName(), "Big EURO");
  EXPECT_EQ(small->GetDisplayName(), "Euro tiles");
  EXPECT_EQ(big->GetTileWidth(), 36.0f);
  EXPECT_EQ(small->GetTileWidth(), 10.0f);
  EXPECT_EQ(small->GetHeightMixStrength(), -1.0f);
  EXPECT_EQ(big->GetFaceColor(), 7.0f);
  // No pictures are loaded: the sets hold nulls and still answer.
  EXPECT_EQ(big->GetBackgroundGraphic(), nullptr);
  EXPECT_EQ(big->GetTileImageWidth(), 0.0f);
  ASSERT_NE(resources_->euroSignNames, nullptr);
  EXPECT_EQ(*resources_->chinaSignFortunes->ElementAt(0), "ARRAY_CHINASIGN_FORTUNE_0");
}

TEST_F(GameResourcesTest, LookupsAreExactAndThrow) {
  resources_->FinishLoading();
  auto message = [](auto&& call) {
    try {
      call();
    } catch (const GameTextException& e) {
      return std::string(e.GetMessage());
    }
    return std::string("no exception");
  };
  EXPECT_EQ(message([&] { resources_->GetLayout("alpha"); }), "Layout alpha does not exist!\n");
  EXPECT_EQ(message([&] { resources_->GetTileSet("TILESET_euro"); }),
            "TileSet TILESET_euro does not exist!\n");
  EXPECT_EQ(message([&] { resources_->GetSmallTileSet("X%s"); }), "TileSet X%s does not exist!\n");
  Layout* dealt = CreateLevel("ALPHA", nullptr);
  ASSERT_NE(dealt, nullptr);
  dealt->AddRef();
  EXPECT_EQ(dealt->GetTileCount(), 4);
  EXPECT_NE(dealt, resources_->GetLayout("ALPHA"));
  dealt->Release();
}

TEST_F(GameResourcesTest, LoadSpeedAndMissingProperties) {
  resources_->ReadLoadSpeedMultiplier();
  EXPECT_FLOAT_EQ(resources_->GetLoadSpeedMultiplier(), 40.5f);
  PropertyManager* empty = MakeProperties("");
  resources_->SetPropertySource(empty);
  EXPECT_THROW(resources_->FinishLoading(), GameTextException);
  resources_->SetPropertySource(nullptr);
  empty->Release();
}

// The bar moves by the load speed towards the real progress; a speed that is
// not a positive number, or a step that is not finite, shows the real
// progress at once, so loading always ends.
TEST(LoadBarProgress, FollowsTheSpeedOrTheRealProgressAtOnce) {
  struct Case {
    float shown, real, multiplier, seconds, expected;
  };
  const float inf = INFINITY;
  const Case cases[] = {
      {10.0f, 50.0f, 40.0f, 0.25f, 20.0f},  // by the speed
      {45.0f, 50.0f, 40.0f, 0.25f, 50.0f},  // never past the real progress
      {10.0f, 50.0f, 0.0f, 0.25f, 50.0f},   {10.0f, 50.0f, -40.0f, 0.25f, 50.0f},
      {10.0f, 50.0f, NAN, 0.25f, 50.0f},    {10.0f, 50.0f, inf, 0.25f, 50.0f},
      {10.0f, 50.0f, inf, 0.0f, 50.0f},     {10.0f, 50.0f, 40.0f, NAN, 50.0f},
      {10.0f, 10.0f, 40.0f, 0.0f, 10.0f},
  };
  for (const Case& c : cases) {
    const float next = NextShownProgress(c.shown, c.real, c.multiplier, c.seconds);
    EXPECT_FLOAT_EQ(next, c.expected) << c.shown << " " << c.real << " " << c.multiplier << " "
                                      << c.seconds;
  }
}
