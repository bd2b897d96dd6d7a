// The saved-game records and their files.
#include "game/persist/GameInfo.h"

#include <cmath>
#include <memory>
#include <set>

#include "engine/app/FileExists.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/io/DataFileReader.h"
#include "engine/io/DataFileWriter.h"
#include "game/persist/GameSettings.h"
#include "platform/AtomicWrite.h"
#include "platform/RegularFile.h"

namespace {

const char kReadError[] = "ERROR: Could not read save game.\n";
constexpr int32_t kMaxLevels = 1000;
constexpr int64_t kMaxBoardCells = int64_t{1} << 20;
// The ranges of the values a game can write, each far above what a real
// game reaches and inside what the games compute with (the clocks count
// milliseconds in 32 bits, the level and the score are shown as int).
constexpr uint32_t kMaxLevelSeconds = 86400;        // a level's time, a day
constexpr int32_t kMaxLevelIndex = 999999;          // level 1,000,000
constexpr int32_t kMaxPointsPerTile = 10000;
constexpr uint32_t kMaxScore = 0x7fffffff;
constexpr int32_t kMaxShuffles = 1000000;

[[noreturn]] void Reject() { throw GameTextException(0, kReadError); }

void WriteTile(DataWriter& writer, const Tile* tile) {
  writer.WriteByte(static_cast<uint8_t>(tile->GetX()));
  writer.WriteByte(static_cast<uint8_t>(tile->GetY()));
  writer.WriteByte(static_cast<uint8_t>(tile->GetLayer()));
  writer.WriteByte(static_cast<uint8_t>(tile->GetFace()));
}

void WriteTileList(DataWriter& writer, const DynamicArray<Tile*>& tiles) {
  writer.WriteInt(static_cast<int32_t>(tiles.Size()));
  for (const Tile* tile : tiles) WriteTile(writer, tile);
}

// Reads one tile record into a new tile, checking its face and that it lies
// inside a grid of the given size. The caller holds the tile.
Tile* ReadTile(DataReader& reader, int32_t width, int32_t height, int32_t depth) {
  int32_t x = reader.ReadByte();
  int32_t y = reader.ReadByte();
  int32_t layer = reader.ReadByte();
  int32_t face = reader.ReadByte();
  if (face > 42 || face == 35) Reject();
  if (x > width - 2 || y > height - 2 || layer >= depth) Reject();
  Tile* tile = new Tile();
  tile->SetPosition(x, y, layer);
  SetTileFace(tile, face);
  return tile;
}

// Marks the four cells of the tile; false when one is taken already.
bool Occupy(std::set<int32_t>& cells, const Tile* tile) {
  for (int32_t dy = 0; dy < 2; ++dy) {
    for (int32_t dx = 0; dx < 2; ++dx) {
      int32_t key = ((tile->GetX() + dx) << 16) | ((tile->GetY() + dy) << 8) | tile->GetLayer();
      if (!cells.insert(key).second) return false;
    }
  }
  return true;
}

int32_t ReadCount(DataReader& reader, int32_t limit) {
  int32_t count = reader.ReadInt();
  if (count < 0 || count > limit) Reject();
  return count;
}

void ReadTileList(DataReader& reader, CountedDynamicArray<Tile*>& list, const Layout& grid,
                  std::set<int32_t>& cells, int32_t limit) {
  list.RemoveAllElements();
  int32_t count = ReadCount(reader, limit);
  for (int32_t i = 0; i < count; ++i) {
    Tile* tile = ReadTile(reader, grid.GetWidth(), grid.GetHeight(), grid.GetDepth());
    list.AddElement(tile);
    if (!Occupy(cells, tile)) Reject();
  }
}

}  // namespace

GameInfo::GameInfo() = default;

GameInfo::~GameInfo() { SetBoard(nullptr); }

void GameInfo::SetBoard(Layout* layout) {
  if (layout != nullptr) layout->AddRef();
  if (board != nullptr) board->Release();
  board = layout;
}

