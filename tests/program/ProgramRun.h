// Helpers of the program-run tests: a temporary run folder over the built
// content in which the real program (build/<type>/run/tilvaran) runs as a
// child process, headless on SDL's dummy drivers or on an X display, with the
// fixed frame step and scripted input; the pictures it captures and how they
// compare; the scripts; a player's settings file; waits on a running game.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/ImageDecoder.h"

namespace program_run {

// How long a run may go without ending, or a wait for what it shows: long
// enough that only a hang trips it, whatever the machine's speed and load
// (the runs take fixed frame steps and are bounded by their scripts).
constexpr int kHangSeconds = 600;

std::string BuiltRunFolder();

std::string ReadFile(const std::string& path);

// A run folder of links to the built content, a player folder
// ($XDG_DATA_HOME/tilvaran), a config folder for the registry store and a
// folder for the captures; removed at the end.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  std::string Run() const { return root_ + "/run"; }
  std::string Captures() const { return root_ + "/captures"; }
  std::string Config() const { return root_ + "/config"; }
  std::string Player() const { return root_ + "/data/tilvaran"; }
  std::string Runtime() const { return root_ + "/runtime"; }

  // Runs the program on the script; the exit status, or -1 when it had to be
  // killed after the time limit. stderr goes to "stderr.txt". Without a
  // display the program is started as from a terminal outside any desktop:
  // no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER.
  int Start(const std::string& scriptPath, int timeoutSeconds = kHangSeconds, bool honourModes = false,
            bool noDisplay = false) const {
    return Wait(Spawn(scriptPath, honourModes, noDisplay), timeoutSeconds * 1000);
  }

  // Starts the program on the script and returns its process id; stderr goes
  // to `errorsName` in the folder. With an X display (":N") the program runs
  // on it in place of SDL's dummy video driver.
  pid_t Spawn(const std::string& scriptPath, bool honourModes = false, bool noDisplay = false,
              const std::string& xDisplay = "",
              const std::string& errorsName = "stderr.txt") const;

  // The exit status of a spawned run (1000 + the signal that ended it), or -1
  // when it had to be killed after the time limit; with peakKb, the run's
  // peak resident memory.
  static int Wait(pid_t pid, int timeoutMs, long* peakKb = nullptr);

  std::string Errors(const std::string& name = "stderr.txt") const {
    return ReadFile(root_ + "/" + name);
  }

 private:
  std::string root_;
};

// The capture NAME.png of a run.
platform::DecodedImage Capture(const ProgramFolder& folder, const std::string& name);

// Whether two pixels differ clearly (more than a 16-bit picture's rounding).
bool PixelsDiffer(uint32_t a, uint32_t b);

// Share of pixels that differ clearly between two pictures of one size.
double DifferentShare(const platform::DecodedImage& a, const platform::DecodedImage& b);

// Share of pixels that are (almost) one colour: a blank or failed picture.
double LargestColourShare(const platform::DecodedImage& image);

std::string SourceDir();

std::string ScreenshotScript();
std::string DataScript(const std::string& name);

// A settings file with one current player.
void WritePlayer(const std::string& path, const std::string& name = "Mira");

// The registry store of a run folder: the game starts in a window or in full
// screen, and F11 into full screen shows no hint first.
void StartInMode(const ProgramFolder& folder, bool fullscreen);

// Waits until the file exists while the process runs; false when it ended
// first or the time ran out.
bool WaitForFile(const std::string& path, pid_t pid, int seconds);

// The game's window on the X display, found by the process that made it.
std::string GameWindow(const std::string& display, pid_t pid);

}  // namespace program_run
