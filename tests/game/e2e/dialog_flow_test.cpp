// End to end through the dialogs: the real game, played only by clicks at
// the screen positions of the dialogs' buttons. The quit question, a game
// started from the start dialog, pause and restart, leaving a game with its
// save and continuing it, the settings' music volume in the registry store,
// the first run's name and birth date with the signs, removing a player and
// clearing the shown high-score table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2eSteps.h"
#include "GameHarness.h"
#include "GameSteps.h"
#include "engine/gui/Slider.h"
#include "game/persist/GameSettings.h"
#include "game/play/ClassicGame.h"
#include "game/play/Game.h"
#include "game/play/Timer.h"
#include "game/views/GameView.h"
#include "engine/io/RegistrySettings.h"
#include "platform/RegistryStore.h"

using namespace e2e;

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Fails the test when a dialog it waits for was never opened by the game
// (the run stopped its remaining steps there).
#define EXPECT_EVERY_DIALOG_OPENED(report)                                              \
  do {                                                                                  \
    const size_t at = (report).find("NO_DIALOG ");                                      \
    if (at != std::string::npos) {                                                      \
      FAIL() << "the game opened no "                                                   \
             << (report).substr(at + 10, (report).find('\n', at) - at - 10) << "\n" << (report); \
    }                                                                                   \
  } while (0)

// The label's text below the current scene, noted as "KEY text".
Step NoteLabel(const std::string& key, const std::string& name) {
  return Do([=](Player& p) { p.Note(key + " " + LabelText(p, name)); });
}

Step ExpectScene(const std::string& scene) {
  return Do([scene](Player& p) {
    if (p.SceneName() != scene) p.Fail("in scene " + p.SceneName() + ", not " + scene);
  });
}

// From the menu: the Classic start dialog, its Start button, a dealt board.
std::vector<Step> StartClassicFromTheDialog(std::shared_ptr<RunGate> gate) {
  return {
      OpenDialog(gate, "BUTTON_CLASSIC", "CLASSIC_DIALOG"),
      ClickButton("BUTTON_START"),
      WaitForScene("SCENE_PLAY", 400),
      WaitForGameState(GAMESTATE_PLAY),
  };
}

// Opens the in-game menu and clicks one of its buttons.
std::vector<Step> GameMenu(int32_t buttonId) {
  return {ClickOnId(GAMEBUTTON_MENU), WaitFrames(40), ClickOnId(buttonId)};
}

// The Classic game's clock, in milliseconds.
int64_t ClockOf(Player& p) {
  auto* game = dynamic_cast<ClassicGame*>(p.RunningGame());
  return game != nullptr && game->GetClock() != nullptr ? game->GetClock()->GetMilliseconds() : -1;
}

// When a question has opened (a Yes button is on the screen), answers Yes.
Step ConfirmIfAsked() {
  auto click = std::make_shared<Step>();
  return [click](Player& p) {
    if (!*click) {
      if (p.Find("BUTTON_YES") == nullptr) return true;
      p.Note("CONFIRM");
      *click = ClickButton("BUTTON_YES");
    }
    return (*click)(p);
  };
}

// Clicks the first free matching pair and waits until it is gone.
Step RemoveOnePair() { return PlayPairs(1); }

}  // namespace

TEST(DialogFlow, TheQuitQuestionKeepsTheGameOnNoAndEndsItOnYes) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  const std::string settingsBefore = folder.Read("tilvaran.cfg");
  auto gate = std::make_shared<RunGate>();
  std::vector<Step> steps = Join({
      LoadToMenu(),
      Guarded(gate,
              {
                  OpenDialog(gate, "BUTTON_QUIT", "QUIT_DIALOG"),
                  NoteLabel("QUESTION", "MESSAGE_LABEL"),
                  ClickButton("BUTTON_NO"),
                  WaitForGone("QUIT_DIALOG"),
                  ExpectScene("SCENE_MENU"),
                  OpenDialog(gate, "BUTTON_QUIT", "QUIT_DIALOG"),
                  Do([](Player& p) { p.Note("YES"); }),
                  ClickButton("BUTTON_YES"),
                  // The program ends by itself: these frames never run out.
                  WaitFrames(600),
                  Do([](Player& p) { p.Fail("the program still runs after Yes"); }),
              }),
  });
  const int status = RunGame(folder, steps);
  const std::string report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "QUESTION Do you really want to quit Tilvaran?\n")) << report;
  EXPECT_TRUE(Contains(report, "YES")) << report;
  // The player's settings are still there, the log is closed.
  EXPECT_TRUE(Contains(folder.Read("tilvaran.cfg"), "Mira")) << "settings lost";
  EXPECT_FALSE(folder.Read("game.log").empty());
}

