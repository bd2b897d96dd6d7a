// End to end: where the player's input goes on the play screen of the real
// game. A click on a control above the board (an entry of the game menu, a
// button of the bar) is the control's alone: the tile under it is neither
// selected nor taken off with its selected twin, in Classic and Arcade,
// while a click beside the menu still selects. A button lit by the mouse
// goes dark when its dialog gives way to another one and comes back (the
// credits of the settings). One burst of Alt and Return, however the
// releases are ordered, switches the screen once.
// Set TILVARAN_KEEP_CAPTURES=DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "E2eSteps.h"
#include "GameHarness.h"
#include "GameSteps.h"
#include "engine/app/Application.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Surface.h"
#include "engine/gui/Button.h"
#include "engine/gui/InputContainer.h"
#include "engine/input/InputManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/play/Game.h"
#include "game/views/GameView.h"
#include "game/views/StartMenu.h"
#include "game/views/ViewSupport.h"
#include "engine/resources/PropertyManager.h"
#include "platform/Backend.h"
#include "platform/ImageDecoder.h"
#include "platform/Window.h"

using namespace e2e;

namespace {

GameView* ViewOf(Player& p) {
  Game* game = p.RunningGame();
  return game != nullptr && game->GetView() != nullptr ? dynamic_cast<GameView*>(game->GetView()->GetViewComponent())
                                                       : nullptr;
}

Button* ButtonById(Player& p, int32_t id) {
  GameView* view = ViewOf(p);
  return view != nullptr ? dynamic_cast<Button*>(FindComponentByID(view, id)) : nullptr;
}

// The tile the board itself shows at a point, whatever lies above it.
Tile* BoardTileAt(Player& p, int32_t x, int32_t y) {
  GameView* view = ViewOf(p);
  return view != nullptr && view->GetBoardView() != nullptr ? view->GetBoardView()->HitTest(x, y) : nullptr;
}

bool IsFree(Player& p, Tile* tile) { return tile != nullptr && p.RunningGame()->GetBoard()->IsTileFree(tile); }

bool OnBoard(Player& p, Tile* tile) {
  TileIterator it(*p.RunningGame()->GetBoard());
  while (it.HasNext())
    if (it.Next() == tile) return true;
  return false;
}

std::string Selection(Player& p) {
  const DynamicArray<Tile*>& selection = p.RunningGame()->GetSelection();
  std::string text = std::to_string(selection.Size());
  for (uint32_t i = 0; i < selection.Size(); ++i) text += " " + std::to_string(selection.ElementAt(i)->GetFace());
  return text;
}

// What one click on a control puts to the test: the point on the control,
// the free tile the board shows there, the twin selected before (when one
// lies free beside the controls) and the tiles on the board.
struct Probe {
  int32_t x = 0, y = 0;
  Tile* tile = nullptr;
  int32_t twinX = 0, twinY = 0;
  Tile* twin = nullptr;
  int32_t tiles = 0;
};

// Finds on the control a point over a free tile and, beside every control,
// a free twin of that tile; fails when the control covers no free tile.
Step FindProbe(const std::string& what, std::function<Container*(Player&)> control, std::shared_ptr<Probe> probe) {
  return Do([=](Player& p) {
    *probe = Probe();
    Container* c = control(p);
    GameView* view = ViewOf(p);
    if (c == nullptr || view == nullptr) {
      p.Fail("no " + what);
      return;
    }
    for (int32_t y = c->GetScreenY() + 2; y < c->GetScreenY() + c->GetHeight() - 2 && probe->tile == nullptr; ++y) {
      for (int32_t x = c->GetScreenX() + 2; x < c->GetScreenX() + c->GetWidth() - 2; ++x) {
        Tile* tile = BoardTileAt(p, x, y);
        if (IsFree(p, tile)) {
          probe->x = x;
          probe->y = y;
          probe->tile = tile;
          break;
        }
      }
    }
    if (probe->tile == nullptr) {
      p.Fail("no free tile under " + what);
      return;
    }
    probe->tiles = p.RunningGame()->GetBoard()->GetTileCount();
    StartMenu* menu = view->GetStartMenu();
    InputContainer* bar = view->GetButtonBar();
    for (int32_t y = 0; y < 480 && probe->twin == nullptr; y += 2) {
      for (int32_t x = 0; x < 640; x += 2) {
        Tile* tile = BoardTileAt(p, x, y);
        if (tile == nullptr || tile == probe->tile || !IsFree(p, tile) ||
            !p.RunningGame()->TilesMatch(tile, probe->tile) || menu->Contains(x, y) || bar->Contains(x, y) ||
            c->Contains(x, y))
          continue;
        probe->twinX = x;
        probe->twinY = y;
        probe->twin = tile;
        break;
      }
    }
    p.Note("PROBE " + what + " at " + std::to_string(probe->x) + "," + std::to_string(probe->y) + " face " +
           std::to_string(probe->tile->GetFace()) + (probe->twin != nullptr ? " with its twin" : ""));
  });
}

// A click (move, press, release) at a point read when the click starts.
Step ClickWhere(std::function<std::pair<int32_t, int32_t>()> where) {
  auto click = std::make_shared<Step>();
  return [=](Player& p) {
    if (!*click) {
      const auto at = where();
      *click = ClickAt(at.first, at.second);
    }
    return (*click)(p);
  };
}

Step Check(std::function<void(Player&)> check) { return Do(std::move(check)); }

// The selection is the probe's twin (when it has one) or nothing, and the
// probed tile and every other tile are still on the board.
Step NothingReachedTheBoard(const std::string& what, std::shared_ptr<Probe> probe) {
  return Check([=](Player& p) {
    const std::string expected = probe->twin != nullptr ? "1 " + std::to_string(probe->twin->GetFace()) : "0";
    if (Selection(p) != expected)
      p.Fail("after the click on " + what + " the selection is " + Selection(p) + ", not " + expected);
    if (!OnBoard(p, probe->tile) || p.RunningGame()->GetBoard()->GetTileCount() != probe->tiles)
      p.Fail("the click on " + what + " took tiles off: " + std::to_string(p.RunningGame()->GetBoard()->GetTileCount()) +
             " of " + std::to_string(probe->tiles) + " left");
  });
}

// Clicks the button of that name shown inside the named dialog.
Step ClickShownButtonIn(const std::string& dialog, const std::string& name) {
  auto click = std::make_shared<Step>();
  auto waited = std::make_shared<uint32_t>(0);
  return [=](Player& p) {
    if (!*click) {
      Component* owner = p.Find(dialog);
      Button* shown = nullptr;
      if (owner != nullptr) {
        ComponentIterator it(owner);
        while (it.HasNext() && shown == nullptr) {
          auto* button = dynamic_cast<Button*>(it.Next());
          if (button != nullptr && button->GetName() == name && button->IsButtonEnabled() &&
              IsShownWithin(button, owner))
            shown = button;
        }
      }
      if (shown == nullptr) {
        if (++*waited > 400) {
          p.Fail("no shown button " + name + " in " + dialog);
          return true;
        }
        return false;
      }
      *click = ClickAt(shown->GetScreenX() + shown->GetWidth() / 2, shown->GetScreenY() + shown->GetHeight() / 2);
    }
    return (*click)(p);
  };
}

// Closes what a game-menu entry opened and waits for the game to play again.
Step CloseWhatItOpened(int32_t mode, int32_t id) {
  auto gate = std::make_shared<RunGate>();
  auto dialog = [&](const std::string& name, const std::string& button) {
    return InOrder(Guarded(gate, {WaitForDialog(gate, name), ClickShownButtonIn(name, button)}));
  };
  Step close;
  switch (id) {
    case GAMEBUTTON_SETTINGS: close = dialog("SETTINGS_DIALOG", "BUTTON_OK"); break;
    case GAMEBUTTON_HIGHSCORES:
      close = dialog(mode == 1 ? "HIGHSCORE_ARCADE_PAGE" : "HIGHSCORE_CLASSIC_PAGE", "BUTTON_OK");
      break;
    case GAMEBUTTON_HELP: close = dialog("HELP_DIALOG", "BUTTON_OK"); break;
    case GAMEBUTTON_NEWGAME:
      close = dialog(mode == 1 ? "ARCADE_DIALOG" : "CLASSIC_DIALOG", "BUTTON_CANCEL");
      break;
    case GAMEBUTTON_RESTART: close = dialog("RESTARTGAME_DIALOG", "BUTTON_NO"); break;
    case GAMEBUTTON_EXIT: close = dialog("STOPGAME_DIALOG", "BUTTON_CANCEL"); break;
    case GAMEBUTTON_PAUSE:
      close = InOrder({WaitUntil("the pause", [](Player& p) { return p.Find("PAUSE_DIALOG") != nullptr; }, 120),
                       WaitFrames(30), Do([](Player& p) { p.Char('x'); })});
      break;
    default: close = WaitFrames(1); break;
  }
  return InOrder({close, Do([gate](Player& p) {
                    if (gate->skipped) p.Fail("what the menu entry opened did not come");
                  }),
                  WaitForGameState(GAMESTATE_PLAY, 600), WaitFrames(60)});
}

// The board with the mouse on a place without tiles or controls.
Step CaptureBoard(const RunFolder& folder, const std::string& name) {
  return InOrder({Do([](Player& p) { p.Move(620, 420); }), WaitFrames(40), Capture(folder, name)});
}

platform::DecodedImage Picture(const RunFolder& folder, const std::string& name) {
  platform::DecodedImage image;
  const std::string bytes = folder.Read("captures/" + name + ".png");
  std::string error;
  EXPECT_TRUE(platform::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image,
                                             error))
      << name << ": " << error;
  return image;
}