void GameInfo::Write(DataWriter& writer) const {
  writer.WriteUInt(kSaveGameMagic);
  writer.WriteString(player);
  writer.WriteInt(mode);
  writer.WriteString(layoutName);
  writer.WriteString(tileSetKey);
  writer.WriteInt(difficulty);
  writer.NewLine(0);
  writer.WriteFloat(setup.radius1);
  writer.WriteFloat(setup.radius2);
  writer.WriteFloat(setup.radius3);
  writer.WriteFloat(setup.radius4);
  writer.WriteInt(setup.strategy);
  writer.NewLine(0);
  Layout empty;
  const Layout& b = board != nullptr ? *board : empty;
  writer.WriteString(b.GetName());
  writer.WriteString(b.GetTitle());
  writer.WriteByte(static_cast<uint8_t>(b.GetWidth()));
  writer.WriteByte(static_cast<uint8_t>(b.GetHeight()));
  writer.WriteByte(static_cast<uint8_t>(b.GetDepth()));
  writer.WriteInt(b.GetTileCount());
  TileIterator it(b);
  while (it.HasNext()) WriteTile(writer, it.Next());
  writer.NewLine(0);
  WriteTileList(writer, undoList);
  writer.NewLine(0);
  writer.WriteInt(moves);
  writer.WriteInt(shuffles);
  writer.WriteInt(removedTiles);
  writer.NewLine(0);
}

void GameInfo::Read(DataReader& reader) {
  try {
    if (reader.ReadUInt() != kSaveGameMagic) Reject();
    player = reader.ReadString();
    int32_t storedMode = reader.ReadInt();
    if (storedMode != mode) Reject();
    layoutName = reader.ReadString();
    tileSetKey = reader.ReadString();
    difficulty = reader.ReadInt();
    if (difficulty < 0 || difficulty > 2) Reject();
    setup.radius1 = reader.ReadFloat();
    setup.radius2 = reader.ReadFloat();
    setup.radius3 = reader.ReadFloat();
    setup.radius4 = reader.ReadFloat();
    setup.strategy = reader.ReadInt();
    if (!std::isfinite(setup.radius1) || !std::isfinite(setup.radius2) || !std::isfinite(setup.radius3) ||
        !std::isfinite(setup.radius4)) {
      Reject();
    }
    std::string boardName = reader.ReadString();
    std::string boardTitle = reader.ReadString();
    int32_t width = reader.ReadByte();
    int32_t height = reader.ReadByte();
    int32_t depth = reader.ReadByte();
    if (int64_t{width} * height * depth > kMaxBoardCells) Reject();
    Layout* layout = new Layout();
    SetBoard(layout);
    layout->SetName(boardName);
    layout->SetTitle(boardTitle);
    layout->Resize(width, height, depth);
    std::set<int32_t> cells;
    int32_t tileCount = ReadCount(reader, kMaxDealtTiles);
    for (int32_t i = 0; i < tileCount; ++i) {
      Tile* tile = ReadTile(reader, width, height, depth);
      if (!Occupy(cells, tile) || !layout->AddTile(tile)) {
        delete tile;
        Reject();
      }
    }
    ReadTileList(reader, undoList, *layout, cells, kMaxDealtTiles - tileCount);
    if (undoList.Size() % 2 != 0) Reject();
    moves = reader.ReadInt();
    shuffles = reader.ReadInt();
    removedTiles = reader.ReadInt();
    // Tiles go in pairs and every move removed one; the modes bound the
    // removed count by what they deal (CheckRemovedTiles).
    if (moves < 0 || shuffles < 0 || shuffles > kMaxShuffles || removedTiles < 0 || removedTiles % 2 != 0 ||
        int64_t{moves} * 2 > removedTiles) {
      Reject();
    }
  } catch (const GameTextException&) {
    Reject();
  }
}

void GameInfo::CheckRemovedTiles(int64_t dealtTiles) const {
  const int64_t onBoard = GetBoard() != nullptr ? GetBoard()->GetTileCount() : 0;
  if (removedTiles + onBoard > dealtTiles) Reject();
}

ClassicGameInfo::ClassicGameInfo() { mode = 0; }

ClassicGameInfo::~ClassicGameInfo() = default;

void ClassicGameInfo::Write(DataWriter& writer) const {
  GameInfo::Write(writer);
  writer.WriteUInt(playedSeconds);
  writer.NewLine(0);
  WriteTileList(writer, initialTiles);
  writer.NewLine(0);
}

