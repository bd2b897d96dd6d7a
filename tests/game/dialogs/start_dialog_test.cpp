// The start dialog over the real data set, driven by clicks: layout and
// tile-set browsing with their wraps, the previews following the choices,
// the pulsing label over "RANDOM", the difficulty toggles and the setup the
// dialog hands back when it has closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "DialogCapture.h"
#include "DialogFixtures.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/resources/PropertyManager.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Image.h"
#include "engine/gui/SimpleLabel.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/TileSet.h"
#include "game/dialogs/StartDialog.h"
#include "game/views/GameResources.h"

using namespace dialog_test;

namespace {

// The pixel values of a surface, row by row.
std::vector<uint32_t> Pixels(Bitmap& bitmap) {
  std::vector<uint32_t> out;
  if (bitmap.Lock() != 0) return out;
  const SurfaceDescription& d = bitmap.GetDescription();
  for (uint32_t y = 0; y < d.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(bitmap.GetBits()) + y * d.pitch;
    for (uint32_t x = 0; x < d.width; ++x) {
      out.push_back(d.pixelFormat.bitsPerPixel == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                                     : reinterpret_cast<const uint16_t*>(row)[x]);
    }
  }
  bitmap.Unlock();
  return out;
}

class StartDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "the content set is not built";
    layouts_ = &GetGameResources()->GetLayouts();
    tileSets_ = &GetGameResources()->GetTileSets();
  }
  void TearDown() override { delete stage_; }

  StartDialog* Open(int32_t mode, const GameSetup& setup) {
    stage_ = new Stage();
    dialog_ = new StartDialog(mode, &setup);
    AttachDialog(stage_, dialog_);
    stage_->Settle();
    if (LayoutPreview() == nullptr || TileSetPreview() == nullptr ||
        LayoutPreview()->GetLayout() == nullptr || TileSetPreview()->GetTileSet() == nullptr) {
      throw std::runtime_error("the dialog has no previews");
    }
    return dialog_;
  }
  BoardView* LayoutPreview() {
    return dynamic_cast<BoardView*>(dialog_->FindCustomComponent("LAYOUT_PREVIEW"));
  }
  BoardView* TileSetPreview() {
    return dynamic_cast<BoardView*>(dialog_->FindCustomComponent("TILESET_PREVIEW"));
  }
  std::string ShownLayout() { return LayoutPreview()->GetLayout()->GetName(); }
  std::string ShownTileSet() { return TileSetPreview()->GetTileSet()->GetId(); }
  std::string LayoutName(uint32_t i) { return layouts_->ElementAt(i)->GetName(); }
  std::string Title() {
    auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(dialog_, "LAYOUTNAMELABEL"));
    EXPECT_NE(label, nullptr);
    return label != nullptr ? label->GetText() : "(no label)";
  }
  bool On(const char* toggle) {
    auto* t = dynamic_cast<ToggleButton*>(FindComponentByName(dialog_, toggle));
    EXPECT_NE(t, nullptr) << toggle;
    return t != nullptr && t->IsToggleButtonOn() != 0;
  }
  void Click(const char* name) {
    ASSERT_TRUE(stage_->Click(name)) << name;
    stage_->Step(2);
  }
  // The layout preview and its background show the small version of the
  // tile set that the tile-row preview shows.
  void ExpectPreviewsFollowTileSet() {
    const std::string id = ShownTileSet();
    TileSet* small = GetGameResources()->GetSmallTileSet(id);
    EXPECT_EQ(LayoutPreview()->GetTileSet(), small) << id;
    auto* background = dynamic_cast<Image*>(dialog_->FindCustomComponent("LAYOUT_PREVIEW_BACKGROUND"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetImage(), small->GetClassicBackground()) << id;
  }

  CountedDynamicArray<Layout*>* layouts_ = nullptr;
  CountedDynamicArray<TileSet*>* tileSets_ = nullptr;
  Stage* stage_ = nullptr;
  StartDialog* dialog_ = nullptr;
};