// Pixels that differ inside the rectangle of the board (left of the clock
// and the counters, above the bar).
int BoardPixelsChanged(const platform::DecodedImage& a, const platform::DecodedImage& b) {
  if (a.width != 640 || b.width != 640 || a.height != 480 || b.height != 480) return -1;
  int changed = 0;
  for (int y = 16; y < 434; ++y)
    for (int x = 0; x < 570; ++x)
      if ((a.pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF) != (b.pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF))
        ++changed;
  return changed;
}

// Every entry of the game menu clicked over a free tile (with its twin
// selected first where one lies beside the menu: that click, beside the
// panel, must select), then a button of the bar lifted over a free tile.
void ClicksOnControlsStayOffTheBoard(int32_t mode, const std::string& layout) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  const std::vector<int32_t> entries =
      mode == 0 ? std::vector<int32_t>{GAMEBUTTON_SETTINGS, GAMEBUTTON_HIGHSCORES, GAMEBUTTON_HELP, GAMEBUTTON_NEWGAME,
                                       GAMEBUTTON_RESTART, GAMEBUTTON_PAUSE, GAMEBUTTON_EXIT}
                : std::vector<int32_t>{GAMEBUTTON_SETTINGS, GAMEBUTTON_HIGHSCORES, GAMEBUTTON_HELP,
                                       GAMEBUTTON_NEWGAME, GAMEBUTTON_PAUSE, GAMEBUTTON_EXIT};
  std::vector<Step> steps = Join({LoadToMenu(), {StartPlaying(mode, layout), WaitFrames(30)}});
  steps.push_back(CaptureBoard(folder, "before"));
  for (int32_t id : entries) {
    const std::string what = "menu entry #" + std::to_string(id);
    auto probe = std::make_shared<Probe>();
    steps.push_back(ClickOnId(GAMEBUTTON_MENU));
    steps.push_back(WaitFrames(60));
    steps.push_back(Check([what](Player& p) {
      if (ViewOf(p)->GetStartMenu()->IsHidden()) p.Fail("the game menu did not open for " + what);
    }));
    steps.push_back(FindProbe(what, [id](Player& p) { return ButtonById(p, id); }, probe));
    // The twin beside the panel: the click selects it and closes the menu.
    auto twinClick = std::make_shared<Step>();
    steps.push_back([=](Player& p) {
      if (probe->twin == nullptr) return true;
      if (!*twinClick) {
        *twinClick = InOrder({ClickAt(probe->twinX, probe->twinY), WaitFrames(3), Check([probe, what](Player& q) {
                                const std::string expected = "1 " + std::to_string(probe->twin->GetFace());
                                if (Selection(q) != expected)
                                  q.Fail("a click beside the menu did not select (" + what + "): " + Selection(q));
                              }),
                              WaitFrames(60), ClickOnId(GAMEBUTTON_MENU), WaitFrames(60)});
      }
      return (*twinClick)(p);
    });
    steps.push_back(ClickWhere([probe]() { return std::make_pair(probe->x, probe->y); }));
    steps.push_back(WaitFrames(3));
    steps.push_back(NothingReachedTheBoard(what, probe));
    steps.push_back(CloseWhatItOpened(mode, id));
    steps.push_back(NothingReachedTheBoard(what, probe));
    // The twin let go again (a click on a selected tile).
    auto release = std::make_shared<Step>();
    steps.push_back([=](Player& p) {
      if (probe->twin == nullptr) return true;
      if (!*release) *release = InOrder({ClickAt(probe->twinX, probe->twinY), WaitFrames(3)});
      return (*release)(p);
    });
    steps.push_back(Check([what](Player& p) {
      if (p.RunningGame()->GetSelection().Size() != 0) p.Fail("the twin selected for " + what + " stays selected");
    }));
  }
  // No layout reaches under the bar: the bar is lifted so that its menu
  // button lies over a free tile, and the click there opens the menu only.
  auto probe = std::make_shared<Probe>();
  steps.push_back(Do([](Player& p) {
    GameView* view = ViewOf(p);
    InputContainer* bar = view->GetButtonBar();
    Button* menu = ButtonById(p, GAMEBUTTON_MENU);
    for (int32_t y = 300; y > 40; y -= 4) {
      for (int32_t x = 8; x < 400; x += 4) {
        bar->SetPosition(static_cast<float>(x), static_cast<float>(y));
        if (IsFree(p, BoardTileAt(p, menu->GetScreenX() + menu->GetWidth() / 2,
                                  menu->GetScreenY() + menu->GetHeight() / 2)))
          return;
      }
    }
  }));
  steps.push_back(FindProbe("the bar's menu button", [](Player& p) { return ButtonById(p, GAMEBUTTON_MENU); }, probe));
  steps.push_back(Do([probe](Player&) { probe->twin = nullptr; }));
  steps.push_back(ClickWhere([probe]() { return std::make_pair(probe->x, probe->y); }));
  steps.push_back(WaitFrames(3));
  steps.push_back(NothingReachedTheBoard("the bar's menu button", probe));
  steps.push_back(Check([](Player& p) {
    if (ViewOf(p)->GetStartMenu()->IsHidden()) p.Fail("the bar's menu button did not open the menu");
  }));
  steps.push_back(WaitFrames(60));
  steps.push_back(ClickWhere([probe]() { return std::make_pair(probe->x, probe->y); }));
  steps.push_back(WaitFrames(3));
  steps.push_back(NothingReachedTheBoard("the bar's menu button", probe));
  steps.push_back(Do([](Player& p) {
    InputContainer* bar = ViewOf(p)->GetButtonBar();
    bar->SetPosition(static_cast<float>(GetViewProperties().GetInteger("INT_GAMEBUTTONS_X")),
                     static_cast<float>(480 - bar->GetHeight()));
  }));
  steps.push_back(WaitFrames(60));
  steps.push_back(CaptureBoard(folder, "after"));
  ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  KeepCaptures(folder, mode == 0 ? "classic_" : "arcade_");
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("STEPS " + std::to_string(steps.size()) + "/"), std::string::npos) << report;
  EXPECT_NE(report.find("with its twin"), std::string::npos) << "no entry had a twin beside the menu\n" << report;
  EXPECT_EQ(BoardPixelsChanged(Picture(folder, "before"), Picture(folder, "after")), 0)
      << "the board looks different after the clicks on the controls";
}

}  // namespace

