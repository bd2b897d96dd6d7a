// The settings file: a byte-for-byte round trip of a hand-made file, damaged
// files kept aside, a failed write leaving the old file, the high-score
// tables and the profile names.
#include "game/persist/GameSettings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/persist/GameInfo.h"
#include "tests/game/persist/PersistFixtures.h"

namespace {

int g_reports = 0;
void CountReport(const std::string&) { ++g_reports; }

// A file made by hand from the format: two profiles (the second current), two
// classic entries and one arcade entry.
Bytes HandMadeSettings() {
  Bytes b;
  b.U32(0x82087641).U8(1).U8(0).Str("Mia");
  b.I32(2);
  b.Str("Bob").I32(3).I32(7).I32(-1).I32(1).I32(0).I32(1);
  b.Str("TRADITIONAL").Str("TILESET_FANCY").I32(2).Str("RANDOM").Str("TILESET_PLAIN").I32(0).I32(1);
  b.Str("Mia").I32(11).I32(2).I32(-1).I32(1).I32(1).I32(0);
  b.Str("PYRAMID").Str("TILESET_FANCY").I32(1).Str("CASTLE").Str("TILESET_FANCY").I32(2).I32(0);
  b.U32(4).U32(9).I32(1);
  b.I32(2);
  b.U32(3).Str("Bob").Str("TRADITIONAL").I32(2).U32(250).Str("12/01/26").Str("Fancy");
  b.U32(4).Str("Mia").Str("TRADITIONAL").I32(1).U32(301).Str("12/02/26").Str("Fancy");
  b.I32(1);
  b.U32(9).Str("Mia").Str("RANDOM").I32(0).I32(4).U32(123456).Str("12/03/26").Str("Plain");
  return b;
}

class GameSettingsTest : public TempRunFolder {
 protected:
  void SetUp() override {
    TempRunFolder::SetUp();
    g_reports = 0;
    previousReporter_ = SetWriteFailureReporter(CountReport);
  }
  void TearDown() override {
    SetWriteFailureReporter(previousReporter_);
    DeleteGameSettings();
    TempRunFolder::TearDown();
  }
  WriteFailureReporter previousReporter_ = nullptr;
};

}  // namespace

TEST_F(GameSettingsTest, HandMadeFileRoundTripsByteForByte) {
  std::string bytes = HandMadeSettings().data;
  WriteAll("tilvaran.cfg", bytes);
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  EXPECT_EQ(GetGameSettings(), settings);
  ASSERT_TRUE(settings->ReadSettings());
  ASSERT_EQ(settings->GetProfiles().Size(), 2u);
  UserProfile* bob = settings->GetProfiles().ElementAt(0);
  EXPECT_EQ(bob->westernSign, 3);
  EXPECT_EQ(bob->chineseSign, 7);
  EXPECT_EQ(bob->chineseSignExtra, -1);
  EXPECT_EQ(bob->spareFlag, 1);  // written before the hints flag
  EXPECT_EQ(bob->hints, 0);
  EXPECT_EQ(bob->effects, 1);
  EXPECT_EQ(bob->classicDifficulty, 2);
  EXPECT_EQ(bob->arcadeTileSet, "TILESET_PLAIN");
  EXPECT_EQ(bob->lastMode, 1);
  ASSERT_NE(settings->GetCurrentProfile(), nullptr);
  EXPECT_EQ(settings->GetCurrentProfile()->name, "Mia");
  EXPECT_EQ(settings->GetClassicIdCounter(), 4u);
  EXPECT_EQ(settings->GetArcadeIdCounter(), 9u);
  ASSERT_EQ(settings->GetClassicHighScores().Size(), 2u);
  EXPECT_EQ(settings->GetClassicHighScores().ElementAt(1)->time, 301u);
  ASSERT_EQ(settings->GetArcadeHighScores().Size(), 1u);
  EXPECT_EQ(settings->GetArcadeHighScores().ElementAt(0)->level, 4);
  EXPECT_EQ(settings->GetArcadeHighScores().ElementAt(0)->score, 123456u);
  std::remove("tilvaran.cfg");
  ASSERT_TRUE(settings->WriteSettings());
  EXPECT_EQ(ReadAll("tilvaran.cfg"), bytes);
  EXPECT_FALSE(Exists("tilvaran.cfg.bad"));
}

