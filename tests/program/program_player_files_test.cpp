// The real program over the player's files: an old run folder's files moved
// or copied over (a read-only run folder too); FIFOs, folders and huge files
// in place of the registry store, setup.reg, the settings, the save game and
// the log; a player folder that cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "game/persist/GameInfo.h"
#include "game/persist/GameSettings.h"
#include "platform/RegistryStore.h"

using namespace program_run;
namespace fs = std::filesystem;

// Snapshot of the regular files below a folder (links are the content).
std::vector<std::pair<std::string, std::string>> PlayerFiles(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    files.emplace_back(fs::relative(entry.path(), root).string(), ReadFile(entry.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ProgramRun, AnOldRunFoldersPlayerFilesMoveOverOnceAndNeverReplaceThePlayers) {
  ProgramFolder folder;
  WritePlayer(folder.Run() + "/tilvaran.cfg");
  fs::create_directories(folder.Run() + "/savegames");
  std::ofstream(folder.Run() + "/savegames/Mira_arcade.sav", std::ios::binary) << "kept as it is";
  std::ofstream(folder.Run() + "/game.log") << "an old log";

  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  for (const char* name : {"tilvaran.cfg", "savegames", "game.log"})
    EXPECT_FALSE(fs::exists(folder.Run() + "/" + name)) << name << " was not moved";
  EXPECT_EQ(ReadFile(folder.Player() + "/savegames/Mira_arcade.sav"), "kept as it is");
  EXPECT_TRUE(fs::exists(folder.Player() + "/savegames/Mira_classic.sav")) << "Mira did not play";

  // A settings file that turns up in the run folder again stays there: the
  // player's own is never replaced.
  WritePlayer(folder.Run() + "/tilvaran.cfg", "Olek");
  const std::string stray = ReadFile(folder.Run() + "/tilvaran.cfg");
  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  EXPECT_EQ(ReadFile(folder.Run() + "/tilvaran.cfg"), stray);
  EXPECT_NE(folder.Errors().find("tilvaran.cfg"), std::string::npos) << folder.Errors();
  GameSettings* reread = CreateGameSettings(folder.Player() + "/tilvaran.cfg");
  EXPECT_TRUE(reread->ReadSettings());
  EXPECT_NE(reread->FindProfile("Mira"), nullptr);
  EXPECT_EQ(reread->FindProfile("Olek"), nullptr);
  DeleteGameSettings();
}

TEST(ProgramRun, AReadOnlyRunFolderStillPlaysAndItsPlayersFilesAreCopiedOver) {
  ProgramFolder folder;
  WritePlayer(folder.Run() + "/tilvaran.cfg");
  fs::create_directories(folder.Run() + "/savegames");
  {
    std::ofstream save(folder.Run() + "/savegames/Mira_arcade.sav", std::ios::binary);
    save << "kept as it is";
  }
  const auto before = PlayerFiles(folder.Run());
  ASSERT_EQ(chmod((folder.Run() + "/savegames").c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.Run().c_str(), 0555), 0);

  const int status = folder.Start(DataScript("board.script"), kHangSeconds, true);
  chmod(folder.Run().c_str(), 0755);
  chmod((folder.Run() + "/savegames").c_str(), 0755);
  ASSERT_EQ(status, 0) << folder.Errors();
  // The run folder is as it was; the player plays on copies of the files.
  EXPECT_EQ(PlayerFiles(folder.Run()), before);
  EXPECT_EQ(ReadFile(folder.Player() + "/savegames/Mira_arcade.sav"), "kept as it is");
  EXPECT_TRUE(fs::exists(folder.Player() + "/savegames/Mira_classic.sav"));
  EXPECT_FALSE(ReadFile(folder.Player() + "/game.log").empty());
  const platform::DecodedImage loading = Capture(folder, "loading");
  const platform::DecodedImage menu = Capture(folder, "menu");
  const platform::DecodedImage board = Capture(folder, "board");
  EXPECT_GT(DifferentShare(loading, menu), 0.2) << "the menu did not open";
  EXPECT_GT(DifferentShare(menu, board), 0.3) << "no board was dealt";
}

TEST(ProgramRun, FifosInPlaceOfTheStoreAndOfSetupRegDoNotStopTheStart) {
  // Nothing ever writes into these FIFOs: a program that read either of
  // them would wait forever.
  ProgramFolder folder;
  fs::create_directories(folder.Config() + "/tilvaran");
  const std::string store = folder.Config() + "/tilvaran/registry";
  ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
  fs::remove(folder.Run() + "/setup.reg");
  ASSERT_EQ(mkfifo((folder.Run() + "/setup.reg").c_str(), 0600), 0);

  ASSERT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
  const std::string errors = folder.Errors();
  EXPECT_NE(errors.find(store + " is not read (not a regular file)"), std::string::npos) << errors;
  EXPECT_NE(errors.find("setup.reg: not imported (not a regular file)"), std::string::npos) << errors;
  // Both refusals are in the log as well.
  const std::string log = ReadFile(folder.Player() + "/game.log");
  EXPECT_NE(log.find(store + " is not read (not a regular file)"), std::string::npos) << log;
  EXPECT_NE(log.find("setup.reg: not imported (not a regular file)"), std::string::npos) << log;
  EXPECT_EQ(Capture(folder, "loading").width, 640);
  // The FIFO is kept aside and the run's values are in a new store.
  EXPECT_TRUE(fs::is_fifo(store + ".bad"));
  platform::RegistryStore& registry = platform::RegistryStore::Instance();
  registry.Open(store);
  uint32_t clean = 0;
  ASSERT_TRUE(registry.GetDword(platform::RegistryRoot::CurrentUser,
                                "Software\\Kolvane\\Tilvaran Vessara", "shutdowncorrect", &clean));
  EXPECT_EQ(clean, 1u) << "the run did not end cleanly";
}

// A FIFO, a folder or a sparse file of 3 GB in place of the settings file or
// of the player's save game: the run goes on as with a damaged file (the
// thing is moved aside, nothing waits on it or reads gigabytes), and so it
// does with a FIFO in place of the log.
TEST(ProgramRun, PlayerFilesThatAreNoFilesAreSetAsideAndTheGamePlays) {
  struct Kind {
    const char* what;
    bool (*make)(const std::string& path);
    bool (*is)(const std::string& path);
  };
  const Kind kinds[] = {
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; },
       [](const std::string& p) { return fs::is_fifo(fs::symlink_status(p)); }},
      {"a folder", [](const std::string& p) { return fs::create_directory(p); },
       [](const std::string& p) { return fs::is_directory(fs::symlink_status(p)); }},
      {"a sparse file of 3 GB",
       [](const std::string& p) {
         std::ofstream{p};
         return truncate(p.c_str(), off_t{3} << 30) == 0;
       },
       [](const std::string& p) { return fs::is_regular_file(p) && fs::file_size(p) == uint64_t{3} << 30; }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    {
      // In place of the settings file (and, for the FIFO, of the log too).
      ProgramFolder folder;
      const std::string settings = folder.Player() + "/tilvaran.cfg";
      ASSERT_TRUE(k.make(settings));
      const bool fifo = std::string(k.what) == "a FIFO";
      if (fifo) {
        ASSERT_EQ(mkfifo((folder.Player() + "/game.log").c_str(), 0600), 0);
      }
      EXPECT_EQ(folder.Start(DataScript("start.script")), 0) << folder.Errors();
      EXPECT_TRUE(k.is(settings + ".bad"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(settings)));
      EXPECT_EQ(Capture(folder, "loading").width, 640);
      if (fifo) {
        EXPECT_TRUE(fs::is_fifo(folder.Player() + "/game.log"));
      }
    }
    {
      // In place of the player's Classic save: the menu sets it aside, and
      // the game dealt then is saved by the close box in its place.
      ProgramFolder folder;
      WritePlayer(folder.Player() + "/tilvaran.cfg");
      fs::create_directories(folder.Player() + "/savegames");
      const std::string save = folder.Player() + "/savegames/Mira_classic.sav";
      ASSERT_TRUE(k.make(save));
      EXPECT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
      EXPECT_TRUE(k.is(save + ".bad"));
      const std::string log = ReadFile(folder.Player() + "/game.log");
      EXPECT_NE(log.find("ERROR: Save game savegames/Mira_classic.sav set aside as "
                         "savegames/Mira_classic.sav.bad"),
                std::string::npos)
          << log;
      std::string error;
      std::unique_ptr<GameInfo> saved(ReadSaveGame(save, 0, nullptr, &error, "Mira"));
      EXPECT_NE(saved, nullptr) << error;
    }
  }
}

TEST(ProgramRun, APlayerFolderThatCannotBeMadeIsNamedWithTheRealReasonAndTheErrorBox) {
  struct Case {
    bool playerFolderIsAFile;  // else the folder above it is
    bool display;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    ProgramFolder folder;
    const std::string file =
        c.playerFolderIsAFile ? folder.Player() : fs::path(folder.Player()).parent_path().string();
    fs::remove_all(file);
    std::ofstream(file) << "not a folder";
    EXPECT_EQ(folder.Start(DataScript("board.script"), kHangSeconds, false, !c.display), 1);
    const std::string errors = folder.Errors();
    const std::string reason = "tilvaran: cannot create the folder " + folder.Player() + ": " +
                               file + " is a file, not a folder\n";
    EXPECT_NE(errors.find(reason), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Success"), std::string::npos) << errors;
    // With a display the error box names it too (headless, SDL's dummy
    // driver writes the box it would show to stderr).
    const size_t box = errors.find("\"Error occurred\"");
    EXPECT_EQ(box != std::string::npos, c.display) << errors;
    if (box != std::string::npos) {
      EXPECT_NE(errors.find(file + " is a file", box), std::string::npos) << errors;
    }
    EXPECT_EQ(ReadFile(file), "not a folder");
  }
}
