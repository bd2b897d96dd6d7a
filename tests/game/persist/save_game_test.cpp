// Save games: records written and read back whole, every damaged file set
// aside, another player's left alone, and the save-file names.
#include "game/persist/GameInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "engine/io/DataFileWriter.h"
#include "game/persist/GameSettings.h"
#include "tests/game/persist/PersistFixtures.h"

namespace {

bool KnownNames(const std::string& layout, const std::string& tileSet) {
  return layout == "TRADITIONAL" && tileSet == "TILESET_FANCY";
}

// A board of three pairs on two layers with one pair in the undo list.
void FillCommon(GameInfo& info) {
  info.player = "Ann Lee";
  info.layoutName = "TRADITIONAL";
  info.tileSetKey = "TILESET_FANCY";
  info.tileSetLabel = "Fancy";
  info.difficulty = 2;
  info.setup = SetupParameters{0.5f, 3.25f, 1.0f, 6.0f, 1};
  Layout* board = new Layout();
  board->SetName("TRADITIONAL");
  board->SetTitle("The Traditional");
  board->Resize(10, 4, 2);
  const int positions[][4] = {{0, 0, 0, 5}, {2, 0, 0, 5}, {4, 0, 0, 28}, {6, 2, 0, 30}, {1, 0, 1, 40}, {3, 0, 1, 40}};
  for (const auto& p : positions) {
    Tile* t = new Tile();
    SetTileFace(t, p[3]);
    board->AddTileAt(p[0], p[1], p[2], t);
  }
  info.SetBoard(board);
  for (int x : {8, 8}) {
    Tile* t = new Tile();
    t->SetPosition(x, x == 8 && info.undoList.Size() == 0 ? 0 : 2, 0);
    SetTileFace(t, 37);
    info.undoList.AddElement(t);
  }
  info.moves = 1;
  info.shuffles = 2;
  info.removedTiles = 2;
  info.playedSeconds = 75;
}

std::vector<std::string> Describe(const Layout& layout) {
  std::vector<std::string> tiles;
  TileIterator it(layout);
  while (it.HasNext()) {
    const Tile* t = it.Next();
    tiles.push_back(std::to_string(t->GetKey()) + "/" + std::to_string(t->GetFace()) + "/" +
                    std::to_string(t->GetKind()));
  }
  return tiles;
}

ArcadeGameInfo& Arcade(GameInfo& info) { return static_cast<ArcadeGameInfo&>(info); }

class SaveGameTest : public TempRunFolder {};

}  // namespace

TEST_F(SaveGameTest, ClassicRecordRoundTrips) {
  ClassicGameInfo info;
  FillCommon(info);
  TileIterator it(*info.GetBoard());
  while (it.HasNext()) info.initialTiles.AddElement(new Tile(*it.Next()));
  ASSERT_TRUE(WriteSaveGame(info));
  ASSERT_TRUE(Exists("savegames/Ann_Lee_classic.sav"));
  std::string error;
  GameInfo* read = ReadSaveGame("savegames/Ann_Lee_classic.sav", 0, KnownNames, &error);
  ASSERT_NE(read, nullptr) << error;
  auto* back = static_cast<ClassicGameInfo*>(read);
  EXPECT_EQ(back->player, "Ann Lee");
  EXPECT_EQ(back->mode, 0);
  EXPECT_EQ(back->difficulty, 2);
  EXPECT_EQ(back->setup.radius2, 3.25f);
  EXPECT_EQ(back->setup.strategy, 1);
  EXPECT_EQ(back->GetBoard()->GetTitle(), "The Traditional");
  EXPECT_EQ(Describe(*back->GetBoard()), Describe(*info.GetBoard()));
  ASSERT_EQ(back->undoList.Size(), 2u);
  EXPECT_EQ(back->undoList.ElementAt(1)->GetKey(), info.undoList.ElementAt(1)->GetKey());
  EXPECT_EQ(back->undoList.ElementAt(1)->GetKind(), KIND_GROUP_B);
  EXPECT_EQ(back->moves, 1);
  EXPECT_EQ(back->shuffles, 2);
  EXPECT_EQ(back->removedTiles, 2);
  EXPECT_EQ(back->playedSeconds, 75u);
  EXPECT_EQ(back->initialTiles.Size(), 6u);
  EXPECT_EQ(back->tileSetLabel, "");  // not saved
  delete read;
}

