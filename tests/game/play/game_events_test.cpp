// The game event manager: synchronous, ordered, nested dispatch.
#include "game/play/GameEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

struct Listener : GameEventListener {
  explicit Listener(std::string name) : name(std::move(name)) {}
  int32_t HandleGameEvent(const GameEvent* event) override {
    g_log.push_back(name + ":" + std::to_string(event->type));
    if (name == "game" && event->type == GAMEEVENT_HINT_REQUEST) {
      PostGameEvent(GAMEEVENT_STATUS_CHANGED, this);
    }
    return 0;
  }
  std::string name;
};

}  // namespace

TEST(GameEvents, NestedPostsRunBeforeTheOuterDispatchGoesOn) {
  g_log.clear();
  Listener game("game"), view("view");
  GameEventManager* manager = GetGameEventManager();
  manager->AddListener(&game);
  manager->AddListener(&view);
  manager->AddListener(&game);  // once only
  PostGameEvent(GAMEEVENT_HINT_REQUEST, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"game:7", "game:27", "view:27", "view:7"}));
  manager->RemoveListener(&game);
  manager->RemoveListener(&view);
  g_log.clear();
  PostGameEvent(GAMEEVENT_PAUSE_ENDED, nullptr);  // nobody listens: nothing happens
  EXPECT_TRUE(g_log.empty());
}
