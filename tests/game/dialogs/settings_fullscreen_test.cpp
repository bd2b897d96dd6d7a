// The settings dialog's full-screen toggle with a display: the switch is
// asked for only after the dialog has closed and only when the choice
// differs from the display, and a desktop that cannot show a window keeps
// full screen with a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DialogFixtures.h"
#include "engine/app/Application.h"
#include "engine/app/FrameInfo.h"
#include "engine/app/GameException.h"
#include "engine/display/DisplayWindow.h"
#include "engine/gui/Button.h"
#include "game/dialogs/SettingsDialog.h"
#include "engine/io/RegistrySettings.h"
#include "game/persist/GameSettings.h"
#include "platform/RegistryStore.h"

using namespace dialog_test;

namespace {

class FakeDisplay : public DisplayWindow {
 public:
  FakeDisplay() : DisplayWindow(1) {}
  int32_t IsWindowed() const override { return windowed; }
  int32_t CanToggle() const override { return canToggle; }
  int32_t windowed = 0;
  int32_t canToggle = 1;
};

// An application with a display stand-in that records the events posted to
// it. It lives for the whole program (its teardown would take the shared
// resources with it).
class DisplayApp : public Application {
 public:
  DisplayApp()
      : Application(1, "Dialog Test", "1.0", "Dialog Test " + std::to_string(getpid()), 60, 2000) {
    display_ = new FakeDisplay();
  }
  void PostEvent(AppEvent* event) override {
    posted.push_back(event->code);
    delete event;
  }
  FakeDisplay* Display() { return static_cast<FakeDisplay*>(display_); }
  std::vector<int32_t> posted;
};

DisplayApp* TheApp() {
  static DisplayApp* app = new DisplayApp();
  return app;
}

class SettingsFullscreenTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "the content set is not built";
    try {
      app_ = TheApp();
    } catch (const GameTextException& e) {
      FAIL() << "app: " << e.GetMessage();
    }
    app_->posted.clear();
    SetApplication(app_);
    char pattern[] = "/tmp/tilvaran_fullscreen_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::RegistryStore::Instance().Open(dir_ + "/registry");
    GetRegistrySettings()->Reset();
    GetRegistrySettings()->SetKeyPath("Software\\Test\\Tilvaran Dialogs\\");
    GetRegistrySettings()->Load();
  }
  void TearDown() override {
    delete stage_;
    SetApplication(nullptr);
    GetRegistrySettings()->Reset();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void Open(int32_t windowed, int32_t canToggle) {
    app_->Display()->windowed = windowed;
    app_->Display()->canToggle = canToggle;
    stage_ = new Stage();
    try {
      dialog_ = new SettingsDialog(0);
      AttachDialog(stage_, dialog_);
      stage_->Settle();
    } catch (const GameTextException& e) {
      ADD_FAILURE() << e.GetMessage();
      throw;
    }
  }
  ToggleButton* Fullscreen() {
    return dynamic_cast<ToggleButton*>(FindComponentByName(stage_, "CHECKBOX_FULLSCREEN"));
  }
  void Click(const char* name) {
    ASSERT_TRUE(stage_->Click(name)) << name;
    stage_->Settle();
  }

  std::string dir_;
  DisplayApp* app_ = nullptr;
  Stage* stage_ = nullptr;
  SettingsDialog* dialog_ = nullptr;
};

TEST_F(SettingsFullscreenTest, SwitchIsAskedAfterClosingOnlyWhenTheChoiceDiffers) {
  Open(0, 1);
  ASSERT_NE(Fullscreen(), nullptr);
  EXPECT_TRUE(Fullscreen()->IsToggleButtonOn());
  // Off and on again: nothing to switch.
  Click("CHECKBOX_FULLSCREEN");
  EXPECT_FALSE(Fullscreen()->IsToggleButtonOn());
  Click("CHECKBOX_FULLSCREEN");
  Click("BUTTON_OK");
  EXPECT_EQ(stage_->log.back(), "closed SETTINGS_DIALOG BUTTON_OK");
  EXPECT_TRUE(app_->posted.empty());
  delete stage_;
  stage_ = nullptr;

  // Off in full screen: one switch, once the dialog has gone.
  Open(0, 1);
  Click("CHECKBOX_FULLSCREEN");
  EXPECT_TRUE(app_->posted.empty());
  Click("BUTTON_OK");
  EXPECT_EQ(app_->posted, std::vector<int32_t>{APP_EVENT_TOGGLE_FULLSCREEN});
  delete stage_;
  stage_ = nullptr;

  // On in a window: one switch.
  app_->posted.clear();
  Open(1, 1);
  EXPECT_FALSE(Fullscreen()->IsToggleButtonOn());
  Click("CHECKBOX_FULLSCREEN");
  Click("BUTTON_OK");
  EXPECT_EQ(app_->posted, std::vector<int32_t>{APP_EVENT_TOGGLE_FULLSCREEN});
}

TEST_F(SettingsFullscreenTest, ADesktopWithoutWindowModeKeepsFullScreenWithAMessage) {
  Open(0, 0);
  Click("CHECKBOX_FULLSCREEN");
  EXPECT_TRUE(Fullscreen()->IsToggleButtonOn());
  auto* error = dynamic_cast<Dialog*>(FindComponentByName(dialog_, "ERROR_DIALOG"));
  ASSERT_NE(error, nullptr);
  EXPECT_FALSE(dialog_->IsInputRegistered());
  auto* ok = dynamic_cast<Button*>(FindComponentByName(error, "BUTTON_OK"));
  ASSERT_NE(ok, nullptr);
  stage_->MouseAt(ok->GetScreenX() + ok->GetWidth() / 2, ok->GetScreenY() + ok->GetHeight() / 2, true);
  stage_->Settle();
  EXPECT_EQ(FindComponentByName(dialog_, "ERROR_DIALOG"), nullptr);
  EXPECT_TRUE(dialog_->IsInputRegistered());
  Click("BUTTON_OK");
  EXPECT_EQ(stage_->log.back(), "closed SETTINGS_DIALOG BUTTON_OK");
  EXPECT_TRUE(app_->posted.empty());
}

}  // namespace
