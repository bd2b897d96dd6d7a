// End to end with damaged or missing player files and content: the game goes
// on, sets damaged files aside, and loses nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../engine/audio/HostileSounds.h"
#include "GameHarness.h"
#include "GameSteps.h"
#include "game/persist/GameInfo.h"
#include "game/play/Game.h"
#include "platform/ContentBudget.h"

using namespace e2e;

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(TILVARAN_TEST_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The game's sounds as loose files (the archive removed) and its music, each
// of them replaced: sound(i, name) gives the bytes of the i-th sound file,
// written once per distinct content and linked for the rest.
template <typename Bytes>
void ReplaceSounds(const RunFolder& folder, const std::string& menuMusic, const std::string& gameMusic,
                   Bytes sound) {
  namespace fs = std::filesystem;
  folder.Remove("tilvaran.dat");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::canonical(folder.File("sounds"))))
    names.push_back(entry.path().filename().string());
  ASSERT_GE(names.size(), 20u);
  folder.Remove("sounds");
  folder.Remove("music");
  folder.Write("music/menu.ogg", menuMusic);
  folder.Write("music/game.ogg", gameMusic);
  std::vector<std::pair<std::string, std::string>> written;  // bytes, file
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string bytes = sound(i);
    const std::string file = folder.File("sounds/" + names[i]);
    bool linked = false;
    for (const auto& w : written) {
      if (w.first == bytes) {
        fs::create_hard_link(w.second, file);
        linked = true;
        break;
      }
    }
    if (!linked) {
      folder.Write("sounds/" + names[i], bytes);
      written.emplace_back(bytes, file);
    }
  }
}

// The loading screen and the menu with sound on (SDL's disk driver), then a
// dealt Classic board; notes the process's peak resident size there.
int RunWithSound(const RunFolder& folder) {
  setenv("TILVARAN_E2E_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "TRADITIONAL"),
          WaitFrames(60),
          Do([](Player& p) {
            std::ifstream status("/proc/self/status");
            for (std::string line; std::getline(status, line);) {
              if (line.rfind("VmHWM:", 0) == 0) p.Note("PEAK " + line.substr(6));
            }
            p.Note("BUDGET " + std::to_string(platform::ContentBudget::Peak()));
          }),
      },
  });
  const int code = RunGame(folder, steps);
  unsetenv("TILVARAN_E2E_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  return code;
}

// The peak resident size (kB) and the content budget's peak (bytes) that
// RunWithSound noted; -1 without them.
std::pair<long, long long> Peaks(const std::string& report) {
  long kb = -1;
  long long budget = -1;
  const size_t peak = report.find("PEAK ");
  if (peak != std::string::npos) kb = std::atol(report.c_str() + peak + 5);
  const size_t at = report.find("BUDGET ");
  if (at != std::string::npos) budget = std::atoll(report.c_str() + at + 7);
  return {kb, budget};
}

}  // namespace

TEST(GameRobustness, ACorruptSettingsFileIsSetAsideAndTheGameStarts) {
  RunFolder folder;
  folder.Write("tilvaran.cfg", "this is not a settings file \x01\x02\x03");
  std::vector<Step> steps = Join({LoadToMenu(), {Do([](Player& p) {
                                                   p.Note("WELCOME " +
                                                          LabelText(p, "WELCOME_LABEL_NAME"));
                                                 })}});
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "WELCOME \n")) << report;  // no player: nobody to greet
  EXPECT_TRUE(folder.Exists("tilvaran.cfg.bad"));
  EXPECT_EQ(folder.Read("tilvaran.cfg.bad"), "this is not a settings file \x01\x02\x03");
  EXPECT_TRUE(Contains(folder.Read("game.log"), "corrupt")) << folder.Read("game.log");
}

TEST(GameRobustness, ACorruptSaveGameIsSetAsideAndANewGameStartsInItsPlace) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  folder.Write("savegames/Mira_classic.sav", std::string("\x3c\xb4\xa1\x6d garbage", 12));
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          Do([](Player& p) {
            if (p.Find("SAVEGAMEICON_CLASSIC") == nullptr) p.Fail("no icon for the saved game");
          }),
          ContinuePlaying(0, "CROWN"),
          Do([](Player& p) { p.Note("TILES " + std::to_string(TilesLeft(p))); }),
          // The player is told, over the new board, and goes on after OK.
          Do([](Player& p) {
            if (p.Find("SET_ASIDE_DIALOG") == nullptr) p.Fail("no word of the save set aside");
          }),
          Capture(folder, "set_aside"),
          ClickOn("BUTTON_OK"),
          WaitUntil("the notice gone", [](Player& p) { return p.Find("SET_ASIDE_DIALOG") == nullptr; }),
          PlayPairs(2),
      },
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(folder.Exists("savegames/Mira_classic.sav.bad"));
  EXPECT_TRUE(Contains(folder.Read("game.log"), "Mira_classic.sav")) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "TILES 0")) << report;
  KeepCaptures(folder, "robustness_");
}