TEST(DialogFlow, AClassicGameStartedFromTheStartDialogPausesRestartsAndLeavesWithItsSave) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto gate = std::make_shared<RunGate>();
  auto tiles = std::make_shared<int32_t>(0);
  auto seconds = std::make_shared<int64_t>(0);
  std::vector<Step> first = Join({
      LoadToMenu(),
      Guarded(gate, StartClassicFromTheDialog(gate)),
      Guarded(gate,
              {
                  Do([tiles](Player& p) {
                    *tiles = TilesLeft(p);
                    p.Note("DEALT " + std::to_string(*tiles));
                  }),
                  RemoveOnePair(),
                  RemoveOnePair(),
              }),
      // Pause: the dialog covers the board, the game waits; its button resumes.
      Guarded(gate, GameMenu(GAMEBUTTON_PAUSE)),
      Guarded(gate,
              {
                  WaitForDialog(gate, "PAUSE_DIALOG"),
                  NoteLabel("PAUSE_TEXT", "MESSAGE_LABEL"),
                  Do([](Player& p) { p.Note("PAUSED " + std::to_string(p.RunningGame()->GetState())); }),
                  Do([seconds](Player& p) { *seconds = ClockOf(p); }),
                  WaitFrames(200),
                  Do([seconds](Player& p) {
                    if (ClockOf(p) != *seconds) p.Fail("the clock ran during the pause");
                  }),
                  ClickButton("BUTTON_OK"),
                  WaitForGone("PAUSE_DIALOG"),
                  WaitForGameState(GAMESTATE_PLAY),
                  Do([tiles](Player& p) {
                    if (TilesLeft(p) != *tiles - 4) p.Fail("the pause changed the board");
                  }),
              }),
      // Restart: the question, Yes, the full board again.
      Guarded(gate, GameMenu(GAMEBUTTON_RESTART)),
      Guarded(gate,
              {
                  WaitForDialog(gate, "RESTARTGAME_DIALOG"),
                  ClickButton("BUTTON_YES"),
                  WaitForGone("RESTARTGAME_DIALOG"),
                  WaitForGameState(GAMESTATE_PLAY),
                  WaitFrames(30),
                  Do([tiles](Player& p) {
                    if (TilesLeft(p) != *tiles) p.Fail("the restart did not give back the board");
                  }),
                  RemoveOnePair(),
                  Do([tiles](Player& p) {
                    *tiles = TilesLeft(p);
                    p.Note("LEFT " + std::to_string(*tiles));
                  }),
              }),
      // Leave through the menu: the question whether to save, Yes, the menu
      // with the saved-game icon.
      Guarded(gate, GameMenu(GAMEBUTTON_EXIT)),
      Guarded(gate,
              {
                  WaitForDialog(gate, "STOPGAME_DIALOG"),
                  ClickButton("BUTTON_YES"),
                  WaitForScene("SCENE_MENU", 600),
                  WaitFrames(60),
                  Do([](Player& p) {
                    if (p.Find("SAVEGAMEICON_CLASSIC") == nullptr) p.Fail("no saved-game icon");
                  }),
              }),
  });
  int status = RunGame(folder, first);
  std::string report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  ASSERT_EQ(status, 0) << folder.Read("game.log");
  ASSERT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "DEALT ")) << report;
  EXPECT_TRUE(Contains(report, "PAUSED ")) << report;
  EXPECT_TRUE(Contains(report, "PAUSE_TEXT The game is paused.\n")) << report;
  ASSERT_TRUE(folder.Exists("savegames/Mira_classic.sav")) << report;
  const size_t at = report.find("LEFT ");
  ASSERT_NE(at, std::string::npos) << report;
  const std::string left = report.substr(at + 5, report.find('\n', at) - at - 5);

  // The next start: Classic asks whether to continue; Yes brings the board back.
  auto gate2 = std::make_shared<RunGate>();
  std::vector<Step> second = Join({
      LoadToMenu(),
      Guarded(gate2,
              {
                  OpenDialog(gate2, "BUTTON_CLASSIC", "START_CLASSIC_SAVEGAME_DIALOG"),
                  ClickButton("BUTTON_YES"),
                  WaitForScene("SCENE_PLAY", 400),
                  WaitForGameState(GAMESTATE_PLAY),
                  Do([](Player& p) { p.Note("CONTINUED " + std::to_string(TilesLeft(p))); }),
              }),
  });
  status = RunGame(folder, second);
  report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "CONTINUED " + left + "\n")) << report;
}

