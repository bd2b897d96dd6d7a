// End to end: two profiles whose names give one save-file name ("a b" and
// "a_b", names alike in their first 24 characters, a name and its UTF-8
// twin that earlier versions wrote as the other's file). The first player
// saves a game; the second then continues (there is nothing of theirs to
// continue), starts new games, saves and leaves without saving. The first
// player's save stays byte for byte, nothing is set aside, and the first
// player continues the game as it was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "GameSteps.h"
#include "game/persist/GameInfo.h"
#include "game/play/Game.h"
#include "game/views/GameView.h"

using namespace e2e;

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char* const kLayout[] = {"CROWN", "CATERPILLAR"};
const char* const kIcon[] = {"SAVEGAMEICON_CLASSIC", "SAVEGAMEICON_ARCADE"};

// The settings file with both profiles, the named one current.
void WritePlayers(const RunFolder& folder, const std::string& first, const std::string& second,
                  const std::string& current) {
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  settings->AddProfile(new UserProfile(first, 3, 5, 0));
  settings->AddProfile(new UserProfile(second, 4, 6, 0));
  settings->SelectProfile(current);
  ASSERT_TRUE(settings->WriteSettings());
  DeleteGameSettings();
}

// Every file of the save-game folder by name, with its bytes.
std::map<std::string, std::string> SaveFiles(const RunFolder& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("savegames"), ec)) {
    const std::string name = entry.path().filename().string();
    files[name] = folder.Read("savegames/" + name);
  }
  return files;
}

// The player a save file names (after the magic, the name's length and bytes).
std::string Named(const std::string& bytes) {
  if (bytes.size() < 8) return "<short>";
  const size_t length = (static_cast<unsigned char>(bytes[6]) << 8) | static_cast<unsigned char>(bytes[7]);
  return bytes.substr(8, length);
}

Step NoteGame() {
  return Do([](Player& p) {
    const GameInfo* info = p.RunningGame()->GetGameInfo();
    p.Note("GAME " + info->player + " removed " + std::to_string(info->removedTiles));
  });
}

// Whether the menu offers a saved game of the mode (its icon).
Step NoteOffer(int32_t mode) {
  return Do([mode](Player& p) { p.Note(std::string("OFFERED ") + (p.Find(kIcon[mode]) ? "yes" : "no")); });
}

// Leaves the running game through its menu, answering the save question.
std::vector<Step> Leave(bool save) {
  return {ClickOnId(GAMEBUTTON_MENU), WaitFrames(40), ClickOnId(GAMEBUTTON_EXIT),
          WaitUntil("the leaving question", [](Player& p) { return p.Find("STOPGAME_DIALOG") != nullptr; }),
          WaitFrames(30), ClickOn(save ? "BUTTON_YES" : "BUTTON_NO"), WaitForScene("SCENE_MENU", 600)};
}

}  // namespace