TEST(GameRobustness, MissingMusicPlaysNothingAndTheGameGoesOn) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  folder.Remove("music");
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "CATERPILLAR"),
          PlayPairs(),
          ConfirmDialogsUntil("the menu", [](Player& p) { return p.SceneName() == "SCENE_MENU"; },
                              3000),
      },
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
}

// The folder cannot take the save games (a file in the place of the
// save-game folder): every save fails, is logged, and the game plays on. The
// first close, whose save fails, keeps the window and the game with the
// notice; the second lets them go. A folder in the place of the settings
// file is set aside at the start, as a damaged file is, and kept.
TEST(GameRobustness, UnwritablePlayerFilesAreReportedAndTheGamePlaysOn) {
  RunFolder folder;
  folder.Write("tilvaran.cfg/keep", "");
  folder.Write("savegames", "not a folder");
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "CATERPILLAR"),
          PlayPairs(3),
          Do([](Player& p) { p.Close(); }),
          WaitFrames(30),
          Do([](Player& p) {
            if (p.SceneName() != "SCENE_PLAY" || !InPlay(p)) p.Fail("the close left the game");
            if (p.Find("WRITE_FAILURE_DIALOG") == nullptr) p.Fail("no notice after the close");
          }),
      },
  });
  // The harness's close tries to save the game again.
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_EQ(folder.Read("savegames"), "not a folder");
  EXPECT_TRUE(folder.Exists("tilvaran.cfg.bad/keep"));
  EXPECT_TRUE(Contains(folder.Read("game.log"), "Could not write save game"))
      << folder.Read("game.log");
}

// A save game under the profile's file name that names another player (its
// stored name changed from "Mira" to "Omar"): it is not Mira's, so it is
// neither offered, read, set aside nor replaced; continuing starts a new
// game of the profile, whose save goes to a file of Mira's own.
TEST(GameRobustness, ASaveGameOfAnotherPlayerIsLeftAloneAndANewGameStarts) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  std::vector<Step> first = Join({
      LoadToMenu(),
      {StartPlaying(0, "CROWN"), PlayPairs(2)},
  });
  EXPECT_EQ(RunGame(folder, first), 0) << folder.Read("game.log");
  std::string saved = folder.Read("savegames/Mira_classic.sav");
  // After the magic: the player's name, its length first.
  ASSERT_EQ(saved.substr(4, 8), std::string("\0\0\0\4Mira", 8));
  saved.replace(8, 4, "Omar");
  folder.Write("savegames/Mira_classic.sav", saved);
  std::vector<Step> second = Join({
      LoadToMenu(),
      {
          Do([](Player& p) {
            if (p.Find("SAVEGAMEICON_CLASSIC") != nullptr) p.Fail("another player's game is offered");
          }),
          ContinuePlaying(0, "CROWN"),
          Do([](Player& p) {
            const GameInfo* info = p.RunningGame()->GetGameInfo();
            p.Note("PLAYER " + info->player + " REMOVED " + std::to_string(info->removedTiles));
          }),
          PlayPairs(1),
      },
  });
  EXPECT_EQ(RunGame(folder, second), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "PLAYER Mira REMOVED 0")) << report;
  EXPECT_EQ(folder.Read("savegames/Mira_classic.sav"), saved);
  EXPECT_FALSE(folder.Exists("savegames/Mira_classic.sav.bad"));
  EXPECT_FALSE(folder.Exists("savegames/Omar_classic.sav"));
  // The window closed on the new game: its save is Mira's, in a file of its own.
  std::string own;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("savegames"))) {
    const std::string name = entry.path().filename().string();
    if (name != "Mira_classic.sav") own = name;
  }
  ASSERT_EQ(own.compare(0, 5, "Mira~"), 0) << own;
  EXPECT_EQ(folder.Read("savegames/" + own).substr(8, 4), "Mira");
}

