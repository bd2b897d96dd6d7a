// The engine's persistent options in the registry store: two holders that
// read one value when created and write it back when destroyed, and the
// settings object built on them (full screen, the full-screen hint, the music
// and effects volumes, and whether the previous run ended cleanly).
//
// While the game runs "shutdowncorrect" is 0 in the store; only a clean end
// writes 1 back, so a run that is killed or ends through the error handlers
// leaves 0 and the next start runs windowed. Store errors are silent: an
// unreadable value gives the default, a failed write changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/RegistryStore.h"

// One DWORD value. The full path is split at its last backslash into key
// path and value name (leading and trailing backslashes trimmed from both).
class RegistryDword {
 public:
  RegistryDword(const std::string& fullPath, uint32_t defaultValue, int32_t alwaysAccess,
                platform::RegistryRoot root = platform::RegistryRoot::CurrentUser);
  RegistryDword(const RegistryDword&) = delete;
  RegistryDword& operator=(const RegistryDword&) = delete;
  // Writes the value, whatever happened before.
  virtual ~RegistryDword();

  virtual uint32_t Get();
  virtual void Set(uint32_t value);
  virtual void Read();
  virtual void Write();
  int32_t IsValid() const { return valid_; }
  const std::string& GetKeyPath() const { return keyPath_; }
  const std::string& GetValueName() const { return valueName_; }

 private:
  platform::RegistryRoot root_;
  std::string valueName_;
  std::string keyPath_;
  uint32_t value_;
  uint32_t default_;
  int32_t valid_ = 0;
  int32_t alwaysAccess_;
};

// One string value, stored with its terminating zero.
class RegistryString {
 public:
  RegistryString(const std::string& fullPath, const std::string& defaultText, int32_t alwaysAccess,
                 platform::RegistryRoot root = platform::RegistryRoot::CurrentUser);
  RegistryString(const RegistryString&) = delete;
  RegistryString& operator=(const RegistryString&) = delete;
  virtual ~RegistryString();

  virtual std::string Get();
  virtual void Set(const std::string& text);
  virtual void Read();
  virtual void Write();
  int32_t IsValid() const { return valid_; }

 private:
  platform::RegistryRoot root_;
  std::string valueName_;
  std::string keyPath_;
  std::string value_;
  std::string default_;
  int32_t valid_ = 0;
  int32_t alwaysAccess_;
};

// Splits a full registry path at its last backslash.
void SplitRegistryPath(const std::string& fullPath, std::string& keyPath, std::string& valueName);

class RegistrySettings {
 public:
  RegistrySettings() = default;
  RegistrySettings(const RegistrySettings&) = delete;
  RegistrySettings& operator=(const RegistrySettings&) = delete;
  // Saves; never throws (without a key path it only reports that to the
  // debugger output).
  virtual ~RegistrySettings();

  // Reads the five values once (nothing when disabled or loaded). An empty
  // key path throws GameTextException "ERROR - Can't read from registry.\n".
  virtual void Load();
  // Writes the five values (nothing when disabled). An empty key path throws
  // "ERROR - Can't write to registry.\n".
  virtual void Save();
  virtual std::string GetKeyPath() const { return keyPath_; }
  // The key below the current user, ending with a backslash. An empty path
  // disables the settings for the rest of the run.
  virtual void SetKeyPath(const std::string& path);
  virtual void SetDisabled(int32_t flag) { disabled_ = flag; }
  virtual int32_t GetFullscreen();
  virtual int32_t GetFullscreenWarning();
  virtual int32_t GetMusicVolume();
  virtual int32_t GetSfxVolume();
  virtual void SetFullscreen(int32_t flag) { fullscreen_ = flag; }
  virtual void SetFullscreenWarning(int32_t flag) { fullscreenWarning_ = flag; }
  // Stores min(volume, 255), unsigned.
  virtual void SetMusicVolume(uint32_t volume);
  virtual void SetSfxVolume(uint32_t volume);

  void SetAbnormalEnd() { abnormalEnd_ = 1; }
  // Back to the state of a new object, without saving (tests).
  void Reset() {
    keyPath_.clear();
    loaded_ = disabled_ = fullscreen_ = abnormalEnd_ = 0;
    musicVolume_ = 128;
    sfxVolume_ = 255;
    fullscreenWarning_ = 1;
  }
  int32_t IsAbnormalEnd() const { return abnormalEnd_; }
  int32_t IsLoaded() const { return loaded_; }
  int32_t IsDisabled() const { return disabled_; }

 private:
  std::string keyPath_;
  int32_t loaded_ = 0;
  int32_t disabled_ = 0;
  int32_t fullscreen_ = 0;
  uint32_t musicVolume_ = 128;
  uint32_t sfxVolume_ = 255;
  int32_t fullscreenWarning_ = 1;
  int32_t abnormalEnd_ = 0;
};

// The process-wide settings, created on the first call, saved at exit.
RegistrySettings* GetRegistrySettings();