TEST_F(StartDialogTest, ClassicBrowsesLayoutsWithoutRandomAndHandsBackTheChoices) {
  const uint32_t count = layouts_->Size();
  ASSERT_GT(count, 3u);
  GameSetup setup;
  setup.mode = 0;
  setup.layoutName = LayoutName(count - 1);
  setup.tileSetKey = tileSets_->ElementAt(1)->GetId();
  setup.difficulty = 2;
  setup.continueSaved = 1;
  Open(0, setup);
  EXPECT_EQ(stage_->log, std::vector<std::string>{"shown CLASSIC_DIALOG"});
  dialog_capture::KeepCapture(stage_->target, "start_classic");
  EXPECT_EQ(ShownLayout(), LayoutName(count - 1));
  EXPECT_EQ(Title(), layouts_->ElementAt(count - 1)->GetTitle());
  EXPECT_EQ(ShownTileSet(), tileSets_->ElementAt(1)->GetId());
  ExpectPreviewsFollowTileSet();
  EXPECT_FALSE(On("TOGGLE_EASY"));
  EXPECT_FALSE(On("TOGGLE_NORMAL"));
  EXPECT_TRUE(On("TOGGLE_HARD"));
  // The centred position (the slide has ended there).
  EXPECT_EQ(dialog_->GetX(), static_cast<float>((640 - dialog_->GetWidth()) / 2));
  EXPECT_EQ(dialog_->GetY(), static_cast<float>((480 - dialog_->GetHeight()) / 2 - 9));

  // Forward from the last layout goes to entry 1, never to "RANDOM"; back
  // from entry 1 goes to the last one.
  const std::string lastName = ShownLayout();
  Click("BUTTON_NEXT_LAYOUT");
  EXPECT_EQ(ShownLayout(), LayoutName(1));
  EXPECT_EQ(Title(), layouts_->ElementAt(1)->GetTitle());
  EXPECT_NE(ShownLayout(), lastName);
  Click("BUTTON_PREV_LAYOUT");
  EXPECT_EQ(ShownLayout(), LayoutName(count - 1));
  Click("BUTTON_PREV_LAYOUT");
  EXPECT_EQ(ShownLayout(), LayoutName(count - 2));
  for (uint32_t i = 0; i < count; ++i) {
    Click("BUTTON_NEXT_LAYOUT");
    EXPECT_NE(ShownLayout(), "RANDOM");
  }
  // Choosing the same layout again deals it again.
  Layout* before = LayoutPreview()->GetLayout();
  before->AddRef();
  dialog_->SelectLayoutByName(ShownLayout());
  EXPECT_NE(LayoutPreview()->GetLayout(), before);
  EXPECT_EQ(LayoutPreview()->GetLayout()->GetName(), before->GetName());
  before->Release();

  // Tile sets wrap both ways; the layout preview follows in the small set.
  const uint32_t sets = tileSets_->Size();
  Click("BUTTON_NEXT_TILESET");
  EXPECT_EQ(ShownTileSet(), tileSets_->ElementAt(2 % sets)->GetId());
  ExpectPreviewsFollowTileSet();
  Click("BUTTON_NEXT_TILESET");
  EXPECT_EQ(ShownTileSet(), tileSets_->ElementAt(0)->GetId());
  ExpectPreviewsFollowTileSet();
  Click("BUTTON_PREV_TILESET");
  EXPECT_EQ(ShownTileSet(), tileSets_->ElementAt(sets - 1)->GetId());
  ExpectPreviewsFollowTileSet();

  // While open the setup is the one given; after the close it holds the
  // choices, and mode and continue flag pass through.
  EXPECT_EQ(dialog_->GetSetup()->layoutName, LayoutName(count - 1));
  const std::string chosenLayout = ShownLayout();
  Click("TOGGLE_EASY");
  EXPECT_TRUE(On("TOGGLE_EASY"));
  EXPECT_FALSE(On("TOGGLE_HARD"));
  dialog_->AddRef();
  Click("BUTTON_START");
  stage_->Settle();
  EXPECT_EQ(stage_->log.back(), "closed CLASSIC_DIALOG BUTTON_START");
  const GameSetup* out = dialog_->GetSetup();
  EXPECT_EQ(out->layoutName, chosenLayout);
  EXPECT_EQ(out->tileSetKey, tileSets_->ElementAt(sets - 1)->GetId());
  EXPECT_EQ(out->tileSetLabel, tileSets_->ElementAt(sets - 1)->GetDisplayName());
  EXPECT_EQ(out->difficulty, 0);
  EXPECT_EQ(out->mode, 0);
  EXPECT_EQ(out->continueSaved, 1);
  // The closed dialog has left the stage.
  EXPECT_EQ(stage_->GetChildCount(), 0u);
  dialog_->Release();
}

