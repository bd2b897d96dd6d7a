// Every scene of the real program shows exactly what a full repaint shows:
// for each scene of the table the program reaches it from the menu, stands
// still in it and goes through the changes the scene allows (hovers over
// each kind of control and off again, tooltips coming and going, typing,
// sliders, check boxes, lists, dialogs opening and closing, full-screen
// switches, pause and continue, the transitions), capturing what the window
// shows a few frames after each change. The same script runs once as the
// program plays it and once with TILVARAN_REPAINT_ALL (every copy written,
// every present naming the whole picture, the window's surface written
// whole), and every capture of the one is the capture of the other, pixel
// for pixel; and no frame that the played run takes as still (nothing noted,
// no input, nothing written) shows a change when walked all the same
// (TILVARAN_CHECK_STILL_FRAMES). The scenes are those of tools/scene_idle_cost.sh, in its order
// and with its names; each runs in a window with the 32-bit picture, the
// Classic board also from full screen (16 bits), the game menu also with
// the 15-bit picture (TILVARAN_DEPTH=15).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramRun.h"

using namespace program_run;

namespace {

// A script for TILVARAN_SCRIPT written frame by frame: each step happens at
// the current frame and moves it on.
class SceneScript {
 public:
  // The returning player's start: the click that ends the loading screen and
  // the one that ends the greeting; the menu stands from frame 660.
  SceneScript() {
    text_ << "@560 move 620 20\n@561 down 620 20\n@562 up 620 20\n@600 down 620 20\n@601 up 620 20\n";
  }

  void Idle(int frames) { frame_ += frames; }
  void Move(int x, int y) { At("move " + Point(x, y)); }
  void Key(const std::string& name) { At("key " + name); }
  void Char(char c) { At(std::string("char ") + c); }
  void Click(int x, int y) {
    Move(x, y);
    At("down " + Point(x, y));
    At("up " + Point(x, y));
  }
  // Drags the left button from one point to another in `steps` moves, one a
  // frame, each watched.
  void Drag(int fromX, int fromY, int toX, int toY, int steps) {
    Move(fromX, fromY);
    At("down " + Point(fromX, fromY));
    for (int i = 1; i <= steps; ++i) {
      Move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
      Watch(3);
    }
    At("up " + Point(toX, toY));
    Watch(20);
  }

  // Captures what the window shows after the frames 1, 2, 4, 8, ... of the
  // last step, up to `frames` on, then goes on past them.
  void Watch(int frames = 32) {
    const int changed = frame_ - 1;
    for (int k = 1; k <= frames; k *= 2) {
      names_.push_back("f" + std::to_string(changed + k));
      text_ << "@" << changed + k << " capture " << names_.back() << "\n";
    }
    frame_ = changed + frames + 1;
  }
  // A hover long enough for a tooltip, then the pointer off again.
  void Hover(int x, int y) {
    Move(x, y);
    Watch(48);
    Away();
  }
  void Away() {
    Move(560, 424);
    Watch(16);
  }
  void ClickWatched(int x, int y, int frames = 32) {
    Click(x, y);
    Watch(frames);
  }
  // Full screen and back (or the other way), with a hover at (x, y) before
  // the way back when given.
  void SwitchTwice(int x = -1, int y = -1) {
    Key("F11");
    Watch(32);
    if (x >= 0) Hover(x, y);
    Key("F11");
    Watch(32);
  }

