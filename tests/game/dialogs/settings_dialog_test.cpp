// The settings dialog over the real data set: the controls start from the
// sound system and the profile, the sound slider dragged with the mouse sets
// the volume, stores it in the registry settings (and so in the registry
// store) and plays its sample at most every 500 ms, the effects toggle writes
// the profile, and the credits block the dialog until they close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DialogCapture.h"
#include "DialogFixtures.h"
#include "engine/audio/SoundSystem.h"
#include "engine/gui/Button.h"
#include "engine/gui/Slider.h"
#include "engine/io/RegistrySettings.h"
#include "game/dialogs/SettingsDialog.h"
#include "game/persist/GameSettings.h"
#include "game/views/ViewSupport.h"
#include "platform/RegistryStore.h"
#include "platform/Timer.h"

using namespace dialog_test;

namespace {

const char kKey[] = "Software\\Test\\Tilvaran Dialogs\\";

class SettingsDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!LoadContent()) GTEST_SKIP() << "the content set is not built";
    char pattern[] = "/tmp/tilvaran_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::RegistryStore::Instance().Open(dir_ + "/registry");
    GetRegistrySettings()->Reset();
    GetRegistrySettings()->SetKeyPath(kKey);
    // As at start-up: the stored values are read before anything sets them.
    GetRegistrySettings()->Load();
    sound_ = new SoundSystem(0x700, 44100, 32);
    sound_->SetSfxVolume(128);
    sound_->SetMusicVolume(64);
    SetViewSound(sound_);
    settings_ = CreateGameSettings(dir_ + "/tilvaran.cfg");
    settings_->AddProfile(new UserProfile("Ada", 1, 2, 0));
    settings_->SelectProfile("Ada");
    platform::SetFixedStep(true);
    platform::AdvanceFixedClock(100000);
    TakeSounds();
  }
  void TearDown() override {
    delete stage_;
    platform::SetFixedStep(false);
    SetViewSound(nullptr);
    delete sound_;
    DeleteGameSettings();
    GetRegistrySettings()->Reset();
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  SettingsDialog* Open(int32_t centre) {
    stage_ = new Stage();
    dialog_ = new SettingsDialog(centre);
    AttachDialog(stage_, dialog_);
    stage_->Settle();
    return dialog_;
  }
  template <class T>
  T* Find(const std::string& name) {
    auto* c = dynamic_cast<T*>(FindComponentByName(stage_, name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  int SampleCount() {
    int n = 0;
    for (const std::string& s : TakeSounds()) n += s == "SOUND_VOLUME_SLIDER" ? 1 : 0;
    return n;
  }
  // The mouse to (x, y) of every dialog that takes input, with the left
  // button held.
  void Press(int32_t x, int32_t y) {
    for (Dialog* d : stage_->Listening()) d->OnLeftButtonDown(x, y, 1, 0);
  }
  void Drag(int32_t x, int32_t y) {
    for (Dialog* d : stage_->Listening()) d->OnMouseMove(x, y, 1);
  }
  void Release(int32_t x, int32_t y) {
    for (Dialog* d : stage_->Listening()) d->OnLeftButtonUp(x, y, 0);
  }
  // The dialog hearing the slider at that fraction.
  void SliderAt(const char* name, float fraction) {
    auto* slider = Find<Slider>(name);
    slider->SetFraction(fraction);
    ComponentEvent event(slider, GUI_EVENT_SLIDER_CHANGED, COMPONENT_TYPE_SLIDER, slider->GetID());
    dialog_->HandleComponentEvent(&event);
  }

  std::string dir_;
  SoundSystem* sound_ = nullptr;
  GameSettings* settings_ = nullptr;
  Stage* stage_ = nullptr;
  SettingsDialog* dialog_ = nullptr;
};

TEST_F(SettingsDialogTest, ControlsStartFromTheCurrentValues) {
  Open(0);
  EXPECT_EQ(stage_->log, std::vector<std::string>{"shown SETTINGS_DIALOG"});
  dialog_capture::KeepCapture(stage_->target, "settings");
  EXPECT_FLOAT_EQ(Find<Slider>("SLIDER_SOUND")->GetFraction(), 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(Find<Slider>("SLIDER_MUSIC")->GetFraction(), 64.0f / 255.0f);
  // Headless there is no display: the game counts as windowed.
  EXPECT_FALSE(Find<ToggleButton>("CHECKBOX_FULLSCREEN")->IsToggleButtonOn());
  EXPECT_TRUE(Find<ToggleButton>("CHECKBOX_FX")->IsToggleButtonOn());
  EXPECT_EQ(SampleCount(), 0);
  // The menu keeps the script's place; the play screen centres it.
  EXPECT_EQ(dialog_->GetX(), 144.0f);
  delete stage_;
  Open(1);
  EXPECT_EQ(dialog_->GetX(), static_cast<float>((640 - dialog_->GetWidth()) / 2));
}

TEST_F(SettingsDialogTest, VolumesGoToTheSoundSystemAndTheRegistry) {
  Open(0);
  struct Case {
    float fraction;
    int32_t volume;
  };
  for (const Case& c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{0.0f, 0}, Case{128.0f / 255.0f, 128}}) {
    SliderAt("SLIDER_SOUND", c.fraction);
    EXPECT_EQ(sound_->GetSfxVolume(), c.volume) << c.fraction;
    EXPECT_EQ(GetRegistrySettings()->GetSfxVolume(), c.volume) << c.fraction;
    SliderAt("SLIDER_MUSIC", c.fraction);
    EXPECT_EQ(sound_->GetMusicVolume(), c.volume) << c.fraction;
    EXPECT_EQ(GetRegistrySettings()->GetMusicVolume(), c.volume) << c.fraction;
  }
  // The registry store holds them once the settings are saved.
  SliderAt("SLIDER_SOUND", 0.5f);
  SliderAt("SLIDER_MUSIC", 1.0f);
  GetRegistrySettings()->Save();
  uint32_t sfx = 0;
  uint32_t music = 0;
  const std::string key(kKey, sizeof kKey - 2);
  ASSERT_TRUE(platform::RegistryStore::Instance().GetDword(platform::RegistryRoot::CurrentUser, key,
                                                           "sfxvolume", &sfx));
  ASSERT_TRUE(platform::RegistryStore::Instance().GetDword(platform::RegistryRoot::CurrentUser, key,
                                                           "musicvolume", &music));
  EXPECT_EQ(sfx, 127u);
  EXPECT_EQ(music, 255u);
}

TEST_F(SettingsDialogTest, DraggingTheSoundKnobPlaysTheSampleAtMostEveryHalfSecond) {
  Open(0);
  auto* slider = Find<Slider>("SLIDER_SOUND");
  auto* knob = Find<Button>("SLIDER_SOUND!");
  const int32_t y = knob->GetScreenY() + knob->GetHeight() / 2;
  int32_t x = knob->GetScreenX() + knob->GetWidth() / 2;
  Press(x, y);
  // Two seconds of dragging, one step every 50 ms: the first move sounds at
  // once, then every 550 ms (the first step past 500 ms).
  for (int i = 0; i < 40; ++i) {
    x += (i < 30) ? 2 : -2;
    Drag(x, y);
    platform::AdvanceFixedClock(50);
  }
  Release(x, y);
  EXPECT_EQ(SampleCount(), 4);
  EXPECT_EQ(sound_->GetSfxVolume(), static_cast<int32_t>(slider->GetFraction() * 255.0f));
  EXPECT_EQ(GetRegistrySettings()->GetSfxVolume(), sound_->GetSfxVolume());
  EXPECT_NE(sound_->GetSfxVolume(), 128);
}

TEST_F(SettingsDialogTest, EffectsToggleWritesTheProfileAndCreditsBlockTheDialog) {
  Open(0);
  const std::string file = dir_ + "/tilvaran.cfg";
  ASSERT_TRUE(stage_->Click("CHECKBOX_FX"));
  stage_->Step(2);
  EXPECT_EQ(settings_->GetCurrentProfile()->effects, 0);
  EXPECT_EQ(access(file.c_str(), F_OK), 0);
  std::remove(file.c_str());
  ASSERT_TRUE(stage_->Click("CHECKBOX_FX"));
  stage_->Step(2);
  EXPECT_EQ(settings_->GetCurrentProfile()->effects, 1);
  EXPECT_EQ(access(file.c_str(), F_OK), 0);

  // A hints toggle (the data set's script has none) sets the profile's flag
  // without writing the file.
  std::remove(file.c_str());
  auto* hints = new ToggleButton(nullptr, 0, 0, 0, 0, 0);
  hints->AddRef();
  hints->SetName("CHECKBOX_HINTS");
  hints->SetToggleButtonOn(0);
  ComponentEvent hintsClick(hints, GUI_EVENT_CLICK, COMPONENT_TYPE_TOGGLEBUTTON, 0);
  dialog_->HandleComponentEvent(&hintsClick);
  EXPECT_EQ(settings_->GetCurrentProfile()->hints, 0);
  EXPECT_NE(access(file.c_str(), F_OK), 0);
  hints->Release();

  ASSERT_TRUE(stage_->Click("BUTTON_CREDITS"));
  stage_->Settle();
  auto* credits = dynamic_cast<Dialog*>(FindComponentByName(dialog_, "CREDITS_DIALOG"));
  ASSERT_NE(credits, nullptr);
  EXPECT_FALSE(dialog_->IsInputRegistered());
  EXPECT_TRUE(credits->IsInputRegistered());
  dialog_capture::KeepCapture(stage_->target, "settings_credits");
  // The settings' own controls do not hear the mouse meanwhile.
  auto* fx = Find<ToggleButton>("CHECKBOX_FX");
  fx->AddRef();
  stage_->MouseAt(fx->GetScreenX() + fx->GetWidth() / 2, fx->GetScreenY() + fx->GetHeight() / 2, true);
  stage_->Step(2);
  EXPECT_EQ(settings_->GetCurrentProfile()->effects, 1);
  // The credits' own OK closes them; the settings take input again.
  auto* ok = dynamic_cast<Button*>(FindComponentByName(credits, "BUTTON_OK"));
  ASSERT_NE(ok, nullptr);
  stage_->MouseAt(ok->GetScreenX() + ok->GetWidth() / 2, ok->GetScreenY() + ok->GetHeight() / 2, true);
  stage_->Settle();
  EXPECT_EQ(FindComponentByName(dialog_, "CREDITS_DIALOG"), nullptr);
  EXPECT_TRUE(dialog_->IsInputRegistered());
  EXPECT_EQ(stage_->log, std::vector<std::string>{"shown SETTINGS_DIALOG"});
  fx->Release();

  ASSERT_TRUE(stage_->Click("BUTTON_OK"));
  stage_->Settle();
  EXPECT_EQ(stage_->log.back(), "closed SETTINGS_DIALOG BUTTON_OK");
}

}  // namespace
