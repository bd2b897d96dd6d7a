// The real program as a player starts it: build/<type>/run/tilvaran run as a
// child process, headless (SDL's dummy drivers), with the fixed frame step and
// scripted input, over a temporary run folder that links the built content.
// It runs the README screenshots' script and checks the pictures it captures
// (loading screen, first player's entry and signs, menu, start dialog, board)
// and what it leaves in the player folder and the registry store; the run
// folder is only read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/persist/GameSettings.h"
#include "platform/ImageDecoder.h"
#include "platform/RegistryStore.h"

namespace {

namespace fs = std::filesystem;

std::string BuiltRunFolder() { return fs::canonical(fs::current_path() / ".." / "run").string(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A run folder of links to the built content, a player folder
// ($XDG_DATA_HOME/tilvaran), a config folder for the registry store and a
// folder for the captures; removed at the end.
class ProgramFolder {
 public:
  ProgramFolder() {
    char pattern[] = "/tmp/tilvaran_program_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    fs::create_directories(Run());
    fs::create_directories(root_ + "/config");
    fs::create_directories(Player());
    fs::create_directories(Captures());
    // The one-instance lock lives in the runtime folder: each run its own, so
    // tests can run side by side.
    fs::create_directories(Runtime());
    fs::permissions(Runtime(), fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(BuiltRunFolder())) {
      const std::string name = entry.path().filename().string();
      if (name == "tilvaran.cfg" || name == "savegames" || name == "game.log") continue;
      fs::create_symlink(fs::canonical(entry.path()), Run() + "/" + name);
    }
  }
  ~ProgramFolder() {
    std::error_code ec;
    if (std::getenv("TILVARAN_KEEP_E2E") == nullptr) fs::remove_all(root_, ec);
  }
  std::string Run() const { return root_ + "/run"; }
  std::string Captures() const { return root_ + "/captures"; }
  std::string Config() const { return root_ + "/config"; }
  std::string Player() const { return root_ + "/data/tilvaran"; }
  std::string Runtime() const { return root_ + "/runtime"; }

  // Runs the program on the script; the exit status, or -1 when it had to be
  // killed after the time limit. stderr goes to "stderr.txt". Without a
  // display the program is started as from a terminal outside any desktop:
  // no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER.
  int Start(const std::string& scriptPath, int timeoutSeconds = 60, bool honourModes = false,
            bool noDisplay = false) const {
    const std::string program = BuiltRunFolder() + "/tilvaran";
    const std::string errors = root_ + "/stderr.txt";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      if (noDisplay) {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
      }
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("TILVARAN_FIXED_STEP", "1", 1);
      setenv("TILVARAN_DATA", Run().c_str(), 1);
      setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
      setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
      setenv("TILVARAN_SCRIPT", scriptPath.c_str(), 1);
      setenv("TILVARAN_CAPTURE", Captures().c_str(), 1);
      if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(126);
      if (honourModes && geteuid() == 0) {
        // As root the folder modes would not count: the program starts
        // without the capabilities that override them (1 = DAC_OVERRIDE,
        // 2 = DAC_READ_SEARCH, 3 = FOWNER).
        for (int capability : {1, 2, 3}) {
          if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(125);
        }
      }
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }

  std::string Errors() const { return ReadFile(root_ + "/stderr.txt"); }

 private:
  std::string root_;
};

platform::DecodedImage Capture(const ProgramFolder& folder, const std::string& name) {
  platform::DecodedImage image;
  std::string error;
  const std::string bytes = ReadFile(folder.Captures() + "/" + name + ".png");
  EXPECT_TRUE(platform::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), image, error))
      << name << ": " << error;
  return image;
}

// Share of pixels that differ clearly between two pictures of one size.
double DifferentShare(const platform::DecodedImage& a, const platform::DecodedImage& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0.0;
  size_t different = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    int delta = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      delta += std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                        static_cast<int>((b.pixels[i] >> shift) & 0xFF));
    }
    if (delta > 48) ++different;
  }
  return static_cast<double>(different) / static_cast<double>(a.pixels.size());
}

// Share of pixels that are (almost) one colour: a blank or failed picture.
double LargestColourShare(const platform::DecodedImage& image) {
  std::vector<size_t> counts(4096, 0);
  for (uint32_t p : image.pixels) {
    ++counts[((p >> 12) & 0xF00) | ((p >> 8) & 0xF0) | ((p >> 4) & 0xF)];
  }
  size_t best = 0;
  for (size_t c : counts) best = std::max(best, c);
  return image.pixels.empty() ? 1.0 : static_cast<double>(best) / image.pixels.size();
}

std::string SourceDir() {
  const char* source = std::getenv("TILVARAN_SOURCE_DIR");
  return source != nullptr ? source : TILVARAN_TEST_SOURCE_DIR;
}

std::string ScreenshotScript() { return SourceDir() + "/docs/screenshots/screenshots.script"; }
std::string DataScript(const std::string& name) { return SourceDir() + "/tests/program/data/" + name; }

// A settings file with one current player.
void WritePlayer(const std::string& path, const std::string& name = "Mira") {
  GameSettings* settings = CreateGameSettings(path);
  settings->AddProfile(new UserProfile(name, 3, 5, 0));
  settings->SelectProfile(name);
  ASSERT_TRUE(settings->WriteSettings());
  DeleteGameSettings();
}

}  // namespace

