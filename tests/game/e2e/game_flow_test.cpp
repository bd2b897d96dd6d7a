// End to end: the real game from the loading screen to the menu and into
// games, played through input at screen positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "GameHarness.h"
#include "GameSteps.h"
#include "engine/app/Application.h"
#include "engine/display/DisplayWindow.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/SimpleLabel.h"
#include "game/persist/GameSettings.h"
#include "game/play/Game.h"
#include "game/views/GameResources.h"
#include "game/views/GameView.h"
#include "game/scenes/GameLoadingScene.h"
#include "game/scenes/PlayScene.h"
#include "platform/ContentBudget.h"

using namespace e2e;


TEST(GameEndToEnd, LoadsBehindTheBarAndOpensTheMenuOnTheClickAfterLoading) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  std::vector<Step> steps = {
      WaitForScene("SCENE_LOAD", 10),
      // A click while loading changes nothing.
      ClickAt(320, 240),
      WaitFrames(5),
      Do([](Player& p) {
        if (p.SceneName() != "SCENE_LOAD") p.Fail("a click while loading left the loading scene");
        if (p.App()->FindScene("SCENE_MENU") != nullptr) p.Fail("menu exists before loading ended");
        GameLoadingScene* load = LoadingScene(p);
        if (load->GetDisplayedProgress() > 100.0f) p.Fail("displayed progress above 100");
      }),
      WaitUntil("loading done",
                [](Player& p) { return LoadingScene(p) && LoadingScene(p)->IsLoadingDone(); }),
      Do([](Player& p) {
        GameLoadingScene* load = LoadingScene(p);
        if (load->GetDisplayedProgress() != 100.0f) p.Fail("displayed progress not 100 at the end");
        p.Note("LABEL " + load->GetLoadingLabel()->GetText());
        if (p.App()->FindScene("SCENE_PLAY") == nullptr) p.Fail("no play scene after loading");
      }),
      // The press alone does not switch.
      Do([](Player& p) { p.Down(320, 240); }),
      WaitFrames(3),
      Do([](Player& p) {
        if (p.SceneName() != "SCENE_LOAD") p.Fail("the press alone switched scenes");
        p.Up(320, 240);
      }),
      WaitForScene("SCENE_MENU", 5),
      WaitFrames(40),
      Do([](Player& p) {
        for (const char* name : {"IMAGE_LOADSCREEN", "IMAGE_LOADBAR", "IMAGE_SPLASH_LOGO"}) {
          if (GetResourceManager()->LookupImage(name) != nullptr)
            p.Fail(std::string("the loading screen's picture ") + name + " is still held in the menu");
        }
        if (GetResourceManager()->LookupMask("MASK_SPLASH_LOGO") != nullptr)
          p.Fail("the splash logo's mask is still held in the menu");
        p.Note("WELCOME " + LabelText(p, "WELCOME_LABEL_NAME"));
        p.Note("CHANGE " + LabelText(p, "CHANGE_LABEL"));
        for (const char* name : {"SHOW_EURO_SIGN_BUTTON", "SHOW_CHINA_SIGN_BUTTON", "BUTTON_CLASSIC",
                                 "BUTTON_QUIT"}) {
          Button* button = dynamic_cast<Button*>(p.Find(name));
          if (button == nullptr || !button->IsButtonEnabled()) p.Fail(std::string("button ") + name);
        }
        if (p.Find("SAVEGAMEICON_CLASSIC") != nullptr) p.Fail("save icon without a save game");
        p.Note(std::string("WINDOWED ") + (p.App()->GetDisplay()->IsWindowed() ? "1" : "0"));
        // The full-screen key switches between window and full screen.
        p.Key(static_cast<uint32_t>(p.App()->GetProperties()->GetInteger("KEYCODE_FULLSCREEN")));
      }),
      WaitFrames(3),
      Do([](Player& p) {
        p.Note(std::string("WINDOWED ") + (p.App()->GetDisplay()->IsWindowed() ? "1" : "0"));
      }),
  };
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("LABEL Click to start"), std::string::npos) << report;
  EXPECT_NE(report.find("WELCOME Welcome, Mira!"), std::string::npos) << report;
  EXPECT_NE(report.find("CHANGE Not Mira?"), std::string::npos) << report;
  const size_t first = report.find("WINDOWED ");
  const size_t second = report.find("WINDOWED ", first + 1);
  ASSERT_NE(second, std::string::npos) << report;
  EXPECT_NE(report[first + 9], report[second + 9]) << "the full-screen key did not switch\n" << report;
  EXPECT_NE(report.find("STEPS 14/14"), std::string::npos) << report;
}