TEST_F(SaveGameTest, ArcadeRecordRoundTripsAndRepeatsItsLastLevel) {
  ArcadeGameInfo info;
  FillCommon(info);
  info.randomLayout = 1;
  info.score = 4321;
  info.levelIndex = 7;
  info.pointsPerTile = 10;
  for (uint32_t i = 1; i <= 5; ++i) info.AddLevel(100 * i, 500 * static_cast<int32_t>(i));
  EXPECT_EQ(info.CurrentLevel()->time, 500u);  // index 7 of five levels: the fifth
  ASSERT_TRUE(WriteSaveGame(info));
  GameInfo* read = ReadSaveGame("savegames/Ann_Lee_arcade.sav", 1, KnownNames);
  ASSERT_NE(read, nullptr);
  auto* back = static_cast<ArcadeGameInfo*>(read);
  EXPECT_EQ(back->randomLayout, 1);
  EXPECT_EQ(back->score, 4321u);
  EXPECT_EQ(back->levelIndex, 7);
  EXPECT_EQ(back->pointsPerTile, 10);
  ASSERT_EQ(back->levels.Size(), 5u);
  EXPECT_EQ(back->levels.ElementAt(2)->bonus, 1500);
  EXPECT_EQ(Describe(*back->GetBoard()), Describe(*info.GetBoard()));
  delete read;
}

// Byte offsets of a Classic file of FillCommon's record, for damaging it.
TEST_F(SaveGameTest, DamagedAndForeignFilesAreSetAside) {
  ClassicGameInfo info;
  FillCommon(info);
  ASSERT_TRUE(WriteSaveGame(info));
  const std::string file = "savegames/Ann_Lee_classic.sav";
  const std::string good = ReadAll(file);
  // The board's tile records start after: magic 4, player 4+7, mode 4, layout
  // 4+11, tile set 4+13, difficulty 4, radii 16, strategy 4, board name 4+11,
  // title 4+15, size 3, count 4.
  const size_t tiles = 4 + 11 + 4 + 15 + 17 + 4 + 16 + 4 + 15 + 19 + 3 + 4;
  const size_t undoCount = tiles + 6 * 4;
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string s = good;
    size_t i = at;
    for (uint8_t b : bytes) s[i++] = static_cast<char>(b);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int mode;
  };
  const Case cases[] = {
      {"wrong magic", with(0, {0x6d, 0xa1, 0xb4, 0x3d}), 0},
      {"truncated", good.substr(0, good.size() - 3), 0},
      {"empty", std::string(), 0},
      {"tile outside the grid", with(tiles, {9}), 0},
      {"tile above the top layer", with(tiles + 2, {2}), 0},
      {"face 35", with(tiles + 3, {35}), 0},
      {"face 43", with(tiles + 3, {43}), 0},
      {"two tiles on one cell", with(tiles + 4, {1}), 0},
      {"negative tile count", with(tiles - 4, {0xff, 0xff, 0xff, 0xff}), 0},
      {"huge tile count", with(tiles - 4, {0x7f, 0xff, 0xff, 0xff}), 0},
      {"odd undo list", with(undoCount, {0, 0, 0, 1}), 0},
      {"undo tile on a board tile", with(undoCount + 4, {0}), 0},
      {"difficulty 3", with(4 + 11 + 4 + 15 + 17, {0, 0, 0, 3}), 0},
      {"an Arcade file read as Classic", with(4 + 11, {0, 0, 0, 1}), 0},
      {"unknown layout", with(4 + 11 + 4 + 4, {'X'}), 0},
  };
  for (const Case& c : cases) {
    std::remove((file + ".bad").c_str());
    WriteAll(file, c.bytes);
    std::string error;
    GameInfo* read = ReadSaveGame(file, c.mode, KnownNames, &error);
    EXPECT_EQ(read, nullptr) << c.what;
    delete read;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(Exists(file)) << c.what;
    EXPECT_EQ(ReadAll(file + ".bad"), c.bytes) << c.what;
  }
  // An Arcade file without levels.
  ArcadeGameInfo arcade;
  FillCommon(arcade);
  ASSERT_TRUE(WriteSaveGame(arcade));
  EXPECT_EQ(ReadSaveGame("savegames/Ann_Lee_arcade.sav", 1, KnownNames), nullptr);
  EXPECT_EQ(ReadSaveGame("savegames/nobody_arcade.sav", 1, KnownNames), nullptr);  // missing
  // Another player's file (a profile whose name maps to the same file).
  ClassicGameInfo other;
  FillCommon(other);
  ASSERT_TRUE(WriteSaveGame(other));
  std::string error;
  EXPECT_EQ(ReadSaveGame(file, 0, KnownNames, &error, "Ann_Lee"), nullptr);
  EXPECT_NE(error.find("another player"), std::string::npos);
  EXPECT_TRUE(Exists(file)) << "another player's game was set aside";
  GameInfo* mine = ReadSaveGame(file, 0, KnownNames, &error, "Ann Lee");
  EXPECT_NE(mine, nullptr);
  delete mine;
}