TEST(PlayScreenInput, ClicksOnTheGameMenuAndTheBarStayOffTheClassicBoard) {
  ClicksOnControlsStayOffTheBoard(0, "TRADITIONAL");
}

TEST(PlayScreenInput, ClicksOnTheGameMenuAndTheBarStayOffTheArcadeBoard) {
  ClicksOnControlsStayOffTheBoard(1, "PYRAMID");
}

namespace {

// The buttons and toggles below root (outside `except`) that show their
// hover frame.
std::vector<std::string> LitButtons(Component* root, Component* except) {
  std::vector<std::string> lit;
  if (root == nullptr) return lit;
  ComponentIterator it(root);
  while (it.HasNext()) {
    Component* c = it.Next();
    if (except != nullptr && IsWithin(c, except)) continue;
    auto* button = dynamic_cast<Button*>(c);
    auto* toggle = dynamic_cast<ToggleButton*>(c);
    if ((button != nullptr && button->GetState() == BUTTON_STATE_HOVER) ||
        (toggle != nullptr && (toggle->GetState() == 1 || toggle->GetState() == 4)))
      lit.push_back(c->GetName());
  }
  return lit;
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += " " + name;
  return text;
}

int PixelsChangedWithin(const platform::DecodedImage& a, const platform::DecodedImage& b, int x0, int y0, int x1,
                        int y1) {
  if (a.width != 640 || b.width != 640 || a.height != 480 || b.height != 480) return -1;
  int changed = 0;
  for (int y = std::max(0, y0); y < std::min(480, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(640, x1); ++x)
      if ((a.pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF) != (b.pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF))
        ++changed;
  return changed;
}

}  // namespace

TEST(PlayScreenInput, TheCreditsButtonGoesDarkWhenTheCreditsReplaceTheSettingsAndWhenTheyComeBack) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto gate = std::make_shared<RunGate>();
  auto box = std::make_shared<std::vector<int32_t>>(4, 0);
  auto okAt = std::make_shared<std::pair<int32_t, int32_t>>(0, 0);
  auto litAwayFromTheMouse = [](Player& p) {
    Component* settings = p.Find("SETTINGS_DIALOG");
    const int32_t x = p.App()->GetInput()->GetMouseX(), y = p.App()->GetInput()->GetMouseY();
    std::vector<std::string> wrong;
    for (const std::string& name : LitButtons(settings, p.Find("CREDITS_DIALOG"))) {
      auto* c = dynamic_cast<Container*>(FindComponentByName(settings, name));
      if (c == nullptr || !c->Contains(x, y) || p.Find("CREDITS_DIALOG") != nullptr) wrong.push_back(name);
    }
    return wrong;
  };
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "TRADITIONAL"),
          WaitFrames(30),
          ClickOnId(GAMEBUTTON_MENU),
          WaitFrames(60),
          ClickOnId(GAMEBUTTON_SETTINGS),
      },
      Guarded(gate,
              {
                  WaitForDialog(gate, "SETTINGS_DIALOG"),
                  Do([box](Player& p) {
                    auto* c = dynamic_cast<Container*>(p.Find("SETTINGS_DIALOG"));
                    *box = {c->GetScreenX(), c->GetScreenY(), c->GetScreenX() + c->GetWidth(),
                            c->GetScreenY() + c->GetHeight()};
                  }),
                  ClickShownButtonIn("SETTINGS_DIALOG", "BUTTON_CREDITS"),
                  WaitForDialog(gate, "CREDITS_DIALOG"),
                  Check([litAwayFromTheMouse, okAt](Player& p) {
                    const auto lit = litAwayFromTheMouse(p);
                    if (!lit.empty()) p.Fail("behind the credits the settings show lit buttons:" + Names(lit));
                    auto* ok = dynamic_cast<Container*>(FindComponentByName(p.Find("CREDITS_DIALOG"), "BUTTON_OK"));
                    *okAt = {ok->GetScreenX() + ok->GetWidth() / 2, ok->GetScreenY() + ok->GetHeight() / 2};
                  }),
                  ClickShownButtonIn("CREDITS_DIALOG", "BUTTON_OK"),
                  WaitForGone("CREDITS_DIALOG"),
                  WaitFrames(10),
                  Check([litAwayFromTheMouse](Player& p) {
                    const auto lit = litAwayFromTheMouse(p);
                    if (!lit.empty()) p.Fail("back in the settings, lit away from the mouse:" + Names(lit));
                  }),
                  Capture(folder, "back"),
                  // The same place reached by a move of the mouse.
                  Do([](Player& p) { p.Move(2, 2); }),
                  WaitFrames(2),
                  Do([okAt](Player& p) { p.Move(okAt->first, okAt->second); }),
                  WaitFrames(10),
                  Capture(folder, "moved"),
                  Do([](Player& p) { p.Note("ROUND_TRIP_DONE"); }),
              }),
  });
  ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  KeepCaptures(folder, "credits_");
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  ASSERT_NE(report.find("ROUND_TRIP_DONE"), std::string::npos) << report;
  EXPECT_EQ(PixelsChangedWithin(Picture(folder, "back"), Picture(folder, "moved"), (*box)[0], (*box)[1], (*box)[2],
                                (*box)[3]),
            0)
      << "the settings look otherwise when the mouse has moved to where it already was";
}

