// SettingsDialog: volumes, full screen, effects, hints and the credits.
#include "game/dialogs/SettingsDialog.h"

#include "engine/app/Application.h"
#include "engine/app/FrameInfo.h"
#include "engine/audio/SoundSystem.h"
#include "engine/base/Truncate.h"
#include "engine/display/DisplayWindow.h"
#include "engine/gui/Button.h"
#include "engine/gui/Slider.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/PropertyManager.h"
#include "game/dialogs/ErrorDialog.h"
#include "game/persist/GameSettings.h"
#include "game/views/ViewSupport.h"
#include "platform/Timer.h"

namespace {

DisplayWindow* Display() {
  Application* app = GetApplication();
  return app != nullptr ? app->GetDisplay() : nullptr;
}

// Without a display (headless tests) the game counts as windowed.
bool IsWindowed() {
  DisplayWindow* display = Display();
  return display == nullptr || display->IsWindowed() != 0;
}

UserProfile* CurrentProfile() {
  GameSettings* settings = GetGameSettings();
  return settings != nullptr ? settings->GetCurrentProfile() : nullptr;
}

int32_t VolumeOf(Slider* slider) {
  return TruncateToInt(slider->GetFraction() * 255.0f);
}

}  // namespace

SettingsDialog::SettingsDialog(int32_t centre) : Dialog() {
  RunDialogScript("SCRIPT_SETTINGSDIALOG");
  if (centre != 0) SetX(static_cast<float>((640 - GetWidth()) / 2));
  LoadSettings();
  Show(0);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::LoadSettings() {
  SoundSystem* sound = GetViewSound();
  const int32_t sfx = sound != nullptr ? sound->GetSfxVolume() : GetRegistrySettings()->GetSfxVolume();
  const int32_t music =
      sound != nullptr ? sound->GetMusicVolume() : GetRegistrySettings()->GetMusicVolume();
  if (auto* slider = dynamic_cast<Slider*>(FindComponentByName(this, "SLIDER_SOUND"))) {
    slider->SetFraction(static_cast<float>(sfx) * (1.0f / 255.0f));
  }
  if (auto* slider = dynamic_cast<Slider*>(FindComponentByName(this, "SLIDER_MUSIC"))) {
    slider->SetFraction(static_cast<float>(music) * (1.0f / 255.0f));
  }
  boxWindowed_ = -1;
  FollowDisplayMode();
  if (auto* toggle = dynamic_cast<ToggleButton*>(FindComponentByName(this, "CHECKBOX_FX"))) {
    UserProfile* profile = CurrentProfile();
    toggle->SetToggleButtonOn(profile != nullptr && profile->effects != 0 ? 1 : 0);
  }
}

void SettingsDialog::FollowDisplayMode() {
  const int32_t windowed = IsWindowed() ? 1 : 0;
  if (windowed == boxWindowed_) return;
  boxWindowed_ = windowed;
  auto* toggle = dynamic_cast<ToggleButton*>(FindComponentByName(this, "CHECKBOX_FULLSCREEN"));
  if (toggle == nullptr) return;
  toggle->SetToggleButtonOn(windowed ? 0 : 1);
  if (toggle->IsHovering()) toggle->RequestState(windowed ? TOGGLE_STATE_OFF_HOVER : TOGGLE_STATE_ON_HOVER);
}

void SettingsDialog::UpdateSelf(Graphic* target, const FrameInfo& frameInfo) {
  Dialog::UpdateSelf(target, frameInfo);
  FollowDisplayMode();
}

void SettingsDialog::OpenChildDialog(Dialog* child) {
  child->SetNotifying(1);
  child->AddListener(this);
  Add(child);
  UnregisterInput();
  child->SetRelative(0);
}

int32_t SettingsDialog::HandleComponentEvent(ComponentEvent* event) {
  Dialog::HandleComponentEvent(event);
  Component* source = event->GetSource();
  if (source == nullptr) return 0;
  const std::string& name = source->GetName();
  const uint32_t type = event->GetSourceType();
  const uint32_t code = event->GetCode();

  if (type == COMPONENT_TYPE_SLIDER && code == GUI_EVENT_SLIDER_CHANGED) {
    auto* slider = dynamic_cast<Slider*>(source);
    SoundSystem* sound = GetViewSound();
    if (slider == nullptr) return 0;
    if (name == "SLIDER_SOUND") {
      const int32_t volume = VolumeOf(slider);
      if (sound != nullptr) sound->SetSfxVolume(volume);
      GetRegistrySettings()->SetSfxVolume(
          static_cast<uint32_t>(sound != nullptr ? sound->GetSfxVolume() : volume));
      const uint32_t now = platform::timeGetTime();
      if (now - lastSampleTime_ > 500u) {
        PlayViewSound("SOUND_VOLUME_SLIDER");
        lastSampleTime_ = now;
      }
    } else if (name == "SLIDER_MUSIC") {
      const int32_t volume = VolumeOf(slider);
      if (sound != nullptr) sound->SetMusicVolume(volume);
      GetRegistrySettings()->SetMusicVolume(
          static_cast<uint32_t>(sound != nullptr ? sound->GetMusicVolume() : volume));
    }
  } else if (type == COMPONENT_TYPE_TOGGLEBUTTON && code == GUI_EVENT_CLICK) {
    auto* toggle = dynamic_cast<ToggleButton*>(source);
    if (toggle == nullptr) return 0;
    if (name == "CHECKBOX_FULLSCREEN") {
      DisplayWindow* display = Display();
      if (toggle->IsToggleButtonOff() && display != nullptr && display->CanToggle() == 0) {
        OpenChildDialog(new ErrorDialog(GetViewProperties().GetString("MESSAGE_24BITS"), 0));
        toggle->SetToggleButtonOn(1);
      }
    } else if (name == "CHECKBOX_FX") {
      UserProfile* profile = CurrentProfile();
      const int32_t on = toggle->IsToggleButtonOn() ? 1 : 0;
      if (profile != nullptr && on != (profile->effects != 0 ? 1 : 0)) {
        profile->effects = on;
        GetGameSettings()->WriteSettings();
      }
    } else if (name == "CHECKBOX_HINTS") {
      if (UserProfile* profile = CurrentProfile()) profile->hints = toggle->IsToggleButtonOn() ? 1 : 0;
    }
  } else if (type == COMPONENT_TYPE_BUTTON && code == GUI_EVENT_CLICK) {
    if (name == "BUTTON_CREDITS") {
      auto* credits = new Dialog();
      credits->RunDialogScript("SCRIPT_CREDITS");
      credits->Show(0);
      OpenChildDialog(credits);
    }
  } else if (type == DIALOG_EVENT_TYPE && code == DIALOG_CLOSED && source != this) {
    RegisterInput();
  }
  return 0;
}

void SettingsDialog::OnHidden() {
  Dialog::OnHidden();
  FollowDisplayMode();  // a switch in the frames since the last update
  auto* toggle = dynamic_cast<ToggleButton*>(FindComponentByName(this, "CHECKBOX_FULLSCREEN"));
  Application* app = GetApplication();
  if (toggle == nullptr || app == nullptr || Display() == nullptr) return;
  const bool on = toggle->IsToggleButtonOn() != 0;
  if (on == IsWindowed()) app->PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
}
