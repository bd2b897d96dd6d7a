// The entry on the fake backend: the window procedure's handling of size,
// keys and destruction, the start-up and the fatal paths.
#include <gtest/gtest.h>
#include <png.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TestApplication.h"
#include "engine/app/Entry.h"
#include "engine/app/Logger.h"
#include "engine/app/TestDriver.h"
#include "engine/display/DisplayWindow.h"
#include "engine/input/InputListener.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Archive.h"
#include "engine/resources/ResourceManager.h"
#include "engine/io/RegistrySettings.h"
#include "platform/DirectDraw.h"
#include "platform/DirectDrawDevice.h"
#include "platform/RegistryStore.h"
#include "services/facade/GameServices.h"
#include "platform/Window.h"

using namespace platform;

namespace {

struct Report {
  int calls = 0;
  uint8_t crash = 0;
  std::string text;
};
Report g_report;
void RecordReport(uint8_t crash, const char* text, uint8_t) {
  ++g_report.calls;
  g_report.crash = crash;
  g_report.text = text;
}

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start-up measures the processor clock against the millisecond clock.
    fx.fake->advancePerRead = 1;
    g_report = Report();
    SetExitFunction(ThrowExit);
    SetDebugReportFunction(RecordReport);
    unsetenv("TILVARAN_SCRIPT");
    TestDriver::ConfigureFromEnvironment();
  }

  // An application with a window, as the entry leaves it before the loop.
  TestApplication* Started(int windowed = 1) {
    auto* app = new TestApplication();
    SetApplication(app);
    app->Init();
    app->CreateInput();
    app->CreateDisplay(GetModuleHandleA(nullptr), MainWndProc, windowed);
    app->SetAppState(APP_STATE_ACTIVE);
    return app;
  }

  // Hands the fake backend key events, in this order, for the next pump.
  void PushKeys(std::initializer_list<std::pair<NativeEvent::Type, int32_t>> keys) {
    for (const auto& [type, key] : keys) {
      NativeEvent e;
      e.type = type;
      e.key = key;
      fx.fake->Push(e);
    }
  }

  void Pump() {
    MSG msg;
    while (GetApplication() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // Declared first: the fixture deletes the application, whose scenes write here.
  std::vector<std::string> log;
  AppFixture fx;
};

TEST_F(EntryTest, MinimizeAndRestorePostDeactivatedRestoreAndActivated) {
  TestApplication* app = Started();
  RecordingScene* scene = new RecordingScene(app, "S", &log);
  app->AddScene(scene);
  app->SetScene(scene);
  HWND window = app->GetDisplay()->GetHwnd();
  SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(app->GetAppState(), APP_STATE_MINIMIZED);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_EQ(app->GetAppState(), APP_STATE_ACTIVE);
  log.clear();
  app->FrameTick();
  EXPECT_EQ(log[0], "S event 1000001");
  EXPECT_EQ(log[1], "S event 2000002");
  EXPECT_EQ(log[2], "S event 1000002");
}

TEST_F(EntryTest, MaximizeAndAltEnterPostOneToggleEach) {
  TestApplication* app = Started();
  HWND window = app->GetDisplay()->GetHwnd();
  Pump();
  const size_t before = app->GetQueuedEventCount();
  SendMessageA(window, WM_SIZE, SIZE_MAXIMIZED, 0);
  EXPECT_EQ(app->GetAppState(), APP_STATE_ACTIVE);
  EXPECT_EQ(app->GetQueuedEventCount(), before + 1);
  PushKeys({{NativeEvent::KeyDown, VK_MENU}, {NativeEvent::KeyDown, VK_RETURN},
            {NativeEvent::KeyUp, VK_RETURN}, {NativeEvent::KeyUp, VK_MENU}});
  Pump();
  EXPECT_EQ(app->GetQueuedEventCount(), before + 2);
  // Alt alone never reaches the window menu, and no key went to the input
  // manager as a plain key.
  EXPECT_EQ(app->GetInput()->IsKeyDown(VK_RETURN), 0);
  // Alt let go before Return (as an X server delivers xdotool's alt+Return):
  // the press carried Alt, so the release switches once; a plain Return
  // after it switches nothing.
  PushKeys({{NativeEvent::KeyDown, VK_MENU}, {NativeEvent::KeyDown, VK_RETURN},
            {NativeEvent::KeyUp, VK_MENU}, {NativeEvent::KeyUp, VK_RETURN},
            {NativeEvent::KeyDown, VK_RETURN}, {NativeEvent::KeyUp, VK_RETURN}});
  Pump();
  EXPECT_EQ(app->GetQueuedEventCount(), before + 3);
}

struct TypedText : InputListener {
  void OnChar(int32_t character) override { text += static_cast<char>(character); }
  std::string text;
};

TEST_F(EntryTest, TypingWorksRightAfterAltEnterInBothDirections) {
  // Alt+Enter re-creates the window; the release of Alt goes to the window
  // that is gone (and the keyboard's state was reset with it), yet the keys
  // typed next arrive as characters, from the window and from full screen.
  TestApplication* app = Started(1);
  RecordingScene* scene = new RecordingScene(app, "S", &log);
  app->AddScene(scene);
  app->SetScene(scene);
  app->OnLoadingDone();
  TypedText typed;
  app->GetInput()->AddListener(&typed);
  for (const char* text : {"ab", "cd"}) {
    const bool wasWindowed = app->GetDisplay()->IsWindowed();
    const int before = fx.fake->LastWindow();
    PushKeys({{NativeEvent::KeyDown, VK_MENU}, {NativeEvent::KeyDown, VK_RETURN},
              {NativeEvent::KeyUp, VK_RETURN}});
    Pump();
    app->FrameTick();
    ASSERT_NE(app->GetDisplay()->IsWindowed(), wasWindowed);
    ASSERT_NE(fx.fake->LastWindow(), before) << "the window was not re-created";
    NativeEvent altUp;
    altUp.type = NativeEvent::KeyUp;
    altUp.key = VK_MENU;
    fx.fake->Push(altUp, before);
    NativeEvent chars;
    chars.type = NativeEvent::Text;
    chars.text = text;
    fx.fake->Push(chars);
    Pump();
    app->FrameTick();
  }
  EXPECT_EQ(typed.text, "abcd");
  app->GetInput()->RemoveListener(&typed);
}

TEST_F(EntryTest, TheDisplaysOwnDestroyDoesNotQuitButTheCloseBoxDoes) {
  TestApplication::g_shutdowns = 0;
  TestApplication* app = Started();
  app->GetDisplay()->Destroy();
  EXPECT_EQ(GetApplication(), app);
  EXPECT_EQ(TestApplication::g_shutdowns, 0);
  app->GetDisplay()->Init(GetModuleHandleA(nullptr), MainWndProc, app->GetWindowTitle(), 640, 480, 1);
  NativeEvent close;
  close.type = NativeEvent::CloseRequest;
  fx.fake->Push(close);
  Pump();
  EXPECT_EQ(GetApplication(), nullptr);
  EXPECT_EQ(TestApplication::g_shutdowns, 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(EntryTest, LosingFocusMinimizesOnlyInFullScreen) {
  TestApplication* app = Started(1);
  SendMessageA(app->GetDisplay()->GetHwnd(), WM_KILLFOCUS, 0, 0);
  Pump();
  EXPECT_EQ(app->GetAppState(), APP_STATE_ACTIVE);
  SetApplication(nullptr);
  delete app;
  app = Started(0);
  SendMessageA(app->GetDisplay()->GetHwnd(), WM_KILLFOCUS, 0, 0);
  Pump();
  EXPECT_EQ(app->GetAppState(), APP_STATE_MINIMIZED);
}

TEST_F(EntryTest, ScriptedCloseBoxEndsTheRunWithZero) {
  SetApplication(new TestApplication());
  fx.Script("# a short run\n@1 move 10 10\n@2 key RETURN\n@3 quit\n");
  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(GetApplication(), nullptr);
  EXPECT_EQ(g_report.calls, 0);
  // Without an archive there is no logo.
  EXPECT_EQ(GameServices::GetInstance().GetLogo(), nullptr);
  // The run is in progress in the store until the settings are saved.
  GetRegistrySettings()->Save();
  uint32_t clean = 0;
  RegistryStore::Instance().GetDword(RegistryRoot::CurrentUser, "Software\\Test\\Frame Game",
                                     "shutdowncorrect", &clean);
  EXPECT_EQ(clean, 1u);
}

class ResourceStringsTest : public EntryTest, public ::testing::WithParamInterface<int> {};

TEST_P(ResourceStringsTest, WrongCountEndsWithTheBoxTheReportAndExitOne) {
  SetApplication(new TestApplication(TestProperties(GetParam())));
  GetLogger()->Log(std::string(3000, 'x'));
  const int code = RunToExit();
  EXPECT_EQ(code, 1);
  ASSERT_EQ(fx.fake->boxes.size(), 1u);
  EXPECT_EQ(fx.fake->boxes[0].caption, "Error occurred");
  EXPECT_EQ(fx.fake->boxes[0].text,
            "The following error occurred:\nERROR - Could not load resource strings.\n\n"
            "Press OK to close the game!");
  EXPECT_EQ(fx.fake->boxes[0].type, MB_ICONERROR);
  EXPECT_EQ(g_report.calls, 1);
  EXPECT_EQ(g_report.crash, 1);
  EXPECT_EQ(g_report.text.size(), 2048u);
  EXPECT_EQ(g_report.text, GetLogger()->GetText().substr(0, 2048));
  EXPECT_NE(GetLogger()->GetText().find("ERROR - Could not load resource strings.\n"),
            std::string::npos);
  EXPECT_TRUE(GetRegistrySettings()->IsAbnormalEnd());
}

INSTANTIATE_TEST_SUITE_P(Counts, ResourceStringsTest, ::testing::Values(34, 36));

TEST_F(EntryTest, AnErrorInFullScreenLogsTheSummaryThenLeavesFullScreenThenShowsTheBox) {
  auto* app = new TestApplication();
  SetApplication(app);
  app->onStart = [this](TestApplication* a) {
    auto* scene = new RecordingScene(a, "S", &log);
    scene->throwText = "ERROR: broken frame\n";
    a->AddScene(scene);
    a->SetScene(scene);
  };
  const int code = RunToExit();
  EXPECT_EQ(code, 1);
  const std::string& text = GetLogger()->GetText();
  const size_t summary = text.find("Game: Test Game v1.1.0\n");
  const size_t message = text.find("ERROR: broken frame\n");
  ASSERT_NE(summary, std::string::npos);
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(summary, message);
  // The window went away before the box came up.
  const auto& events = fx.fake->windowLog;
  const auto destroyed = std::find_if(events.begin(), events.end(),
                                      [](const std::string& e) { return e.rfind("destroy", 0) == 0; });
  const auto box = std::find(events.begin(), events.end(), "box Error occurred");
  ASSERT_NE(destroyed, events.end());
  ASSERT_NE(box, events.end());
  EXPECT_LT(destroyed - events.begin(), box - events.begin());
}

TEST_F(EntryTest, OldDirectXShowsThePropertiesBoxAndRefuses) {
  TestApplication* app = Started();
  EXPECT_EQ(app->CheckDirectXVersion(0x0900), 1);
  EXPECT_EQ(app->CheckDirectXVersion(0x0600), 1);
  EXPECT_EQ(app->CheckDirectXVersion(0x0500), 0);
  ASSERT_EQ(fx.fake->boxes.size(), 1u);
  EXPECT_EQ(fx.fake->boxes[0].caption, "Graphics");
  EXPECT_EQ(fx.fake->boxes[0].text, "Too old");
}

TEST_F(EntryTest, ToggleWaitsForLoadingDoneAndTheHintComesOnce) {
  TestApplication* app = Started(1);
  RecordingScene* scene = new RecordingScene(app, "S", &log);
  app->AddScene(scene);
  app->SetScene(scene);
  log.clear();
  app->PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
  app->FrameTick();
  EXPECT_EQ(log[0], "S event 2000001");
  EXPECT_TRUE(app->GetDisplay()->IsWindowed());
  EXPECT_TRUE(fx.fake->boxes.empty());
  app->OnLoadingDone();
  app->PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
  app->FrameTick();
  EXPECT_FALSE(app->GetDisplay()->IsWindowed());
  EXPECT_EQ(GetRegistrySettings()->GetFullscreen(), 1);
  app->PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
  app->FrameTick();
  app->PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
  app->FrameTick();
  EXPECT_EQ(GetRegistrySettings()->GetFullscreen(), 1);
  ASSERT_EQ(fx.fake->boxes.size(), 1u);
  EXPECT_EQ(fx.fake->boxes[0].caption, "Hint");
  EXPECT_EQ(fx.fake->boxes[0].type, MB_ICONINFORMATION);
  EXPECT_EQ(GetRegistrySettings()->GetFullscreenWarning(), 0);
}

// A zip archive holding one small PNG picture under `name`.
void WriteArchiveWithPicture(const std::string& zipPath, const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 2;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(4 * 2 * 3, 0x80);
  std::vector<unsigned char> png(1024);
  png_alloc_size_t size = png.size();
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr));
  zipFile zip = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zip, png.data(), static_cast<unsigned>(size)), ZIP_OK);
  zipCloseFileInZip(zip);
  zipClose(zip, nullptr);
}