void ClassicGameInfo::Read(DataReader& reader) {
  GameInfo::Read(reader);
  try {
    playedSeconds = reader.ReadUInt();
    if (playedSeconds > kMaxClassicSeconds) Reject();
    std::set<int32_t> cells;
    ReadTileList(reader, initialTiles, *GetBoard(), cells, kMaxDealtTiles);
    // One deal: the tiles removed and those on the board make at most a deal.
    CheckRemovedTiles(kMaxDealtTiles);
  } catch (const GameTextException&) {
    Reject();
  }
}

void ClassicGameInfo::CaptureInitialTiles() {
  initialTiles.RemoveAllElements();
  if (GetBoard() == nullptr) return;
  TileIterator it(*GetBoard());
  while (it.HasNext()) initialTiles.AddElement(new Tile(*it.Next()));
}

ArcadeGameInfo::ArcadeGameInfo() { mode = 1; }

void ArcadeGameInfo::SetLevels(const std::vector<int32_t>& times, const std::vector<int32_t>& bonuses) {
  levels.RemoveAllElements();
  for (size_t i = 0; i < times.size(); ++i) {
    uint32_t time = times[i] < 0 ? 0u : static_cast<uint32_t>(times[i]);
    AddLevel(time, i < bonuses.size() ? bonuses[i] : 0);
  }
}

ArcadeGameInfo::~ArcadeGameInfo() = default;

void ArcadeGameInfo::AddLevel(uint32_t time, int32_t bonus) {
  levels.AddElement(new ArcadeLevel(time, bonus));
}

ArcadeLevel* ArcadeGameInfo::CurrentLevel() const {
  if (levels.Size() == 0) return nullptr;
  uint32_t index = levelIndex < 0 ? 0 : static_cast<uint32_t>(levelIndex);
  if (index >= levels.Size()) index = levels.Size() - 1;
  return levels.ElementAt(index);
}

void ArcadeGameInfo::Write(DataWriter& writer) const {
  GameInfo::Write(writer);
  writer.WriteInt(randomLayout);
  writer.WriteUInt(playedSeconds);
  writer.WriteUInt(score);
  writer.WriteInt(levelIndex);
  writer.WriteInt(pointsPerTile);
  writer.NewLine(0);
  writer.WriteInt(static_cast<int32_t>(levels.Size()));
  for (const ArcadeLevel* level : levels) {
    writer.WriteUInt(level->time);
    writer.WriteInt(level->bonus);
  }
  writer.NewLine(0);
}

void ArcadeGameInfo::Read(DataReader& reader) {
  GameInfo::Read(reader);
  try {
    randomLayout = reader.ReadInt();
    playedSeconds = reader.ReadUInt();
    score = reader.ReadUInt();
    levelIndex = reader.ReadInt();
    pointsPerTile = reader.ReadInt();
    if ((randomLayout != 0 && randomLayout != 1) || levelIndex < 0 || levelIndex > kMaxLevelIndex ||
        pointsPerTile < 0 || pointsPerTile > kMaxPointsPerTile || score > kMaxScore) {
      Reject();
    }
    levels.RemoveAllElements();
    int32_t count = reader.ReadInt();
    if (count < 1 || count > kMaxLevels) Reject();
    for (int32_t i = 0; i < count; ++i) {
      // Seconds, and milliseconds added per pair (capped by the level's time).
      uint32_t time = reader.ReadUInt();
      int32_t bonus = reader.ReadInt();
      if (time < 1 || time > kMaxLevelSeconds || bonus < 0 || bonus > int32_t{kMaxLevelSeconds} * 1000) {
        Reject();
      }
      AddLevel(time, bonus);
    }
    // The removed count carries over the levels: every level played before
    // this one dealt at most a full deal, and this level's deal holds the
    // tiles on the board and those removed in it. The seconds played are
    // those of the current level.
    CheckRemovedTiles((int64_t{levelIndex} + 1) * kMaxDealtTiles);
    if (playedSeconds > CurrentLevel()->time) Reject();
  } catch (const GameTextException&) {
    Reject();
  }
}

