// The frame tick on the fake clock: pacing, the time step, statistics,
// clock wrap, events, scene switches and application states.
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "engine/app/Entry.h"
#include "platform/CommandLine.h"
#include "platform/Timer.h"
#include "platform/Window.h"

using namespace platform;

namespace {

class FrameTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new TestApplication();
    SetApplication(app);
  }
  // One frame whose work (before the tick) took `work` milliseconds.
  void Frame(uint32_t work) {
    fx.fake->now += work;
    fx.fake->sleeps.clear();
    fx.fake->timerCalls.clear();
    app->FrameTick();
  }
  // Declared first: the fixture deletes the application, whose scenes write here.
  std::vector<std::string> log;
  AppFixture fx;
  TestApplication* app = nullptr;
};

TEST_F(FrameTickTest, PacesToTheFramePeriodAndCapsTheStep) {
  fx.fake->now = 1000;
  app->ResetFrameTiming();
  EXPECT_EQ(app->GetFramePeriod(), 16u);
  Frame(5);
  EXPECT_EQ(fx.fake->timerCalls, (std::vector<std::string>{"begin 1", "end 1", "sleep 11"}));
  EXPECT_EQ(app->GetFrameInfo().elapsedMilliseconds, 16u);
  Frame(40);
  EXPECT_EQ(fx.fake->sleeps, (std::vector<uint32_t>{0}));
  EXPECT_EQ(app->GetFrameInfo().elapsedMilliseconds, 40u);
  Frame(3000);
  EXPECT_EQ(app->GetFrameInfo().elapsedMilliseconds, 100u);
  EXPECT_FLOAT_EQ(app->GetFrameInfo().timeStep, 0.1f);
  EXPECT_EQ(app->GetFrameCounter(), 3u);
}

TEST_F(FrameTickTest, StatisticsOnlyAtTheFirstFramePastTheInterval) {
  fx.fake->now = 0x10000;
  app->ResetFrameTiming();
  uint32_t spent = 0;
  while (spent + 16 <= 2000) {
    Frame(16);
    spent += 16;
    ASSERT_FLOAT_EQ(app->GetFrameInfo().frameRate, 0.0f) << spent;
  }
  // 125 frames reach exactly 2000 ms, which is not yet past the interval.
  EXPECT_EQ(spent, 2000u);
  Frame(16);
  EXPECT_GT(app->GetFrameInfo().frameRate, 55.0f);
  EXPECT_LT(app->GetFrameInfo().frameRate, 65.0f);
  EXPECT_EQ(app->GetFramesInInterval(), 0u);
  EXPECT_EQ(app->GetIdleTime(), 0u);
}

TEST_F(FrameTickTest, ClockWrapsPastZero) {
  fx.fake->now = 0xFFFFFFF8u;
  app->ResetFrameTiming();
  Frame(5);  // now wraps to 0xFFFFFFFD, 11 ms sleep carries it past 0
  EXPECT_EQ(fx.fake->sleeps, (std::vector<uint32_t>{11}));
  EXPECT_EQ(app->GetFrameInfo().elapsedMilliseconds, 16u);
  Frame(20);
  EXPECT_EQ(app->GetFrameInfo().elapsedMilliseconds, 20u);
  EXPECT_EQ(fx.fake->sleeps, (std::vector<uint32_t>{0}));
}

TEST_F(FrameTickTest, ZeroTargetRateIsGuarded) {
  app->SetTargetFps(0);
  EXPECT_EQ(app->GetFramePeriod(), 1000u);
  app->SetTargetFps(60);
  EXPECT_EQ(app->GetFramePeriod(), 16u);
  EXPECT_GE(app->GetAverageFps(), 0.0f);
}

