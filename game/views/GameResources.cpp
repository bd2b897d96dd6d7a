// GameResources: building layouts, tile sets and sign tables after loading.
#include "game/views/GameResources.h"

#include "engine/app/GameException.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/LayoutList.h"
#include "game/views/ViewSupport.h"

namespace {

const char* const kDesigns[3] = {"CLASSIC", "EURO", "FANCY"};
const char* const kSmallNames[3] = {"Classic tiles", "Euro tiles", "Fancy tiles"};

}  // namespace

GameResources::GameResources() = default;

GameResources::~GameResources() {
  layouts_.RemoveAllElements();
  tileSets_.RemoveAllElements();
  smallTileSets_.RemoveAllElements();
}

PropertyManager* GameResources::GetPropertySource() const {
  if (properties_ != nullptr) return properties_;
  return &GetViewProperties();
}

void GameResources::ReadLoadSpeedMultiplier() {
  PropertyManager* p = GetPropertySource();
  loadSpeedMultiplier_ = static_cast<float>(p->GetDouble("FLOAT_LOADSPEEDMULTIPLIER"));
}

void GameResources::PreloadLoadScreen() {
  ReadLoadSpeedMultiplier();
  PropertyManager* p = GetPropertySource();
  LoadByName("IMAGE_LOADSCREEN");
  LoadByName("IMAGE_LOADBAR");
  LoadByName("IMAGE_SPLASH_LOGO");
  LoadByName(p->GetString("STRING_LABEL_LOADING_FONT"));
  DropLoaded();
}

void GameResources::FinishLoading() {
  ResourceManager::FinishLoading();
  PropertyManager* p = GetPropertySource();
  euroSignNames = p->GetArrayString("ARRAY_EUROSIGN_NAMES");
  euroSignImageNames = p->GetArrayString("ARRAY_EUROSIGN_IMAGE_NAMES");
  euroSignFortunes = p->GetArrayString("ARRAY_EUROSIGN_FORTUNE");
  chinaSignNames = p->GetArrayString("ARRAY_CHINASIGN_NAMES");
  chinaSignImageNames = p->GetArrayString("ARRAY_CHINASIGN_IMAGE_NAMES");
  chinaSignFortunes = p->GetArrayString("ARRAY_CHINASIGN_FORTUNE");

  auto* random = new Layout();
  random->SetName("RANDOM");
  layouts_.AddElement(random);
  ReadLayoutList(p->GetString("STRING_LEVELDATA"), layouts_);
  for (uint32_t i = 0; i < layouts_.Size(); ++i) {
    Layout* layout = layouts_.ElementAt(i);
    const std::string key = "NAME_" + layout->GetName();
    if (p->HasString(key)) layout->SetTitle(p->GetString(key));
  }

  auto integer = [p](const std::string& id) { return static_cast<float>(p->GetInteger(id)); };
  for (int i = 0; i < 3; ++i) {
    const std::string x = kDesigns[i];
    auto* set = new TileSet();
    tileSets_.AddElement(set);
    set->Init("TILESET_" + x, p->GetString("TILESET_NAME_" + x), LookupImage("IMAGE_TILEBACK_" + x),
              LookupImage("IMAGE_TILES_" + x), LookupImage("IMAGE_CURSORVALID_" + x),
              LookupImage("IMAGE_CURSORINVALID_" + x), LookupImage("IMAGE_TILES_" + x + "_CLBG"),
              LookupImage("IMAGE_TILES_" + x + "_ARBG"), LookupMask("MASK_TILESHADOW_" + x),
              LookupMask("MASK_TILESHADOWCUTOUT_" + x), integer("INT_TILE_WIDTH_" + x),
              integer("INT_TILE_HEIGHT_" + x), integer("INT_SHADOW_OFFSET_X_" + x),
              integer("INT_SHADOW_OFFSET_Y_" + x), integer("INT_LAYER_OFFSET_X_" + x),
              integer("INT_LAYER_OFFSET_Y_" + x), integer("INT_TILE_HEIGHT_MIX_COLOR_" + x),
              integer("INT_TILE_HEIGHT_MIX_STRENGTH_" + x), integer("INT_TILE_FACE_COLOR_" + x));
  }
  for (int i = 0; i < 3; ++i) {
    const std::string x = kDesigns[i];
    auto* set = new TileSet();
    smallTileSets_.AddElement(set);
    set->Init("TILESET_" + x, kSmallNames[i], LookupImage("IMAGE_TILEBACK_" + x + "_SMALL"),
              LookupImage("IMAGE_TILES_" + x + "_SMALL"), nullptr, nullptr,
              LookupImage("IMAGE_TILES_" + x + "_BG_SMALL"), nullptr,
              LookupMask("MASK_TILESHADOW_" + x + "_SMALL"),
              LookupMask("MASK_TILESHADOWCUTOUT_" + x + "_SMALL"),
              integer("INT_TILE_WIDTH_" + x + "_SMALL"), integer("INT_TILE_HEIGHT_" + x + "_SMALL"),
              integer("INT_SHADOW_OFFSET_X_" + x + "_SMALL"),
              integer("INT_SHADOW_OFFSET_Y_" + x + "_SMALL"),
              integer("INT_LAYER_OFFSET_X_" + x + "_SMALL"),
              integer("INT_LAYER_OFFSET_Y_" + x + "_SMALL"), -1.0f, -1.0f, -1.0f);
  }
}

Layout* GameResources::GetLayout(const std::string& name) {
  for (uint32_t i = 0; i < layouts_.Size(); ++i) {
    if (layouts_.ElementAt(i)->GetName() == name) return layouts_.ElementAt(i);
  }
  throw GameTextException(0, "Layout %s does not exist!\n", name);
}

namespace {

TileSet* FindTileSet(CountedDynamicArray<TileSet*>& sets, const std::string& id) {
  for (uint32_t i = 0; i < sets.Size(); ++i) {
    if (sets.ElementAt(i)->GetId() == id) return sets.ElementAt(i);
  }
  throw GameTextException(0, "TileSet %s does not exist!\n", id);
}

}  // namespace

TileSet* GameResources::GetTileSet(const std::string& id) { return FindTileSet(tileSets_, id); }

TileSet* GameResources::GetSmallTileSet(const std::string& id) {
  return FindTileSet(smallTileSets_, id);
}

GameResources* GetGameResources() { return dynamic_cast<GameResources*>(GetResourceManager()); }

Layout* CreateLevel(const std::string& layoutName, const SetupParameters* parameters) {
  GameResources* resources = GetGameResources();
  if (resources == nullptr) return nullptr;
  return CreateLevel(*resources->GetLayout(layoutName), parameters);
}