// The counts a game can reach are accepted, impossible ones refused. The
// record has six tiles on its board; a deal holds at most 144 tiles, and an
// Arcade game's removed count carries over its levels.
TEST_F(SaveGameTest, CountsAreBoundByWhatTheGameCanReach) {
  struct Case {
    const char* what;
    int mode;
    int32_t levelIndex, removed, moves;
    uint32_t played;
    bool accepted;
  };
  const Case cases[] = {
      {"classic: the rest of a full deal removed", 0, 0, 138, 69, 75, true},
      {"classic: more than one deal", 0, 0, 140, 70, 75, false},
      {"classic: an odd count", 0, 0, 3, 1, 75, false},
      {"classic: more moves than pairs removed", 0, 0, 2, 2, 75, false},
      {"arcade level 1: the rest of a full deal", 1, 0, 138, 0, 10, true},
      {"arcade level 1: more than one deal", 1, 0, 140, 0, 10, false},
      {"arcade level 2: the first level and one pair", 1, 1, 146, 0, 10, true},
      {"arcade level 3: two full deals and the rest", 1, 2, 2 * 144 + 138, 0, 10, true},
      {"arcade level 3: more than three deals", 1, 2, 2 * 144 + 140, 0, 10, false},
      {"arcade past the last level", 1, 7, 7 * 144 + 2, 0, 10, true},
      {"arcade: an odd count", 1, 3, 301, 0, 10, false},
      {"arcade: the whole level time played", 1, 0, 2, 0, 100, true},
      {"arcade: more seconds than the level has", 1, 0, 2, 0, 101, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<GameInfo> info;
    if (c.mode == 0) {
      info.reset(new ClassicGameInfo());
    } else {
      auto* arcade = new ArcadeGameInfo();
      arcade->SetLevels({100, 90, 80}, {500, 400, 300});
      arcade->levelIndex = c.levelIndex;
      info.reset(arcade);
    }
    FillCommon(*info);
    info->removedTiles = c.removed;
    info->moves = c.moves;
    info->playedSeconds = c.played;
    ASSERT_TRUE(WriteSaveGame(*info)) << c.what;
    const std::string file = GetSaveGameFileName(info->player, c.mode);
    std::string error;
    std::unique_ptr<GameInfo> back(ReadSaveGame(file, c.mode, KnownNames, &error));
    EXPECT_EQ(back != nullptr, c.accepted) << c.what << ": " << error;
    if (back != nullptr) {
      EXPECT_EQ(back->removedTiles, c.removed) << c.what;
    }
    std::remove(file.c_str());
  }
}

// Every value is checked against what a game can write; one outside (a
// level index that overflows the level shown, a level time that makes the
// countdown negative, a clock past its range) sets the file aside, as any
// damaged save is.
TEST_F(SaveGameTest, ValuesOutOfTheirRangeSetTheFileAside) {
  struct Case {
    const char* what;
    int mode;
    void (*change)(GameInfo&);
    bool accepted;
  };
  const Case cases[] = {
      {"classic: as a game writes it", 0, [](GameInfo&) {}, true},
      {"classic: 23 days on the clock", 0, [](GameInfo& i) { i.playedSeconds = 2000000; }, true},
      {"classic: past the clock's range", 0, [](GameInfo& i) { i.playedSeconds = 2000001; }, false},
      {"classic: played seconds 0xFFFFFFFF", 0, [](GameInfo& i) { i.playedSeconds = 0xFFFFFFFFu; }, false},
      {"classic: a million shuffles", 0, [](GameInfo& i) { i.shuffles = 1000000; }, true},
      {"classic: more shuffles", 0, [](GameInfo& i) { i.shuffles = 1000001; }, false},
      {"classic: a radius that is not a number", 0, [](GameInfo& i) { i.setup.radius2 = std::nanf(""); }, false},
      {"classic: an infinite radius", 0, [](GameInfo& i) { i.setup.radius4 = HUGE_VALF; }, false},
      {"arcade: as a game writes it", 1, [](GameInfo&) {}, true},
      {"arcade: level 1,000,000", 1, [](GameInfo& i) { Arcade(i).levelIndex = 999999; }, true},
      {"arcade: level index 0x7fffffff", 1, [](GameInfo& i) { Arcade(i).levelIndex = 0x7fffffff; }, false},
      {"arcade: a level time of 0xFFFFFFFF", 1,
       [](GameInfo& i) { Arcade(i).levels.ElementAt(0)->time = 0xFFFFFFFFu; }, false},
      {"arcade: a later level's time of a day and a second", 1,
       [](GameInfo& i) { Arcade(i).levels.ElementAt(2)->time = 86401; }, false},
      {"arcade: a level time of a day", 1, [](GameInfo& i) { Arcade(i).levels.ElementAt(2)->time = 86400; }, true},
      {"arcade: a level time of 0", 1, [](GameInfo& i) { Arcade(i).levels.ElementAt(1)->time = 0; }, false},
      {"arcade: a negative bonus", 1, [](GameInfo& i) { Arcade(i).levels.ElementAt(1)->bonus = -1; }, false},
      {"arcade: a bonus past a day", 1, [](GameInfo& i) { Arcade(i).levels.ElementAt(1)->bonus = 86400001; }, false},
      {"arcade: the largest score shown", 1, [](GameInfo& i) { Arcade(i).score = 0x7fffffffu; }, true},
      {"arcade: a score shown negative", 1, [](GameInfo& i) { Arcade(i).score = 0x80000000u; }, false},
      {"arcade: 10,000 points a tile", 1, [](GameInfo& i) { Arcade(i).pointsPerTile = 10000; }, true},
      {"arcade: more points a tile", 1, [](GameInfo& i) { Arcade(i).pointsPerTile = 10001; }, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<GameInfo> info;
    if (c.mode == 0) {
      info.reset(new ClassicGameInfo());
    } else {
      auto* record = new ArcadeGameInfo();
      record->SetLevels({100, 90, 80}, {500, 400, 300});
      record->score = 1230;
      record->pointsPerTile = 15;
      info.reset(record);
    }
    FillCommon(*info);
    if (c.mode == 1) info->playedSeconds = 10;
    c.change(*info);
    ASSERT_TRUE(WriteSaveGame(*info)) << c.what;
    const std::string file = GetSaveGameFileName(info->player, c.mode);
    std::string error;
    std::unique_ptr<GameInfo> back(ReadSaveGame(file, c.mode, KnownNames, &error));
    EXPECT_EQ(back != nullptr, c.accepted) << c.what << ": " << error;
    EXPECT_EQ(Exists(file + ".bad"), !c.accepted) << c.what;
    EXPECT_EQ(Exists(file), c.accepted) << c.what;
    std::remove(file.c_str());
    std::remove((file + ".bad").c_str());
  }
}

// A FIFO, a folder, a 3 GB file or a device where a save file should be is
// refused at once, without a read, and set aside as a damaged save is.
TEST_F(SaveGameTest, WhatIsNoSaveFileIsRefusedAtOnceAndSetAside) {
  mkdir("savegames", 0755);
  const std::string file = "savegames/Ann_Lee_arcade.sav";
  for (const NoFile& c : NoFiles()) {
    ASSERT_TRUE(c.Make(file)) << c.what;
    EXPECT_TRUE(EndsWithin(1.0, [&file] {
      std::string error;
      std::unique_ptr<GameInfo> info(ReadSaveGame(file, 1, KnownNames, &error, "Ann Lee"));
      return info == nullptr && !error.empty();
    })) << c.what;
    EXPECT_TRUE(c.IsAt(file + ".bad")) << c.what;
    EXPECT_FALSE(Exists(file)) << c.what;
    NoFile::Remove(file + ".bad");
  }
}

TEST_F(SaveGameTest, FileNamesAndDeletion) {
  EXPECT_EQ(GetSaveGameFileName("x/y z", 0), "savegames/x_y_z_classic.sav");
  EXPECT_EQ(GetSaveGameFileName("a;b=c", 1), "savegames/a;b=c_arcade.sav");
  EXPECT_EQ(GetSaveGameFileName("p", 2), "");
  // Latin-1 names go to disk as UTF-8; a file of an earlier version under
  // the Latin-1 bytes is still found when it names the player, until a
  // UTF-8 one exists.
  EXPECT_EQ(GetSaveGameFileName("J\xF6ns", 1), "savegames/J\xC3\xB6ns_arcade.sav");
  EXPECT_EQ(GetSaveGameFileName("\xFF\xA0 \x80", 0), "savegames/\xC3\xBF\xC2\xA0_\xC2\x80_classic.sav");
  mkdir("savegames", 0755);
  WriteAll("savegames/J\xF6ns_arcade.sav", "old");  // names nobody
  EXPECT_EQ(GetSaveGameFileName("J\xF6ns", 1), "savegames/J\xC3\xB6ns_arcade.sav");
  WriteAll("savegames/J\xF6ns_arcade.sav", Bytes().U32(kSaveGameMagic).Str("J\xF6ns").data);
  EXPECT_EQ(GetSaveGameFileName("J\xF6ns", 1), "savegames/J\xF6ns_arcade.sav");
  EXPECT_EQ(GetSaveGameFileName("J\xF6ns", 0), "savegames/J\xC3\xB6ns_classic.sav");
  WriteAll("savegames/J\xC3\xB6ns_arcade.sav", "new");
  EXPECT_EQ(GetSaveGameFileName("J\xF6ns", 1), "savegames/J\xC3\xB6ns_arcade.sav");
  std::remove("savegames/J\xF6ns_arcade.sav");
  std::remove("savegames/J\xC3\xB6ns_arcade.sav");
  EXPECT_EQ(MakeSafeFileName("q\"*:<>?\\|\x01\x7f"), "q__________");
  EXPECT_EQ(MakeSafeFileName("..").size(), 2u);
  EXPECT_EQ(MakeSafeFileName(std::string(40, 'n')).size(), kMaxPlayerName);
  DeleteSaveGame("savegames/none.sav", "p");  // missing: nothing
  mkdir("savegames", 0755);
  WriteAll("savegames/p_classic.sav", "x");
  DeleteSaveGame("savegames/p_classic.sav", "p");
  EXPECT_FALSE(Exists("savegames/p_classic.sav"));
}

// Two players never share a file. Each row: the first player's save lies
// in the plain file; the second player's name gives that file too (by its
// safe name, or by its Latin-1 bytes, the name earlier versions wrote). The
// second gets a file of its own, the first keeps its file, and a file that
// names nobody is the plain name's owner's only while no other profile
// shares that name.
TEST_F(SaveGameTest, CollidingNamesGetFilesOfTheirOwn) {
  struct Row {
    const char* what;
    std::string first, second, shared;  // shared: the file both names give
  };
  const std::string twentyFour = "abcdefghijklmnopqrstuvwx";
  const std::vector<Row> rows = {
      {"space and underscore", "a b", "a_b", "savegames/a_b_classic.sav"},
      {"underscore and space", "a_b", "a b", "savegames/a_b_classic.sav"},
      {"alike in their first 24 characters", twentyFour + "1", twentyFour + "2",
       "savegames/" + twentyFour + "_classic.sav"},
      {"UTF-8 twin of an earlier version's name", "Zo\xE1", "Zo\xC3\xA1", "savegames/Zo\xC3\xA1_classic.sav"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GameSettings* settings = CreateGameSettings("tilvaran.cfg");
    settings->AddProfile(new UserProfile(row.first, 0, 0, 0));
    settings->AddProfile(new UserProfile(row.second, 0, 0, 0));
    ClassicGameInfo first;
    FillCommon(first);
    first.player = row.first;
    ASSERT_TRUE(WriteSaveGame(first));
    ASSERT_EQ(GetSaveGameFileName(row.first, 0), row.shared);
    const std::string bytes = ReadAll(row.shared);
    const std::string own = GetSaveGameFileName(row.second, 0);
    EXPECT_NE(own, row.shared);
    EXPECT_EQ(own.compare(own.size() - 12, 12, "_classic.sav"), 0) << own;
    // The second player's whole life: no save to continue, a new game
    // (its older save removed), a save, the end of the game.
    GameSetup setup;
    settings->SelectProfile(row.second);
    ASSERT_TRUE(settings->SavedGameSummary(0, setup));
    EXPECT_EQ(setup.continueSaved, 0);
    EXPECT_EQ(ReadSaveGame(own, 0, KnownNames, nullptr, row.second), nullptr);
    DeleteSaveGame(own, row.second);
    ClassicGameInfo second;
    FillCommon(second);
    second.player = row.second;
    ASSERT_TRUE(WriteSaveGame(second));
    EXPECT_TRUE(Exists(own));
    EXPECT_EQ(GetSaveGameFileName(row.second, 0), own);
    std::unique_ptr<GameInfo> back(ReadSaveGame(own, 0, KnownNames, nullptr, row.second));
    EXPECT_NE(back, nullptr);
    DeleteSaveGame(GetSaveGameFileName(row.second, 0), row.second);
    EXPECT_EQ(ReadAll(row.shared), bytes);
    std::unique_ptr<GameInfo> mine(ReadSaveGame(row.shared, 0, KnownNames, nullptr, row.first));
    EXPECT_NE(mine, nullptr);
    // A file there that names nobody: not the second player's to touch.
    WriteAll(row.shared, "damaged");
    EXPECT_EQ(GetSaveGameFileName(row.second, 0), own);
    DeleteGameSettings();
    std::remove(row.shared.c_str());
  }
  // With only one profile of that name, a file that names nobody is its own
  // (the game start sets it aside).
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  settings->AddProfile(new UserProfile("a b", 0, 0, 0));
  WriteAll("savegames/a_b_arcade.sav", "damaged");
  EXPECT_EQ(GetSaveGameFileName("a b", 1), "savegames/a_b_arcade.sav");
  DeleteGameSettings();
}

// A file at any of a player's names is theirs only when it names them. Each
// row's players save in turn (each a game of its own); every player then
// finds their own file, no two share one, and a new game's removal and the
// end of a game touch only their own. "a_b~1ba46871" is the tagged form of
// "a_b"; the last two names share both the plain form and the tag.
TEST_F(SaveGameTest, EveryPlayerHasAFileOfTheirOwnWhateverLiesAtTheirNames) {
  const std::vector<std::vector<std::string>> rows = {
      {"a b", "a_b", "a_b~1ba46871"},
      {"a_b~1ba46871", "a b", "a_b"},
      {"Ann a_b>c|d>e:f?g", "Ann a\"b\"c>d<e f g", "Ann a b c d e f g"},
  };
  for (const std::vector<std::string>& players : rows) {
    SCOPED_TRACE(players[0] + " first");
    GameSettings* settings = CreateGameSettings("tilvaran.cfg");
    for (const std::string& player : players) settings->AddProfile(new UserProfile(player, 0, 0, 0));
    std::map<std::string, std::string> files;  // player -> file
    for (size_t i = 0; i < players.size(); ++i) {
      ClassicGameInfo info;
      FillCommon(info);
      info.player = players[i];
      info.playedSeconds = static_cast<uint32_t>(100 + i);
      ASSERT_TRUE(WriteSaveGame(info));
      files[players[i]] = GetSaveGameFileName(players[i], 0);
    }
    std::set<std::string> distinct;
    for (const auto& [player, file] : files) {
      EXPECT_TRUE(distinct.insert(file).second) << file << " twice";
      std::unique_ptr<GameInfo> back(ReadSaveGame(file, 0, KnownNames, nullptr, player));
      ASSERT_NE(back, nullptr) << player;
      EXPECT_EQ(back->player, player);
      GameSetup setup;
      settings->SelectProfile(player);
      ASSERT_TRUE(settings->SavedGameSummary(0, setup));
      EXPECT_EQ(setup.continueSaved, 1) << player;
    }
    // Another player's file is neither read as theirs, nor removed, nor set
    // aside.
    const std::string first = files[players[0]];
    const std::string bytes = ReadAll(first);
    std::string error;
    EXPECT_EQ(ReadSaveGame(first, 0, KnownNames, &error, players[1]), nullptr);
    EXPECT_NE(error.find("another player"), std::string::npos);
    DeleteSaveGame(first, players[1]);
    settings->RemoveSaveOnceWritten(first, players[1]);
    EXPECT_EQ(ReadAll(first), bytes);
    EXPECT_FALSE(Exists(first + ".bad"));
    // Each player's own removal takes their file only.
    for (const std::string& player : players) {
      DeleteSaveGame(GetSaveGameFileName(player, 0), player);
      EXPECT_FALSE(Exists(files[player])) << player;
      for (const std::string& other : players) {
        if (other != player && Exists(files[other])) {
          std::unique_ptr<GameInfo> back(ReadSaveGame(files[other], 0, KnownNames, nullptr, other));
          EXPECT_NE(back, nullptr) << other << " after " << player;
        }
      }
    }
    DeleteGameSettings();
  }
  // Names whose every form is taken by other players' files: a counted form
  // after the tag, and no name at all past the last.
  CreateGameSettings("tilvaran.cfg");
  ClassicGameInfo info;
  FillCommon(info);
  info.player = "x y";
  ASSERT_TRUE(WriteSaveGame(info));
  info.player = "x_y";
  ASSERT_TRUE(WriteSaveGame(info));
  const std::string tagged = GetSaveGameFileName("x_y", 0);
  const std::string counted = tagged.substr(0, tagged.size() - 12) + "-2_classic.sav";
  EXPECT_EQ(GetSaveGameFileName("x y", 0), "savegames/x_y_classic.sav");
  WriteAll(counted, Bytes().U32(kSaveGameMagic).Str("someone").data);
  // Another file at the tagged name that is not x_y's: x_y goes on.
  std::filesystem::rename(tagged, tagged + ".x_y");
  WriteAll(tagged, Bytes().U32(kSaveGameMagic).Str("another").data);
  EXPECT_EQ(GetSaveGameFileName("x_y", 0), tagged.substr(0, tagged.size() - 12) + "-3_classic.sav");
  for (int counter = 3; counter <= 9; ++counter) {
    WriteAll(tagged.substr(0, tagged.size() - 12) + "-" + std::to_string(counter) + "_classic.sav",
             Bytes().U32(kSaveGameMagic).Str("someone").data);
  }
  EXPECT_EQ(GetSaveGameFileName("x_y", 0), "");
  std::string error;
  EXPECT_FALSE(WriteSaveGame(info, &error));
  EXPECT_FALSE(error.empty());
  DeleteGameSettings();
}

// Set-aside files never replace each other: a second damaged file of the
// same name goes to ".bad.1", a third to ".bad.2".
TEST_F(SaveGameTest, EverySetAsideFileIsKept) {
  const std::string file = "savegames/Ann_Lee_classic.sav";
  mkdir("savegames", 0755);
  for (const char* bytes : {"first", "second", "third"}) {
    WriteAll(file, bytes);
    EXPECT_EQ(ReadSaveGame(file, 0, KnownNames), nullptr);
  }
  EXPECT_EQ(ReadAll(file + ".bad"), "first");
  EXPECT_EQ(ReadAll(file + ".bad.1"), "second");
  EXPECT_EQ(ReadAll(file + ".bad.2"), "third");
}

// What interrupted writes left in "savegames": the newest complete one that
// is newer than its save takes the save's place (also where the save is
// gone); a damaged one, one older than the save and the older ones of a
// name are removed.
TEST_F(SaveGameTest, InterruptedWritesLeaveTheLastCompleteSaveInPlace) {
  ClassicGameInfo info;
  FillCommon(info);
  ASSERT_TRUE(WriteSaveGame(info));
  const std::string file = "savegames/Ann_Lee_classic.sav";
  const std::string complete = ReadAll(file);
  std::remove(file.c_str());
  info.shuffles = 5;
  ASSERT_TRUE(WriteSaveGame(info));
  const std::string older = ReadAll(file);
  auto stamp = [](const std::string& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  stamp(file, 1000);
  // For the Classic save: a newer complete one, a newest damaged one, an
  // older complete one. For an Arcade save that is gone: one complete one.
  WriteAll("savegames/.Ann_Lee_classic.sav.tmp-aaaaaa", complete);
  stamp("savegames/.Ann_Lee_classic.sav.tmp-aaaaaa", 2000);
  WriteAll("savegames/.Ann_Lee_classic.sav.tmp-bbbbbb", complete.substr(0, complete.size() / 2));
  stamp("savegames/.Ann_Lee_classic.sav.tmp-bbbbbb", 3000);
  WriteAll("savegames/.Ann_Lee_classic.sav.tmp-cccccc", older);
  stamp("savegames/.Ann_Lee_classic.sav.tmp-cccccc", 500);
  ArcadeGameInfo arcade;
  FillCommon(arcade);
  arcade.AddLevel(100, 0);
  ASSERT_TRUE(WriteSaveGame(arcade));
  const std::string arcadeBytes = ReadAll("savegames/Ann_Lee_arcade.sav");
  ASSERT_EQ(std::rename("savegames/Ann_Lee_arcade.sav", "savegames/.Ann_Lee_arcade.sav.tmp-dddddd"), 0);
  WriteAll("savegames/.notes.txt.tmp-eeeeee", "x");
  RecoverInterruptedSaveGames();
  EXPECT_EQ(ReadAll(file), complete);
  EXPECT_EQ(ReadAll("savegames/Ann_Lee_arcade.sav"), arcadeBytes);
  std::vector<std::string> left;
  DIR* dir = opendir("savegames");
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2) left.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Ann_Lee_arcade.sav", "Ann_Lee_classic.sav"}));
}