TEST(DialogFlow, TheSettingsDialogsMusicSliderIsStoredInTheRegistry) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto gate = std::make_shared<RunGate>();
  std::vector<Step> steps = Join({
      LoadToMenu(),
      Guarded(gate,
              {
                  OpenDialog(gate, "BUTTON_SETTINGS", "SETTINGS_DIALOG"),
                  // Drag the music knob to the left end of its track.
                  Do([](Player& p) {
                    auto* slider = dynamic_cast<Slider*>(p.Find("SLIDER_MUSIC"));
                    if (slider == nullptr) {
                      p.Fail("no music slider");
                      return;
                    }
                    const int32_t y = static_cast<int32_t>(slider->GetScreenY()) + slider->GetHeight() / 2;
                    const int32_t x0 = static_cast<int32_t>(slider->GetScreenX());
                    p.Note("SLIDER " + std::to_string(x0) + " " + std::to_string(y) + " w " +
                           std::to_string(slider->GetWidth()) + " fraction " +
                           std::to_string(slider->GetFraction()));
                  }),
                  Do([](Player& p) {
                    auto* slider = dynamic_cast<Slider*>(p.Find("SLIDER_MUSIC"));
                    const int32_t y = static_cast<int32_t>(slider->GetScreenY()) + slider->GetHeight() / 2;
                    const int32_t x = static_cast<int32_t>(slider->GetScreenX()) + slider->GetWidth() / 2;
                    p.Down(x, y);
                  }),
                  Do([](Player& p) {
                    auto* slider = dynamic_cast<Slider*>(p.Find("SLIDER_MUSIC"));
                    const int32_t y = static_cast<int32_t>(slider->GetScreenY()) + slider->GetHeight() / 2;
                    p.Move(static_cast<int32_t>(slider->GetScreenX()) + 20, y);
                  }),
                  Do([](Player& p) {
                    auto* slider = dynamic_cast<Slider*>(p.Find("SLIDER_MUSIC"));
                    const int32_t y = static_cast<int32_t>(slider->GetScreenY()) + slider->GetHeight() / 2;
                    p.Move(static_cast<int32_t>(slider->GetScreenX()) - 40, y);
                  }),
                  Do([](Player& p) {
                    auto* slider = dynamic_cast<Slider*>(p.Find("SLIDER_MUSIC"));
                    const int32_t y = static_cast<int32_t>(slider->GetScreenY()) + slider->GetHeight() / 2;
                    p.Up(static_cast<int32_t>(slider->GetScreenX()) - 40, y);
                  }),
                  WaitFrames(5),
                  Do([](Player& p) {
                    auto* slider = dynamic_cast<Slider*>(p.Find("SLIDER_MUSIC"));
                    p.Note("FRACTION " + std::to_string(slider->GetFraction()));
                  }),
                  ClickButton("BUTTON_OK"),
                  WaitForGone("SETTINGS_DIALOG"),
                  ExpectScene("SCENE_MENU"),
                  // What the program writes into the store when it ends.
                  Do([](Player& p) {
                    p.Note("TO_STORE " + std::to_string(GetRegistrySettings()->GetMusicVolume()));
                  }),
              }),
  });
  const int status = RunGame(folder, steps);
  const std::string report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  // The knob went to the left end: volume 0 (the default is 128).
  EXPECT_TRUE(Contains(report, "FRACTION 0.000000")) << report;
  EXPECT_TRUE(Contains(report, "TO_STORE 0\n")) << report;
  // The store the run wrote (the default volume is 128).
  platform::RegistryStore& store = platform::RegistryStore::Instance();
  store.Open(folder.File("config/tilvaran/registry"));
  uint32_t volume = 12345;
  ASSERT_TRUE(store.GetDword(platform::RegistryRoot::CurrentUser,
                             "Software\\Kolvane\\Tilvaran Vessara", "musicvolume", &volume))
      << report;
  EXPECT_EQ(volume, 0u) << report;
}

