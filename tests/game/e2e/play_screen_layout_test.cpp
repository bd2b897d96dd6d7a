// End to end: where things stand on the play screen of the real game with
// the content set. The pause dialog from the in-game menu stands at the top
// edge in every frame it is seen; the Arcade pop-ups of the highest points
// and the highest combo stay on the screen and off the status captions (the
// combo off the whole bottom bar); the tooltips of the button bar, the game
// menu and every dialog it opens (settings, high scores, help, start) cover
// none of the controls of their page beside the one they explain; every
// frame of play, with removals, a hint, an undo, a shuffle and the pause,
// draws every pixel, in full screen and in a window, and idle frames leave
// no copy of a presented picture to be made; nor, while only the clock
// moves, any pixel to be written or handed to the window beyond the
// clock's part of the screen.
// Set TILVARAN_KEEP_CAPTURES=DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "GameSteps.h"
#include "engine/app/Application.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/display/BitmapFont.h"
#include "engine/gui/Button.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Slider.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/Layout.h"
#include "game/dialogs/Dialog.h"
#include "game/board/Tile.h"
#include "game/play/Game.h"
#include "game/views/ArcadeGameView.h"
#include "game/views/GameView.h"
#include "platform/DirectDrawDevice.h"
#include "platform/PictureView.h"
#include "platform/Window.h"

using namespace e2e;

namespace {

std::string Where(float x, float y) {
  return "(" + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) + ")";
}

