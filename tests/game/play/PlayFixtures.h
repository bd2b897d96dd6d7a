// Helpers of the game-rule tests: a recording view, a recording environment
// with the properties the rules read, boards made from tile positions and
// faces, and a frame driver on the platform's fixed-step clock.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/app/GameException.h"
#include "game/board/CountedRef.h"
#include "game/board/Dealer.h"
#include "game/play/Game.h"
#include "game/persist/GameSettings.h"
#include "game/play/GameEvents.h"
#include "platform/Timer.h"
#include "tests/support/TempWorkingFolder.h"

// Records what the game asks of its view; hits tiles by cell coordinates.
class RecordingView : public Component, public GameViewInterface {
 public:
  // Lives on the test's stack: a reference of its own keeps holders from
  // deleting it.
  RecordingView() { AddRef(); }
  Component* GetViewComponent() override { return this; }
  void AddHintTile(Tile* tile) override { highlighted.insert(tile->GetKey()); }
  void RemoveHintTile(Tile* tile) override { highlighted.erase(tile->GetKey()); }
  void ShowTileRemoval(Tile*, int32_t flash, int32_t dust) override {
    ++removals;
    if (flash != 0) ++flashes;
    (void)dust;
  }
  void ShowTileEffect(Tile*, float speed, int32_t dust) override {
    ++effects;
    lastEffectSpeed = speed;
    if (dust != 0) ++dustEffects;
  }
  void ShowTileCursor(Tile* tile, int32_t isFree) override {
    cursorKey = tile != nullptr ? tile->GetKey() : -1;
    cursorFree = isFree;
  }
  void ShowBoardStatus(const GameInfo&) override { ++statusShown; }
  Tile* HitTest(int32_t x, int32_t y) override {
    Layout* board = game != nullptr ? game->GetBoard() : nullptr;
    if (board == nullptr) return nullptr;
    for (int32_t layer = board->GetDepth() - 1; layer >= 0; --layer) {
      Tile* t = board->GetTileAt(x, y, layer);
      if (t != nullptr && board->IsNotFullyCovered(t)) return t;
    }
    return nullptr;
  }
  void RelayoutBoard() override { ++relayouts; }
  void SetBoardChanged() override { ++boardChanged; }
  void ShowStartLabel(const std::string& text) override { startLabel = text; }
  void HideStartLabel() override { startLabel.clear(); }
  void SetControlsEnabled(int32_t enabled) override { controlsEnabled = enabled; }
  bool SetButtonEnabled(const std::string& name, int32_t enabled) override {
    if (name != "HINT_BUTTON" && name != "SHUFFLE_BUTTON") return false;
    buttons[name] = enabled;
    return true;
  }
  void ShowScore(uint32_t score) override { shownScore = score; }
  void ShowPointsPopup(Tile*, int32_t points) override { pointPopups.push_back(points); }
  void ShowComboPopup(int32_t points, int32_t multiplier) override {
    comboPopups.push_back({points, multiplier});
  }

  Game* game = nullptr;
  std::set<int32_t> highlighted;
  int removals = 0, flashes = 0, effects = 0, dustEffects = 0, statusShown = 0, relayouts = 0,
      boardChanged = 0;
  float lastEffectSpeed = 0.0f;
  int32_t cursorKey = -1, cursorFree = -1;
  std::string startLabel;
  int32_t controlsEnabled = 1;
  std::map<std::string, int32_t> buttons;
  uint32_t shownScore = 0;
  std::vector<int32_t> pointPopups;
  std::vector<std::pair<int32_t, int32_t>> comboPopups;
};