TEST_F(FrameTickTest, EventsPostedWhileDrainingAreHandledInTheSameFrame) {
  RecordingScene* scene = new RecordingScene(app, "SCENE_A", &log);
  app->AddScene(scene);
  app->SetScene(scene);
  app->PostEvent(new AppEvent(APP_EVENT_LOADING_PROGRESS, 1, 2));
  app->SetAppState(APP_STATE_ACTIVE);
  app->SetAppState(APP_STATE_MINIMIZED);
  app->SetAppState(APP_STATE_ACTIVE);
  log.clear();
  app->FrameTick();
  EXPECT_EQ(log, (std::vector<std::string>{"SCENE_A event 1000003", "SCENE_A event 1000001",
                                           "SCENE_A event 2000002", "SCENE_A event 1000002",
                                           "SCENE_A update", "SCENE_A draw"}));
  EXPECT_EQ(app->GetQueuedEventCount(), 0u);
}

TEST_F(FrameTickTest, ScenesSwitchAtTheEndOfTheFrame) {
  RecordingScene* a = new RecordingScene(app, "SCENE_A", &log);
  RecordingScene* b = new RecordingScene(app, "SCENE_B", &log);
  RecordingScene* twin = new RecordingScene(app, "SCENE_A", &log);
  app->AddScene(a);
  app->AddScene(b);
  app->AddScene(twin);
  EXPECT_EQ(app->FindScene("SCENE_A"), a);
  EXPECT_EQ(app->FindScene("scene_a"), nullptr);
  app->SetSceneByName("SCENE_A");
  app->SetAppState(APP_STATE_ACTIVE);
  a->next = b;
  log.clear();
  app->FrameTick();
  EXPECT_EQ(log, (std::vector<std::string>{"SCENE_A update", "SCENE_A draw", "SCENE_A leave",
                                           "SCENE_B enter"}));
  EXPECT_EQ(app->GetCurrentScene(), b);
  // Switching to the current scene again keeps it alive.
  log.clear();
  app->SetScene(b);
  EXPECT_EQ(log, (std::vector<std::string>{"SCENE_B leave", "SCENE_B enter"}));
  // Two requests in one frame: the second wins; null cancels.
  app->SetNextScene(a);
  app->SetNextScene(twin);
  app->SetNextScene(nullptr);
  app->FrameTick();
  EXPECT_EQ(app->GetCurrentScene(), b);
  // An unknown name leaves no current scene; frames then do nothing.
  app->SetSceneByName("NONE");
  EXPECT_EQ(app->GetCurrentScene(), nullptr);
  log.clear();
  app->FrameTick();
  EXPECT_TRUE(log.empty());
  // Minimized: updated, not drawn.
  app->SetScene(a);
  a->next = nullptr;
  app->SetAppState(APP_STATE_MINIMIZED);
  log.clear();
  app->FrameTick();
  EXPECT_EQ(log.back(), "SCENE_A update");
}

TEST_F(FrameTickTest, SceneCleanupOrderOnDelete) {
  RecordingScene* a = new RecordingScene(app, "SCENE_A", &log);
  app->AddScene(a);
  app->SetScene(a);
  log.clear();
  SetApplication(nullptr);
  delete app;
  app = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"SCENE_A leave", "deleted SCENE_A"}));
}

TEST_F(FrameTickTest, CommandLineSwitchesAndArchiveName) {
  const char* args[] = {"C:\\Games\\My Game\\tilvaran.exe", "-window", "\"-quoted\""};
  SetCommandLine(3, args);
  // The base Init derives the archive name; it fails later on the missing
  // property files, which is fine here.
  auto init = [&] {
    try {
      app->Application::Init();
    } catch (const GameTextException&) {
    }
  };
  init();
  EXPECT_EQ(app->GetArchivePath(), "tilvaran.dat");
  EXPECT_EQ(app->HasCommandLineSwitch("-window"), 1);
  EXPECT_EQ(app->HasCommandLineSwitch("-quoted"), 0);
  EXPECT_EQ(app->HasCommandLineSwitch("\"C:\\Games\\My"), 0);
  const char* unix[] = {"/usr/games/tilvaran"};
  SetCommandLine(1, unix);
  init();
  EXPECT_EQ(app->GetArchivePath(), "tilvaran.dat");
}

}  // namespace
