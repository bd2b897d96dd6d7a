// Dispatch order, removal by answer, and changes to the list during a walk.
#include "engine/base/EventSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A listener that records its calls in a shared log and runs an action.
class Probe : public GameEventListener {
 public:
  Probe(std::string* log, char name, int32_t answer = 0) : log_(log), name_(name), answer_(answer) {}
  int32_t HandleGameEvent(const GameEvent* event) override {
    *log_ += name_;
    if (event->type != 0) *log_ += std::to_string(event->type);
    if (action) action();
    return answer_;
  }
  std::function<void()> action;

 private:
  std::string* log_;
  char name_;
  int32_t answer_;
};

}  // namespace

TEST(EventSource, DispatchesInOrderAndDropsListenersThatAnswerNonZero) {
  std::string log;
  Probe a(&log, 'a'), b(&log, 'b', 1), c(&log, 'c');
  EventSource source;
  source.AddListener(&a);
  source.AddListener(&b);
  source.AddListener(&c);
  source.AddListener(&a);  // already present: one entry
  source.Dispatch(GameEvent());
  EXPECT_EQ(log, "abc");
  EXPECT_EQ(source.GetListenerCount(), 2u);
  log.clear();
  source.Dispatch(GameEvent());
  EXPECT_EQ(log, "ac");
  source.RemoveListener(&b);  // absent: nothing
  EXPECT_EQ(source.GetListenerCount(), 2u);
  source.RemoveAllListeners();
  log.clear();
  source.Dispatch(GameEvent());  // no listeners
  EXPECT_EQ(log, "");
}

TEST(EventSource, RemovingItselfDuringTheWalkSkipsTheNextListener) {
  std::string log;
  Probe a(&log, 'a'), b(&log, 'b'), c(&log, 'c');
  EventSource source;
  b.action = [&] { source.RemoveListener(&b); };
  source.AddListener(&a);
  source.AddListener(&b);
  source.AddListener(&c);
  source.Dispatch(GameEvent());
  EXPECT_EQ(log, "ab");  // c moved into b's place and was skipped
  log.clear();
  source.Dispatch(GameEvent());
  EXPECT_EQ(log, "ac");
}

TEST(EventSource, AddedListenersAreCalledInTheSameWalkAndNestingCompletes) {
  std::string log;
  Probe a(&log, 'a'), b(&log, 'b'), late(&log, 'z');
  EventSource source;
  bool nested = false;
  a.action = [&] {
    source.AddListener(&late);
    if (!nested) {
      nested = true;
      GameEvent inner;
      inner.type = 2;
      source.Dispatch(inner);
    }
  };
  source.AddListener(&a);
  source.AddListener(&b);
  GameEvent outer;
  outer.type = 1;
  source.Dispatch(outer);
  EXPECT_EQ(log, "a1a2b2z2b1z1");
}

TEST(EventSource, AnAnsweringListenerThatAlsoRemovedOthersDropsOnlyItself) {
  std::string log;
  Probe a(&log, 'a'), b(&log, 'b', 1), c(&log, 'c'), d(&log, 'd');
  EventSource source;
  b.action = [&] { source.RemoveListener(&a); };  // shifts b to index 0
  source.AddListener(&a);
  source.AddListener(&b);
  source.AddListener(&c);
  source.AddListener(&d);
  source.Dispatch(GameEvent());
  EXPECT_TRUE(source.HasListener(&c));
  EXPECT_TRUE(source.HasListener(&d));
  EXPECT_FALSE(source.HasListener(&b));
  EXPECT_EQ(source.GetListenerCount(), 2u);
  EXPECT_EQ(log, "abd");  // two removals before the place: c is skipped once, not dropped
}

TEST(EventSource, DefaultListenerStaysAndNullIsIgnored) {
  GameEventListener plain;
  EventSource source;
  source.AddListener(&plain);
  source.AddListener(nullptr);
  source.Dispatch(GameEvent());
  EXPECT_EQ(source.GetListenerCount(), 1u);
  source.Clear();
  EXPECT_EQ(source.GetListenerCount(), 1u);
}