class ArchiveApplication : public TestApplication {
 public:
  platform::HRESULT Init() override {
    TestApplication::Init();
    GetResourceManager()->SetArchive(new Archive("tilvaran.dat"));
    return 0;
  }
};

TEST_F(EntryTest, WithAnArchiveTheLogoIsDecodedForTheFacade) {
  WriteArchiveWithPicture(fx.dir + "/tilvaran.dat", "logo.png");
  SetApplication(new ArchiveApplication());
  fx.Script("@2 quit\n");
  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 0);
  EXPECT_NE(GameServices::GetInstance().GetLogo(), nullptr);
  GameServices::GetInstance().SetLogo(nullptr);
}

TEST_F(EntryTest, ALogoThatDoesNotDecodeIsLeftOut) {
  WriteArchiveWithPicture(fx.dir + "/tilvaran.dat", "other.png");
  SetApplication(new ArchiveApplication());
  fx.Script("@2 quit\n");
  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(GameServices::GetInstance().GetLogo(), nullptr);
}

class IconApplication : public ArchiveApplication {
 public:
  std::string GetIconPicture() const override { return "icon.png"; }
};

TEST_F(EntryTest, TheWindowShowsTheApplicationsIconPicture) {
  WriteArchiveWithPicture(fx.dir + "/tilvaran.dat", "icon.png");
  auto* app = new IconApplication();
  int iconWidth = -1, iconHeight = -1;
  app->onStart = [&](TestApplication*) {
    iconWidth = fx.fake->windows[fx.fake->LastWindow()].iconWidth;
    iconHeight = fx.fake->windows[fx.fake->LastWindow()].iconHeight;
  };
  SetApplication(app);
  fx.Script("@2 quit\n");
  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(iconWidth, 4);
  EXPECT_EQ(iconHeight, 2);
}

