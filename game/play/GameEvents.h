// Game events: the records the running game and its play-screen view send
// each other through the one process-wide GameEventManager. Posting hands the
// record to every listener at once, in registration order (the game is made
// before its view, so it sees each event first); a handler may post further
// events, which run to their end inside the outer dispatch.
#pragma once

#include <cstdint>

#include "engine/base/EventSource.h"

enum GameEventType : int32_t {
  GAMEEVENT_EXIT_GAME = 2,              // arg2: 1 = save the game first
  GAMEEVENT_PAUSE_REQUEST = 3,
  GAMEEVENT_GAME_OVER_MESSAGE = 4,      // arg2: const char* message
  GAMEEVENT_SHOW_BOARD = 5,
  GAMEEVENT_HIDE_BOARD = 6,
  GAMEEVENT_HINT_REQUEST = 7,
  GAMEEVENT_UNDO_REQUEST = 8,
  GAMEEVENT_SHUFFLE_REQUEST = 9,
  GAMEEVENT_PAUSE_ENDED = 15,
  GAMEEVENT_VIEW_DONE = 16,
  GAMEEVENT_CONTROLS_ON = 17,
  GAMEEVENT_CONTROLS_OFF = 18,
  GAMEEVENT_QUIT_REQUEST = 22,
  GAMEEVENT_DIALOG_OPENED = 23,
  GAMEEVENT_DIALOG_CLOSED = 24,
  GAMEEVENT_NEW_GAME_REQUEST = 25,
  GAMEEVENT_STATUS_CHANGED = 27,
  GAMEEVENT_ARCADE_START_MESSAGE = 28,
  GAMEEVENT_CLASSIC_FINISHED = 29,      // arg2: const char* message
  GAMEEVENT_ARCADE_LEVEL_CLEARED = 30,  // arg2: const char* message
  GAMEEVENT_RESTART_REQUEST = 32,
  GAMEEVENT_RESTART_GAME = 33,
  GAMEEVENT_SAVE_FAILED = 34,           // leaving with save could not write the file
};

class GameEventManager : public EventSource {
 public:
  GameEventManager() = default;
  ~GameEventManager() override;
};

// The one manager, created on first use, destroyed at process exit.
GameEventManager* GetGameEventManager();

// Posts a record of the type with the sender and second argument.
void PostGameEvent(int32_t type, void* sender, intptr_t argument = 0);
