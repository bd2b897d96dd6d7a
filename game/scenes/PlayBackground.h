// PlayBackground: the play screen's background picture. In a frame where
// the running game's board will only copy its back buffer over a part of
// the screen, the picture is not drawn there first: the board covers those
// pixels whole, and the frame shows the same pixels for one copy less.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/gui/Image.h"

class Game;
class GameView;

class PlayBackground : public Image {
 public:
  // Holds references to the game and to its view.
  PlayBackground(Graphic* picture, Game* game, GameView* view);
  ~PlayBackground() override;

  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;

 private:
  // The part of the target the game's board will cover in this frame: the
  // game this picture's next sibling and drawn, this view drawn and its
  // board only copying its buffer.
  bool BoardCovers(Graphic* target, Rect& covered) const;

  Game* game_;
  GameView* view_;
};