namespace {

void InjectKey(Player& p, platform::NativeEvent::Type type, uint32_t key) {
  platform::NativeEvent e;
  e.type = type;
  e.key = key;
  platform::InjectNativeEvent(p.App()->GetDisplay()->GetHwnd(), e);
}

}  // namespace

// Alt and Return pressed and released in one burst, all four in one frame:
// released in either order (xdotool's alt+Return reaches the program as Alt
// down, Return down, Alt up, Return up), the screen switches once.
TEST(PlayScreenInput, OneBurstOfAltAndReturnSwitchesTheScreenOnceWhicheverKeyIsReleasedFirst) {
  using platform::NativeEvent;
  struct Case {
    const char* name;
    bool altReleasedFirst;
  };
  for (const Case& c : {Case{"Return released first", false}, Case{"Alt released first", true}}) {
    SCOPED_TRACE(c.name);
    RunFolder folder;
    WritePlayer(folder, "Mira");
    auto before = std::make_shared<int32_t>(-1);
    std::vector<Step> steps = Join({
        LoadToMenu(),
        {
            Do([before, c](Player& p) {
              *before = p.App()->GetDisplay()->IsWindowed();
              InjectKey(p, NativeEvent::KeyDown, platform::VK_MENU);
              InjectKey(p, NativeEvent::KeyDown, platform::VK_RETURN);
              InjectKey(p, NativeEvent::KeyUp, c.altReleasedFirst ? platform::VK_MENU : platform::VK_RETURN);
              InjectKey(p, NativeEvent::KeyUp, c.altReleasedFirst ? platform::VK_RETURN : platform::VK_MENU);
            }),
            WaitFrames(20),
            Check([before](Player& p) {
              const int32_t now = p.App()->GetDisplay()->IsWindowed();
              p.Note("WINDOWED " + std::to_string(*before) + " -> " + std::to_string(now));
              if (now == *before) p.Fail("the burst of Alt and Return did not switch the screen");
            }),
        },
    });
    ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
    EXPECT_NE(report.find("WINDOWED 0 -> 1"), std::string::npos) << report;
  }
}