struct Box {
  int32_t x, y, w, h;
  bool Overlaps(const Box& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  bool OnScreen() const { return x >= 0 && y >= 0 && x + w <= 640 && y + h <= 480; }
  std::string Text() const {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
  }
};

Box BoxOf(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

Box BoxOf(const Container* c) { return {c->GetScreenX(), c->GetScreenY(), c->GetWidth(), c->GetHeight()}; }

Component* ViewOf(Player& p) {
  Game* game = p.RunningGame();
  return game != nullptr && game->GetView() != nullptr ? game->GetView()->GetViewComponent() : nullptr;
}

Container* ById(Player& p, int32_t id) {
  Component* view = ViewOf(p);
  return view != nullptr ? dynamic_cast<Container*>(FindComponentByID(view, id)) : nullptr;
}

// Where on a control the mouse rests: its middle, just inside its lower
// left corner, just inside its upper right corner.
enum class Rest { Middle, LowerLeft, UpperRight };

// Rests the mouse on a control (coming from a place without tooltips) until
// its tooltip shows, then fails when the tooltip's box covers any other
// control of the page the tooltip belongs to: a button, toggle, slider,
// list or the text of a label.
Step TooltipClearOfTheControlsBeside(const std::string& what, std::function<Container*(Player&)> find,
                                     Rest rest = Rest::Middle) {
  struct State {
    Container* control = nullptr;
    uint32_t waited = 0;
  };
  auto s = std::make_shared<State>();
  return [=](Player& p) {
    Component* view = ViewOf(p);
    if (s->control == nullptr) {
      s->control = find(p);
      if (s->control == nullptr || view == nullptr) {
        p.Fail("no " + what);
        return true;
      }
      p.Move(2, 2);
      return false;
    }
    if (s->waited == 0) {
      const Box c = BoxOf(s->control);
      const int32_t x = rest == Rest::Middle ? c.x + c.w / 2 : rest == Rest::LowerLeft ? c.x + 2 : c.x + c.w - 3;
      const int32_t y = rest == Rest::Middle ? c.y + c.h / 2 : rest == Rest::LowerLeft ? c.y + c.h - 3 : c.y + 2;
      p.Move(x, y);
    }
    const Tooltip* shown = nullptr;
    const TooltipManager* owner = nullptr;
    ComponentIterator managers(view);
    while (managers.HasNext()) {
      auto* manager = dynamic_cast<TooltipManager*>(managers.Next());
      auto* tooltip = manager != nullptr ? dynamic_cast<Tooltip*>(manager->GetTooltip()) : nullptr;
      if (tooltip != nullptr && tooltip->IsShowing() && manager->GetShown() == s->control) {
        shown = tooltip;
        owner = manager;
      }
    }
    // The box is laid out when the tooltip is drawn.
    if (shown == nullptr || shown->IsChanged()) {
      if (++s->waited > 120) {
        p.Fail("no tooltip on " + what);
        return true;
      }
      return false;
    }
    const Box box{shown->GetBoxX(), shown->GetBoxY(), shown->GetBoxWidth(), shown->GetBoxHeight()};
    p.Note("TOOLTIP " + what + " " + box.Text());
    if (!box.OnScreen()) p.Fail("the tooltip of " + what + " at " + box.Text() + " is off the screen");
    Component* page = owner->GetParent();
    ComponentIterator controls(page);
    while (controls.HasNext()) {
      Component* next = controls.Next();
      auto* other = dynamic_cast<Container*>(next);
      if (other == nullptr || IsWithin(next, s->control) || IsWithin(next, owner) || !IsShownWithin(next, page))
        continue;
      auto* label = dynamic_cast<SimpleLabel*>(next);
      if (dynamic_cast<Button*>(other) == nullptr && dynamic_cast<ToggleButton*>(other) == nullptr &&
          dynamic_cast<Slider*>(other) == nullptr && dynamic_cast<ListBox*>(other) == nullptr &&
          (label == nullptr || label->GetText().empty()))
        continue;
      Box o = BoxOf(other);
      if (label != nullptr && label->GetFont() != nullptr) {
        // A label shows only its text, placed as the label aligns it.
        const int32_t text = label->GetFont()->GetTextWidth(label->GetText());
        if (text < o.w && label->GetAlignH() == ALIGNH_CENTER) o.x += (o.w - text) / 2;
        if (text < o.w && label->GetAlignH() == ALIGNH_RIGHT) o.x += o.w - text;
        o.w = std::min(o.w, text);
      }
      if (o.y + o.h <= 0 || o.y >= 480) continue;
      if (box.Overlaps(o)) p.Fail("the tooltip of " + what + " at " + box.Text() + " covers " + other->GetName() +
                                  " #" + std::to_string(other->GetID()) + " at " + o.Text());
    }
    // A dialog's previews, their frames and the slider tracks are drawn
    // into its window picture, not as children: they are neighbours too
    // (the lines that divide the page are not, nor the explained control's
    // own track or frame).
    if (auto* dialog = dynamic_cast<Dialog*>(page)) {
      const CountedDynamicArray<Component*>& parts = dialog->GetCustomComponents();
      for (uint32_t i = 0; i < parts.Size(); ++i) {
        auto* part = dynamic_cast<Container*>(parts.ElementAt(i));
        if (part == nullptr || dialog->IsSeparator(part)) continue;
        const Box o{dialog->GetScreenX() + part->GetScreenX(), dialog->GetScreenY() + part->GetScreenY(),
                    part->GetWidth(), part->GetHeight()};
        // The control's own track or frame.
        if (o.Overlaps(BoxOf(s->control))) continue;
        if (box.Overlaps(o))
          p.Fail("the tooltip of " + what + " at " + box.Text() + " covers the picture " + part->GetName() + " at " +
                 o.Text());
      }
    }
    return true;
  };
}

// Counts the pixels of the surface that hold the colour; the first one's
// place in `first`.
int CountPixels(Bitmap& surface, uint32_t pixel, int& first) {
  const SurfaceDescription& d = surface.GetDescription();
  int count = 0;
  first = -1;
  surface.Lock();
  for (uint32_t y = 0; y < d.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(surface.GetBits()) + y * d.pitch;
    for (uint32_t x = 0; x < d.width; ++x) {
      const uint32_t v = d.pixelFormat.bitsPerPixel == 32 ? reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu
                                                          : reinterpret_cast<const uint16_t*>(row)[x];
      if (v != pixel) continue;
      if (first < 0) first = static_cast<int>(y * d.width + x);
      ++count;
    }
  }
  surface.Unlock();
  return count;
}

// Each frame of the inner step is drawn over a colour none of the game's
// pictures holds: a step runs after the frame before was drawn and before it
// is presented, so the back buffer shows that frame as it was drawn; then the
// back buffer and the primary (which a flip makes the next back buffer) are
// filled with the colour.
Step EveryPixelDrawn(Step inner, std::shared_ptr<int> checked) {
  auto poisoned = std::make_shared<bool>(false);
  return [=](Player& p) {
    DisplayWindow* display = p.App()->GetDisplay();
    Bitmap* back = display->GetBackBuffer()->GetSurface();
    Bitmap* front = display->GetPrimary()->GetSurface();
    const uint32_t poison = ColorToPixel(0xFF00FF, back->GetDescription().pixelFormat);
    if (*poisoned) {
      int first = -1;
      const int left = CountPixels(*back, poison, first);
      const int width = static_cast<int>(back->GetDescription().width);
      if (left != 0) {
        p.Fail("frame " + std::to_string(p.Frame() - 1) + ": " + std::to_string(left) +
               " pixels not drawn, the first at " + std::to_string(first % width) + "," +
               std::to_string(first / width));
      }
      ++*checked;
    }
    front->Fill(poison);
    back->Fill(poison);
    *poisoned = true;
    return inner(p);
  };
}

}  // namespace

TEST(PlayScreenLayout, ThePauseDialogStandsAtTheTopEdgeInEveryFrame) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto frames = std::make_shared<int>(0);
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "TRADITIONAL"),
          WaitFrames(30),
          ClickOnId(GAMEBUTTON_MENU),
          WaitFrames(40),
          ClickOnId(GAMEBUTTON_PAUSE),
          WaitUntil("the pause dialog", [](Player& p) { return p.Find("PAUSE_DIALOG") != nullptr; }, 60),
          // Every frame from the one it opens in, through its show and on.
          [frames](Player& p) {
            auto* dialog = dynamic_cast<Container*>(p.Find("PAUSE_DIALOG"));
            if (dialog == nullptr) {
              p.Fail("the pause dialog went away");
              return true;
            }
            const float x = static_cast<float>(p.App()->GetProperties()->GetPoint("POINT_LABEL_PAUZE").x);
            if (dialog->GetScreenX() != x || dialog->GetScreenY() != 0) {
              p.Fail("frame " + std::to_string(*frames) + ": the pause dialog stands at " +
                     Where(static_cast<float>(dialog->GetScreenX()), static_cast<float>(dialog->GetScreenY())) +
                     ", not at " + Where(x, 0.0f));
              return true;
            }
            if (++*frames < 60) return false;
            p.Note("PAUSE_FRAMES " + std::to_string(*frames));
            return true;
          },
          Capture(folder, "paused"),
      },
  });
  ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  KeepCaptures(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("PAUSE_FRAMES 60"), std::string::npos) << report;
}

