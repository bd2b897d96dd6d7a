// The game start of both modes.
#include "game/scenes/GameStart.h"

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/base/Random.h"
#include "engine/display/Surface.h"
#include "engine/gui/Image.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/TileSet.h"
#include "game/persist/GameInfo.h"
#include "game/persist/GameSettings.h"
#include "game/play/ArcadeGame.h"
#include "game/play/ClassicGame.h"
#include "game/scenes/PlayScene.h"
#include "game/views/ArcadeGameView.h"
#include "game/views/ClassicGameView.h"
#include "game/views/GameResources.h"

namespace {

PropertyManager* Props() { return GetApplication()->GetProperties(); }

const char* DifficultySuffix(int32_t difficulty) {
  switch (difficulty) {
    case 0:
      return "EASY";
    case 2:
      return "HARD";
    default:
      return "NORMAL";
  }
}

std::string CurrentPlayer() {
  GameSettings* settings = GetGameSettings();
  UserProfile* profile = settings != nullptr ? settings->GetCurrentProfile() : nullptr;
  return profile != nullptr ? profile->name : "";
}

// Radius 1 to 4 and strategy of the mode ("CLASSIC" / "ARCADE") and difficulty.
void ReadSetupParameters(const std::string& mode, int32_t difficulty, SetupParameters& p) {
  const std::string suffix = DifficultySuffix(difficulty);
  const std::string radius = "DOUBLE_" + mode + "_SETUPRADIUS_";
  p.radius1 = static_cast<float>(Props()->GetDouble(radius + "1_" + suffix));
  p.radius2 = static_cast<float>(Props()->GetDouble(radius + "2_" + suffix));
  p.radius3 = static_cast<float>(Props()->GetDouble(radius + "3_" + suffix));
  p.radius4 = static_cast<float>(Props()->GetDouble(radius + "4_" + suffix));
  p.strategy = Props()->GetInteger("INT_" + mode + "_SETUPSTRATEGY_" + suffix);
}

// A layout drawn at random from the real layouts (index 0 is "RANDOM").
std::string RandomLayoutName() {
  CountedDynamicArray<Layout*>& layouts = GetGameResources()->GetLayouts();
  if (layouts.Size() < 2) return "RANDOM";
  const int32_t index = 1 + GetGlobalRandom()->NextInt(static_cast<int32_t>(layouts.Size()) - 1);
  return layouts.ElementAt(static_cast<uint32_t>(index))->GetName();
}

// The layout and the tile set a save game names must exist.
bool KnownNames(const std::string& layoutName, const std::string& tileSetKey) {
  GameResources* resources = GetGameResources();
  if (resources == nullptr) return false;
  bool layout = false, tileSet = false;
  for (Layout* l : resources->GetLayouts()) layout = layout || l->GetName() == layoutName;
  for (TileSet* t : resources->GetTileSets()) tileSet = tileSet || t->GetId() == tileSetKey;
  return layout && tileSet && layoutName != "RANDOM";
}

// The saved record of the mode, or null when the file is missing, damaged or
// names another player than the current profile (it is then set aside as
// "<file>.bad" and logged, and a new game starts).
GameInfo* ReadRecord(const std::string& fileName, int32_t mode) {
  std::string error;
  return ReadSaveGame(fileName, mode, &KnownNames, &error, CurrentPlayer());
}

BoardView* MakeBoardView(Layout* board, const std::string& rectangle, TileSet* tileSet) {
  BoardView* view = new BoardView();
  view->SetLayout(board);
  view->SetBounds(Props()->GetRectangle(rectangle));
  view->SetTileSet(tileSet);
  return view;
}

void SetShadows(BoardView* view) {
  ShadowStyle* style = new ShadowStyle();
  style->shadowsOn = 1;
  style->tilesOn = 1;
  style->facesOn = 1;
  style->shadowAlpha = static_cast<uint8_t>(Props()->GetInteger("INT_SHADOW_ALPHA"));
  style->shadowColor = Props()->GetInteger("INT_SHADOW_COLOR");
  view->SetShadowStyle(style);
}

// A continued game's file is consumed and a new game removes an older save
// of its mode. A file that cannot be deleted (a read-only folder) is logged
// and the game still starts.
void ConsumeSaveGame(const std::string& fileName) {
  try {
    DeleteSaveGame(fileName);
  } catch (const GameTextException& e) {
    GetLogger()->Log(e.GetMessage());
  }
}

void AddBackground(PlayScene* scene, Graphic* background) {
  scene->AddChild(new Image(background, 0, 0, 0, 0, 1, 0));
}

}  // namespace