// A real Arcade save whose values were changed past what a game can write (a
// level index that overflows the level shown, a level time that makes the
// countdown negative, a score shown below zero): continuing it sets it aside
// with its log line and starts a new game at level 1 with its full time.
TEST(GameRobustness, AnArcadeSaveWithValuesOutOfRangeIsSetAsideAndANewGameStarts) {
  struct Case {
    const char* what;
    size_t offset;  // from the start of the Arcade fields (after the shared ones)
    uint32_t value;
  };
  const Case cases[] = {
      {"level index 0x7fffffff", 12, 0x7fffffffu},
      {"first level's time 0xFFFFFFFF", 24, 0xFFFFFFFFu},
      {"score 0x80000000", 8, 0x80000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder;
    WritePlayer(folder, "Mira");
    EXPECT_EQ(RunGame(folder, Join({LoadToMenu(), {StartPlaying(1, "CATERPILLAR"), PlayPairs(2)}})), 0)
        << folder.Read("game.log");
    std::string saved = folder.Read("savegames/Mira_arcade.sav");
    // The Arcade fields end the file: five values, the level count and the
    // levels (time and bonus each).
    const auto at = [&saved](size_t offset) {
      uint32_t value = 0;
      for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(saved[offset + i]);
      return value;
    };
    size_t arcade = 0;
    for (uint32_t count = 1; count <= 1000 && arcade == 0; ++count) {
      const size_t levels = size_t{count} * 8;
      if (saved.size() >= levels + 24 && at(saved.size() - levels - 4) == count) arcade = saved.size() - levels - 24;
    }
    ASSERT_NE(arcade, 0u) << "no level table at the end of the save";
    for (int i = 0; i < 4; ++i) saved[arcade + c.offset + i] = static_cast<char>(c.value >> (24 - 8 * i));
    folder.Write("savegames/Mira_arcade.sav", saved);
    std::vector<Step> steps = Join({
        LoadToMenu(),
        {ContinuePlaying(1, "CATERPILLAR"), WaitFrames(120), Do([](Player& p) {
           const auto* info = static_cast<const ArcadeGameInfo*>(p.RunningGame()->GetGameInfo());
           p.Note("LEVEL " + std::to_string(info->levelIndex) + " SCORE " + std::to_string(info->score) +
                  " STATE " + std::to_string(p.RunningGame()->GetState()) + " REMOVED " +
                  std::to_string(info->removedTiles));
         })},
    });
    EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_FALSE(Contains(report, "FAIL")) << report;
    EXPECT_TRUE(Contains(report, "LEVEL 0 SCORE 0 STATE " + std::to_string(GAMESTATE_PLAY) + " REMOVED 0"))
        << report;
    EXPECT_EQ(folder.Read("savegames/Mira_arcade.sav.bad"), saved);
    EXPECT_TRUE(Contains(folder.Read("game.log"), "Mira_arcade.sav set aside as savegames/Mira_arcade.sav.bad"))
        << folder.Read("game.log");
  }
}

// Page scripts that never end or grow without bound (one added to the menu,
// one to the helpers every page runs) end as script errors do, are logged,
// and the game plays on.
TEST(GameRobustness, RunawayPageScriptsEndAsScriptErrorsAndTheGamePlaysOn) {
  namespace fs = std::filesystem;
  RunFolder folder;
  // Loose files in place of the archive, the scripts as copies of their own.
  folder.Remove("tilvaran.dat");
  const fs::path scripts = fs::canonical(folder.File("scripts"));
  folder.Remove("scripts");
  for (const auto& entry : fs::directory_iterator(scripts)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    const std::string name = entry.path().filename().string();
    if (name == "menu.lua") body += "\nwhile true do end\n";
    if (name == "page_helpers.lua") body += "\nlocal s = 'x' while true do s = s .. s end\n";
    folder.Write("scripts/" + name, body);
  }
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          Do([](Player& p) { p.Note("WELCOME " + LabelText(p, "WELCOME_LABEL_NAME")); }),
          StartPlaying(0, "CATERPILLAR"),
          PlayPairs(2),
      },
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  // The menu page stands: its welcome line is there (empty: no player yet).
  EXPECT_TRUE(Contains(report, "WELCOME \n")) << report;
  const std::string log = folder.Read("game.log");
  EXPECT_TRUE(Contains(log, "Script error: SCRIPT_MENU:")) << log;
  EXPECT_TRUE(Contains(log, "instruction budget")) << log;
  EXPECT_TRUE(Contains(log, "not enough memory")) << log;
}