TEST_F(StartDialogTest, ArcadeReachesRandomWithThePulsingLabelOverTheEmptyPreview) {
  const uint32_t count = layouts_->Size();
  GameSetup setup;
  setup.mode = 1;
  setup.layoutName = LayoutName(count - 1);
  setup.tileSetKey = tileSets_->ElementAt(0)->GetId();
  setup.difficulty = 1;
  Open(1, setup);
  EXPECT_EQ(stage_->log, std::vector<std::string>{"shown ARCADE_DIALOG"});
  EXPECT_TRUE(On("TOGGLE_NORMAL"));
  PulseLabel* label = dialog_->GetRandomLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetName(), "LABEL_LAYOUT_RANDOM");
  EXPECT_EQ(label->GetParent(), nullptr);

  Click("BUTTON_NEXT_LAYOUT");
  EXPECT_EQ(ShownLayout(), "RANDOM");
  EXPECT_EQ(LayoutPreview()->GetLayout()->GetTileCount(), 0);
  stage_->Step(1);
  dialog_capture::KeepCapture(stage_->target, "start_arcade_random");
  EXPECT_EQ(label->GetParent(), dialog_->GetOverlay());
  EXPECT_EQ(label->GetX(), LayoutPreview()->GetX());
  EXPECT_EQ(label->GetY(), LayoutPreview()->GetY());
  EXPECT_EQ(label->GetWidth(), LayoutPreview()->GetWidth());
  EXPECT_EQ(label->GetHeight(), LayoutPreview()->GetHeight());
  EXPECT_EQ(label->GetText(), Properties()->GetString("MESSAGE_LABEL_RANDOM_ARCADE"));
  // It pulses between 70 and 100 per cent.
  uint8_t low = 255;
  uint8_t high = 0;
  for (int i = 0; i < 60; ++i) {
    stage_->Step(1);
    low = std::min(low, label->GetAlpha());
    high = std::max(high, label->GetAlpha());
  }
  EXPECT_LE(low, 185);
  EXPECT_GE(low, 177);
  EXPECT_GE(high, 250);

  Click("BUTTON_NEXT_LAYOUT");
  EXPECT_EQ(ShownLayout(), LayoutName(1));
  EXPECT_EQ(label->GetParent(), nullptr);
  Click("BUTTON_PREV_LAYOUT");
  Click("BUTTON_PREV_LAYOUT");
  EXPECT_EQ(ShownLayout(), LayoutName(count - 1));
  EXPECT_EQ(label->GetParent(), nullptr);

  dialog_->AddRef();
  Click("BUTTON_CANCEL");
  stage_->Settle();
  EXPECT_EQ(stage_->log.back(), "closed ARCADE_DIALOG BUTTON_CANCEL");
  EXPECT_EQ(dialog_->GetSetup()->difficulty, 1);
  EXPECT_EQ(dialog_->GetSetup()->mode, 1);
  dialog_->Release();
}