  std::string Text() const { return text_.str() + "@" + std::to_string(frame_ + 10) + " quit\n"; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  static std::string Point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  void At(const std::string& event) { text_ << "@" << frame_++ << " " << event << "\n"; }

  int frame_ = 660;
  std::ostringstream text_;
  std::vector<std::string> names_;
};

// The menu's buttons, from the top (x 320).
constexpr int kClassic = 157, kArcade = 203, kHighScores = 249, kHelp = 295, kSettings = 341, kQuit = 387;

void Menu(SceneScript& s) {
  s.Away();
  for (int y : {kClassic, kQuit}) s.Hover(320, y);
  s.Hover(416, 110);  // change player
  s.Hover(45, 428);   // a sign
  s.SwitchTwice(320, kArcade);
  s.Move(320, kHelp);  // a switch while a button is hovered
  s.Watch(8);
  s.SwitchTwice();
  s.Away();
}

void ChangePlayer(SceneScript& s) {
  s.ClickWatched(416, 110, 64);
  s.ClickWatched(320, 138);  // the list's player
  s.Hover(383, 327);             // Remove
  s.Hover(320, 373);             // OK
  s.ClickWatched(255, 327, 64);  // Add: the new player's dialog
  for (char c : {'B', 'o', 'r'}) {
    s.Char(c);
    s.Watch(8);
  }
  s.Key("BACK");
  s.Watch(64);  // the caret blinks
  s.ClickWatched(252, 224);  // the month's field
  s.Char('4');
  s.Watch(8);
  s.Hover(379, 337);
  s.ClickWatched(379, 337, 64);  // Cancel
  s.SwitchTwice(320, 373);
  s.ClickWatched(320, 373, 64);  // OK
}

void StartDialog(SceneScript& s, int menuY) {
  s.ClickWatched(320, menuY, 64);
  s.Away();
  s.ClickWatched(498, 153);  // the next layout
  s.ClickWatched(340, 153);  // the one before
  s.ClickWatched(481, 288);  // the next tile set
  s.ClickWatched(433, 288);
  for (int x : {455, 361}) s.ClickWatched(x, 341);  // Hard, Normal
  s.Hover(260, 382);                                // Start
  s.SwitchTwice(498, 153);
  s.ClickWatched(379, 382, 64);  // Cancel
}

void ClassicStartDialog(SceneScript& s) { StartDialog(s, kClassic); }
void ArcadeStartDialog(SceneScript& s) { StartDialog(s, kArcade); }

void HighScores(SceneScript& s) {
  s.ClickWatched(320, kHighScores, 64);
  s.Away();
  s.ClickWatched(378, 96);  // the Arcade tab
  s.ClickWatched(256, 96);  // the Classic tab
  s.ClickWatched(220, 288);  // the next layout
  s.ClickWatched(56, 288);
  s.Hover(239, 405);  // Clear
  s.SwitchTwice(378, 96);
  s.ClickWatched(400, 407, 64);  // OK
}

void Help(SceneScript& s) {
  s.ClickWatched(320, kHelp, 64);
  s.Away();
  for (int x : {225, 507, 131}) s.ClickWatched(x, 96);  // the chapters' tabs
  s.Hover(225, 96);
  s.Hover(320, 407);  // OK
  s.SwitchTwice(413, 96);
  s.ClickWatched(320, 407, 64);
}

void Settings(SceneScript& s) {
  s.ClickWatched(320, kSettings, 64);
  s.Away();
  s.Drag(320, 174, 240, 174, 4);  // the sound's knob
  s.Drag(320, 224, 400, 224, 4);  // the music's
  s.Hover(320, 224);
  for (int i = 0; i < 2; ++i) s.ClickWatched(230, 304);  // visual effects, off and on
  s.Hover(254, 355);                                     // Credits
  s.SwitchTwice(386, 354);
  s.ClickWatched(386, 354, 64);  // OK
}

void QuitQuestion(SceneScript& s) {
  s.ClickWatched(320, kQuit, 64);
  s.Away();
  s.Hover(259, 297);  // Yes
  s.SwitchTwice(380, 297);
  s.ClickWatched(380, 297, 64);  // No
}

// From the menu: the game's start dialog, Start and the deal.
void Deal(SceneScript& s, int menuY, bool watched) {
  s.Click(320, menuY);
  s.Idle(80);
  s.Click(260, 383);
  if (watched) {
    for (int i = 0; i < 12; ++i) s.Watch(32);
  } else {
    s.Idle(400);
  }
}

// The pause of a dealt game: P, the pause dialog standing and hovered, a
// switch, a typed character goes on; then the pause again, ended by its
// Continue button.
void Pause(SceneScript& s) {
  s.Char('p');
  s.Watch(64);
  s.Hover(320, 149);  // Continue
  s.SwitchTwice(320, 149);
  s.Char('x');
  s.Watch(96);
  s.Char('p');
  s.Watch(64);
  s.ClickWatched(320, 149, 96);
}

void ClassicPaused(SceneScript& s) {
  Deal(s, kClassic, false);
  Pause(s);
}

// The game menu's entries, from the top (x 320).
constexpr int kMenuSettings = 131, kMenuHighScores = 167, kMenuHelp = 204, kMenuPause = 312;

void GameMenu(SceneScript& s) {
  Deal(s, kClassic, false);
  s.ClickWatched(30, 460, 64);  // the menu button slides the menu in
  for (int y : {kMenuSettings, kMenuHelp, 348}) {  // entries with their tooltips
    s.Move(320, y);
    s.Watch(48);
  }
  s.Move(320, 88);  // its header
  s.Watch(16);
  s.SwitchTwice(320, kMenuHighScores);
  struct Entry {
    int y, okX, okY;
  };
  for (const Entry& entry : {Entry{kMenuSettings, 385, 353}, Entry{kMenuHighScores, 400, 407},
                             Entry{kMenuHelp, 320, 405}}) {
    s.ClickWatched(320, entry.y, 64);
    s.ClickWatched(entry.okX, entry.okY, 64);
    s.ClickWatched(30, 460, 64);
  }
  s.ClickWatched(320, kMenuPause, 64);
  s.Char('x');
  s.Watch(96);
  s.ClickWatched(30, 460, 64);
  s.ClickWatched(30, 460, 64);  // the menu button again slides it out
}

// A dealt board: hovers and clicks over its tiles, the bar's buttons with
// their tooltips and the clock's.
void Board(SceneScript& s, bool classic) {
  s.Away();
  for (int x : {70, 250, 466}) {
    s.Move(x, 60);
    s.Watch(8);
  }
  s.Away();
  for (int x : {70, 466, 34, 70}) s.ClickWatched(x, x == 34 ? 218 : 380);  // select, select, ...
  s.Hover(30, 460);   // the menu button
  s.Hover(80, 458);   // help or hint
  s.Hover(133, 458);  // shuffle
  s.Hover(185, 458);  // undo
  if (classic) s.Hover(605, 55);  // the clock
  s.ClickWatched(80, 458, 64);
  s.ClickWatched(133, 458, 96);
  s.SwitchTwice(133, 458);
  s.Away();
  s.Watch(128);  // the clock or the time bar goes on
}

void ClassicBoard(SceneScript& s) {
  Deal(s, kClassic, true);
  Board(s, true);
}

// Leaves a dealt game for the menu without saving it.
void LeaveGame(SceneScript& s) {
  s.Click(30, 460);
  s.Idle(60);
  s.Click(320, 348);
  s.Idle(60);
  s.Click(319, 297);
  s.Idle(100);
}

void ArcadeBoard(SceneScript& s) {
  Deal(s, kClassic, false);
  LeaveGame(s);
  Deal(s, kArcade, true);
  Board(s, false);
}

void ArcadePaused(SceneScript& s) {
  Deal(s, kArcade, false);
  Pause(s);
}

struct Scene {
  const char* name;
  void (*play)(SceneScript&);
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

const Scene kScenes[] = {
    {"menu", Menu},
    {"change_player", ChangePlayer},
    {"classic_start_dialog", ClassicStartDialog},
    {"arcade_start_dialog", ArcadeStartDialog},
    {"high_scores", HighScores},
    {"help", Help},
    {"settings", Settings},
    {"quit_question", QuitQuestion},
    {"classic_paused", ClassicPaused},
    {"game_menu", GameMenu},
    {"classic_board", ClassicBoard},
    {"arcade_board", ArcadeBoard},
    {"arcade_paused", ArcadePaused},
};

// How a run starts: in a window with a picture of `depth` bits, or in full
// screen (16 bits, as a new player starts).
struct Start {
  const char* name;
  bool fullscreen;
  int depth;
};

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

class SceneRepaint : public testing::TestWithParam<std::tuple<Scene, Start>> {};

TEST_P(SceneRepaint, EveryFrameShowsWhatAFullRepaintShows) {
  const Scene& scene = std::get<0>(GetParam());
  const Start& start = std::get<1>(GetParam());
  SceneScript script;
  scene.play(script);

  ProgramFolder played, repainted;
  const std::string path = played.Run() + "/../scene.script";
  std::ofstream(path) << script.Text();
  for (const ProgramFolder* folder : {&played, &repainted}) {
    WritePlayer(folder->Player() + "/tilvaran.cfg");
    StartInMode(*folder, start.fullscreen);
  }
  // Both runs side by side; what the window shows is captured.
  setenv("TILVARAN_CAPTURE_SHOWN", "1", 1);
  setenv("TILVARAN_DEPTH", std::to_string(start.depth).c_str(), 1);
  // The played run walks the frames it takes as still all the same and says
  // where one changed.
  setenv("TILVARAN_CHECK_STILL_FRAMES", "1", 1);
  const pid_t playing = played.Spawn(path);
  unsetenv("TILVARAN_CHECK_STILL_FRAMES");
  setenv("TILVARAN_REPAINT_ALL", "1", 1);
  const pid_t repainting = repainted.Spawn(path);
  unsetenv("TILVARAN_REPAINT_ALL");
  unsetenv("TILVARAN_DEPTH");
  unsetenv("TILVARAN_CAPTURE_SHOWN");
  const int playedStatus = ProgramFolder::Wait(playing, kHangSeconds * 1000);
  const int repaintedStatus = ProgramFolder::Wait(repainting, kHangSeconds * 1000);
  ASSERT_EQ(playedStatus, 0) << played.Errors();
  ASSERT_EQ(repaintedStatus, 0) << repainted.Errors();
  EXPECT_EQ(played.Errors().find("a frame taken as unchanged changed"), std::string::npos) << played.Errors();

  std::vector<uint32_t> last;
  int changes = 0, wrong = 0;
  for (const std::string& name : script.Names()) {
    const platform::DecodedImage a = Capture(played, name);
    const platform::DecodedImage b = Capture(repainted, name);
    ASSERT_EQ(a.width, 640) << name;
    ASSERT_EQ(b.width, 640) << name;
    ASSERT_EQ(a.pixels.size(), b.pixels.size()) << name;
    if (a.pixels != b.pixels) {
      size_t differ = 0, first = 0;
      for (size_t i = a.pixels.size(); i-- > 0;) {
        if (a.pixels[i] != b.pixels[i]) {
          ++differ;
          first = i;
        }
      }
      ADD_FAILURE() << "at frame " << name.substr(1) << " the window shows another picture than a full repaint: "
                    << differ << " pixels differ, the first at (" << first % 640 << ", " << first / 640 << ")";
      if (++wrong == 3) break;
    }
    if (a.pixels != last) ++changes;
    last = a.pixels;
  }
  // The scene went through change after change, not one still picture.
  EXPECT_GT(changes, static_cast<int>(script.Names().size()) / 8) << changes << " of " << script.Names().size();
}

std::string SceneName(const testing::TestParamInfo<std::tuple<Scene, Start>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Every scene in a window with the 32-bit picture (its full-screen switches
// show it at 16 bits); the board starting in full screen, the game menu in a
// window with the 15-bit picture (RGB555).
std::vector<std::tuple<Scene, Start>> SceneRuns() {
  std::vector<std::tuple<Scene, Start>> runs;
  for (const Scene& scene : kScenes) runs.emplace_back(scene, Start{"window_32", false, 32});
  runs.emplace_back(Scene{"classic_board", ClassicBoard}, Start{"full_screen_16", true, 16});
  runs.emplace_back(Scene{"game_menu", GameMenu}, Start{"window_15", false, 15});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneRepaint, testing::ValuesIn(SceneRuns()), SceneName);

}  // namespace