// A load speed of zero or below in the properties would keep the bar from
// ever filling: the bar follows the real progress and the game starts.
TEST(GameEndToEnd, ALoadSpeedOfZeroOrBelowStillFillsTheBarAndStarts) {
  for (const char* speed : {"0", "-40"}) {
    SCOPED_TRACE(speed);
    RunFolder folder;
    WritePlayer(folder, "Mira");
    const std::string properties =
        std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Properties "
                    "xsi:noNamespaceSchemaLocation=\"") +
        kPropertySchemaLocation +
        "\" version=\"1.0\" language=\"en\" country=\"US\" lookandfeel=\"NORMAL\">\n"
        "<Double id=\"FLOAT_LOADSPEEDMULTIPLIER\">" +
        speed + "</Double>\n</Properties>\n";
    std::vector<Step> steps = {
        WaitForScene("SCENE_LOAD", 10),
        Do([properties](Player& p) {
          auto* resources = dynamic_cast<GameResources*>(GetResourceManager());
          if (resources == nullptr) return p.Fail("no game resources");
          PropertyManager source(nullptr);
          source.ParseProperties(properties);
          resources->SetPropertySource(&source);
          resources->ReadLoadSpeedMultiplier();
          resources->SetPropertySource(nullptr);
          p.Note("SPEED " + std::to_string(resources->GetLoadSpeedMultiplier()));
        }),
        WaitUntil("loading done",
                  [](Player& p) { return LoadingScene(p) && LoadingScene(p)->IsLoadingDone(); },
                  600),
        ClickAt(320, 240),
        WaitForScene("SCENE_MENU", 10),
    };
    EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("SPEED ") + speed), std::string::npos) << report;
  }
}


TEST(GameEndToEnd, AClassicGameIsPlayedToTheEnd) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "TRADITIONAL"),
          Do([](Player& p) {
            p.Note("TILES " + std::to_string(p.RunningGame()->GetBoard()->GetTileCount()));
          }),
          PlayPairs(),
          WaitFrames(200),
          Do([](Player& p) {
            p.Note("SCENE " + p.SceneName());
            if (p.RunningGame() != nullptr) {
              p.Note("STATE " + std::to_string(p.RunningGame()->GetState()));
              p.Note("LEFT " + std::to_string(p.RunningGame()->GetBoard()->GetTileCount()));
            }
          }),
      },
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("TILES 144"), std::string::npos) << report;
  EXPECT_NE(report.find("PAIRS 72"), std::string::npos) << report;
  // What the game wrote: the choices in the profile, the time in the table.
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  ASSERT_TRUE(settings->ReadSettings());
  UserProfile* mira = settings->FindProfile("Mira");
  ASSERT_NE(mira, nullptr);
  EXPECT_EQ(mira->classicLayout, "TRADITIONAL");
  EXPECT_EQ(mira->classicTileSet, "TILESET_CLASSIC");
  EXPECT_EQ(mira->classicDifficulty, 0);
  EXPECT_EQ(mira->lastMode, 0);
  bool entered = false;
  for (ClassicHighScore* entry : settings->GetClassicHighScores()) {
    entered = entered || (entry->player == "Mira" && entry->layout == "TRADITIONAL");
  }
  EXPECT_TRUE(entered) << "the finished game is not in the high scores";
  DeleteGameSettings();
  EXPECT_FALSE(folder.Exists("savegames/Mira_classic.sav"));
}


