// ArcadeGame: a sequence of levels, each a fresh deal played against a
// countdown. Every removed pair scores points times a combo multiplier that
// grows while pairs follow quickly, and adds the level's bonus time; a hint
// or a shuffle costs time; a cleared board leads to the next level; the game
// ends when the countdown reaches zero or a stack deadlock leaves one free
// tile, and the score enters the arcade high scores. There is no undo.
#pragma once

#include "game/play/Game.h"

class ArcadeGame : public Game {
 public:
  explicit ArcadeGame(ArcadeGameInfo* info);
  ~ArcadeGame() override;

  void Start() override;
  int32_t HandleGameEvent(const GameEvent* event) override;
  bool SaveGame() override;
  void OnPairRemoved(Tile* a, Tile* b) override;
  void Hint() override;
  void Shuffle() override;
  void RecordUndo(Tile* a, Tile* b) override;
  void Undo() override;

  virtual void AddScore(int32_t points);
  virtual void SetScore(uint32_t score);
  ArcadeGameInfo* GetInfo() const { return static_cast<ArcadeGameInfo*>(info_); }
  CountdownTimer* GetCountdown() const { return static_cast<CountdownTimer*>(timer_); }
  void AddTime(int32_t milliseconds);
  void SubtractTime(int32_t milliseconds);
  int32_t GetMultiplier() const { return multiplier_; }

 protected:
  void StorePlayedSeconds() override;
  bool WriteRecord(std::string* error) override;
  bool HandlesRestartKey() const override { return false; }

 private:
  void BuildFrame() { BuildStep(0); }
  void PlayFrame();
  void ShuffleOutFrame() { ShuffleOutStep(); }
  void ShuffleInFrame() { ShuffleInStep(); }
  // Draws the next level's layout (a new one for a random layout) and deals
  // it into nextBoard_.
  void PrepareNextLevel();
  void UpdateButton(const char* name, int32_t cost, int32_t remaining, int32_t& enabled);

  void TrIdlePreplay(int32_t from, int32_t to, int32_t event);
  void TrPreplayPlay(int32_t from, int32_t to, int32_t event);
  void TrShuffle(int32_t from, int32_t to, int32_t event);
  void TrCountdownStart(int32_t from, int32_t to, int32_t event);
  void TrCountdownStop(int32_t from, int32_t to, int32_t event);
  void TrHint(int32_t from, int32_t to, int32_t event);
  void TrPlayNextLevel(int32_t from, int32_t to, int32_t event);
  void TrNextLevelIdle(int32_t from, int32_t to, int32_t event);
  void TrPlayGameOver(int32_t from, int32_t to, int32_t event);
  void TrNothing(int32_t from, int32_t to, int32_t event);
  void TrPauzeHidePauze(int32_t from, int32_t to, int32_t event);
  void TrHidePauzePlay(int32_t from, int32_t to, int32_t event);
  void TrPlayExit(int32_t from, int32_t to, int32_t event);

  StateMachine<ArcadeGame>* arcadeMachine_;
  uint32_t lastPairTime_ = 0;
  bool chainStarted_ = false;  // a pair was removed in this level's play
  int32_t multiplier_ = 1;
  uint32_t lastTick_ = 0;
  int32_t hintCost_ = 0;
  int32_t shuffleCost_ = 0;
  int32_t hintButtonEnabled_ = 1;
  int32_t shuffleButtonEnabled_ = 1;
  // The first level's board as dealt, re-dealt when no fresh layout can be
  // had for the next level.
  Layout* firstDeal_ = nullptr;
  // From a cleared level to the next level's build: the next level's deal
  // (one reference) and layout name.
  Layout* nextBoard_ = nullptr;
  std::string nextLayoutName_;
};
