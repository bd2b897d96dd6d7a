// ClassicGameView: the Classic play screen: the clock, the pairs counter with
// its caption, the button bar (menu, hint, shuffle, undo) and the game menu;
// after every board analysis it refreshes the counter and the buttons and
// shows the no-moves messages.
#pragma once

#include "game/views/GameView.h"

class Timer;

class ClassicGameView : public GameView {
 public:
  explicit ClassicGameView(Timer& clock);

  void BuildGui(const GameInfo& info) override;
  void ShowBoardStatus(const GameInfo& info) override;
};