TEST(CollidingNames, TheFirstPlayersSaveSurvivesEveryAnswerOfTheSecond) {
  struct Row {
    const char* what;
    int32_t mode;
    std::string first, second;
    // The first player's save lies under the Latin-1 bytes of the name, as
    // earlier versions wrote it.
    bool earlierVersion;
  };
  const std::string twentyFour = "abcdefghijklmnopqrstuvwx";
  const std::vector<Row> rows = {
      {"\"a b\", then \"a_b\"", 0, "a b", "a_b", false},
      {"\"a_b\", then \"a b\"", 0, "a_b", "a b", false},
      {"\"a b\", then \"a_b\", Arcade", 1, "a b", "a_b", false},
      {"alike in the first 24 characters", 0, twentyFour + "Ann", twentyFour + "Bob", false},
      {"Zo\xE1, then its UTF-8 twin", 0, "Zo\xE1", "Zo\xC3\xA1", false},
      {"the UTF-8 twin's earlier-version file, then Zo\xE1", 0, "Zo\xC3\xA1", "Zo\xE1", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int32_t mode = row.mode;
    RunFolder folder;
    WritePlayers(folder, row.first, row.second, row.first);
    ASSERT_EQ(RunGame(folder, Join({LoadToMenu(), {StartPlaying(mode, kLayout[mode]), PlayPairs(3)}})), 0)
        << folder.Read("game.log");
    std::map<std::string, std::string> saved = SaveFiles(folder);
    ASSERT_EQ(saved.size(), 1u);
    if (row.earlierVersion) {
      // "Zo\xC3\x83\xC2\xA1_classic.sav" as "Zo\xC3\xA1_classic.sav".
      const std::string earlier = "savegames/" + row.first + "_classic.sav";
      std::filesystem::rename(folder.File("savegames/" + saved.begin()->first), folder.File(earlier));
      saved = SaveFiles(folder);
    }
    const std::string firstFile = saved.begin()->first;
    const std::string firstBytes = saved.begin()->second;
    ASSERT_EQ(Named(firstBytes), row.first);
    const auto firstSaveIntact = [&](const char* after) {
      const std::map<std::string, std::string> now = SaveFiles(folder);
      auto it = now.find(firstFile);
      EXPECT_TRUE(it != now.end() && it->second == firstBytes) << "after " << after;
      for (const auto& [name, bytes] : now) {
        EXPECT_FALSE(Contains(name, ".bad")) << name << " after " << after;
        if (name != firstFile) {
          EXPECT_EQ(Named(bytes), row.second) << name << " after " << after;
        }
      }
      return now;
    };

    // The second player: nothing offered; "continue" anyway gives a new
    // game; it is saved.
    WritePlayers(folder, row.first, row.second, row.second);
    EXPECT_EQ(RunGame(folder, Join({LoadToMenu(),
                                    {NoteOffer(mode), ContinuePlaying(mode, kLayout[mode]), NoteGame(),
                                     PlayPairs(2)},
                                    Leave(true)})),
              0)
        << folder.Read("game.log");
    std::string report = Report(folder);
    EXPECT_FALSE(Contains(report, "FAIL")) << report;
    EXPECT_TRUE(Contains(report, "OFFERED no")) << report;
    EXPECT_TRUE(Contains(report, "GAME " + row.second + " removed 0")) << report;
    EXPECT_EQ(firstSaveIntact("continue").size(), 2u) << "the second player's save has a file of its own";

    // Its own save is offered now; "no" starts a new game (its own older
    // save goes), left without saving.
    EXPECT_EQ(RunGame(folder, Join({LoadToMenu(),
                                    {NoteOffer(mode), StartPlaying(mode, kLayout[mode]), NoteGame(), PlayPairs(1)},
                                    Leave(false)})),
              0)
        << folder.Read("game.log");
    report = Report(folder);
    EXPECT_FALSE(Contains(report, "FAIL")) << report;
    EXPECT_TRUE(Contains(report, "OFFERED yes")) << report;
    EXPECT_EQ(firstSaveIntact("a new game, left without saving").size(), 1u);

    // Nothing of its own is offered again; a new game, saved by the close box.
    EXPECT_EQ(RunGame(folder, Join({LoadToMenu(),
                                    {NoteOffer(mode), StartPlaying(mode, kLayout[mode]), PlayPairs(1)}})),
              0)
        << folder.Read("game.log");
    report = Report(folder);
    EXPECT_TRUE(Contains(report, "OFFERED no")) << report;
    firstSaveIntact("a start with nothing saved");

    // The first player continues the game as saved.
    WritePlayers(folder, row.first, row.second, row.first);
    EXPECT_EQ(RunGame(folder, Join({LoadToMenu(), {NoteOffer(mode), ContinuePlaying(mode, kLayout[mode]), NoteGame()}})),
              0)
        << folder.Read("game.log");
    report = Report(folder);
    EXPECT_FALSE(Contains(report, "FAIL")) << report;
    EXPECT_TRUE(Contains(report, "OFFERED yes")) << report;
    EXPECT_TRUE(Contains(report, "GAME " + row.first + " removed 6")) << report;
  }
}

namespace {

void WriteProfiles(const RunFolder& folder, const std::vector<std::string>& players, const std::string& current) {
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  for (const std::string& player : players) settings->AddProfile(new UserProfile(player, 3, 5, 0));
  settings->SelectProfile(current);
  ASSERT_TRUE(settings->WriteSettings());
  DeleteGameSettings();
}

}  // namespace

// Three players whose save files' names meet: "a_b~1ba46871" is the tagged
// form of "a_b", whose plain form "a b" takes first; and two players that
// share the plain form and the tag with a third that has the plain file.
// Each saves a game of their own (1, 2 and 3 pairs removed); then each is
// offered and continues only their own ("yes"); the second answers "no"
// (a new game, left without saving: only their own save goes); the others
// still continue their own. Nothing is set aside.
TEST(CollidingNames, PlayersNamedAsAnothersTaggedFileOrSharingItsTagEachKeepTheirOwnGame) {
  const std::vector<std::vector<std::string>> rows = {
      {"a b", "a_b~1ba46871", "a_b"},
      {"Ann a b c d e f g", "Ann a_b>c|d>e:f?g", "Ann a\"b\"c>d<e f g"},
  };
  for (const std::vector<std::string>& players : rows) {
    SCOPED_TRACE(players[1]);
    RunFolder folder;
    for (size_t i = 0; i < players.size(); ++i) {
      WriteProfiles(folder, players, players[i]);
      ASSERT_EQ(RunGame(folder, Join({LoadToMenu(), {StartPlaying(0, kLayout[0]), PlayPairs(i + 1)}})), 0)
          << folder.Read("game.log");
    }
    std::map<std::string, std::string> files = SaveFiles(folder);
    ASSERT_EQ(files.size(), players.size());
    std::set<std::string> owners;
    for (const auto& [name, bytes] : files) owners.insert(Named(bytes));
    EXPECT_EQ(owners, std::set<std::string>(players.begin(), players.end()));
    const auto continuesOwn = [&](size_t i) {
      WriteProfiles(folder, players, players[i]);
      EXPECT_EQ(RunGame(folder, Join({LoadToMenu(), {NoteOffer(0), ContinuePlaying(0, kLayout[0]), NoteGame()},
                                      Leave(true)})),
                0)
          << folder.Read("game.log");
      const std::string report = Report(folder);
      EXPECT_FALSE(Contains(report, "FAIL")) << report;
      EXPECT_TRUE(Contains(report, "OFFERED yes")) << players[i] << "\n" << report;
      EXPECT_TRUE(Contains(report, "GAME " + players[i] + " removed " + std::to_string(2 * (i + 1))))
          << players[i] << "\n" << report;
    };
    for (size_t i = 0; i < players.size(); ++i) continuesOwn(i);
    EXPECT_EQ(SaveFiles(folder).size(), players.size());

    WriteProfiles(folder, players, players[1]);
    EXPECT_EQ(RunGame(folder, Join({LoadToMenu(), {NoteOffer(0), StartPlaying(0, kLayout[0]), NoteGame()},
                                    Leave(false)})),
              0)
        << folder.Read("game.log");
    EXPECT_TRUE(Contains(Report(folder), "GAME " + players[1] + " removed 0")) << Report(folder);
    files = SaveFiles(folder);
    EXPECT_EQ(files.size(), players.size() - 1);
    for (const auto& [name, bytes] : files) {
      EXPECT_FALSE(Contains(name, ".bad")) << name;
      EXPECT_NE(Named(bytes), players[1]) << name;
    }
    continuesOwn(0);
    continuesOwn(2);
  }
}
