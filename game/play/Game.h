// Game: the rules both game modes share. Selecting free tiles, matching and
// removing pairs, analysing the board after each move (tiles left, free
// tiles, possible pairs, a cleared board, a stack deadlock), hints, shuffles,
// taking moves back, the pointer highlight and the way back to the menu; and
// the mechanics of the modes' animations (the board build, the shuffle out and
// in) and their input handling. The game is a component that the play scene
// updates and draws every frame; it drives its mode's state machine and
// reaches its view only through GameViewInterface and game events.
//
// The game owns its GameInfo (board included) and holds one reference to its
// view. The tile lists hold references of their own, so no list ever points
// at a tile that left the board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/FrameInfo.h"
#include "engine/base/DynamicArray.h"
#include "engine/base/EventSource.h"
#include "engine/gui/Component.h"
#include "game/persist/GameInfo.h"
#include "game/play/GameEnvironment.h"
#include "game/play/GameViewInterface.h"
#include "game/play/StateMachine.h"
#include "game/play/Timer.h"

// The machine states and events both modes share (the numbers of their
// tables).
enum GameState : int32_t {
  GAMESTATE_IDLE = 0,
  GAMESTATE_PREPLAY = 1,
  GAMESTATE_PLAY = 2,
  GAMESTATE_SHOWPAUZE = 3,
  GAMESTATE_PAUZE = 4,
  GAMESTATE_HIDEPAUZE = 5,
  GAMESTATE_SHUFFLEOUT = 6,
  GAMESTATE_SHUFFLEIN = 7,
  GAMESTATE_SHOWDIALOG = 8,
  GAMESTATE_DIALOG = 9,
  GAMESTATE_HIDEDIALOG = 10,
  GAMESTATE_FINISHED = 11,
  GAMESTATE_EXIT = 12,
  GAMESTATE_NEXTLEVEL = 13,
  GAMESTATE_GAMEOVER = 14,
};

enum GameMachineEvent : int32_t {
  GAMEMACHINE_STARTGAME = 0,
  GAMEMACHINE_DONE = 1,
  GAMEMACHINE_PAUZE = 2,
  GAMEMACHINE_DIALOG = 3,
  GAMEMACHINE_TILESREMOVED = 4,
  GAMEMACHINE_SHUFFLE = 5,
  GAMEMACHINE_HINT = 6,
  GAMEMACHINE_UNDO = 7,
  GAMEMACHINE_EXIT = 8,
  GAMEMACHINE_TIMEOUT = 9,
  GAMEMACHINE_STACKDEADLOCK = 10,
};

// Fills a message text from the property files: each "%s" or "%d" takes the
// next argument (already text), "%%" is one '%', anything else stays as it
// is; missing arguments are empty. Unlike printf, no text can make it read
// arguments that are not there.
std::string FormatGameText(const std::string& format, const std::vector<std::string>& arguments);

class Game : public Component, public GameEventListener, public SaveTarget {
 public:
  // Takes the record (and its board); registers with the game event manager.
  explicit Game(GameInfo* info);
  ~Game() override;

  // The machine's per-frame handler, then the view's update; the view draws.
  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // It draws its view and nothing else itself.
  bool GetAppearance(Appearance& out) const override;
  Component* GetDrawnComponent(uint32_t index) const override;

  virtual void SetView(GameViewInterface* view);
  virtual GameViewInterface* GetView() const { return view_; }
  virtual void SetBoard(Layout* layout);
  virtual Layout* GetBoard() const { return info_->GetBoard(); }
  virtual void OnTileClicked(Tile* tile);
  virtual void Deselect(Tile* tile);
  virtual void DeselectAll();
  virtual void Select(Tile* tile);
  virtual void RemoveTileWithAnimation(Tile* tile, int32_t flash, int32_t dust);
  virtual void OnPairRemoved(Tile* a, Tile* b);
  virtual bool TilesMatch(const Tile* a, const Tile* b) const;
  virtual bool IsSelected(const Tile* tile) const;
  virtual bool IsSelectedKey(int32_t key) const;
  virtual void AnalyseBoard();
  virtual void CollectFreeTiles();
  virtual bool FindHintPair(Tile*& first, Tile*& second);
  virtual void Hint();
  virtual void Shuffle();
  virtual void RecordUndo(Tile* a, Tile* b);
  virtual void Undo();
  virtual void UpdateHover();
  // Analyses the board and shows its status; the modes then start their machine.
  virtual void Start();
  virtual void ExitToMenu(int32_t highScoreFlag);
  virtual void Deactivate();
  virtual void Activate();