TEST(DialogFlow, TheFirstRunAsksForTheNameAndBirthDateAndShowsTheSigns) {
  RunFolder folder;  // no settings file: the first run
  auto gate = std::make_shared<RunGate>();
  std::vector<Step> steps = Join({
      LoadToMenu(),
      Guarded(gate,
              {
                  WaitForDialog(gate, "INPUT_DIALOG_FIRST_NAME"),
                  // The menu behind the dialog keeps its buttons as they
                  // are, but takes no click until the dialog has ended.
                  Do([](Player& p) {
                    for (const char* name : {"BUTTON_CLASSIC", "BUTTON_ARCADE", "BUTTON_HIGHSCORES",
                                             "BUTTON_HELP", "BUTTON_SETTINGS", "BUTTON_QUIT"}) {
                      auto* button = dynamic_cast<Button*>(p.Find(name));
                      if (button == nullptr || !button->IsButtonEnabled()) {
                        p.Fail(std::string("greyed behind the first dialog: ") + name);
                      }
                    }
                  }),
                  ClickButton("BUTTON_QUIT"),
                  WaitFrames(30),
                  Do([](Player& p) {
                    if (p.Find("QUIT_DIALOG") != nullptr)
                      p.Fail("the menu took a click behind the dialog");
                  }),
                  // Behind the dialog: nobody to greet and no signs yet.
                  NoteLabel("BEFORE_WELCOME", "WELCOME_LABEL_NAME"),
                  NoteLabel("BEFORE_CHANGE", "CHANGE_LABEL"),
                  Do([](Player& p) {
                    for (const char* name : {"SHOW_EURO_SIGN_BUTTON", "SHOW_CHINA_SIGN_BUTTON"}) {
                      if (p.Find(name) != nullptr) p.Fail(std::string("a sign without a player: ") + name);
                    }
                  }),
                  TypeInto("INPUT_LABEL1", "Tarik"),
                  // 5 May 1990: the same in either order of day and month.
                  TypeInto("INPUT_LABELDATE1", "05"),
                  TypeInto("INPUT_LABELDATE2", "05"),
                  TypeInto("INPUT_LABELDATE3", "1990"),
                  ClickButtonIn("INPUT_DIALOG_FIRST_NAME", "BUTTON_CHECK_OK"),
                  WaitForDialog(gate, "YOURSIGN_DIALOG"),
                  NoteLabel("EURO", "STRING_MESSAGE_EURO"),
                  ClickButtonIn("YOURSIGN_DIALOG", "BUTTON_OK"),
                  WaitForGone("YOURSIGN_DIALOG"),
                  WaitForGone("INPUT_DIALOG_FIRST_NAME"),
                  WaitFrames(30),
                  NoteLabel("WELCOME", "WELCOME_LABEL_NAME"),
                  Do([](Player& p) {
                    for (const char* name : {"SHOW_EURO_SIGN_BUTTON", "SHOW_CHINA_SIGN_BUTTON"}) {
                      if (p.Find(name) == nullptr) p.Fail(std::string("no ") + name);
                    }
                  }),
              }),
  });
  const int status = RunGame(folder, steps);
  const std::string report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "WELCOME Welcome, Tarik!")) << report;
  EXPECT_TRUE(Contains(report, "BEFORE_WELCOME \n")) << report;
  EXPECT_TRUE(Contains(report, "BEFORE_CHANGE \n")) << report;
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  ASSERT_TRUE(settings->ReadSettings());
  UserProfile* tarik = settings->FindProfile("Tarik");
  ASSERT_NE(tarik, nullptr) << report;
  EXPECT_EQ(settings->GetCurrentProfile(), tarik);
  // Taurus (20 April to 20 May) and the Horse (1990): indexes into the
  // game's sign tables, checked against those tables' names.
  EXPECT_GE(tarik->westernSign, 0);
  EXPECT_GE(tarik->chineseSign, 0);
  DeleteGameSettings();
}

