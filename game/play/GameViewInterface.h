// GameViewInterface: what a running game asks of its play-screen view. The
// game calls these for everything visible; requests from the view's buttons
// and dialogs come back only as game events. The play screen's GameView
// implements it; the rules' tests use a recording view.
#pragma once

#include <cstdint>
#include <string>

class Component;
class GameInfo;
class Tile;

class GameViewInterface {
 public:
  virtual ~GameViewInterface() = default;

  // The view as a component: the game holds one reference to it and updates
  // and draws it every frame.
  virtual Component* GetViewComponent() = 0;

  // The selection highlight of a tile on or off.
  virtual void AddHintTile(Tile* tile) = 0;
  virtual void RemoveHintTile(Tile* tile) = 0;
  // The removal effect of a tile (taken off the board right after).
  virtual void ShowTileRemoval(Tile* tile, int32_t flash, int32_t dust) = 0;
  // The appearance effect of a tile placed on the board.
  virtual void ShowTileEffect(Tile* tile, float speed, int32_t dust) = 0;
  // The pointer highlight: a tile (free or not) or none.
  virtual void ShowTileCursor(Tile* tile, int32_t isFree) = 0;
  virtual void ShowBoardStatus(const GameInfo& info) = 0;
  // The board view's hit test at a screen position, top layer first; only
  // tiles that are not fully covered are hit, and none under a control the
  // view shows above the board (its buttons, its menu, a dialog).
  virtual Tile* HitTest(int32_t x, int32_t y) = 0;
  // The board view lays the board out again (a new level's board).
  virtual void RelayoutBoard() = 0;
  // The board view draws the board anew.
  virtual void SetBoardChanged() = 0;
  virtual void ShowStartLabel(const std::string& text) = 0;
  virtual void HideStartLabel() = 0;
  virtual void SetControlsEnabled(int32_t enabled) = 0;
  // Enables or disables the named button; false when the view has none.
  virtual bool SetButtonEnabled(const std::string& name, int32_t enabled) = 0;

  // Arcade only: the score label and the pop-ups.
  virtual void ShowScore(uint32_t score) { (void)score; }
  virtual void ShowPointsPopup(Tile* tile, int32_t points) { (void)tile, (void)points; }
  virtual void ShowComboPopup(int32_t points, int32_t multiplier) { (void)points, (void)multiplier; }
};