TEST(PlayScreenLayout, ArcadePopupsOfTheHighestPointsAndComboStayOnTheScreenAndOffTheCaptions) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(1, "TRADITIONAL"),
          WaitFrames(30),
          // A pop-up of the most points a tile can bring over every tile of
          // the board, and the highest combo.
          Do([](Player& p) {
            auto* view = dynamic_cast<ArcadeGameView*>(p.RunningGame()->GetView()->GetViewComponent());
            if (view == nullptr) {
              p.Fail("no Arcade view");
              return;
            }
            PropertyManager& props = *p.App()->GetProperties();
            const int32_t combo = props.GetInteger("INT_ARCADE_MAX_COMBO_MULTIPLIER");
            int32_t points = 0;
            for (const char* key : {"INT_ARCADE_SCORE_EASY", "INT_ARCADE_SCORE_NORMAL", "INT_ARCADE_SCORE_HARD"})
              points = std::max(points, props.GetInteger(key));
            TileIterator it(*p.RunningGame()->GetBoard());
            while (it.HasNext()) view->ShowPointsPopup(it.Next(), points * combo);
            view->ShowComboPopup(points * combo * 2, combo);
            p.Note("POPUPS " + std::to_string(view->GetEffectLayer()->GetChildCount()));
          }),
          WaitFrames(2),
          Capture(folder, "popups"),
          // Every frame until the last pop-up has climbed away.
          [](Player& p) {
            auto* view = dynamic_cast<ArcadeGameView*>(p.RunningGame()->GetView()->GetViewComponent());
            PropertyManager& props = *p.App()->GetProperties();
            const Box captions[] = {BoxOf(props.GetRectangle("RECT_LABEL_LEVEL_STATIC_BOUNDS")),
                                    BoxOf(props.GetRectangle("RECT_LABEL_SCORE_STATIC_BOUNDS")),
                                    BoxOf(props.GetRectangle("RECT_ARCADE_LABEL_TILES_STATIC_BOUNDS")),
                                    BoxOf(props.GetRectangle("RECT_ARCADE_LABEL_LEVEL_BOUNDS")),
                                    BoxOf(props.GetRectangle("RECT_ARCADE_LABEL_TILES_BOUNDS"))};
            const Box score = BoxOf(props.GetRectangle("RECT_ARCADE_LABEL_SCORE_BOUNDS"));
            const int32_t barTop = props.GetInteger("INT_GAME_BAR_TOP");
            const std::string message = props.GetString("MESSAGE_ARCADE_COMBO");
            const std::string comboText = message.substr(0, message.find('%'));
            Component* layer = view->GetEffectLayer();
            for (uint32_t i = 0; i < layer->GetChildCount(); ++i) {
              auto* label = dynamic_cast<SimpleLabel*>(layer->GetChildAt(i));
              if (label == nullptr) continue;
              const Box box{label->GetScreenX(), label->GetScreenY(), label->GetWidth(), label->GetHeight()};
              const std::string what = "\"" + label->GetText() + "\" at " + box.Text();
              const bool combo = label->GetText().rfind(comboText, 0) == 0;
              if (label->GetFont()->GetTextWidth(label->GetText()) > box.w) p.Fail(what + ": its text is wider");
              if (box.x < 0 || box.x + box.w > 640) p.Fail(what + ": off the screen's sides");
              // The combo climbs from above the score and stays whole on the
              // screen, clear of the bottom bar.
              if (combo && !box.OnScreen()) p.Fail(what + ": off the screen");
              if (combo && box.y + box.h > barTop) p.Fail(what + ": on the bottom bar");
              for (const Box& caption : captions)
                if (box.Overlaps(caption)) p.Fail(what + ": over the status label at " + caption.Text());
              if (!combo && box.Overlaps(score)) p.Fail(what + ": over the score");
            }
            return layer->GetChildCount() == 0 || p.failures > 0;
          },
      },
  });
  ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  KeepCaptures(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("POPUPS "), std::string::npos) << report;
}