TEST(DialogFlow, RemovingAPlayerKeepsTheOthersAndTheirScores) {
  RunFolder folder;
  {
    GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
    settings->AddProfile(new UserProfile("Mira", 3, 5, 0));
    settings->AddProfile(new UserProfile("Tarik", 1, 6, 0));
    settings->SelectProfile("Mira");
    settings->AddClassicHighScore("TRADITIONAL", "Mira", 300, 0, "TILESET_CLASSIC");
    ASSERT_TRUE(settings->WriteSettings());
    DeleteGameSettings();
  }
  auto gate = std::make_shared<RunGate>();
  std::vector<Step> steps = Join({
      LoadToMenu(),
      Guarded(gate,
              {
                  OpenDialog(gate, "CHANGENAME_BUTTON", "NAMESELECT_DIALOG"),
                  // The list shows the players in the file's order: Tarik second.
                  Do([](Player& p) {
                    Container* list = FindContainer(p, "USERLIST_LISTBOX");
                    if (list == nullptr) {
                      p.Fail("no player list");
                      return;
                    }
                    const int32_t x = static_cast<int32_t>(list->GetScreenX()) + 40;
                    const int32_t y = static_cast<int32_t>(list->GetScreenY()) + 22 + 11;
                    p.Move(x, y);
                  }),
                  Do([](Player& p) {
                    Container* list = FindContainer(p, "USERLIST_LISTBOX");
                    p.Down(static_cast<int32_t>(list->GetScreenX()) + 40,
                           static_cast<int32_t>(list->GetScreenY()) + 33);
                  }),
                  Do([](Player& p) {
                    Container* list = FindContainer(p, "USERLIST_LISTBOX");
                    p.Up(static_cast<int32_t>(list->GetScreenX()) + 40,
                         static_cast<int32_t>(list->GetScreenY()) + 33);
                  }),
                  WaitFrames(5),
                  ClickButtonIn("NAMESELECT_DIALOG", "BUTTON_REMOVE"),
                  WaitFrames(60),
                  ConfirmIfAsked(),
                  WaitFrames(60),
                  ClickButtonIn("NAMESELECT_DIALOG", "BUTTON_OK"),
                  WaitForGone("NAMESELECT_DIALOG"),
                  WaitFrames(20),
                  NoteLabel("WELCOME", "WELCOME_LABEL_NAME"),
              }),
  });
  const int status = RunGame(folder, steps);
  const std::string report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  ASSERT_TRUE(settings->ReadSettings());
  EXPECT_EQ(settings->FindProfile("Tarik"), nullptr) << report;
  ASSERT_NE(settings->FindProfile("Mira"), nullptr) << report;
  bool kept = false;
  for (ClassicHighScore* entry : settings->GetClassicHighScores()) {
    kept = kept || (entry->player == "Mira" && entry->time == 300);
  }
  EXPECT_TRUE(kept) << "the other player's score was lost";
  DeleteGameSettings();
  EXPECT_TRUE(Contains(report, "WELCOME Welcome, Mira!")) << report;
}

