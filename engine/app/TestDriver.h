// The test driver: lets end-to-end tests and reviewers drive the real
// program headless, through three environment variables.
//
//   TILVARAN_SCRIPT=FILE   scripted input, one event a line, "@FRAME VERB ARGS":
//       move X Y | down X Y | up X Y (left button) | rdown X Y | rup X Y
//       key NAME (press and release: RETURN, ESCAPE, TAB, SPACE, BACK, DELETE,
//                 LEFT, RIGHT, UP, DOWN, HOME, END, F1..F12, A..Z, 0..9)
//       char C   (one typed character)
//       capture NAME (after that frame: the presented 640 x 480 picture as
//                 $TILVARAN_CAPTURE/NAME.png)
//       quit     (the close box)
//     FRAME counts frame ticks from 1; input of frame N is handled by frame N.
//     Empty lines and lines starting with '#' are skipped; a bad line is
//     reported on stderr and skipped.
//   TILVARAN_CAPTURE=DIR   where captures go (default: the folder the program
//     was started in; a relative FILE or DIR is taken from there too).
//   TILVARAN_FIXED_STEP=1  the clock starts at the same value in every run,
//     advances exactly one frame period per frame and nothing sleeps, so runs
//     are fast and repeatable.
//   TILVARAN_FRAME_TIMES=FILE  one line a frame tick: its number, the CPU
//     microseconds of the main thread and of the whole process and the wall
//     microseconds from the end of the tick before (messages handled between
//     ticks included, captures left out); line 0 holds the CPU taken before
//     the first tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Application;

class TestDriver {
 public:
  struct Event {
    uint32_t frame = 0;
    std::string verb;
    int x = 0;
    int y = 0;
    std::string text;
  };

  // Reads the environment once: the fixed step (switched on by Start), the
  // script file, the capture folder.
  static void ConfigureFromEnvironment();
  // Switches the fixed step on at once when the environment asks for it; the
  // program calls it before it creates its application, so that everything
  // seeded from the clock repeats from run to run.
  static void StartFixedStepFromEnvironment();
  // Parses a script; errors go to `errors` (one line each), bad lines are
  // skipped.
  static std::vector<Event> Parse(const std::string& script, std::string* errors);
  // The virtual-key code of a key name, 0 when unknown.
  static uint32_t KeyCode(const std::string& name);

  // Takes the script configured from the environment (if any) and switches
  // the fixed step on; the entry calls it right before the message loop.
  void Start(Application* app);
  void SetEvents(std::vector<Event> events) { events_ = std::move(events); }
  // Before frame tick `frame`: advances the fixed clock once per frame and
  // injects that frame's input. Returns true when it queued messages (the
  // loop then handles them before the tick).
  bool BeforeFrame(uint32_t frame, Application* app);
  // After the tick: captures (of the picture the tick presented).
  void AfterFrame(uint32_t frame);

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
  uint32_t advancedFrame_ = 0;
  uint32_t injectedFrame_ = 0;
  std::vector<std::string> captures_;
  bool keepingForCaptures_ = false;  // presented pictures kept for this frame's captures
  void WriteFrameTimes(uint32_t frame);
  int64_t lastThreadCpu_ = 0;
  int64_t lastProcessCpu_ = 0;
  int64_t lastWall_ = 0;
};