TEST(PlayScreenLayout, TooltipsStandClearOfTheControlsBesideThem) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(0, "TRADITIONAL"),
          WaitFrames(30),
      },
  });
  auto byId = [](int32_t id) { return [id](Player& p) { return ById(p, id); }; };
  auto byName = [](const std::string& name) {
    return [name](Player& p) { return dynamic_cast<Container*>(p.Find(name)); };
  };
  // Each control with the mouse at three places of it.
  auto everyRest = [&steps](const std::string& what, std::function<Container*(Player&)> find) {
    for (Rest rest : {Rest::Middle, Rest::LowerLeft, Rest::UpperRight})
      steps.push_back(TooltipClearOfTheControlsBeside(what, find, rest));
  };
  auto dialog = [&](int32_t entry, const char* name, std::vector<const char*> controls) {
    steps.push_back(ClickOnId(GAMEBUTTON_MENU));
    steps.push_back(WaitFrames(60));
    steps.push_back(ClickOnId(entry));
    steps.push_back(WaitUntil(name, [name](Player& p) { return p.Find(name) != nullptr; }, 120));
    steps.push_back(WaitFrames(60));
    for (const char* control : controls) everyRest(control, byName(control));
    steps.push_back(Capture(folder, std::string(name) + "_tooltip"));
    steps.push_back(ClickOn("BUTTON_OK"));
    steps.push_back(WaitUntil(std::string("no ") + name, [name](Player& p) { return p.Find(name) == nullptr; }, 240));
    steps.push_back(WaitFrames(60));
  };
  // The button bar, left to right (undo, disabled before the first pair,
  // shows no tooltip).
  for (int32_t id : {GAMEBUTTON_MENU, GAMEBUTTON_HINT, GAMEBUTTON_SHUFFLE})
    everyRest("bar button #" + std::to_string(id), byId(id));
  // The game menu, top to bottom.
  steps.push_back(ClickOnId(GAMEBUTTON_MENU));
  steps.push_back(WaitFrames(60));
  for (int32_t id : {GAMEBUTTON_SETTINGS, GAMEBUTTON_HIGHSCORES, GAMEBUTTON_HELP, GAMEBUTTON_NEWGAME,
                     GAMEBUTTON_RESTART, GAMEBUTTON_PAUSE, GAMEBUTTON_EXIT})
    everyRest("menu entry #" + std::to_string(id), byId(id));
  steps.push_back(ClickAt(320, 20));  // closes the menu
  steps.push_back(WaitFrames(60));
  // The dialogs the game menu opens.
  dialog(GAMEBUTTON_SETTINGS, "SETTINGS_DIALOG",
         {"SLIDER_SOUND", "SLIDER_MUSIC", "CHECKBOX_FULLSCREEN", "CHECKBOX_FX", "BUTTON_CREDITS"});
  dialog(GAMEBUTTON_HIGHSCORES, "HIGHSCORE_CLASSIC_PAGE",
         {"BUTTON_HIGHSCORE_CLASSIC", "BUTTON_HIGHSCORE_ARCADE", "BUTTON_CLEAR", "BUTTON_NEXT_LAYOUT",
          "BUTTON_PREV_LAYOUT"});
  dialog(GAMEBUTTON_HELP, "HELP_DIALOG",
         {"BUTTON_OK", "BUTTON_INDEX_1", "BUTTON_INDEX_2", "BUTTON_INDEX_3", "BUTTON_INDEX_4", "BUTTON_INDEX_5"});
  // The Classic start dialog from the menu's new-game entry.
  steps.push_back(ClickOnId(GAMEBUTTON_MENU));
  steps.push_back(WaitFrames(60));
  steps.push_back(ClickOnId(GAMEBUTTON_NEWGAME));
  steps.push_back(WaitUntil("the start dialog", [](Player& p) { return p.Find("CLASSIC_DIALOG") != nullptr; }, 120));
  steps.push_back(WaitFrames(60));
  steps.push_back(Capture(folder, "start_dialog"));
  for (const char* name : {"BUTTON_PREV_LAYOUT", "BUTTON_NEXT_LAYOUT", "BUTTON_PREV_TILESET", "BUTTON_NEXT_TILESET",
                           "TOGGLE_EASY", "TOGGLE_NORMAL", "TOGGLE_HARD"})
    everyRest(name, byName(name));
  steps.push_back(WaitFrames(2));
  steps.push_back(Capture(folder, "start_dialog_tooltip"));
  ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  KeepCaptures(folder);
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_NE(report.find("TOOLTIP TOGGLE_HARD"), std::string::npos) << report;
}