// Records sounds and scene changes; knows the properties the rules read and
// the layouts it deals for the Arcade game's next levels.
class RecordingEnvironment : public GameEnvironment {
 public:
  RecordingEnvironment() {
    strings = {{"KEY_PAUZE", "P"},
               {"KEY_QUIT", "q"},
               {"KEY_RESTART", "R"},
               {"MESSAGE_CLASSIC_START_OF_GAME", "Ready: %s"},
               {"MESSAGE_CLASSIC_FINISHED_HIGHSCORE", "High score in %s!"},
               {"MESSAGE_CLASSIC_FINISHED_NOHIGHSCORE", "Done in %s."},
               {"MESSAGE_ARCADE_START_OF_GAME", "Level %d: %s"},
               {"MESSAGE_ARCADE_NEXT_LEVEL", "Next level!"},
               {"MESSAGE_ARCADE_GAMEOVER_DEADLOCK_HIGHSCORE", "Stuck, high score"},
               {"MESSAGE_ARCADE_GAMEOVER_DEADLOCK_NOHIGHSCORE", "Stuck"},
               {"MESSAGE_ARCADE_GAMEOVER_TIMEOUT_HIGHSCORE", "Time, high score"},
               {"MESSAGE_ARCADE_GAMEOVER_TIMEOUT_NOHIGHSCORE", "Time"}};
    integers = {{"INT_CLASSIC_SHUFFLE_COST", 30}, {"INT_CLASSIC_HINT_COST", 15},
                {"INT_ARCADE_HINT_COST", 5000},   {"INT_ARCADE_SHUFFLE_COST", 10000},
                {"INT_ARCADE_COMBO_TIME", 3000},  {"INT_ARCADE_MAX_COMBO_MULTIPLIER", 5}};
  }
  ~RecordingEnvironment() override {
    for (auto& entry : layouts) entry.second->Release();
  }
  void PlaySound(const std::string& name) override { sounds.push_back(name); }
  std::string GetString(const std::string& id) override {
    auto it = strings.find(id);
    if (it == strings.end()) throw GameTextException(0, "ID not found: %s\n", id.c_str());
    return it->second;
  }
  int32_t GetInteger(const std::string& id) override {
    auto it = integers.find(id);
    if (it == integers.end()) throw GameTextException(0, "ID not found: %s\n", id.c_str());
    return it->second;
  }
  void GetMousePosition(int32_t& x, int32_t& y) override {
    x = mouseX;
    y = mouseY;
  }
  void SetMusicVolume(int32_t volume) override { musicVolumes.push_back(volume); }
  void StopMusic() override { ++musicStops; }
  void PlayGameMusic() override { ++musicStarts; }
  void ExitToMenu(int32_t flag) override { exits.push_back(flag); }
  std::string GetTileSetLabel(const std::string& key) override {
    return key == "TILESET_FANCY" ? "Fancy" : "";
  }
  std::vector<std::string> GetLayoutNames() override { return layoutNames; }
  Layout* CreateLevel(const std::string& name, const SetupParameters* parameters) override {
    auto it = layouts.find(name);
    if (it == layouts.end()) return nullptr;
    ++levelsCreated;
    Layout* level = new Layout(*it->second);
    Random random(static_cast<int64_t>(1000 + levelsCreated));
    DealLayout(level, parameters, random);
    return level;
  }
  // Adds a copy of a layout the Arcade game can deal (the list starts with
  // "RANDOM").
  void AddLayout(const Layout* source) {
    if (layoutNames.empty()) layoutNames.push_back("RANDOM");
    Layout* layout = new Layout(*source);
    layout->AddRef();
    layouts[layout->GetName()] = layout;
    layoutNames.push_back(layout->GetName());
  }
  int Count(const std::string& sound) const {
    int n = 0;
    for (const auto& s : sounds) n += s == sound;
    return n;
  }

  std::map<std::string, std::string> strings;
  std::map<std::string, int32_t> integers;
  std::vector<std::string> sounds;
  int32_t mouseX = -1, mouseY = -1;
  std::vector<int32_t> musicVolumes;
  int musicStops = 0, musicStarts = 0, levelsCreated = 0;
  std::vector<int32_t> exits;
  std::vector<std::string> layoutNames;
  std::map<std::string, Layout*> layouts;
};

