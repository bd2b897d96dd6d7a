// The games' bot: plays a running game through its own operations as the
// view would post them (clicks on free matching pairs, now and then through a
// hint, undo when the mode has it, shuffles when no pair is left), one move a
// call, with frames on the platform's fixed-step clock.
#pragma once

#include <utility>
#include <vector>

#include "engine/base/Random.h"
#include "game/board/CountedRef.h"
#include "game/board/Layout.h"
#include "game/play/Game.h"
#include "game/play/GameEvents.h"
#include "platform/Timer.h"

// Positions and faces of the tiles on a board, in iteration order.
inline std::vector<int32_t> BoardContents(const Layout& board) {
  std::vector<int32_t> contents;
  TileIterator it(board);
  while (it.HasNext()) {
    const Tile* t = it.Next();
    contents.push_back(t->GetKey());
    contents.push_back(t->GetFace());
  }
  return contents;
}

// One frame of ms milliseconds.
inline void BotFrame(Game& game, uint32_t ms = 16) {
  platform::AdvanceFixedClock(ms);
  FrameInfo frame;
  frame.elapsedMilliseconds = ms;
  frame.timeStep = static_cast<float>(ms) * 0.001f;
  game.Update(nullptr, frame);
}

// Frames until the game's machine is in the state; false after maxFrames.
inline bool BotRunUntil(Game& game, int32_t state, int maxFrames = 5000) {
  for (int i = 0; i < maxFrames && game.GetState() != state; ++i) BotFrame(game);
  return game.GetState() == state;
}

// One move in Play: a matching free pair (one time in ten through a hint),
// else undo (when allowed) or a shuffle played out to Play again. Returns
// false when it cannot move at all. `sender` stands for the view.
inline bool BotMove(Game& game, void* sender, Random& random, bool canUndo) {
  const DynamicArray<Tile*>& free = game.GetFreeTiles();
  std::vector<std::pair<Tile*, Tile*>> pairs;
  for (uint32_t i = 0; i < free.Size(); ++i) {
    for (uint32_t j = i + 1; j < free.Size(); ++j) {
      if (game.TilesMatch(free.ElementAt(i), free.ElementAt(j))) {
        pairs.push_back({free.ElementAt(i), free.ElementAt(j)});
      }
    }
  }
  bool deadlock = free.Size() < 2;
  if (!pairs.empty() && !deadlock) {
    if (random.NextInt(10) == 0) {
      PostGameEvent(GAMEEVENT_HINT_REQUEST, sender);
      if (game.GetSelection().Size() == 2) {
        game.OnTileClicked(game.GetSelection().ElementAt(1));
        return true;
      }
    }
    auto pair = pairs[static_cast<size_t>(random.NextInt(static_cast<int32_t>(pairs.size())))];
    // Held as a player's pointer would be: the first click can take both
    // tiles off (with a tile still selected) and release them.
    CountedRef<Tile> first(pair.first), second(pair.second);
    game.OnTileClicked(first.get());
    game.OnTileClicked(second.get());
    return true;
  }
  if (canUndo && game.GetGameInfo()->undoList.Size() != 0 && (deadlock || random.NextInt(3) != 0)) {
    int undos = 1 + random.NextInt(3);
    for (int u = 0; u < undos; ++u) PostGameEvent(GAMEEVENT_UNDO_REQUEST, sender);
    return true;
  }
  if (deadlock) return false;
  PostGameEvent(GAMEEVENT_SHUFFLE_REQUEST, sender);
  return BotRunUntil(game, GAMESTATE_PLAY);
}
