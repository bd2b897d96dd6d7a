// The event source's listener list and its in-order dispatch.
#include "engine/base/EventSource.h"

int32_t GameEventListener::HandleGameEvent(const GameEvent* /*event*/) { return 0; }

EventSource::EventSource() : listeners_(10, 0), records_(10, 0), moreRecords_(10, 0) {}

EventSource::~EventSource() { Clear(); }

void EventSource::Clear() {
  records_.DeleteAllElements();
  moreRecords_.DeleteAllElements();
}

void EventSource::AddListener(GameEventListener* listener) {
  if (listener == nullptr) return;
  if (!listeners_.Contains(listener)) listeners_.AddElement(listener);
}

void EventSource::RemoveListener(GameEventListener* listener) {
  listeners_.RemoveElement(listener);
}

void EventSource::RemoveAllListeners() { listeners_.RemoveAllElements(); }

void EventSource::Dispatch(const GameEvent* record) {
  for (uint32_t i = 0; i < listeners_.Size(); ++i) {
    GameEventListener* listener = listeners_.ElementAt(i);
    if (listener->HandleGameEvent(record) == 0) continue;
    // Drop the listener that answered. When the handler already changed the
    // list, find it by identity, so that no other listener is dropped in its
    // place.
    if (i < listeners_.Size() && listeners_.ElementAt(i) == listener) {
      listeners_.RemoveElementAt(i);
      --i;
    } else {
      int32_t at = listeners_.IndexOf(listener);
      if (at < 0) continue;
      listeners_.RemoveElementAt(static_cast<uint32_t>(at));
      if (static_cast<uint32_t>(at) <= i) --i;
    }
  }
}
