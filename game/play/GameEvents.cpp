// The process-wide game event manager.
#include "game/play/GameEvents.h"

GameEventManager::~GameEventManager() = default;

GameEventManager* GetGameEventManager() {
  static GameEventManager manager;
  return &manager;
}

void PostGameEvent(int32_t type, void* sender, intptr_t argument) {
  GameEvent event;
  event.type = type;
  event.sender = sender;
  event.arg2 = argument;
  GetGameEventManager()->Dispatch(event);
}