TEST(GameEndToEnd, HintUndoShuffleAndAGameSavedAtCloseThatContinues) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto tiles = std::make_shared<int32_t>(0);
  std::vector<Step> first = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "CROWN"),
          PlayPairs(3),
          ClickOnId(GAMEBUTTON_HINT),
          WaitFrames(3),
          Do([](Player& p) {
            if (p.RunningGame()->GetSelection().Size() != 2) p.Fail("hint selected no pair");
          }),
          Do([tiles](Player& p) { *tiles = TilesLeft(p); }),
          ClickOnId(GAMEBUTTON_UNDO),
          WaitFrames(3),
          Do([tiles](Player& p) {
            if (TilesLeft(p) != *tiles + 2) p.Fail("undo did not put a pair back");
            *tiles = TilesLeft(p);
          }),
          ClickOnId(GAMEBUTTON_SHUFFLE),
          WaitFrames(2),
          WaitForGameState(GAMESTATE_PLAY),
          Do([tiles](Player& p) {
            if (TilesLeft(p) != *tiles) p.Fail("the shuffle changed the tile count");
          }),
          PlayPairs(2),
          Do([tiles](Player& p) {
            *tiles = TilesLeft(p);
            p.Note("SAVED " + std::to_string(*tiles));
          }),
      },
  });
  // Closing the window during play saves the game.
  EXPECT_EQ(RunGame(folder, first), 0) << folder.Read("game.log");
  std::string report = Report(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_TRUE(folder.Exists("savegames/Mira_classic.sav")) << report;

  std::vector<Step> second = Join({
      LoadToMenu(),
      {
          Do([](Player& p) {
            if (p.Find("SAVEGAMEICON_CLASSIC") == nullptr) p.Fail("no saved-game icon");
            if (p.Find("SAVEGAMEICON_ARCADE") != nullptr) p.Fail("an arcade icon without a save");
          }),
          ContinuePlaying(0, "CROWN"),
          Do([](Player& p) { p.Note("CONTINUED " + std::to_string(TilesLeft(p))); }),
          PlayPairs(),
          WaitFrames(100),
      },
  });
  EXPECT_EQ(RunGame(folder, second), 0) << folder.Read("game.log");
  const std::string again = Report(folder);
  EXPECT_EQ(again.find("FAIL"), std::string::npos) << again;
  const size_t saved = report.find("SAVED ");
  ASSERT_NE(saved, std::string::npos);
  const std::string count = report.substr(saved + 6, report.find('\n', saved) - saved - 6);
  EXPECT_NE(again.find("CONTINUED " + count + "\n"), std::string::npos) << report << again;
  // The continued game was played to its end: no save is left of it.
  EXPECT_FALSE(folder.Exists("savegames/Mira_classic.sav"));
}

TEST(GameEndToEnd, AnArcadeRunClearsLevelsUntilTheCountdownEndsIt) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto level = [](Player& p) {
    return static_cast<ArcadeGameInfo*>(p.RunningGame()->GetGameInfo())->levelIndex;
  };
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {StartGame(1, "CATERPILLAR"), WaitForScene("SCENE_PLAY", 5)},
  });
  for (int i = 0; i < 3; ++i) {
    // The level-cleared message of the previous level is confirmed.
    steps.push_back(ConfirmDialogsUntil("play", InPlay, 3000));
    steps.push_back(Do([=](Player& p) {
      if (level(p) != i) p.Fail("level " + std::to_string(level(p)) + " in round " + std::to_string(i));
    }));
    steps.push_back(PlayPairs());
  }
  steps.push_back(ConfirmDialogsUntil("play", InPlay, 3000));
  steps.push_back(Do([=](Player& p) {
    p.Note("LEVEL " + std::to_string(level(p) + 1));
    p.Note("SCORE " + std::to_string(p.RunningGame()->GetGameInfo()->removedTiles));
  }));
  // Nothing more is played: the countdown of the fourth level ends the run.
  // The game-over message is confirmed and the game returns to the menu.
  steps.push_back(ConfirmDialogsUntil(
      "the end of the run", [](Player& p) { return p.SceneName() == "SCENE_MENU"; }, 30000));
  steps.push_back(WaitFrames(100));
  steps.push_back(Do([](Player& p) { p.Note("END " + p.SceneName()); }));
  EXPECT_EQ(RunGame(folder, steps, 60000), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("LEVEL 4"), std::string::npos) << report;
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  ASSERT_TRUE(settings->ReadSettings());
  bool entered = false;
  for (ArcadeHighScore* entry : settings->GetArcadeHighScores()) {
    entered = entered || (entry->player == "Mira" && entry->level == 4);
  }
  EXPECT_TRUE(entered) << "the run is not in the arcade high scores\n" << report;
  EXPECT_EQ(settings->FindProfile("Mira")->lastMode, 1);
  DeleteGameSettings();
  EXPECT_FALSE(folder.Exists("savegames/Mira_arcade.sav"));
  std::cout << report;
}