// Every entry below a folder, links to folders followed, with its size and
// time of change: what a run could have written there.
std::vector<std::string> Listing(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry :
       fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink)) {
    struct stat st;
    if (stat(entry.path().c_str(), &st) != 0) continue;
    entries.push_back(fs::relative(entry.path(), root).string() + " " + std::to_string(st.st_size) +
                      " " + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(ProgramRun, TheScreenshotScriptEntersAPlayerAndDealsABoard) {
  ProgramFolder folder;
  const std::vector<std::string> runBefore = Listing(folder.Run());
  const int status = folder.Start(ScreenshotScript());
  const std::string log = ReadFile(folder.Player() + "/game.log");
  ASSERT_EQ(status, 0) << folder.Errors() << "\n" << log;
  EXPECT_EQ(folder.Errors().find("TILVARAN_SCRIPT"), std::string::npos) << folder.Errors();

  const char* const names[] = {"loading", "new_player", "signs", "menu", "start_dialog", "board"};
  std::vector<platform::DecodedImage> shots;
  for (const char* name : names) {
    shots.push_back(Capture(folder, name));
    ASSERT_EQ(shots.back().width, 640) << name;
    ASSERT_EQ(shots.back().height, 480) << name;
    EXPECT_LT(LargestColourShare(shots.back()), 0.5) << "the " << name << " capture is blank";
  }
  // Each screen differs from the one before it: the name entry over the
  // menu, the signs, the menu, the start dialog, the board.
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GT(DifferentShare(shots[i - 1], shots[i]), 0.05)
        << names[i] << " looks like " << names[i - 1];
  }
  EXPECT_GT(DifferentShare(shots[3], shots[5]), 0.3) << "the board capture still shows the menu";

  // The new player is in the settings; the game closed during play is saved.
  GameSettings* settings = CreateGameSettings(folder.Player() + "/tilvaran.cfg");
  ASSERT_TRUE(settings->ReadSettings());
  UserProfile* tarik = settings->FindProfile("Tarik");
  ASSERT_NE(tarik, nullptr) << log;
  EXPECT_EQ(settings->GetCurrentProfile(), tarik);
  DeleteGameSettings();
  EXPECT_TRUE(fs::exists(folder.Player() + "/savegames/Tarik_classic.sav")) << log;

  // The run wrote its log in the player folder, and nothing in the run
  // folder (nor in the built content its links lead to) changed.
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(Listing(folder.Run()), runBefore);
}

TEST(ProgramRun, TwoFixedStepRunsOfOneScriptGiveTheSamePictures) {
  // The clock starts at one value in every run, so the deal, the effects and
  // every capture repeat.
  ProgramFolder first, second;
  ASSERT_EQ(first.Start(ScreenshotScript()), 0) << first.Errors();
  ASSERT_EQ(second.Start(ScreenshotScript()), 0) << second.Errors();
  for (const char* name : {"loading", "menu", "start_dialog", "board"}) {
    const platform::DecodedImage a = Capture(first, name);
    const platform::DecodedImage b = Capture(second, name);
    ASSERT_FALSE(a.pixels.empty()) << name;
    EXPECT_TRUE(a.pixels == b.pixels) << "the " << name << " captures differ";
  }
}

TEST(ProgramRun, WithoutADisplayItSaysSoAndEndsAtOnceWithoutKeepingTheLock) {
  ProgramFolder folder;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(folder.Start(DataScript("board.script"), 20, false, true), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  const std::string errors = folder.Errors();
  EXPECT_NE(errors.find("No display: set DISPLAY or WAYLAND_DISPLAY"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(ReadFile(folder.Player() + "/game.log").find("No display"), std::string::npos);
  // Nothing holds the one-instance lock: the next start plays.
  EXPECT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  EXPECT_LT(LargestColourShare(Capture(folder, "board")), 0.5);
}

TEST(ProgramRun, TheMusicVolumeSetInTheSettingsIsInTheRegistryStoreAfterTheRun) {
  ProgramFolder folder;
  WritePlayer(folder.Player() + "/tilvaran.cfg");
  ASSERT_EQ(folder.Start(DataScript("settings.script")), 0) << folder.Errors();
  const platform::DecodedImage before = Capture(folder, "settings");
  const platform::DecodedImage after = Capture(folder, "settings_music_off");
  EXPECT_GT(DifferentShare(before, after), 0.0005) << "the knob did not move";
  platform::RegistryStore& store = platform::RegistryStore::Instance();
  store.Open(folder.Config() + "/tilvaran/registry");
  uint32_t volume = 12345;
  ASSERT_TRUE(store.GetDword(platform::RegistryRoot::CurrentUser,
                             "Software\\Kolvane\\Tilvaran Vessara", "musicvolume", &volume));
  EXPECT_EQ(volume, 0u);
  uint32_t clean = 0;
  ASSERT_TRUE(store.GetDword(platform::RegistryRoot::CurrentUser,
                             "Software\\Kolvane\\Tilvaran Vessara", "shutdowncorrect", &clean));
  EXPECT_EQ(clean, 1u) << "the run did not end cleanly";
}

TEST(ProgramRun, ASecondRunOverTheSameFolderStartsAgainWithThePlayerAndTheSavedGame) {
  // The files the first run left behind (log, settings, a saved game) do not
  // stop the next; the one-instance lock was given back.
  ProgramFolder folder;
  WritePlayer(folder.Player() + "/tilvaran.cfg");
  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  ASSERT_TRUE(fs::exists(folder.Player() + "/savegames/Mira_classic.sav"));
  ASSERT_EQ(folder.Start(DataScript("board.script")), 0) << folder.Errors();
  const platform::DecodedImage menu = Capture(folder, "menu");
  EXPECT_EQ(menu.width, 640);
  EXPECT_LT(LargestColourShare(menu), 0.5);
}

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

  const int status = folder.Start(DataScript("board.script"), 60, true);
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

  ASSERT_EQ(folder.Start(DataScript("start.script"), 30), 0) << folder.Errors();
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
