// The game start of both modes.
#include "game/scenes/GameStart.h"

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/FileExists.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/base/Random.h"
#include "engine/display/Surface.h"
#include "engine/gui/Image.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/TileSet.h"
#include "game/dialogs/WriteFailureDialog.h"
#include "game/persist/GameInfo.h"
#include "game/persist/GameSettings.h"
#include "game/play/ArcadeGame.h"
#include "game/play/ClassicGame.h"
#include "game/scenes/PlayScene.h"
#include "game/views/ArcadeGameView.h"
#include "game/views/ClassicGameView.h"
#include "game/views/GameResources.h"
#include "platform/AtomicWrite.h"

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

// A new game removes an older save of its mode. A file that cannot be
// deleted (a read-only folder) is logged and the game still starts.
void RemoveOlderSaveGame(const std::string& fileName) {
  try {
    DeleteSaveGame(fileName, CurrentPlayer());
  } catch (const GameTextException& e) {
    GetLogger()->Log(e.GetMessage());
  }
}

// The record of the game to start: the player's saved record of the mode when
// continueSaved is set and the file reads back (else continueSaved drops to
// 0), otherwise a new record with the setup's choices, to which fillNew adds
// the mode's own fields and board. A continued game's file stays until the
// game saves over it or ends (the game removes it then), so that a crash or
// a close before the next save still leaves the game on disk; a new game
// removes the mode's older save.
//
// The save of a finished game whose result still waits for the settings
// file is neither continued nor removed (the settings' next write removes
// it). A save that does not read back is set aside; *setAside then names
// where it went, for the player's notice.
template <class Info, class FillNew>
Info* PrepareRecord(const GameSetup& setup, int32_t mode, int32_t& continueSaved, FillNew fillNew,
                    std::string* setAside) {
  const std::string fileName = GetSaveGameFileName(CurrentPlayer(), mode);
  GameSettings* settings = GetGameSettings();
  const bool finished = settings != nullptr && settings->IsFinishedSave(fileName);
  Info* info = nullptr;
  if (continueSaved && !finished) {
    const bool there = FileExists(fileName);
    const std::string aside = platform::SetAsideName(fileName);
    info = static_cast<Info*>(ReadRecord(fileName, mode));
    if (info == nullptr && there && !FileExists(fileName) && FileExists(aside)) *setAside = aside;
  }
  if (info == nullptr) continueSaved = 0;
  if (info == nullptr) info = new Info();
  try {
    if (!continueSaved) {
      info->playedSeconds = 0;
      info->tileSetKey = setup.tileSetKey;
      info->tileSetLabel = setup.tileSetLabel;
      info->mode = setup.mode;
      info->difficulty = setup.difficulty;
      info->player = CurrentPlayer();
      info->layoutName = setup.layoutName == "RANDOM" ? RandomLayoutName() : setup.layoutName;
      fillNew(*info);
    }
  } catch (...) {
    delete info;
    throw;
  }
  if (!continueSaved && !finished) RemoveOlderSaveGame(fileName);
  if (info->tileSetLabel.empty()) {
    info->tileSetLabel = GetGameResources()->GetTileSet(info->tileSetKey)->GetDisplayName();
  }
  return info;
}

// Puts the board in the view within the rectangle, over the background, and
// runs the game in the scene. The restored tiles (the pairs a continued game
// had removed) stand on the board while the view lays it out, so the view
// sizes and centres the whole layout.
void RunGame(PlayScene* scene, Game* game, GameView* view, Layout* board, TileSet* tileSet,
             const std::string& rectangle, Graphic* background,
             const CountedDynamicArray<Tile*>* restored) {
  if (restored != nullptr) {
    for (Tile* tile : *restored) board->AddTile(tile);
  }
  BoardView* boardView = MakeBoardView(board, rectangle, tileSet);
  scene->AddChild(new Image(background, 0, 0, 0, 0, 1, 0));
  if (restored != nullptr) {
    for (Tile* tile : *restored) board->RemoveTile(tile);
  }
  SetShadows(boardView);
  view->SetBoardView(boardView);
  game->SetView(view);
  game->SetBoard(board);
  scene->InstallGame(game);
  game->Release();
  game->Start();
}

}  // namespace

void StartClassicGame(PlayScene* scene, int32_t continueSaved) {
  std::string setAside;
  ClassicGameInfo* info = PrepareRecord<ClassicGameInfo>(
      scene->GetSetup(), 0, continueSaved,
      [](ClassicGameInfo& record) {
        ReadSetupParameters("CLASSIC", record.difficulty, record.setup);
        record.SetBoard(CreateLevel(record.layoutName, &record.setup));
        record.CaptureInitialTiles();
      },
      &setAside);
  ClassicGame* game = new ClassicGame(info);
  game->AddRef();
  ClassicGameView* view = new ClassicGameView(*game->GetClock());
  view->BuildGui(*info);
  TileSet* tileSet = GetGameResources()->GetTileSet(info->tileSetKey);
  RunGame(scene, game, view, info->GetBoard(), tileSet, "RECT_CLASSIC_LAYOUT",
          tileSet->GetClassicBackground(), continueSaved ? &info->undoList : nullptr);
  if (!setAside.empty()) ShowSetAsideNotice();
}

void StartArcadeGame(PlayScene* scene, int32_t continueSaved) {
  const GameSetup& setup = scene->GetSetup();
  std::string setAside;
  ArcadeGameInfo* info = PrepareRecord<ArcadeGameInfo>(
      setup, 1, continueSaved,
      [&setup](ArcadeGameInfo& record) {
        record.levelIndex = 0;
        record.score = 0;
        record.randomLayout = setup.layoutName == "RANDOM" ? 1 : 0;
        ReadSetupParameters("ARCADE", record.difficulty, record.setup);
        const std::string suffix = DifficultySuffix(record.difficulty);
        const ArrayInteger* times = Props()->GetArrayInteger("ARRAY_ARCADE_LEVELS_TIME_" + suffix);
        const ArrayInteger* bonuses =
            Props()->GetArrayInteger("ARRAY_ARCADE_LEVELS_BONUS_TIME_" + suffix);
        record.pointsPerTile = Props()->GetInteger("INT_ARCADE_SCORE_" + suffix);
        std::vector<int32_t> timeList, bonusList;
        if (times != nullptr) timeList.assign(times->begin(), times->end());
        if (bonuses != nullptr) bonusList.assign(bonuses->begin(), bonuses->end());
        record.SetLevels(timeList, bonusList);
        record.SetBoard(CreateLevel(record.GetLayoutName(), &record.setup));
      },
      &setAside);
  ArcadeGame* game = new ArcadeGame(info);
  game->AddRef();
  ArcadeGameView* view = new ArcadeGameView(*game->GetCountdown());
  view->BuildGui(*info);
  TileSet* tileSet = GetGameResources()->GetTileSet(info->tileSetKey);
  RunGame(scene, game, view, info->GetBoard(), tileSet, "RECT_ARCADE_LAYOUT",
          tileSet->GetArcadeBackground(), nullptr);
  if (!setAside.empty()) ShowSetAsideNotice();
}