TEST_F(GameSettingsTest, DamagedFilesAreKeptAsideAndReadAsFarAsTheyGo) {
  std::string good = HandMadeSettings().data;
  struct Case {
    const char* what;
    std::string bytes;
    size_t profiles;  // read before the fault
  };
  Bytes hugeCount;
  hugeCount.U32(0x82087641).U8(1).U8(0).Str("Mia").I32(0x7fffffff);
  Bytes badDifficulty;
  badDifficulty.U32(0x82087641).U8(1).U8(0).Str("X").I32(1).Str("X").I32(0).I32(0).I32(-1).I32(1).I32(1).I32(1);
  badDifficulty.Str("T").Str("S").I32(3);
  Bytes version2 = HandMadeSettings();
  version2.data[4] = 2;
  const Case cases[] = {
      {"cut inside the second profile", good.substr(0, 140), 1},
      {"cut inside the high scores", good.substr(0, good.size() - 10), 2},
      {"profile count 0x7fffffff", hugeCount.data, 0},
      {"difficulty 3", badDifficulty.data, 0},
      {"version 2", version2.data, 0},
      {"empty file", std::string(), 0},
  };
  for (const Case& c : cases) {
    std::remove("tilvaran.cfg.bad");
    WriteAll("tilvaran.cfg", c.bytes);
    GameSettings* settings = CreateGameSettings("tilvaran.cfg");
    EXPECT_FALSE(settings->ReadSettings()) << c.what;
    EXPECT_EQ(ReadAll("tilvaran.cfg.bad"), c.bytes) << c.what;
    EXPECT_FALSE(Exists("tilvaran.cfg")) << c.what;  // moved, not copied
    EXPECT_EQ(settings->GetProfiles().Size(), c.profiles) << c.what;
    UserProfile* current = settings->GetCurrentProfile();
    if (c.profiles == 0) {
      EXPECT_EQ(current, nullptr) << c.what;
    } else {
      ASSERT_NE(current, nullptr) << c.what;
      EXPECT_EQ(settings->FindProfile(current->name), current);
    }
  }
  DeleteGameSettings();
  EXPECT_EQ(GetGameSettings(), nullptr);
  std::remove("tilvaran.cfg.bad");
  std::remove("tilvaran.cfg");
  GameSettings* fresh = CreateGameSettings("tilvaran.cfg");
  EXPECT_TRUE(fresh->ReadSettings());  // a missing file is no fault
  EXPECT_FALSE(Exists("tilvaran.cfg.bad"));
}

// Two damaged files in a row (and a third): each copy is kept under a name
// of its own.
TEST_F(GameSettingsTest, EveryDamagedFileIsKeptUnderANameOfItsOwn) {
  for (const char* bytes : {"first damaged", "second damaged", "third damaged"}) {
    WriteAll("tilvaran.cfg", bytes);
    EXPECT_FALSE(CreateGameSettings("tilvaran.cfg")->ReadSettings());
  }
  EXPECT_EQ(ReadAll("tilvaran.cfg.bad"), "first damaged");
  EXPECT_EQ(ReadAll("tilvaran.cfg.bad.1"), "second damaged");
  EXPECT_EQ(ReadAll("tilvaran.cfg.bad.2"), "third damaged");
}

// A damaged file is moved aside once: the starts after it find no file, so
// no second copy is made, and the next write makes a new file.
TEST_F(GameSettingsTest, ADamagedFileIsMovedAsideOnceAndNotCopiedAtEveryStart) {
  WriteAll("tilvaran.cfg", "damaged");
  for (int start = 0; start < 3; ++start) CreateGameSettings("tilvaran.cfg")->ReadSettings();
  EXPECT_EQ(ReadAll("tilvaran.cfg.bad"), "damaged");
  EXPECT_FALSE(Exists("tilvaran.cfg.bad.1"));
  EXPECT_FALSE(Exists("tilvaran.cfg"));
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  settings->ReadSettings();
  settings->SelectProfile(settings->AddProfile(new UserProfile("Ann", 0, 0, -1))->name);
  ASSERT_TRUE(settings->WriteSettings());
  EXPECT_TRUE(CreateGameSettings("tilvaran.cfg")->ReadSettings());
  EXPECT_EQ(GetGameSettings()->GetProfiles().Size(), 1u);
}