TEST_F(EntryTest, WithoutADisplayTheRunEndsWithOneBeforeAnythingIsLoaded) {
  fx.fake->noDisplay = true;
  auto* app = new TestApplication();
  bool started = false;
  app->onStart = [&](TestApplication*) { started = true; };
  SetApplication(app);
  fx.Script("@2 quit\n");
  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 1);
  EXPECT_FALSE(started);
  EXPECT_TRUE(fx.fake->windows.empty());
  EXPECT_NE(GetLogger()->GetText().find("No display"), std::string::npos);
  EXPECT_EQ(g_report.calls, 0);
}

TEST_F(EntryTest, LosingTheDisplayClosesTheGameLikeTheCloseBoxAndEndsWithOne) {
  TestApplication::g_shutdowns = 0;
  auto* app = new TestApplication();
  app->onStart = [&](TestApplication*) {
    GetRegistrySettings()->SetMusicVolume(7);
    fx.fake->loseDisplayAtPoll = true;
  };
  SetApplication(app);
  FakeBackend* fake = fx.fake;
  EXPECT_EQ(RunToExit(), 1);
  // The options were stored, as a run that did not end cleanly.
  uint32_t clean = 1, music = 0;
  RegistryStore::Instance().GetDword(RegistryRoot::CurrentUser, "Software\\Test\\Frame Game",
                                     "shutdowncorrect", &clean);
  RegistryStore::Instance().GetDword(RegistryRoot::CurrentUser, "Software\\Test\\Frame Game",
                                     "musicvolume", &music);
  EXPECT_EQ(clean, 0u);
  EXPECT_EQ(music, 7u);
  // The close path ran (the application shut down and is gone) ...
  EXPECT_EQ(TestApplication::g_shutdowns, 1);
  EXPECT_EQ(GetApplication(), nullptr);
  EXPECT_NE(GetLogger()->GetText().find("The connection to the display was lost"),
            std::string::npos);
  // ... and nothing reached the lost display after that: the window was
  // never destroyed through it, an inert backend took its place.
  EXPECT_EQ(fake->windows.size(), 1u);
  for (const std::string& call : fake->windowLog)
    EXPECT_EQ(call.rfind("destroy", 0), std::string::npos) << call;
  EXPECT_STREQ(GetBackend().Name(), "lost");
  EXPECT_FALSE(GetBackend().OpenDisplay(nullptr));
}