  Timer* GetTimer() const { return timer_; }
  GameInfo* GetGameInfo() const { return info_; }
  StateMachineBase* GetMachine() const { return machine_; }
  int32_t GetState() const { return machine_ != nullptr ? machine_->GetCurrentState() : -1; }
  const DynamicArray<Tile*>& GetSelection() const { return selection_; }
  const DynamicArray<Tile*>& GetFreeTiles() const { return freeTiles_; }
  const DynamicArray<Tile*>& GetHintCandidates() const { return hintCandidates_; }
  const DynamicArray<Tile*>& GetBuildList() const { return buildList_; }
  int32_t GetHighScoreFlag() const { return highScoreFlag_; }

  // The input of the play screen (GameInputListener forwards the input
  // manager's calls here).
  virtual void OnChar(int32_t character);
  virtual void OnMouseMove(int32_t x, int32_t y);
  virtual void OnLeftButtonDown(int32_t x, int32_t y);
  virtual void OnLeftButtonUp(int32_t x, int32_t y);
  virtual void OnRightButtonUp(int32_t x, int32_t y);

  // Writes the save file of the game's player and mode with the whole
  // logical board (also during the build and shuffle animations). A failure
  // is reported (when asked) and the game goes on; returns whether it was
  // written.
  bool WriteGame(bool report = true);
  // Removes the save file of the game's player and mode: the game has ended
  // (cleared, lost, or left without saving) and the file would continue it.
  void DiscardSaveGame();
  // The same for a finished game, once its result is in the settings file:
  // while the file's last write failed, the save stays on disk until a
  // write succeeds (GameSettings::RemoveSaveOnceWritten).
  void RemoveFinishedSaveGame();
  // Before the result of a finished game is recorded: its save is noted as
  // finished, so that the write of the result records it too
  // (GameSettings::NoteFinishedSave).
  void NoteFinishedSaveGame();

 protected:
  void PostMachineEvent(int32_t event);
  void Play(const char* sound);
  // The keys of the play state; the Arcade game has no restart.
  virtual bool HandlesRestartKey() const { return true; }
  // The seconds played, stored in the record before it is written.
  virtual void StorePlayedSeconds() = 0;
  // Writes the record as a file that continues the game from where it
  // stands; false with *error filled on failure.
  virtual bool WriteRecord(std::string* error);
  // The player's choice in the leaving question: with save (kept in the
  // game when the file cannot be written: the notice tells why and leaving
  // again tries again) or without (the old save goes too).
  void LeaveGame(bool save);

  // Shared per-frame mechanics.
  void BuildStep(int32_t dust);
  void PlaceBatch(int32_t dust);
  void ShuffleOutStep();
  void ShuffleInStep();

  // Registers this game as the window-close save target, or clears it when
  // it is this game.
  void RegisterSaveTarget(bool on);

  GameInfo* info_;
  GameViewInterface* view_ = nullptr;
  CountedDynamicArray<Tile*> selection_;
  CountedDynamicArray<Tile*> freeTiles_;
  CountedDynamicArray<Tile*> hintCandidates_;
  CountedDynamicArray<Tile*> buildList_;
  StateMachineBase* machine_ = nullptr;  // owned by the mode
  Timer* timer_ = nullptr;               // one reference, taken by the mode
  int32_t previousPickX_ = -1;
  int32_t previousPickY_ = -1;
  int32_t previousPickLayer_ = -1;
  int32_t highScoreFlag_ = 0;
  int32_t getReadyPending_ = 1;
  float accumulator_ = 0.0f;
  float timeStep_ = 0.0f;  // of the frame being updated
  std::string message_;    // the text of the last message event
};