// A FIFO, a folder, a 3 GB file or a device in place of the file is refused
// at once, without a read (a FIFO would block it, a sparse file of 3 GB take
// seconds and gigabytes), and moved aside; the game starts without it and
// writes a new file.
TEST_F(GameSettingsTest, WhatIsNoSettingsFileIsRefusedAtOnceAndSetAside) {
  for (const NoFile& c : NoFiles()) {
    ASSERT_TRUE(c.Make("tilvaran.cfg")) << c.what;
    EXPECT_TRUE(EndsWithin(1.0, [] {
      GameSettings* settings = CreateGameSettings("tilvaran.cfg");
      return !settings->ReadSettings() && settings->GetProfiles().Size() == 0;
    })) << c.what;
    struct stat st;
    if (!c.IsAt("tilvaran.cfg.bad") || lstat("tilvaran.cfg", &st) == 0) {
      ADD_FAILURE() << c.what << " is not set aside";
      NoFile::Remove("tilvaran.cfg");
      continue;
    }
    GameSettings* settings = CreateGameSettings("tilvaran.cfg");
    EXPECT_TRUE(settings->ReadSettings()) << c.what;
    settings->SelectProfile(settings->AddProfile(new UserProfile("Ann", 0, 0, -1))->name);
    EXPECT_TRUE(settings->WriteSettings()) << c.what;
    NoFile::Remove("tilvaran.cfg.bad");
    std::remove("tilvaran.cfg");
  }
}