namespace {

// From the menu: the full-screen key, to play in a window.
Step ToWindow() {
  return InOrder({
      Do([](Player& p) {
        p.Key(static_cast<uint32_t>(p.App()->GetProperties()->GetInteger("KEYCODE_FULLSCREEN")));
      }),
      WaitFrames(5),
  });
}

// Plays `play` from a started game of the mode, in full screen or in a
// window, with every frame drawn over a colour no picture holds; the report
// says how many frames were checked ("CHECKED n") and in which mode
// ("WINDOWED 0|1").
std::string PlayWithEveryPixelChecked(int32_t mode, bool window, std::vector<Step> play) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto checked = std::make_shared<int>(0);
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          window ? ToWindow() : WaitFrames(1),
          StartGame(mode, "TRADITIONAL"),
          WaitForScene("SCENE_PLAY", 5),
          WaitUntil("the game", [](Player& p) { return p.RunningGame() != nullptr; }),
          EveryPixelDrawn(InOrder(std::move(play)), checked),
          Do([checked](Player& p) {
            p.Note("CHECKED " + std::to_string(*checked));
            p.Note("WINDOWED " + std::to_string(p.App()->GetDisplay()->IsWindowed()));
          }),
      },
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  return Report(folder);
}

int CheckedFrames(const std::string& report) {
  const size_t at = report.find("CHECKED ");
  return at == std::string::npos ? 0 : std::stoi(report.substr(at + 8));
}

}  // namespace