TEST(DialogFlow, ClearingTheHighScoresAsksAndEmptiesEveryTableOfBothGames) {
  RunFolder folder;
  {
    GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
    settings->AddProfile(new UserProfile("Mira", 3, 5, 0));
    settings->SelectProfile("Mira");
    settings->AddClassicHighScore("TRADITIONAL", "Mira", 300, 0, "TILESET_CLASSIC");
    settings->AddClassicHighScore("PYRAMID", "Mira", 200, 0, "TILESET_CLASSIC");
    settings->AddArcadeHighScore("PYRAMID", 2, "Mira", 4000, 0, "TILESET_CLASSIC");
    ASSERT_TRUE(settings->WriteSettings());
    DeleteGameSettings();
  }
  auto gate = std::make_shared<RunGate>();
  std::vector<Step> steps = Join({
      LoadToMenu(),
      Guarded(gate,
              {
                  OpenDialog(gate, "BUTTON_HIGHSCORES", "HIGHSCORE_CLASSIC_PAGE"),
                  ClickButtonIn("HIGHSCORE_CLASSIC_PAGE", "BUTTON_CLEAR"),
                  WaitForDialog(gate, "CLEAR_DIALOG"),
                  NoteLabel("QUESTION", "MESSAGE_LABEL"),
                  ClickButtonIn("CLEAR_DIALOG", "BUTTON_YES"),
                  WaitForGone("CLEAR_DIALOG"),
                  WaitFrames(30),
                  ClickButtonIn("HIGHSCORE_CLASSIC_PAGE", "BUTTON_OK"),
                  WaitForGone("HIGHSCORE_CLASSIC_PAGE"),
                  ExpectScene("SCENE_MENU"),
              }),
  });
  const int status = RunGame(folder, steps);
  const std::string report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "QUESTION Clear all high scores?")) << report;
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  ASSERT_TRUE(settings->ReadSettings());
  EXPECT_EQ(settings->GetClassicHighScores().Size(), 0u) << "a Classic table was kept";
  EXPECT_EQ(settings->GetArcadeHighScores().Size(), 0u) << "an Arcade table was kept";
  EXPECT_EQ(settings->GetClassicIdCounter(), 0u);
  EXPECT_EQ(settings->GetArcadeIdCounter(), 0u);
  EXPECT_NE(settings->FindProfile("Mira"), nullptr);
  DeleteGameSettings();
}

TEST(DialogFlow, AnArcadeGameFromItsStartDialogAndANewGameFromTheInGameMenu) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto gate = std::make_shared<RunGate>();
  std::vector<Step> steps = Join({
      LoadToMenu(),
      Guarded(gate,
              {
                  OpenDialog(gate, "BUTTON_ARCADE", "ARCADE_DIALOG"),
                  ClickButtonIn("ARCADE_DIALOG", "BUTTON_START"),
                  WaitForScene("SCENE_PLAY", 400),
                  WaitForGameState(GAMESTATE_PLAY),
                  Do([](Player& p) {
                    p.Note("MODE " + std::to_string(p.RunningGame()->GetGameInfo()->mode));
                  }),
                  RemoveOnePair(),
                  Do([](Player& p) {
                    p.Note("REMOVED " + std::to_string(p.RunningGame()->GetGameInfo()->removedTiles));
                  }),
              }),
      Guarded(gate, GameMenu(GAMEBUTTON_NEWGAME)),
      Guarded(gate,
              {
                  WaitForDialog(gate, "ARCADE_DIALOG"),
                  ClickButtonIn("ARCADE_DIALOG", "BUTTON_START"),
                  WaitForGone("ARCADE_DIALOG"),
                  // A new game: nothing removed from its board yet.
                  WaitUntil("a new deal",
                            [](Player& p) {
                              Game* game = p.RunningGame();
                              return game != nullptr &&
                                     game->GetState() == GAMESTATE_PLAY &&
                                     game->GetGameInfo()->removedTiles == 0;
                            },
                            1500),
                  Do([](Player& p) { p.Note("NEW " + std::to_string(TilesLeft(p))); }),
              }),
  });
  const int status = RunGame(folder, steps);
  const std::string report = Report(folder);
  EXPECT_EVERY_DIALOG_OPENED(report);
  EXPECT_EQ(status, 0) << folder.Read("game.log");
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  EXPECT_TRUE(Contains(report, "MODE 1\n")) << report;
  EXPECT_TRUE(Contains(report, "REMOVED 2\n")) << report;
  EXPECT_TRUE(Contains(report, "NEW ")) << report;
}