// What interrupted writes left beside the file: the newest one that reads
// whole and is newer than the file takes its place; a cut one, an older
// one and the leftovers of a set-aside copy go.
TEST_F(GameSettingsTest, InterruptedWritesLeaveTheLastCompleteFileInPlace) {
  const std::string good = HandMadeSettings().data;
  auto stamp = [](const std::string& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  struct Case {
    const char* what;
    bool withFile;      // an older tilvaran.cfg is there
    time_t tmpTime;     // of the complete leftover (the file has 1000)
    bool taken;
  };
  const Case cases[] = {
      {"newer than the file", true, 2000, true},
      {"the file is gone", false, 2000, true},
      {"older than the file", true, 500, false},
  };
  for (const Case& c : cases) {
    std::remove("tilvaran.cfg");
    if (c.withFile) {
      WriteAll("tilvaran.cfg", "old");
      stamp("tilvaran.cfg", 1000);
    }
    WriteAll(".tilvaran.cfg.tmp-aaaaaa", good);
    stamp(".tilvaran.cfg.tmp-aaaaaa", c.tmpTime);
    WriteAll(".tilvaran.cfg.tmp-bbbbbb", good.substr(0, 140));  // cut, and the newest
    stamp(".tilvaran.cfg.tmp-bbbbbb", 3000);
    WriteAll(".tilvaran.cfg.bad.tmp-cccccc", "copy");
    WriteAll(".other.tmp-dddddd", "not ours");
    GameSettings* settings = CreateGameSettings("tilvaran.cfg");
    settings->RecoverInterruptedWrites();
    EXPECT_EQ(settings->GetProfiles().Size(), 0u) << c.what;
    for (const char* gone : {".tilvaran.cfg.tmp-aaaaaa", ".tilvaran.cfg.tmp-bbbbbb", ".tilvaran.cfg.bad.tmp-cccccc"}) {
      EXPECT_FALSE(Exists(gone)) << c.what << ": " << gone;
    }
    EXPECT_TRUE(Exists(".other.tmp-dddddd")) << c.what;
    EXPECT_EQ(ReadAll("tilvaran.cfg"), c.taken ? good : std::string(c.withFile ? "old" : "")) << c.what;
    EXPECT_FALSE(Exists("tilvaran.cfg.bad")) << c.what;
    if (c.taken) {
      EXPECT_TRUE(settings->ReadSettings()) << c.what;
    }
  }
}

TEST_F(GameSettingsTest, CurrentPlayerIsMatchedExactly) {
  Bytes b = HandMadeSettings();
  b.data.replace(10, 3, "mia");  // the current player's name, lower case
  WriteAll("tilvaran.cfg", b.data);
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  ASSERT_TRUE(settings->ReadSettings());
  EXPECT_EQ(settings->GetCurrentProfile()->name, "Bob");  // the first profile
}

TEST_F(GameSettingsTest, FailedWriteLeavesTheOldFileAndIsReported) {
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  settings->AddProfile(new UserProfile("Ann", 1, 2, -1));
  ASSERT_TRUE(settings->WriteSettings());
  std::string before = ReadAll("tilvaran.cfg");
  settings->AddProfile(new UserProfile("Ben", 1, 2, -1));
  if (geteuid() != 0) {
    // A read-only folder (root would write anyway).
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    EXPECT_FALSE(settings->WriteSettings());
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(ReadAll("tilvaran.cfg"), before);
  }
  // A full disk: no file may grow beyond 16 bytes.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  tiny.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  bool written = settings->WriteSettings();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadAll("tilvaran.cfg"), before);
  EXPECT_EQ(g_reports, geteuid() != 0 ? 2 : 1);
  EXPECT_TRUE(settings->WriteSettings());  // the game goes on
}

TEST_F(GameSettingsTest, ClassicRankingKeepsSixBestOlderFirst) {
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  EXPECT_TRUE(settings->AddClassicHighScore("OTHER", "Zed", 100, 1, "Fancy"));
  for (uint32_t t : {300u, 200u, 500u, 400u, 600u}) {
    EXPECT_TRUE(settings->AddClassicHighScore("T", "P" + std::to_string(t), t, 1, "Fancy"));
  }
  EXPECT_TRUE(settings->AddClassicHighScore("T", "Tie", 400, 1, "Fancy"));  // sixth place
  EXPECT_EQ(settings->GetClassicIdCounter(), 7u);
  std::string written = ReadAll("tilvaran.cfg");
  EXPECT_FALSE(settings->AddClassicHighScore("T", "Late", 600, 1, "Fancy"));  // equals the sixth
  EXPECT_EQ(settings->GetClassicIdCounter(), 7u);
  EXPECT_EQ(ReadAll("tilvaran.cfg"), written);  // not written again
  const auto& list = settings->GetClassicHighScores();
  ASSERT_EQ(list.Size(), 7u);
  EXPECT_EQ(list.ElementAt(0)->layout, "OTHER");
  const char* expected[] = {"P200", "P300", "P400", "Tie", "P500", "P600"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.ElementAt(1 + i)->player, expected[i]);
  EXPECT_TRUE(settings->AddClassicHighScore("T", "Fast", 50, 1, "Fancy"));
  EXPECT_EQ(list.ElementAt(1)->player, "Fast");
  EXPECT_EQ(list.ElementAt(6)->player, "P500");  // P600 dropped
  EXPECT_TRUE(settings->AddClassicHighScore("OTHER", "Two", 90, 1, "Fancy"));
  EXPECT_EQ(list.ElementAt(0)->layout, "T");  // the played layout moves to the end
  EXPECT_EQ(list.ElementAt(list.Size() - 1)->player, "Zed");
}

TEST_F(GameSettingsTest, ArcadeRankingByScoreAndDefaults) {
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  settings->ResetHighScores({"RANDOM", "A", "B"}, "Fancy", {"n0", "n1", "n2", "n3", "n4", "n5"});
  EXPECT_EQ(settings->GetClassicHighScores().Size(), 12u);
  EXPECT_EQ(settings->GetArcadeHighScores().Size(), 18u);
  EXPECT_EQ(settings->GetClassicIdCounter(), 12u);
  EXPECT_EQ(settings->GetArcadeIdCounter(), 18u);
  EXPECT_EQ(settings->GetClassicHighScores().ElementAt(0)->layout, "A");
  EXPECT_EQ(settings->GetClassicHighScores().ElementAt(5)->time, 480u);
  EXPECT_EQ(settings->GetClassicHighScores().ElementAt(11)->id, 11u);
  const ArcadeHighScore* first = settings->GetArcadeHighScores().ElementAt(0);
  EXPECT_EQ(first->layout, "RANDOM");
  EXPECT_EQ(first->score, 500000u);
  EXPECT_EQ(first->level, 6);
  EXPECT_EQ(settings->GetArcadeHighScores().ElementAt(5)->score, 125000u);
  EXPECT_FALSE(settings->AddArcadeHighScore("RANDOM", 2, "Low", 125000, 1, "Fancy"));  // tie
  EXPECT_TRUE(settings->AddArcadeHighScore("RANDOM", 9, "High", 600000, 1, "Fancy"));
  const ArcadeHighScore* top = settings->GetArcadeHighScores().ElementAt(12);
  EXPECT_EQ(top->player, "High");
  EXPECT_EQ(top->id, 19u);
  EXPECT_EQ(settings->GetArcadeIdCounter(), 19u);
}

TEST_F(GameSettingsTest, NewProfileNamesThatWouldCollideAreRefused) {
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  settings->AddProfile(new UserProfile("Bob", 0, 0, -1));
  settings->AddProfile(new UserProfile("a_b", 0, 0, -1));
  EXPECT_EQ(settings->CheckNewProfileName(" Bob"), "exists");
  EXPECT_EQ(settings->CheckNewProfileName("Bob"), "exists");
  EXPECT_EQ(settings->CheckNewProfileName("a b"), "exists");
  EXPECT_EQ(settings->CheckNewProfileName("a/b"), "exists");
  EXPECT_EQ(settings->CheckNewProfileName(""), "blank");
  EXPECT_EQ(settings->CheckNewProfileName(" \t "), "blank");
  EXPECT_EQ(settings->CheckNewProfileName("bob"), "");
  EXPECT_EQ(settings->CheckNewProfileName("Carla"), "");
  // Names alike in their first 24 characters share a file name; so do a
  // name and one whose Latin-1 bytes spell its UTF-8 form, either way
  // round ("Zo\xE1" is written as "Zo\xC3\xA1", which earlier versions
  // wrote for the name "Zo\xC3\xA1").
  settings->AddProfile(new UserProfile("abcdefghijklmnopqrstuvwx1", 0, 0, -1));
  settings->AddProfile(new UserProfile("Zo\xE1", 0, 0, -1));
  settings->AddProfile(new UserProfile("J\xC3\xB6", 0, 0, -1));
  EXPECT_EQ(settings->CheckNewProfileName("abcdefghijklmnopqrstuvwx2"), "exists");
  EXPECT_EQ(settings->CheckNewProfileName("abcdefghijklmnopqrstuvw"), "");
  EXPECT_EQ(settings->CheckNewProfileName("Zo\xC3\xA1"), "exists");
  EXPECT_EQ(settings->CheckNewProfileName("J\xF6"), "exists");
  EXPECT_EQ(settings->CheckNewProfileName("Zo\xE9"), "");
}

TEST_F(GameSettingsTest, SavedGameSummaryGivesPreferencesAndTheSaveFile) {
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  GameSetup setup;
  EXPECT_FALSE(settings->SavedGameSummary(0, setup));
  UserProfile* p = settings->AddProfile(new UserProfile("Ann Lee", 0, 0, -1));
  p->arcadeDifficulty = 2;
  settings->SelectProfile("Ann Lee");
  setup.tileSetLabel = "kept";
  ASSERT_TRUE(settings->SavedGameSummary(1, setup));
  EXPECT_EQ(setup.mode, 1);
  EXPECT_EQ(setup.difficulty, 2);
  EXPECT_EQ(setup.layoutName, "RANDOM");
  EXPECT_EQ(setup.continueSaved, 0);
  EXPECT_EQ(setup.tileSetLabel, "kept");
  mkdir("savegames", 0755);
  WriteAll("savegames/Ann_Lee_arcade.sav", "x");
  settings->SavedGameSummary(1, setup);
  EXPECT_EQ(setup.continueSaved, 1);
}

// A finished game's save waits for a settings write that failed: it is no
// game to continue and stays on disk until a write succeeds, which records
// it, so a kill before its removal does not bring it back.
TEST_F(GameSettingsTest, AFinishedGamesSaveStaysUntilTheSettingsAreWritten) {
  mkdir("blocked", 0755);
  mkdir("blocked/tilvaran.cfg", 0755);  // a folder where the file goes: every write fails
  GameSettings* settings = CreateGameSettings("blocked/tilvaran.cfg");
  settings->AddProfile(new UserProfile("Ann", 0, 0, -1));
  settings->SelectProfile("Ann");
  mkdir("savegames", 0755);
  WriteAll("savegames/Ann_classic.sav", "the game");
  EXPECT_TRUE(settings->WriteUnsaved());  // nothing waits yet
  EXPECT_TRUE(settings->AddClassicHighScore("CROWN", "Ann", 90, 1, "Classic tiles"));  // not written
  EXPECT_TRUE(settings->HasUnsavedChanges());
  settings->RemoveSaveOnceWritten("savegames/Ann_classic.sav", "Ann");
  EXPECT_TRUE(Exists("savegames/Ann_classic.sav"));
  EXPECT_TRUE(settings->IsFinishedSave("savegames/Ann_classic.sav"));
  GameSetup setup;
  ASSERT_TRUE(settings->SavedGameSummary(0, setup));
  EXPECT_EQ(setup.continueSaved, 0);
  EXPECT_FALSE(settings->WriteUnsaved());
  EXPECT_TRUE(Exists("savegames/Ann_classic.sav"));
  // Room again: the next write lands and the save goes.
  rmdir("blocked/tilvaran.cfg");
  EXPECT_TRUE(settings->WriteUnsaved());
  EXPECT_FALSE(settings->HasUnsavedChanges());
  EXPECT_FALSE(Exists("savegames/Ann_classic.sav"));
  EXPECT_FALSE(settings->IsFinishedSave("savegames/Ann_classic.sav"));
  // Killed right after that write, before the removal: the next start does
  // not offer the save and removes it.
  WriteAll("savegames/Ann_classic.sav", "the game");
  DeleteGameSettings();
  settings = CreateGameSettings("blocked/tilvaran.cfg");
  ASSERT_TRUE(settings->ReadSettings());
  ASSERT_TRUE(settings->SavedGameSummary(0, setup));
  EXPECT_EQ(setup.continueSaved, 0);
  settings->SettleFinishedSaves();
  EXPECT_FALSE(Exists("savegames/Ann_classic.sav"));
  // With the file written, a finished game's save goes at once.
  WriteAll("savegames/Ann_arcade.sav", "the game");
  settings->RemoveSaveOnceWritten("savegames/Ann_arcade.sav", "Ann");
  EXPECT_FALSE(Exists("savegames/Ann_arcade.sav"));
}

// The write that records a finished game's result records its save too.
// Killed before the save is removed, the next start finds the save (same
// bytes) among the finished ones: it is not offered, and it is removed once
// the file is read. A file that holds other bytes by then is a new game and
// stays; the record of it goes.
TEST_F(GameSettingsTest, AFinishedSaveRecordedWithTheResultIsRemovedAtTheNextStart) {
  struct Row {
    const char* what;
    bool newGame;  // another game saved at the name after the kill
  };
  for (const Row& row : {Row{"the finished game", false}, Row{"a new game saved since", true}}) {
    SCOPED_TRACE(row.what);
    GameSettings* settings = CreateGameSettings("tilvaran.cfg");
    settings->AddProfile(new UserProfile("Ann", 0, 0, -1));
    settings->SelectProfile("Ann");
    mkdir("savegames", 0755);
    const std::string save = "savegames/Ann_classic.sav";
    const std::string game = Bytes().U32(kSaveGameMagic).Str("Ann").Str("the finished game").data;
    WriteAll(save, game);
    settings->NoteFinishedSave(save, "Ann");
    EXPECT_TRUE(settings->IsFinishedSave(save));
    ASSERT_TRUE(settings->AddClassicHighScore("CROWN", "Ann", 90, 1, "Fancy"));
    EXPECT_FALSE(Exists(save));
    EXPECT_FALSE(settings->IsFinishedSave(save));
    // What a kill right before the removal leaves: the settings file that
    // holds the result, and the save.
    const std::string written = ReadAll("tilvaran.cfg");
    DeleteGameSettings();
    WriteAll(save, row.newGame ? Bytes().U32(kSaveGameMagic).Str("Ann").Str("a new game").data : game);
    settings = CreateGameSettings("tilvaran.cfg");
    ASSERT_TRUE(settings->ReadSettings());
    ASSERT_EQ(settings->GetClassicHighScores().Size(), 1u);
    EXPECT_EQ(settings->IsFinishedSave(save), true);
    settings->SettleFinishedSaves();
    EXPECT_EQ(Exists(save), row.newGame);
    EXPECT_FALSE(settings->IsFinishedSave(save));
    GameSetup setup;
    ASSERT_TRUE(settings->SavedGameSummary(0, setup));
    EXPECT_EQ(setup.continueSaved, row.newGame ? 1 : 0);
    // The record is dropped from the next write; a file read and written
    // again holds what it held.
    DeleteGameSettings();
    WriteAll("tilvaran.cfg", written);
    settings = CreateGameSettings("tilvaran.cfg");
    ASSERT_TRUE(settings->ReadSettings());
    ASSERT_TRUE(settings->WriteSettings());
    EXPECT_EQ(ReadAll("tilvaran.cfg"), written);
    settings->SettleFinishedSaves();
    ASSERT_TRUE(settings->WriteSettings());
    EXPECT_LT(ReadAll("tilvaran.cfg").size(), written.size());
    DeleteGameSettings();
    std::remove(save.c_str());
    std::remove("tilvaran.cfg");
  }
}

// A new game saved over a finished one that waits for a failed settings
// write is a game to continue: the next write that lands leaves it.
TEST_F(GameSettingsTest, ANewGameSavedOverAWaitingFinishedSaveIsKept) {
  mkdir("blocked", 0755);
  mkdir("blocked/tilvaran.cfg", 0755);
  GameSettings* settings = CreateGameSettings("blocked/tilvaran.cfg");
  settings->AddProfile(new UserProfile("Ann", 0, 0, -1));
  settings->SelectProfile("Ann");
  ClassicGameInfo info;
  info.player = "Ann";
  info.layoutName = "TRADITIONAL";
  info.tileSetKey = "TILESET_FANCY";
  ASSERT_TRUE(WriteSaveGame(info));
  const std::string save = GetSaveGameFileName("Ann", 0);
  settings->NoteFinishedSave(save, "Ann");
  EXPECT_TRUE(settings->AddClassicHighScore("CROWN", "Ann", 90, 1, "Fancy"));  // not written
  settings->RemoveSaveOnceWritten(save, "Ann");
  ASSERT_TRUE(Exists(save));
  EXPECT_TRUE(settings->IsFinishedSave(save));
  info.playedSeconds = 12;
  ASSERT_TRUE(WriteSaveGame(info));
  EXPECT_FALSE(settings->IsFinishedSave(save));
  GameSetup setup;
  ASSERT_TRUE(settings->SavedGameSummary(0, setup));
  EXPECT_EQ(setup.continueSaved, 1);
  rmdir("blocked/tilvaran.cfg");
  ASSERT_TRUE(settings->WriteUnsaved());
  EXPECT_TRUE(Exists(save));
  std::unique_ptr<GameInfo> back(ReadSaveGame(save, 0, nullptr, nullptr, "Ann"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->playedSeconds, 12u);
}

// A save file's name that holds no file (a FIFO, a folder, 3 GB, a device)
// offers no game to continue, answers at once and is set aside.
TEST_F(GameSettingsTest, SavedGameSummarySetsAsideWhatIsNoSaveFileAtOnce) {
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  settings->SelectProfile(settings->AddProfile(new UserProfile("Ann Lee", 0, 0, -1))->name);
  mkdir("savegames", 0755);
  const std::string file = "savegames/Ann_Lee_classic.sav";
  for (const NoFile& c : NoFiles()) {
    ASSERT_TRUE(c.Make(file)) << c.what;
    EXPECT_TRUE(EndsWithin(1.0, [settings] {
      GameSetup setup;
      return settings->SavedGameSummary(0, setup) && setup.continueSaved == 0;
    })) << c.what;
    EXPECT_TRUE(c.IsAt(file + ".bad")) << c.what;
    EXPECT_FALSE(Exists(file)) << c.what;
    NoFile::Remove(file + ".bad");
    NoFile::Remove(file);
  }
}

namespace {

// Sets environment variables for a scope and puts the old values back.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second.first) {
        setenv(it->first.c_str(), it->second.second.c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    const char* old = getenv(name.c_str());
    saved_.push_back({name, {old != nullptr, old != nullptr ? old : ""}});
    if (value != nullptr) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

std::string Today(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64] = {0};
  std::strftime(buffer, sizeof(buffer), format, &local);
  return buffer;
}

}  // namespace

// High-score dates follow the time locale of the environment: a day-first
// locale (its time category built here from Debian's British English
// source into a private locale folder) gives day/month/year.
TEST_F(GameSettingsTest, DatesFollowTheEnvironmentsTimeLocale) {
  const char source[] = "/usr/share/i18n/locales/en_GB";
  if (access(source, R_OK) != 0) GTEST_SKIP() << "no locale sources (" << source << "): install 'locales'";
  WriteAll("daytime.src", "LC_TIME\ncopy \"en_GB\"\nEND LC_TIME\n");
  // Only the time category is defined: localedef warns about the others and
  // still writes the locale with -c.
  const std::string build = "localedef -c -i daytime.src -f UTF-8 " + dir_ +
                            "/locales/xx_DF.UTF-8 >/dev/null 2>&1";
  ASSERT_EQ(system(("mkdir -p " + dir_ + "/locales").c_str()), 0);
  int status = system(build.c_str());
  if (!Exists(dir_ + "/locales/xx_DF.UTF-8/LC_TIME")) {
    GTEST_SKIP() << "localedef could not build a day-first locale (status " << status << ")";
  }
  // glibc keeps the LOCPATH list of a new locale for good (a leak to the
  // leak checker): the dates are taken in a child.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScopedEnvironment env;
    env.Set("LOCPATH", (dir_ + "/locales").c_str());
    env.Set("LC_ALL", nullptr);
    env.Set("LC_TIME", "xx_DF.UTF-8");
    std::string dates = CurrentDateString() + "\n";
    CreateGameSettings("tilvaran.cfg");
    GetGameSettings()->AddArcadeHighScore("PYRAMID", 2, "Mia", 900, 1, "Fancy");
    dates += GetGameSettings()->GetArcadeHighScores().ElementAt(0)->date + "\n";
    env.Set("LC_TIME", "C");  // the C locale is month-first
    dates += CurrentDateString() + "\n";
    ssize_t written = write(out[1], dates.data(), dates.size());
    _exit(written == static_cast<ssize_t>(dates.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string dates;
  char chunk[256];
  for (ssize_t n; (n = read(out[0], chunk, sizeof(chunk))) > 0;) dates.append(chunk, static_cast<size_t>(n));
  close(out[0]);
  int childStatus = 0;
  waitpid(child, &childStatus, 0);
  EXPECT_EQ(childStatus, 0);
  const std::string dayFirst = Today("%d/%m/%y");
  EXPECT_EQ(dates, dayFirst + "\n" + dayFirst + "\n" + Today("%m/%d/%y") + "\n");
}