TEST(PlayScreenLayout, EveryFrameOfPlayDrawsEveryPixel) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "Classic" : "Arcade");
    // From the deal on: the board's build, removals, a hint, an undo, a
    // shuffle, the game menu and the pause.
    std::vector<Step> play = {
        WaitForGameState(GAMESTATE_PLAY), WaitFrames(20),        PlayPairs(3),
        ClickOnId(GAMEBUTTON_HINT),       WaitFrames(20),        PlayPairs(1),
    };
    if (mode == 0) play.insert(play.end(), {ClickOnId(GAMEBUTTON_UNDO), WaitFrames(20)});
    play.insert(play.end(), {ClickOnId(GAMEBUTTON_SHUFFLE), WaitFrames(90), ClickOnId(GAMEBUTTON_MENU),
                             WaitFrames(30), ClickOnId(GAMEBUTTON_PAUSE), WaitFrames(40), WaitFrames(1)});
    const std::string report = PlayWithEveryPixelChecked(mode, false, play);
    EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
    EXPECT_GT(CheckedFrames(report), 200) << report;
    EXPECT_NE(report.find("WINDOWED 0"), std::string::npos) << report;  // the game's own full screen
  }
}

TEST(PlayScreenLayout, EveryFrameOfPlayInAWindowDrawsEveryPixel) {
  const std::string report = PlayWithEveryPixelChecked(
      0, true,
      {WaitForGameState(GAMESTATE_PLAY), WaitFrames(20), PlayPairs(2), ClickOnId(GAMEBUTTON_HINT),
       WaitFrames(20), PlayPairs(1), ClickOnId(GAMEBUTTON_UNDO), WaitFrames(20),
       ClickOnId(GAMEBUTTON_SHUFFLE), WaitFrames(90), ClickOnId(GAMEBUTTON_MENU), WaitFrames(30)});
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_GT(CheckedFrames(report), 200) << report;
  EXPECT_NE(report.find("WINDOWED 1"), std::string::npos) << report;
}

// A present shows the back buffer in place; a frame that then draws only a
// part of it first would have to copy the whole picture onto the primary.
// Idle frames of play, the hint pulsing, make no such copy in either mode.
TEST(PlayScreenLayout, IdleFramesOfPlayCopyNoPresentedPicture) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "full screen");
    RunFolder folder;
    WritePlayer(folder, "Mira");
    auto before = std::make_shared<int>(0);
    std::vector<Step> steps = Join({
        LoadToMenu(),
        {
            window ? ToWindow() : WaitFrames(1),
            StartGame(0, "TRADITIONAL"),
            WaitForScene("SCENE_PLAY", 5),
            WaitForGameState(GAMESTATE_PLAY),
            WaitFrames(30),
            ClickOnId(GAMEBUTTON_HINT),
            WaitFrames(30),
            Do([before](Player&) { *before = platform::ddraw::DeferredCopyCount(); }),
            WaitFrames(120),
            Do([before](Player& p) {
              p.Note("COPIES " + std::to_string(platform::ddraw::DeferredCopyCount() - *before));
              p.Note("WINDOWED " + std::to_string(p.App()->GetDisplay()->IsWindowed()));
            }),
        },
    });
    ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
    EXPECT_NE(report.find("COPIES 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find(window ? "WINDOWED 1" : "WINDOWED 0"), std::string::npos) << report;
  }
}

