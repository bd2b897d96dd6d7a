// Registry holders and the engine's registry settings over the registry store.
#include "engine/io/RegistrySettings.h"

#include <algorithm>
#include <cstring>

#include "engine/app/GameException.h"
#include "platform/Debug.h"

using platform::RegistryRoot;
using platform::RegistryStore;
using platform::RegistryValue;

namespace {
std::string TrimBackslashes(const std::string& text) {
  const size_t first = text.find_first_not_of('\\');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of('\\');
  return text.substr(first, last - first + 1);
}
}  // namespace

void SplitRegistryPath(const std::string& fullPath, std::string& keyPath, std::string& valueName) {
  const size_t slash = fullPath.rfind('\\');
  if (slash == std::string::npos) {
    keyPath.clear();
    valueName = TrimBackslashes(fullPath);
    return;
  }
  keyPath = TrimBackslashes(fullPath.substr(0, slash));
  valueName = TrimBackslashes(fullPath.substr(slash + 1));
}

RegistryDword::RegistryDword(const std::string& fullPath, uint32_t defaultValue,
                             int32_t alwaysAccess, RegistryRoot root)
    : root_(root), value_(defaultValue), default_(defaultValue), alwaysAccess_(alwaysAccess) {
  SplitRegistryPath(fullPath, keyPath_, valueName_);
  Read();
}

RegistryDword::~RegistryDword() { RegistryDword::Write(); }

uint32_t RegistryDword::Get() {
  if (valid_ && !alwaysAccess_) return value_;
  Read();
  return value_;
}

void RegistryDword::Set(uint32_t value) {
  if (value == value_ && !alwaysAccess_) return;
  value_ = value;
  Write();
}

void RegistryDword::Read() {
  RegistryStore& store = RegistryStore::Instance();
  RegistryValue stored;
  if (!store.KeyExists(root_, keyPath_) || !store.GetValue(root_, keyPath_, valueName_, &stored) ||
      stored.data.size() != 4) {
    value_ = default_;
    return;
  }
  uint32_t v = 0;
  std::memcpy(&v, stored.data.data(), 4);
  value_ = v;
  valid_ = 1;
}

void RegistryDword::Write() {
  if (RegistryStore::Instance().SetDword(root_, keyPath_, valueName_, value_)) valid_ = 1;
}

RegistryString::RegistryString(const std::string& fullPath, const std::string& defaultText,
                               int32_t alwaysAccess, RegistryRoot root)
    : root_(root), value_(defaultText), default_(defaultText), alwaysAccess_(alwaysAccess) {
  SplitRegistryPath(fullPath, keyPath_, valueName_);
  Read();
}

RegistryString::~RegistryString() { RegistryString::Write(); }

std::string RegistryString::Get() {
  if (valid_ && !alwaysAccess_) return value_;
  Read();
  return value_;
}

void RegistryString::Set(const std::string& text) {
  if (text == value_ && !alwaysAccess_) return;
  value_ = text;
  Write();
}

void RegistryString::Read() {
  RegistryStore& store = RegistryStore::Instance();
  RegistryValue stored;
  if (!store.KeyExists(root_, keyPath_) || !store.GetValue(root_, keyPath_, valueName_, &stored)) {
    value_ = default_;
    return;
  }
  const size_t nul = stored.data.find('\0');
  value_ = nul == std::string::npos ? stored.data : stored.data.substr(0, nul);
  valid_ = 1;
}

void RegistryString::Write() {
  std::string bytes = value_;
  bytes.push_back('\0');
  if (RegistryStore::Instance().SetString(root_, keyPath_, valueName_, bytes)) valid_ = 1;
}

RegistrySettings::~RegistrySettings() {
  // Runs at process exit, possibly after the logger is gone: the only
  // failure (no key path was ever set, the start-up failed before the
  // properties named it) goes to the debugger output and nothing is thrown.
  if (!disabled_ && keyPath_.empty()) {
    platform::OutputDebugStringA("ERROR - Can't write to registry.\n");
    return;
  }
  try {
    Save();
  } catch (...) {
  }
}

void RegistrySettings::SetKeyPath(const std::string& path) {
  if (path.empty()) SetDisabled(1);
  keyPath_ = path;
}

void RegistrySettings::Load() {
  if (disabled_ || loaded_) return;
  if (keyPath_.empty()) throw GameTextException(0, "ERROR - Can't read from registry.\n");
  RegistryDword fullscreen(keyPath_ + "fullscreen", 1, 1);
  RegistryDword warning(keyPath_ + "fullscreenwarning", 1, 1);
  RegistryDword music(keyPath_ + "musicvolume", 128, 1);
  RegistryDword sfx(keyPath_ + "sfxvolume", 255, 1);
  RegistryDword clean(keyPath_ + "shutdowncorrect", 1, 1);
  SetFullscreen(fullscreen.Get() != 0 ? 1 : 0);
  SetFullscreenWarning(warning.Get() != 0 ? 1 : 0);
  SetMusicVolume(music.Get());
  SetSfxVolume(sfx.Get());
  if (clean.Get() != 0) {
    clean.Set(0);  // from now on the store says that a run is in progress
  } else {
    SetFullscreen(0);  // the previous run did not end cleanly: start windowed
  }
  loaded_ = 1;
}

void RegistrySettings::Save() {
  if (disabled_) return;
  if (keyPath_.empty()) throw GameTextException(0, "ERROR - Can't write to registry.\n");
  RegistryDword fullscreen(keyPath_ + "fullscreen", 1, 1);
  RegistryDword warning(keyPath_ + "fullscreenwarning", 1, 1);
  RegistryDword music(keyPath_ + "musicvolume", 128, 1);
  RegistryDword sfx(keyPath_ + "sfxvolume", 255, 1);
  RegistryDword clean(keyPath_ + "shutdowncorrect", 1, 1);
  fullscreen.Set(GetFullscreen() != 0 ? 1 : 0);
  warning.Set(GetFullscreenWarning() != 0 ? 1 : 0);
  music.Set(static_cast<uint32_t>(GetMusicVolume()));
  sfx.Set(static_cast<uint32_t>(GetSfxVolume()));
  clean.Set(abnormalEnd_ ? 0 : 1);
}

int32_t RegistrySettings::GetFullscreen() {
  Load();
  return fullscreen_;
}

int32_t RegistrySettings::GetFullscreenWarning() {
  Load();
  return fullscreenWarning_;
}

int32_t RegistrySettings::GetMusicVolume() {
  Load();
  return static_cast<int32_t>(musicVolume_);
}

int32_t RegistrySettings::GetSfxVolume() {
  Load();
  return static_cast<int32_t>(sfxVolume_);
}

void RegistrySettings::SetMusicVolume(uint32_t volume) { musicVolume_ = std::min(volume, 255u); }
void RegistrySettings::SetSfxVolume(uint32_t volume) { sfxVolume_ = std::min(volume, 255u); }

RegistrySettings* GetRegistrySettings() {
  static RegistrySettings settings;
  return &settings;
}
