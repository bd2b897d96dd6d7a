// EventSource: a synchronous broadcaster of GameEvent records. Dispatch hands
// one record to every listener, in the order in which they were added, before
// it returns; a listener that answers non-zero is dropped from the list (never
// deleted). The walk goes by index over the live list and reads the count
// again at every step, so a listener added during a walk is called in the same
// walk, and one that removes a listener at or before the current place makes
// the walk skip the listener that moves into that place. Nested dispatches run
// to their end before the outer one goes on. Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/DynamicArray.h"

// The record passed to listeners: a type, the posting object and three
// argument words (a flag, or a pointer to a text owned by the poster). The
// engine reads none of them.
struct GameEvent {
  int32_t type = 0;
  void* sender = nullptr;
  intptr_t arg1 = 0;
  intptr_t arg2 = 0;
  intptr_t arg3 = 0;
};

class GameEventListener {
 public:
  virtual ~GameEventListener() = default;
  // Non-zero asks to be removed from the source that delivered the record.
  virtual int32_t HandleGameEvent(const GameEvent* event);
};

class EventSource {
 public:
  EventSource();
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;
  // Clears the record lists; never deletes listeners.
  virtual ~EventSource();

  // Empties the two record lists (nothing in the engine fills them); the
  // listener list is untouched.
  virtual void Clear();
  // Appends listener unless it is already in the list.
  virtual void AddListener(GameEventListener* listener);
  // Removes its first occurrence; nothing when absent.
  virtual void RemoveListener(GameEventListener* listener);
  virtual void RemoveAllListeners();
  // Hands record to every listener; the record stays the caller's.
  virtual void Dispatch(const GameEvent* record);
  void Dispatch(const GameEvent& record) { Dispatch(&record); }

  uint32_t GetListenerCount() const { return listeners_.Size(); }
  bool HasListener(GameEventListener* listener) const { return listeners_.Contains(listener); }

 private:
  DynamicArray<GameEventListener*> listeners_;
  OwningDynamicArray<GameEvent*> records_;
  OwningDynamicArray<GameEvent*> moreRecords_;
};
