// PlayBackground: the play screen's background picture. In a frame where
// the running game's board will only copy its back buffer over a part of
// the screen, the picture is not drawn there first: the board covers those
// pixels whole, and the frame shows the same pixels for one copy less. Nor
// is it drawn where the view's controls will be drawn through their plates
// (game/views/HudPlate.h), which hold the picture beneath them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/gui/Image.h"

class Game;
class GameView;

// Cuts a rectangle into pieces that cover it less some holes: runs of rows
// between the holes' top and bottom edges, each cut between the holes that
// cross it, pieces of one span in adjacent runs joined. Its lists are kept
// from one cut to the next.
class RectangleCut {
 public:
  void Cut(const Rect& whole, const std::vector<Rect>& holes);
  const std::vector<Rect>& Pieces() const { return pieces_; }

 private:
  std::vector<Rect> pieces_;
  std::vector<int64_t> edges_;
  std::vector<std::pair<int64_t, int64_t>> spans_;
};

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
  std::vector<Rect> holes_;  // what the background leaves out this frame
  RectangleCut cut_;         // and what it draws
};