// Game events seen by a listener registered after the game (where the view
// would be).
class EventLog : public GameEventListener {
 public:
  EventLog() { GetGameEventManager()->AddListener(this); }
  ~EventLog() override { GetGameEventManager()->RemoveListener(this); }
  int32_t HandleGameEvent(const GameEvent* event) override {
    types.push_back(event->type);
    if (event->arg2 != 0 && (event->type == GAMEEVENT_CLASSIC_FINISHED ||
                             event->type == GAMEEVENT_GAME_OVER_MESSAGE ||
                             event->type == GAMEEVENT_ARCADE_LEVEL_CLEARED)) {
      messages.push_back(reinterpret_cast<const char*>(event->arg2));
    }
    return 0;
  }
  int Count(int32_t type) const {
    int n = 0;
    for (int32_t t : types) n += t == type;
    return n;
  }
  std::vector<int32_t> types;
  std::vector<std::string> messages;
};

struct FaceTile {
  int x, y, layer, face;
};

// A board of the given grid with tiles of the given faces.
inline Layout* MakeBoard(int width, int height, int depth, const std::vector<FaceTile>& tiles,
                         const std::string& name = "TEST") {
  Layout* board = new Layout();
  board->Resize(width, height, depth);
  board->SetName(name);
  board->SetTitle(name + " title");
  for (const FaceTile& f : tiles) {
    Tile* t = new Tile();
    SetTileFace(t, f.face);
    if (!board->AddTileAt(f.x, f.y, f.layer, t)) delete t;
  }
  return board;
}

// Installs the recording environment and the fixed-step clock for a test.
class PlayTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kStartClock = 100000;
  void SetUp() override {
    platform::SetFixedStep(true);
    // Deals and shuffles are seeded from the clock: start every test at the
    // same time so that a run repeats exactly.
    platform::AdvanceFixedClock(kStartClock - platform::timeGetTime());
    previous_ = SetGameEnvironment(&env);
  }
  void TearDown() override {
    SetGameEnvironment(previous_);
    platform::SetFixedStep(false);
  }
  // One frame of ms milliseconds.
  static void Frame(Game& game, uint32_t ms = 16) {
    platform::AdvanceFixedClock(ms);
    FrameInfo frame;
    frame.elapsedMilliseconds = ms;
    frame.timeStep = static_cast<float>(ms) * 0.001f;
    game.Update(nullptr, frame);
  }
  // Frames until the game's machine is in the state; false after maxFrames.
  static bool RunUntil(Game& game, int32_t state, int maxFrames = 5000) {
    for (int i = 0; i < maxFrames && game.GetState() != state; ++i) Frame(game);
    return game.GetState() == state;
  }
  static void Advance(uint32_t ms) { platform::AdvanceFixedClock(ms); }

  RecordingEnvironment env;
  GameEnvironment* previous_ = nullptr;
};

// A PlayTest run in a temporary working folder of its own, with fresh game
// settings ("tilvaran.cfg") created there and deleted afterwards.
class SettingsPlayTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    folder_.Enter();
    if (HasFatalFailure()) return;
    CreateGameSettings("tilvaran.cfg");
  }
  void TearDown() override {
    DeleteGameSettings();
    folder_.Leave();
    PlayTest::TearDown();
  }

 private:
  TempWorkingFolder folder_;
};

// The match class of a tile (equal classes match).
inline int MatchClass(const Tile* t) {
  if (t->GetKind() == KIND_GROUP_A) return 100;
  if (t->GetKind() == KIND_GROUP_B) return 101;
  return t->GetFace();
}

inline std::map<int, int> ClassCensus(const Layout& board) {
  std::map<int, int> census;
  TileIterator it(board);
  while (it.HasNext()) census[MatchClass(it.Next())]++;
  return census;
}
