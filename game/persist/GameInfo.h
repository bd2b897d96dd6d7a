// The saved-game records: GameInfo with what both modes share (board, undo
// list, counters, dealing parameters), ClassicGameInfo and ArcadeGameInfo
// with each mode's own fields, and the save files built from them: one per
// player and mode, "savegames/<name>_classic.sav" and "..._arcade.sav".
//
// Reading checks the whole file before it is trusted: the magic, every count
// against what a game can produce (the removed tiles against the deals of
// the levels played, the played seconds of an Arcade level against its
// time), tile positions inside the board's grid, faces 0..42 without 35, no
// two tiles on one cell, an even undo list, at least one Arcade level, every
// value inside the range a game can write (played seconds up to 23 days,
// level times of 1 s to a day, bonuses up to a level's time, level numbers up
// to a million, scores that show as an int, finite dealing radii) and,
// through the caller's check, known layout and tile-set names. Anything else
// raises GameTextException "ERROR: Could not read save game.\n"; the caller
// drops the record then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"
#include "engine/base/RefCounted.h"
#include "game/board/Dealer.h"
#include "game/board/Layout.h"
#include "game/persist/PlayerFiles.h"

class DataReader;
class DataWriter;

// The longest a Classic clock runs: 2,000,000 s (23 days). The game stops
// the clock there (penalties included) and the reader refuses more.
constexpr uint32_t kMaxClassicSeconds = 2000000;

class GameInfo {
 public:
  GameInfo();
  GameInfo(const GameInfo&) = delete;
  GameInfo& operator=(const GameInfo&) = delete;
  // Releases the board and the tiles of the undo list.
  virtual ~GameInfo();

  virtual void Write(DataWriter& writer) const;
  virtual void Read(DataReader& reader);
  virtual const std::string& GetLayoutName() const { return layoutName; }
  virtual const std::string& GetTileSetLabel() const { return tileSetLabel; }

  // Replaces the board, holding a reference to the new one (null allowed).
  void SetBoard(Layout* layout);
  Layout* GetBoard() const { return board; }

  int32_t mode = 0;
  std::string layoutName;
  std::string tileSetKey;
  std::string tileSetLabel;  // not saved
  int32_t difficulty = 1;
  std::string player;
  CountedDynamicArray<Tile*> undoList;  // two tiles per move, removal order
  uint32_t playedSeconds = 0;
  SetupParameters setup;
  int32_t moves = 0;
  int32_t shuffles = 0;
  int32_t removedTiles = 0;
  // Results of the last analysis; not saved.
  int32_t possiblePairs = 0;
  int32_t freeTiles = 0;
  int32_t tilesLeft = 0;

 protected:
  // Rejects the record when its removed tiles and the tiles on its board
  // make more than the given number of dealt tiles.
  void CheckRemovedTiles(int64_t dealtTiles) const;

 private:
  Layout* board = nullptr;
};

class ClassicGameInfo : public GameInfo {
 public:
  ClassicGameInfo();
  ~ClassicGameInfo() override;
  void Write(DataWriter& writer) const override;
  void Read(DataReader& reader) override;

  // Keeps copies of the board's tiles as the deal for the restart.
  void CaptureInitialTiles();

  // Copies of the tiles as dealt, for the restart.
  CountedDynamicArray<Tile*> initialTiles;
};

// One Arcade level: its time in seconds and its bonus time in milliseconds.
class ArcadeLevel : public RefCounted {
 public:
  ArcadeLevel(uint32_t time, int32_t bonus) : time(time), bonus(bonus) {}
  uint32_t time;
  int32_t bonus;
};

class ArcadeGameInfo : public GameInfo {
 public:
  ArcadeGameInfo();
  ~ArcadeGameInfo() override;
  void Write(DataWriter& writer) const override;
  void Read(DataReader& reader) override;

  void AddLevel(uint32_t time, int32_t bonus);
  // One level per entry of the time array (seconds; negative ones count 0);
  // a bonus array shorter than it gives the missing levels no bonus.
  void SetLevels(const std::vector<int32_t>& times, const std::vector<int32_t>& bonuses);
  // The level at levelIndex, or the last level past the end; null when the
  // list is empty.
  ArcadeLevel* CurrentLevel() const;

  int32_t randomLayout = 0;
  uint32_t score = 0;
  int32_t levelIndex = 0;
  CountedDynamicArray<ArcadeLevel*> levels;
  int32_t pointsPerTile = 0;
};

// The player's save file of the mode by the rule of PlayerFiles.h, among
// the profiles of the game settings (none without them).
std::string GetSaveGameFileName(const std::string& player, int32_t mode);

// Checks the names a save game refers to (the game resources know them).
using SaveGameNameCheck = bool (*)(const std::string& layoutName, const std::string& tileSetKey);

// Writes the record to its player's save file of its mode, creating the
// folder "savegames" first; the old file stays intact on any failure.
// Returns false with a message in *error on failure.
bool WriteSaveGame(const GameInfo& info, std::string* error = nullptr);
// Reads and checks the file into a new record of the mode (0 Classic, 1
// Arcade). A non-empty expectedPlayer must equal the stored player (the
// profile continuing the game): another player's file is left as it is.
// On any other fault the file is moved aside to "<file>.bad" (".bad.1", ...
// when that is taken). Null is returned and *error says why; nothing is
// thrown.
GameInfo* ReadSaveGame(const std::string& fileName, int32_t mode, SaveGameNameCheck check,
                       std::string* error = nullptr, const std::string& expectedPlayer = "");
// At start: the temporary files that interrupted writes left in
// "savegames". For each save file the newest one that reads back whole (the
// mode from its name) and is newer than the file takes its place: it is the
// player's last save, complete but not yet renamed. Every other one is
// removed.
void RecoverInterruptedSaveGames();