TEST_F(StartDialogTest, UnknownLayoutStaysOnTheFirstEntryAndForwardGoesToEntryOne) {
  for (int32_t mode : {0, 1}) {
    GameSetup setup;
    setup.mode = mode;
    setup.layoutName = "NO_SUCH_LAYOUT";
    setup.tileSetKey = "NO_SUCH_TILESET";
    setup.difficulty = 7;
    Open(mode, setup);
    EXPECT_EQ(ShownLayout(), LayoutName(0)) << mode;
    EXPECT_EQ(Title(), "") << mode;
    EXPECT_EQ(ShownTileSet(), tileSets_->ElementAt(0)->GetId()) << mode;
    Click("BUTTON_NEXT_LAYOUT");
    EXPECT_EQ(ShownLayout(), LayoutName(1)) << mode;
    // No difficulty toggle on: hiding gives 2.
    for (const char* t : {"TOGGLE_EASY", "TOGGLE_NORMAL", "TOGGLE_HARD"}) EXPECT_FALSE(On(t)) << t;
    dialog_->AddRef();
    Click("BUTTON_START");
    stage_->Settle();
    EXPECT_EQ(dialog_->GetSetup()->difficulty, 2) << mode;
    dialog_->Release();
    delete stage_;
    stage_ = nullptr;
  }
}

// The small tile sets' mix values of -1.0 lighten the layers toward white
// with the amounts 255, 254, ... 247 from layer 1 up; the layout preview
// shows its upper layers lightened.
TEST_F(StartDialogTest, LayoutPreviewLightensTheUpperLayersOfEverySmallTileSet) {
  GameSetup setup;
  setup.mode = 0;
  setup.layoutName = LayoutName(1);
  setup.tileSetKey = tileSets_->ElementAt(0)->GetId();
  Open(0, setup);
  for (uint32_t s = 0; s < tileSets_->Size(); ++s) {
    BoardView* preview = LayoutPreview();
    TileSet* small = preview->GetTileSet();
    ASSERT_EQ(small, GetGameResources()->GetSmallTileSet(ShownTileSet()));
    SCOPED_TRACE(small->GetId());
    EXPECT_EQ(small->GetHeightMixColor(), -1.0f);
    EXPECT_EQ(small->GetHeightMixStrength(), -1.0f);
    Bitmap* background = small->GetBackgroundGraphic()->GetSurface();
    const std::vector<uint32_t> flat = Pixels(*background);
    for (int32_t layer = 0; layer < kTintedLayers; ++layer) {
      SCOPED_TRACE(layer);
      // The background copied and lightened by hand.
      Bitmap expected(GetActiveDirectDraw(),
                      SurfaceDescription(background->GetWidth(), background->GetHeight(),
                                         PixelFormat(), kPlacementSystem));
      ASSERT_TRUE(expected.HasSurface());
      HardwareBlit(*background,
                   Rect(0, 0, static_cast<int32_t>(background->GetWidth()),
                        static_cast<int32_t>(background->GetHeight())),
                   expected, 0, 0);
      const uint8_t amount = layer == 0 ? 0 : static_cast<uint8_t>(256 - layer);
      if (layer > 0) ColorizeSurface(expected, 0xFFFFFF, amount);
      Bitmap* tinted = preview->GetTintedBackground(layer);
      ASSERT_NE(tinted, nullptr);
      const std::vector<uint32_t> got = Pixels(*tinted);
      EXPECT_EQ(got, Pixels(expected)) << "amount " << static_cast<int>(amount);
      EXPECT_EQ(got == flat, layer == 0);
    }
    // On screen (the dialog repaints its children when it has changed): the
    // dialog drawn without the tint looks different.
    stage_->Settle();
    const std::vector<uint32_t> tintedScreen = Pixels(*stage_->target->GetSurface());
    preview->SetLayerTinting(0);
    dialog_->SetChanged(1);
    stage_->Step(1);
    EXPECT_NE(Pixels(*stage_->target->GetSurface()), tintedScreen);
    preview->SetLayerTinting(1);
    dialog_->SetChanged(1);
    stage_->Step(1);
    EXPECT_EQ(Pixels(*stage_->target->GetSurface()), tintedScreen);
    Click("BUTTON_NEXT_TILESET");
  }
}

}  // namespace