std::string GetSaveGameFileName(const std::string& player, int32_t mode) {
  if (const GameSettings* settings = GetGameSettings()) return settings->SaveGameFileName(player, mode);
  return ChooseSaveGameFileName(player, mode, {});
}

bool WriteSaveGame(const GameInfo& info, std::string* error) {
  std::string fileName = GetSaveGameFileName(info.player, info.mode);
  if (fileName.empty()) {
    if (error != nullptr) *error = "no save file for this player and mode";
    return false;
  }
  if (!FileExists("savegames")) platform::MakeDirectories("savegames", 0755);
  try {
    DataFileWriter writer(1);
    writer.Open(fileName);
    info.Write(writer);
    writer.Close();
    // The file holds this game now, not a finished one waiting for its
    // result to be written.
    if (GameSettings* settings = GetGameSettings()) settings->ForgetFinishedSave(fileName);
    return true;
  } catch (const GameTextException& e) {
    if (error != nullptr) *error = e.GetMessage();
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
  }
  GetLogger()->Log("ERROR: Could not write save game " + fileName + ".\n");
  return false;
}

namespace {

// Reads and checks the file into a new record of the mode; null with *why
// filled when it does not read back.
// *foreign is set when the file holds another player's game.
GameInfo* ReadRecordFile(const std::string& fileName, int32_t mode, SaveGameNameCheck check,
                         const std::string& expectedPlayer, std::string* why, bool* foreign) {
  GameInfo* info = nullptr;
  if (mode == 0) info = new ClassicGameInfo();
  if (mode == 1) info = new ArcadeGameInfo();
  if (info == nullptr) {
    *why = "no save file for this mode";
    return nullptr;
  }
  std::string& failure = *why;
  std::string refusal;
  const platform::FileRead file = platform::CheckRegularFile(fileName, kMaxSaveGameBytes, &refusal);
  if (file != platform::FileRead::Read) {
    failure = platform::FileReadText(file, refusal);
    delete info;
    return nullptr;
  }
  try {
    DataFileReader reader(1, kMaxSaveGameBytes);
    reader.Open(fileName);
    info->Read(reader);
    reader.Close();
    if (check != nullptr && !check(info->layoutName, info->tileSetKey)) {
      failure = "the save game names an unknown layout or tile set";
    } else if (!expectedPlayer.empty() && info->player != expectedPlayer) {
      failure = "the save game belongs to another player";
      *foreign = true;
    }
  } catch (const GameTextException& e) {
    failure = e.GetMessage();
  } catch (const DynamicArrayException& e) {
    failure = e.GetMessage();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty()) return info;
  delete info;
  return nullptr;
}

}  // namespace

GameInfo* ReadSaveGame(const std::string& fileName, int32_t mode, SaveGameNameCheck check,
                       std::string* error, const std::string& expectedPlayer) {
  std::string why;
  bool foreign = false;
  GameInfo* info = ReadRecordFile(fileName, mode, check, expectedPlayer, &why, &foreign);
  if (info != nullptr) return info;
  if (error != nullptr) *error = why;
  if (mode != 0 && mode != 1) return nullptr;
  // Another player's game is theirs to continue.
  if (foreign) {
    GetLogger()->Log("Save game " + fileName + " not continued: " + why + ".\n");
  } else {
    SetAsidePlayerFile("Save game", fileName, why);
  }
  return nullptr;
}

void RecoverInterruptedSaveGames() {
  // The mode a save file's name gives, -1 for another name.
  const auto modeOf = [](const std::string& target) {
    const auto endsWith = [&target](const std::string& tail) {
      return target.size() > tail.size() && target.compare(target.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith("_classic.sav") ? 0 : endsWith("_arcade.sav") ? 1 : -1;
  };
  const std::vector<std::string> replaced = platform::SettleLeftoverTemporaries(
      "savegames", [](const std::string&) { return true; },
      [&modeOf](const std::string& path, const std::string& target) {
        const int32_t mode = modeOf(target);
        std::string why;
        bool foreign = false;
        return mode >= 0 &&
               std::unique_ptr<GameInfo>(ReadRecordFile(path, mode, nullptr, "", &why, &foreign)) != nullptr;
      });
  for (const std::string& target : replaced)
    GetLogger()->Log("Save game " + target + " taken from an interrupted write.\n");
}