// On the idle board of a Classic game nothing changes but the clock: a frame
// hands the window no row, except when the clock's hands move, and then only
// rows of the status display beside the board (in each of the two pictures
// that take turns on the screen).
namespace {

// The number after "KEY " in a report, or -1.
int Noted(const std::string& report, const std::string& key) {
  const size_t at = report.find(key + " ");
  return at == std::string::npos ? -1 : std::stoi(report.substr(at + key.size() + 1));
}

}  // namespace

TEST(PlayScreenLayout, IdleFramesPresentOnlyWhatTheClockChanges) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "full screen");
    RunFolder folder;
    WritePlayer(folder, "Mira");
    struct Seen {
      int frames = 0;
      int presenting = 0;  // frames that handed the window changed rows
      int wholePictures = 0;
      int lowestRow = 480;
      int highestRow = -1;
      bool changedRows = false;
    };
    auto seen = std::make_shared<Seen>();
    std::vector<Step> steps = Join({
        LoadToMenu(),
        {
            window ? ToWindow() : WaitFrames(1),
            StartGame(0, "TRADITIONAL"),
            WaitForScene("SCENE_PLAY", 5),
            WaitForGameState(GAMESTATE_PLAY),
            WaitFrames(120),
            Do([seen](Player&) {
              platform::ddraw::SetPresentSink([seen](platform::HWND w, const platform::PictureView& view) {
                if (view.changed == nullptr) {
                  ++seen->wholePictures;
                } else {
                  for (int y = 0; y < view.height; ++y) {
                    if (view.changed[y].first >= view.changed[y].end) continue;
                    seen->changedRows = true;
                    seen->lowestRow = std::min(seen->lowestRow, y);
                    seen->highestRow = std::max(seen->highestRow, y);
                  }
                }
                return platform::PresentPicture(w, view);
              });
            }),
            [seen](Player&) {
              if (seen->changedRows) ++seen->presenting;
              seen->changedRows = false;
              return ++seen->frames >= 180;
            },
            Do([seen](Player& p) {
              platform::ddraw::SetPresentSink(
                  [](platform::HWND w, const platform::PictureView& view) { return platform::PresentPicture(w, view); });
              p.Note("PRESENTING " + std::to_string(seen->presenting));
              p.Note("WHOLE " + std::to_string(seen->wholePictures));
              p.Note("ROWS " + std::to_string(seen->lowestRow) + " " + std::to_string(seen->highestRow));
              p.Note("WINDOWED " + std::to_string(p.App()->GetDisplay()->IsWindowed()));
            }),
        },
    });
    ASSERT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
    const std::string report = Report(folder);
    EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
    EXPECT_NE(report.find(window ? "WINDOWED 1" : "WINDOWED 0"), std::string::npos) << report;
    // 180 frames of 16 ms: the seconds hand moves two or three times.
    EXPECT_GE(Noted(report, "PRESENTING"), 2) << report;
    EXPECT_LE(Noted(report, "PRESENTING"), 8) << report;
    EXPECT_EQ(Noted(report, "WHOLE"), 0) << report;
    const size_t rows = report.find("ROWS ");
    ASSERT_NE(rows, std::string::npos) << report;
    int lowest = 0, highest = 0;
    ASSERT_EQ(std::sscanf(report.c_str() + rows, "ROWS %d %d", &lowest, &highest), 2) << report;
    // The status display stands above the board's bottom edge.
    EXPECT_LT(highest, 240) << report;
  }
}