void StartClassicGame(PlayScene* scene, int32_t continueSaved) {
  const GameSetup& setup = scene->GetSetup();
  const std::string fileName = GetSaveGameFileName(CurrentPlayer(), 0);
  ClassicGameInfo* info = nullptr;
  if (continueSaved) {
    info = static_cast<ClassicGameInfo*>(ReadRecord(fileName, 0));
    if (info == nullptr) continueSaved = 0;
  }
  if (info == nullptr) info = new ClassicGameInfo();
  try {
    if (!continueSaved) {
      info->playedSeconds = 0;
      info->tileSetKey = setup.tileSetKey;
      info->tileSetLabel = setup.tileSetLabel;
      info->mode = setup.mode;
      info->difficulty = setup.difficulty;
      info->player = CurrentPlayer();
      info->layoutName = setup.layoutName == "RANDOM" ? RandomLayoutName() : setup.layoutName;
      ReadSetupParameters("CLASSIC", info->difficulty, info->setup);
      info->SetBoard(CreateLevel(info->layoutName, &info->setup));
      info->CaptureInitialTiles();
    }
  } catch (...) {
    delete info;
    throw;
  }
  ConsumeSaveGame(fileName);
  if (info->tileSetLabel.empty()) {
    info->tileSetLabel = GetGameResources()->GetTileSet(info->tileSetKey)->GetDisplayName();
  }
  ClassicGame* game = new ClassicGame(info);
  game->AddRef();
  ClassicGameView* view = new ClassicGameView(*game->GetClock());
  view->BuildGui(*info);
  Layout* board = info->GetBoard();
  TileSet* tileSet = GetGameResources()->GetTileSet(info->tileSetKey);
  if (continueSaved) {
    for (Tile* tile : info->undoList) board->AddTile(tile);
  }
  BoardView* boardView = MakeBoardView(board, "RECT_CLASSIC_LAYOUT", tileSet);
  AddBackground(scene, tileSet->GetClassicBackground());
  if (continueSaved) {
    for (Tile* tile : info->undoList) board->RemoveTile(tile);
  }
  SetShadows(boardView);
  view->SetBoardView(boardView);
  game->SetView(view);
  game->SetBoard(board);
  scene->InstallGame(game);
  game->Release();
  game->Start();
}

void StartArcadeGame(PlayScene* scene, int32_t continueSaved) {
  const GameSetup& setup = scene->GetSetup();
  const std::string fileName = GetSaveGameFileName(CurrentPlayer(), 1);
  ArcadeGameInfo* info = nullptr;
  if (continueSaved) {
    info = static_cast<ArcadeGameInfo*>(ReadRecord(fileName, 1));
    if (info == nullptr) continueSaved = 0;
  }
  if (info == nullptr) info = new ArcadeGameInfo();
  try {
    if (!continueSaved) {
      info->levelIndex = 0;
      info->score = 0;
      info->pointsPerTile = 0;
      info->playedSeconds = 0;
      info->tileSetKey = setup.tileSetKey;
      info->tileSetLabel = setup.tileSetLabel;
      info->mode = setup.mode;
      info->difficulty = setup.difficulty;
      info->player = CurrentPlayer();
      if (setup.layoutName == "RANDOM") {
        info->randomLayout = 1;
        info->layoutName = RandomLayoutName();
      } else {
        info->randomLayout = 0;
        info->layoutName = setup.layoutName;
      }
      ReadSetupParameters("ARCADE", info->difficulty, info->setup);
      const std::string suffix = DifficultySuffix(info->difficulty);
      const ArrayInteger* times = Props()->GetArrayInteger("ARRAY_ARCADE_LEVELS_TIME_" + suffix);
      const ArrayInteger* bonuses =
          Props()->GetArrayInteger("ARRAY_ARCADE_LEVELS_BONUS_TIME_" + suffix);
      info->pointsPerTile = Props()->GetInteger("INT_ARCADE_SCORE_" + suffix);
      std::vector<int32_t> timeList, bonusList;
      if (times != nullptr) timeList.assign(times->begin(), times->end());
      if (bonuses != nullptr) bonusList.assign(bonuses->begin(), bonuses->end());
      info->SetLevels(timeList, bonusList);
      info->SetBoard(CreateLevel(info->GetLayoutName(), &info->setup));
    }
  } catch (...) {
    delete info;
    throw;
  }
  ConsumeSaveGame(fileName);
  if (info->tileSetLabel.empty()) {
    info->tileSetLabel = GetGameResources()->GetTileSet(info->tileSetKey)->GetDisplayName();
  }
  ArcadeGame* game = new ArcadeGame(info);
  game->AddRef();
  ArcadeGameView* view = new ArcadeGameView(*game->GetCountdown());
  view->BuildGui(*info);
  Layout* board = info->GetBoard();
  TileSet* tileSet = GetGameResources()->GetTileSet(info->tileSetKey);
  BoardView* boardView = MakeBoardView(board, "RECT_ARCADE_LAYOUT", tileSet);
  AddBackground(scene, tileSet->GetArcadeBackground());
  SetShadows(boardView);
  view->SetBoardView(boardView);
  game->SetView(view);
  game->SetBoard(board);
  scene->InstallGame(game);
  game->Release();
  game->Start();
}
