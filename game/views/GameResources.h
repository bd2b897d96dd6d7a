// GameResources: the game's resource registry. The engine's ResourceManager
// plus what the game builds from the loaded resources and the properties once
// loading has finished: the layouts ("RANDOM" first, then the layout list),
// the three full-size and three small tile sets, and the zodiac tables.
#pragma once

#include <string>

#include "engine/base/DynamicArray.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/Dealer.h"
#include "game/board/Layout.h"
#include "game/board/TileSet.h"

class PropertyManager;

class GameResources : public ResourceManager {
 public:
  GameResources();
  ~GameResources() override;

  // Base FinishLoading, then sign tables, layouts with their titles and the
  // tile sets. Property lookups that fail throw out of it.
  void FinishLoading() override;

  virtual void ReadLoadSpeedMultiplier();
  // Loads the loading screen's pictures and font at once and leaves the
  // rest for the load bar.
  virtual void PreloadLoadScreen();
  virtual CountedDynamicArray<Layout*>& GetLayouts() { return layouts_; }
  // Exact, case-sensitive name; throws "Layout <name> does not exist!\n".
  virtual Layout* GetLayout(const std::string& name);
  virtual CountedDynamicArray<TileSet*>& GetTileSets() { return tileSets_; }
  // Throws "TileSet <id> does not exist!\n".
  virtual TileSet* GetTileSet(const std::string& id);
  virtual CountedDynamicArray<TileSet*>& GetSmallTileSets() { return smallTileSets_; }
  virtual TileSet* GetSmallTileSet(const std::string& id);

  float GetLoadSpeedMultiplier() const { return loadSpeedMultiplier_; }

  // The property store read by FinishLoading and PreloadLoadScreen; null
  // means the application's.
  void SetPropertySource(PropertyManager* properties) { properties_ = properties; }
  PropertyManager* GetPropertySource() const;

  // The sign tables (owned by the property store; null until loaded).
  ArrayString* euroSignNames = nullptr;
  ArrayString* euroSignImageNames = nullptr;
  ArrayString* euroSignFortunes = nullptr;
  ArrayString* chinaSignNames = nullptr;
  ArrayString* chinaSignImageNames = nullptr;
  ArrayString* chinaSignFortunes = nullptr;

 private:
  float loadSpeedMultiplier_ = 0.0f;
  CountedDynamicArray<Layout*> layouts_{10};
  CountedDynamicArray<TileSet*> tileSets_{10};
  CountedDynamicArray<TileSet*> smallTileSets_{10};
  PropertyManager* properties_ = nullptr;
};

// The global registry as GameResources, or null when it is none.
GameResources* GetGameResources();

// A new dealt copy (no holders yet) of the named layout of the game
// resources; parameters null deal at random. Throws like GetLayout; null
// when there are no game resources.
Layout* CreateLevel(const std::string& layoutName, const SetupParameters* parameters);
