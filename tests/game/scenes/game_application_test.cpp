// The game application's fixed values, its save target and its key.
#include <gtest/gtest.h>

#include "engine/app/FrameInfo.h"
#include "game/play/GameEnvironment.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/SceneGameEnvironment.h"

namespace {

struct CountingTarget : SaveTarget {
  bool SaveGame() override {
    ++saves;
    return true;
  }
  int saves = 0;
};

}  // namespace

TEST(GameApplication, NamesItsWindowAndInstanceAlikeWithVersion110AndIcon101) {
  GameApplication app;
  EXPECT_EQ(app.GetGameName(), "Tilvaran Vessara");
  EXPECT_EQ(app.GetMutexName(), "Tilvaran Vessara");
  EXPECT_EQ(app.GetVersion(), "1.1.0");
  EXPECT_EQ(app.GetTargetFps(), 60u);
  EXPECT_EQ(app.GetFpsInterval(), 2000u);
  EXPECT_EQ(app.GetIconId(), 101u);
  EXPECT_EQ(app.GetSaveTarget(), nullptr);
}

TEST(GameApplication, TheFullScreenKeyPostsOneToggleAndOtherKeysNothing) {
  GameApplication app;
  const int32_t key = app.GetFullscreenKey();
  app.OnKeyDown(key + 1);
  EXPECT_EQ(app.GetQueuedEventCount(), 0u);
  app.GetKeyListener().OnKeyDown(key);
  EXPECT_EQ(app.GetQueuedEventCount(), 1u);
  app.OnKeyDown(key);
  EXPECT_EQ(app.GetQueuedEventCount(), 2u);
}

TEST(GameApplication, OnlyTheTargetTheEnvironmentHandedOverLastSavesOnClose) {
  CountingTarget ended, running;
  SceneGameEnvironment env;
  GameApplication* app = new GameApplication();
  SetApplication(app);
  env.SetApplication(app);
  // One game registers and ends, the next one registers.
  env.SetSaveTarget(&ended);
  env.SetSaveTarget(nullptr);
  env.SetSaveTarget(&running);
  app->OnWindowDestroyed();
  EXPECT_EQ(ended.saves, 0);
  EXPECT_EQ(running.saves, 1);
  EXPECT_EQ(GetApplication(), nullptr);

  // A game that handed over none before the window closed is not saved.
  app = new GameApplication();
  SetApplication(app);
  env.SetApplication(app);
  env.SetSaveTarget(&running);
  env.SetSaveTarget(nullptr);
  app->OnWindowDestroyed();
  EXPECT_EQ(running.saves, 1);
  EXPECT_EQ(GetApplication(), nullptr);
  env.SetApplication(nullptr);
}

TEST(GameApplication, DestroyingTheWindowSavesTheRegisteredGameThenQuits) {
  CountingTarget target;
  GameApplication* app = new GameApplication();
  SetApplication(app);
  app->SetSaveTarget(&target);
  app->OnWindowDestroyed();
  EXPECT_EQ(target.saves, 1);
  EXPECT_EQ(GetApplication(), nullptr);

  // Without a save target the application only quits.
  app = new GameApplication();
  SetApplication(app);
  app->OnWindowDestroyed();
  EXPECT_EQ(target.saves, 1);
  EXPECT_EQ(GetApplication(), nullptr);
}