// An Arcade game closed in its fourth level (three levels of 48 tiles
// cleared, so more tiles removed than one deal holds) continues there: the
// same level, score, removed count and board.
TEST(GameEndToEnd, AnArcadeGameClosedOnALaterLevelContinuesThere) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto state = [](Player& p) {
    auto* info = static_cast<ArcadeGameInfo*>(p.RunningGame()->GetGameInfo());
    return "level " + std::to_string(info->levelIndex + 1) + " score " + std::to_string(info->score) +
           " removed " + std::to_string(info->removedTiles) + " tiles " + std::to_string(TilesLeft(p));
  };
  std::vector<Step> first = Join({LoadToMenu(), {StartGame(1, "CATERPILLAR"), WaitForScene("SCENE_PLAY", 5)}});
  for (int i = 0; i < 3; ++i) {
    first.push_back(ConfirmDialogsUntil("play", InPlay, 3000));
    first.push_back(PlayPairs());
  }
  first.push_back(ConfirmDialogsUntil("play", InPlay, 3000));
  first.push_back(PlayPairs(2));
  first.push_back(Do([=](Player& p) { p.Note("SAVED " + state(p)); }));
  // Closing the window during play saves the game.
  EXPECT_EQ(RunGame(folder, first, 60000), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  ASSERT_TRUE(folder.Exists("savegames/Mira_arcade.sav")) << report;

  std::vector<Step> second = Join({
      LoadToMenu(),
      {
          ContinuePlaying(1, "CATERPILLAR"),
          Do([=](Player& p) { p.Note("CONTINUED " + state(p)); }),
          PlayPairs(),
          ConfirmDialogsUntil("the next level", [](Player& p) {
            return p.RunningGame() != nullptr &&
                   static_cast<ArcadeGameInfo*>(p.RunningGame()->GetGameInfo())->levelIndex == 4;
          }),
      },
  });
  EXPECT_EQ(RunGame(folder, second, 60000), 0) << folder.Read("game.log");
  const std::string again = Report(folder);
  EXPECT_EQ(again.find("FAIL"), std::string::npos) << again;
  const size_t saved = report.find("SAVED level 4 ");
  ASSERT_NE(saved, std::string::npos) << report;
  const std::string what = report.substr(saved + 6, report.find('\n', saved) - saved - 6);
  EXPECT_NE(again.find("CONTINUED " + what + "\n"), std::string::npos) << report << again;
  EXPECT_FALSE(folder.Exists("savegames/Mira_arcade.sav.bad"));
  EXPECT_EQ(folder.Read("game.log").find("set aside"), std::string::npos) << folder.Read("game.log");
}

// The shipped content, sound included (SDL's disk driver), through the
// loading screen and the menu to a dealt Classic board, stays far inside
// the content budget: at most an eighth of it at its peak. The figures go
// to the test's output (docs/DEVELOPING.md quotes them).
TEST(GameEndToEnd, TheShippedContentTakesASmallPartOfTheContentBudget) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  setenv("TILVARAN_E2E_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "TRADITIONAL"),
          WaitFrames(100),
          Do([](Player& p) {
            p.Note("BUDGET " + std::to_string(platform::ContentBudget::Peak()) + " " +
                   std::to_string(platform::ContentBudget::InUse()) + " " +
                   std::to_string(platform::ContentBudget::Limit()));
          }),
      },
  });
  const int code = RunGame(folder, steps);
  unsetenv("TILVARAN_E2E_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  EXPECT_EQ(code, 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  const size_t at = report.find("BUDGET ");
  ASSERT_NE(at, std::string::npos) << report;
  unsigned long long peak = 0, inUse = 0, limit = 0;
  ASSERT_EQ(std::sscanf(report.c_str() + at, "BUDGET %llu %llu %llu", &peak, &inUse, &limit), 3);
  std::cout << "content budget: peak " << peak << " bytes (" << peak / 1048576.0 << " MiB), "
            << inUse << " in use on the board, of " << limit << std::endl;
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak * 8, limit);
  EXPECT_EQ(folder.Read("game.log").find("Not enough memory"), std::string::npos);
}