// Every sound of the game and both music files replaced with files of other
// kinds or of endless cost: MIDI files (the menu's music holds a thousand
// notes at once, which the mixer's synthesizer never finishes), a module, an
// Opus stream named .ogg, an Ogg Vorbis link followed by an Opus one and a
// chained Ogg Vorbis stream of 3,000 tiny links as sounds, and one of 30,000
// links as the game's music (the decoder's open recurses once per link).
// Each is refused with its log line; the game reaches its menu and deals a
// board, sound on, at a small peak.
TEST(GameRobustness, SoundsAndMusicOfOtherKindsAndLongChainsAreRefusedAndTheGamePlays) {
  using namespace hostile_sounds;
  RunFolder folder;
  WritePlayer(folder, "Mira");
  const std::string link = SourceFile("tests/engine/audio/data/tone.ogg");
  const std::string kinds[] = {Midi(0), Midi(1000), Module(), OggChain(link, 3000),
                               SourceFile("tests/engine/audio/data/vorbis_opus.ogg"),
                               SourceFile("tests/engine/audio/data/opus_named.ogg")};
  ReplaceSounds(folder, Midi(1000), OggChain(link, 30000), [&](size_t i) { return kinds[i % 6]; });
  EXPECT_EQ(RunWithSound(folder), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  const std::string log = folder.Read("game.log");
  EXPECT_GE(Count(log, "Unknown file format sounds/"), 20u) << log;
  EXPECT_EQ(Count(log, "ERROR: Can't open stream!"), 2u) << log;
  const auto peaks = Peaks(report);
  std::cout << "peak resident " << peaks.first << " kB, content budget peak " << peaks.second
            << " bytes" << std::endl;
  EXPECT_GT(peaks.first, 0) << report;
  // The address sanitizer's quarantine keeps what the test freed before the
  // child was forked, which its resident size would show.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peaks.first, 384 * 1024) << report;
#endif
}

// The menu's music a valid Ogg Vorbis file followed by 60 MB of pages whose
// checksums fail (the decoder's search back from the end would go over them
// for most of a minute), the game's a comment header of ten million empty
// comments (42 MB, which the decoder would keep at twelve times its size),
// and the sounds Ogg files with 16 MB of zeros after them, an Opus stream
// first in its link beside a Vorbis one, ADPCM WAV and AIFF-C files: the
// menu music plays, every other file is refused with a line naming it and
// why, and the game reaches its menu and deals a board, sound on, at a small
// peak.
TEST(GameRobustness, OggFilesWithJunkAfterOrInTheirHeadersAndMixedFormatsAreJudgedAndTheGamePlays) {
  using namespace hostile_sounds;
  RunFolder folder;
  WritePlayer(folder, "Mira");
  const std::string tone = SourceFile("tests/engine/audio/data/tone.ogg");
  const std::string kinds[] = {OggWithTail(tone, 16 << 20, false),
                               OggMultiplexed(SourceFile("tests/engine/audio/data/opus_named.ogg"), tone),
                               SourceFile("tests/engine/audio/data/ms_adpcm.wav"),
                               SourceFile("tests/engine/audio/data/aifc_none.aifc")};
  ReplaceSounds(folder, OggWithTail(tone, 60 << 20, true), OggEmptyComments(tone, 10000000),
                [&](size_t i) { return kinds[i % 4]; });
  EXPECT_EQ(RunWithSound(folder), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  const std::string log = folder.Read("game.log");
  EXPECT_GE(Count(log, ": an Ogg link whose first stream is not Vorbis"), 5u) << log;
  EXPECT_GE(Count(log, ": ADPCM WAV samples"), 5u) << log;
  EXPECT_GE(Count(log, ": an AIFF-C file"), 5u) << log;
  EXPECT_EQ(Count(log, "ERROR: Can't open stream!\nUnknown file format music/game.ogg: "
                       "more than 10000 Vorbis comments\n"),
            1u)
      << log;
  EXPECT_FALSE(Contains(log, "music/menu.ogg")) << log;
  const auto peaks = Peaks(report);
  std::cout << "peak resident " << peaks.first << " kB, content budget peak " << peaks.second
            << " bytes" << std::endl;
  EXPECT_GT(peaks.first, 0) << report;
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peaks.first, 200 * 1024) << report;
#endif
}

// Every sound slot holds a valid 370 KB WAV file (8 bits at 1 kHz) that is
// 31 MiB once converted for the mix, each within a sample's cap, together
// far past the content budget. Sounds take only its spare part: those that
// do not fit are refused as out of memory, each with its log line, and the
// game, which keeps the rest for its own needs, reaches its menu and deals a
// board with the others.
TEST(GameRobustness, SoundSlotsFullOfLargeSamplesLeaveTheGameItsShareOfTheBudget) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  const std::string wav = hostile_sounds::Wav8(1000, 370000);
  ReplaceSounds(folder, SourceFile("tests/engine/audio/data/tone.ogg"),
                SourceFile("tests/engine/audio/data/tone.ogg"), [&](size_t) { return wav; });
  EXPECT_EQ(RunWithSound(folder), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  const std::string log = folder.Read("game.log");
  const size_t refused = Count(log, "Not enough memory  sounds/");
  EXPECT_GE(refused, 10u) << log;
  EXPECT_LE(refused, 16u) << log;
  EXPECT_FALSE(Contains(log, "not enough memory to continue")) << log;
  const auto peaks = Peaks(report);
  std::cout << refused << " sounds refused; peak resident " << peaks.first
            << " kB, content budget peak " << peaks.second << " bytes" << std::endl;
  EXPECT_GT(peaks.first, 0) << report;
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peaks.first, 1024 * 1024) << report;
#endif
  EXPECT_LE(peaks.second, static_cast<long long>(platform::ContentBudget::kDefaultLimit)) << report;
}