TEST_F(EntryTest, NoWindowEndsThroughTheErrorHandlers) {
  SetApplication(new TestApplication());
  fx.fake->failCreateWindow = true;
  const int code = RunToExit();
  EXPECT_EQ(code, 1);
  ASSERT_EQ(fx.fake->boxes.size(), 1u);
  EXPECT_NE(fx.fake->boxes[0].text.find("ERROR - Could not create the game window.\n"),
            std::string::npos);
  EXPECT_EQ(g_report.calls, 1);
}

TEST_F(EntryTest, CloseQuitsThroughTheWindowProcedure) {
  TestApplication::g_shutdowns = 0;
  TestApplication* app = Started();
  app->Close();
  Pump();
  EXPECT_EQ(GetApplication(), nullptr);
  EXPECT_EQ(TestApplication::g_shutdowns, 1);
}

TEST_F(EntryTest, ADisplayHeldElsewhereIsRetriedEveryFrame) {
  TestApplication* app = Started();
  RecordingScene* scene = new RecordingScene(app, "S", &log);
  app->AddScene(scene);
  app->SetScene(scene);
  app->FrameTick();
  // The present fails; another program holds the display for two tries.
  ddraw::InjectFault(ddraw::Call::Blt, DDERR_SURFACELOST, 1);
  ddraw::InjectFault(ddraw::Call::TestCooperativeLevel, DDERR_EXCLUSIVEMODEALREADYSET, 2);
  app->FrameTick();
  EXPECT_EQ(app->GetAppState(), APP_STATE_DISPLAY_LOST);
  EXPECT_EQ(app->GetQueuedEventCount(), 2u);  // the first frame of the loss posts two
  log.clear();
  app->FrameTick();
  EXPECT_EQ(log[0], "S event 1000001");
  EXPECT_EQ(log[1], "S event 1000001");
  EXPECT_EQ(app->GetQueuedEventCount(), 1u);
  EXPECT_EQ(log.back(), "S update");  // updated, not drawn
  log.clear();
  app->FrameTick();  // the display comes back
  EXPECT_EQ(app->GetAppState(), APP_STATE_ACTIVE);
  EXPECT_EQ(log[0], "S event 1000001");
  log.clear();
  app->FrameTick();
  EXPECT_EQ(log, (std::vector<std::string>{"S event 2000002", "S event 1000002", "S update",
                                           "S draw"}));
  ddraw::ClearFaults();
}

TEST_F(EntryTest, PlaySoundByNameIsSilentForUnknownNames) {
  EXPECT_EQ(PlaySoundByName("SOUND_NONE", 255), -1);
  Started();
  EXPECT_EQ(PlaySoundByName("SOUND_NONE", 255), -1);
}

}  // namespace
