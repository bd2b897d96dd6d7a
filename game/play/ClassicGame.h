// ClassicGame: one dealt layout cleared against a clock that counts up. A hint
// or a shuffle adds its time penalty, removed pairs can be taken back one by
// one, the game can be restarted from its deal, and a cleared board enters the
// time into the layout's classic high scores. Its machine "CLASSICGAME"
// sequences the board build, play, shuffles, dialogs and the end.
#pragma once

#include "game/play/Game.h"

class ClassicGame : public Game {
 public:
  // Takes the record; the clock is stopped at 0, the machine in Idle.
  explicit ClassicGame(ClassicGameInfo* info);
  ~ClassicGame() override;

  // Game::Start, then StartGame: the board build begins.
  void Start() override;
  int32_t HandleGameEvent(const GameEvent* event) override;
  // The record's save file (the window-close save target too).
  bool SaveGame() override;

  ClassicGameInfo* GetInfo() const { return static_cast<ClassicGameInfo*>(info_); }
  Timer* GetClock() const { return timer_; }
  // The same deal again, from the initial tiles; the machine is not touched.
  virtual void RestartGame();

 protected:
  void StorePlayedSeconds() override;
  // Adds a penalty to the clock, which stops at the longest a save holds.
  void AddPenalty(int32_t seconds);

 private:
  void BuildFrame() { BuildStep(0); }
  void ShuffleOutFrame() { ShuffleOutStep(); }
  void ShuffleInFrame() { ShuffleInStep(); }

  void TrIdlePreplay(int32_t from, int32_t to, int32_t event);
  void TrPreplayPlay(int32_t from, int32_t to, int32_t event);
  void TrShuffle(int32_t from, int32_t to, int32_t event);
  void TrHint(int32_t from, int32_t to, int32_t event);
  void TrUndo(int32_t from, int32_t to, int32_t event);
  void TrNothing(int32_t from, int32_t to, int32_t event);
  void TrClockStart(int32_t from, int32_t to, int32_t event);
  void TrHidePauzePlay(int32_t from, int32_t to, int32_t event);
  void TrClockStop(int32_t from, int32_t to, int32_t event);
  void TrPlayFinished(int32_t from, int32_t to, int32_t event);
  void TrPlayExit(int32_t from, int32_t to, int32_t event);

  StateMachine<ClassicGame>* classicMachine_;
};

// "h:mm:ss" from one hour on, else "m:ss".
std::string FormatClassicTime(uint32_t milliseconds);
