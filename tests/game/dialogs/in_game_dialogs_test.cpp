// The play screen's dialogs with the real data set: the game's dialog
// factory opens the stop-game question over a Classic view; its cancel
// button brings the board back, its yes button ends the game with saving.
#include <gtest/gtest.h>

#include <vector>

#include "DialogFixtures.h"
#include "engine/base/EventSource.h"
#include "game/persist/GameInfo.h"
#include "game/play/GameEvents.h"
#include "game/play/Timer.h"
#include "game/views/ClassicGameView.h"
#include "game/views/GameViewDialogs.h"

namespace {

struct Recorder : GameEventListener {
  std::vector<int32_t> types;
  std::vector<intptr_t> args;
  int32_t HandleGameEvent(const GameEvent* e) override {
    types.push_back(e->type);
    args.push_back(e->arg2);
    return 0;
  }
  bool Heard(int32_t type, intptr_t arg = 0) const {
    for (size_t i = 0; i < types.size(); ++i) {
      if (types[i] == type && args[i] == arg) return true;
    }
    return false;
  }
};

}  // namespace

TEST(InGameDialogs, StopGameQuestionCancelAndYes) {
  if (!dialog_test::LoadContent()) GTEST_SKIP() << "no run folder";
  GameDialogs dialogs;
  SetGameViewDialogs(&dialogs);
  Recorder recorder;
  GetGameEventManager()->AddListener(&recorder);
  auto* stage = new dialog_test::Stage();
  stage->AddRef();
  Timer& clock = *new Timer();
  clock.AddRef();
  auto* view = new ClassicGameView(clock);
  ClassicGameInfo info;
  view->BuildGui(info);
  stage->AddChild(view);

  PostGameEvent(GAMEEVENT_QUIT_REQUEST, nullptr);
  stage->Settle();
  ASSERT_NE(dynamic_cast<Dialog*>(FindComponentByName(view, "STOPGAME_DIALOG")), nullptr);
  EXPECT_TRUE(recorder.Heard(GAMEEVENT_DIALOG_OPENED));
  ASSERT_TRUE(stage->Click("BUTTON_CANCEL"));
  stage->Settle();
  EXPECT_TRUE(recorder.Heard(GAMEEVENT_DIALOG_CLOSED));
  EXPECT_FALSE(recorder.Heard(GAMEEVENT_EXIT_GAME, 0));
  stage->Step(2);
  EXPECT_EQ(FindComponentByName(view, "STOPGAME_DIALOG"), nullptr);

  recorder.types.clear();
  recorder.args.clear();
  PostGameEvent(GAMEEVENT_QUIT_REQUEST, nullptr);
  stage->Settle();
  ASSERT_TRUE(stage->Click("BUTTON_YES"));
  stage->Settle();
  EXPECT_TRUE(recorder.Heard(GAMEEVENT_EXIT_GAME, 1));

  stage->RemoveChild(view);
  GetGameEventManager()->RemoveListener(&recorder);
  SetGameViewDialogs(nullptr);
  stage->Release();
  clock.Release();
}
