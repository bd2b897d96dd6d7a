// GameHarness: runs the real game application end to end in a forked child
// (real entry, SDL's dummy video and audio drivers, fixed time steps) over a
// temporary run folder that links the built content set, and lets a test
// play it as a player would: a list of steps runs once per frame before the
// frame tick, reads what is on the screen (scene, components, the running
// game's board) and sends mouse and key input at screen positions only.
//
// The child writes what it saw to "report.txt" in the run folder; the parent
// reads it back with the files the game wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Application;
class Component;
class Game;
class Tile;

namespace e2e {

// A temporary run folder: every entry of the built run folder linked in,
// its own registry store and config folder, and its own player folder
// ("data/tilvaran", the program's $XDG_DATA_HOME/tilvaran). Removed again at
// destruction.
class RunFolder {
 public:
  RunFolder();
  ~RunFolder();
  const std::string& Path() const { return path_; }
  std::string PlayerFolder() const { return path_ + "/data/tilvaran"; }
  // A file by its name in the game: the player's files ("tilvaran.cfg...",
  // "savegames/...", "game.log", "ads/...") in the player folder, every other
  // name in the run folder.
  std::string File(const std::string& name) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Writes a file (folders made as needed) / removes a file, link or folder.
  void Write(const std::string& name, const std::string& bytes) const;
  void Remove(const std::string& name) const;

 private:
  std::string path_;
};

class Player;
// One step: called once per frame until it returns true.
using Step = std::function<bool(Player&)>;

// What a step can see and do.
class Player {
 public:
  Application* App() const;
  uint32_t Frame() const { return frame_; }
  std::string SceneName() const;
  // The named component below the current scene (null when none).
  Component* Find(const std::string& name) const;
  // The running game of the play scene, or null.
  Game* RunningGame() const;
  // Screen position of a tile's face centre (from the board view).
  bool TileScreenPosition(Tile* tile, int32_t& x, int32_t& y) const;
  // The first pair of free matching tiles, or false.
  bool FindFreePair(Tile*& a, Tile*& b) const;

  // Input of this frame.
  void Move(int32_t x, int32_t y);
  void Down(int32_t x, int32_t y);
  void Up(int32_t x, int32_t y);
  void Key(uint32_t virtualKey);
  void Char(char c);
  void Close();

  // Report lines (the parent checks them).
  void Note(const std::string& line);
  void Fail(const std::string& line);

  // Internal: the harness.
  void SetFrame(uint32_t frame) { frame_ = frame; }
  std::vector<std::string>& Lines() { return lines_; }
  int32_t failures = 0;

 private:
  uint32_t frame_ = 0;
  std::vector<std::string> lines_;
  // The solver's remaining moves (tiles stay alive on the board they came from).
  mutable std::vector<std::pair<Tile*, Tile*>> plan_;
};

// Runs the game in a child over the folder with the steps; when every step
// is done the window is closed (again every 100 frames while it stays), and
// after frameLimit frames the run fails. Returns the child's exit status
// (-1 when it had to be killed: no frame ended for kHangSeconds, a hang; a
// slow or busy machine only takes longer).
constexpr int kHangSeconds = 300;
int RunGame(const RunFolder& folder, std::vector<Step> steps, uint32_t frameLimit = 20000);

// Step helpers.
// Waits until cond holds (fails after maxFrames).
Step WaitUntil(const std::string& what, std::function<bool(Player&)> cond,
               uint32_t maxFrames = 3000);
Step WaitFrames(uint32_t frames);
Step WaitForScene(const std::string& scene, uint32_t maxFrames = 3000);
// Move, press and release at a point over three frames.
Step ClickAt(int32_t x, int32_t y);
// The same at the centre of a named component (fails when missing).
Step ClickOn(const std::string& name, uint32_t maxFrames = 600);
// The same for the component with that ID (the game view's buttons).
Step ClickOnId(int32_t id, uint32_t maxFrames = 600);
Step Do(std::function<void(Player&)> action);
// Writes the report and ends the child with the signal at once (SIGKILL: no
// handler, nothing saved); a catchable signal is only sent, and the steps go
// on while the program handles it.
Step SendSignal(int signal);
// Runs the steps one after the other as one step, each from the frame after
// the one before it ended, as the harness runs a list.
Step InOrder(std::vector<Step> steps);
// Captures what the previous frame presented as "captures/<name>.png" of the
// run folder (the game itself runs in its player folder).
Step Capture(const RunFolder& folder, const std::string& name);
// With TILVARAN_KEEP_CAPTURES=DIR set, copies the run's captures there, each
// name led by prefix.
void KeepCaptures(const RunFolder& folder, const std::string& prefix = "");

}  // namespace e2e

namespace e2e {

// Clicks free matching pairs of the running game, one pair after the other,
// until `pairs` pairs are gone (0: until the board is empty) or the game
// leaves its play state. Fails when no pair is found or a click misses.
Step PlayPairs(uint32_t pairs = 0, uint32_t maxFrames = 20000);
// Waits until the running game is in that machine state.
Step WaitForGameState(int32_t state, uint32_t maxFrames = 3000);

}  // namespace e2e
