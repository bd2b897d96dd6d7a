// SoundSystem: effects and music over the platform sound layer.
#include "engine/audio/SoundSystem.h"

#include <string>

#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/base/Truncate.h"
#include "engine/resources/Archive.h"
#include "platform/Sound.h"

using namespace platform;

namespace {

const int32_t kFail = static_cast<int32_t>(0x80004005u);
SoundSystem* currentSoundSystem = nullptr;

int32_t ClampVolume(int32_t volume) { return volume < 0 ? 0 : (volume > 255 ? 255 : volume); }

void Log(const std::string& text) { GetLogger()->Log(text); }

// The line for a sound that did not load: the error's text, the file and,
// when the sound layer says why, the reason.
std::string Refusal(int32_t error, const std::string& detail, const std::string& fileName) {
  return std::string(SoundSystem::ErrorText(error)) + " " + fileName +
         (detail.empty() ? "" : ": " + detail) + "\n";
}

}  // namespace

SoundSystem* GetSoundSystem() { return currentSoundSystem; }

const char* SoundSystem::ErrorText(int32_t code) {
  static const char* const kTexts[] = {
      "No errors",
      "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
      "This command failed because FSOUND_Init was not called",
      "Error initializing output device.",
      "The output device is already in use and cannot be reused.",
      "Playing the sound failed.",
      "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
      "Error setting cooperative level for hardware.",
      "Error creating hardware sound buffer.",
      "File not found",
      "Unknown file format",
      "Error loading file",
      "Not enough memory ",
      "The version number of this file format is not supported",
      "An invalid parameter was passed to this function",
      "Tried to use an EAX command on a non EAX enabled channel or output.",
      "Failed to allocate a new channel",
      "Recording not supported on this device",
      "Required Mediaplayer codec is not installed"};
  if (code < 0 || code >= static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]))
    return "Unknown error";
  return kTexts[code];
}

SoundSystem::SoundSystem(uint32_t directXVersion, int32_t mixRate, int32_t channels) {
  currentSoundSystem = this;
  if (Init(directXVersion, mixRate, channels) != 0) {
    Log("ERROR: Audio is not available.\n");
    Log(std::string(ErrorText(FSOUND_GetError())) + "\n");
    available_ = 0;
  }
  FSOUND_SetSFXMasterVolume(sfxVolume_);
}

SoundSystem::~SoundSystem() {
  if (stream_ != nullptr) {
    FSOUND_Stream_Close(stream_);
    stream_ = nullptr;
  }
  Close();
  if (currentSoundSystem == this) currentSoundSystem = nullptr;
}

int32_t SoundSystem::Init(uint32_t directXVersion, int32_t mixRate, int32_t channels) {
  FSOUND_SetHWND(nullptr);
  if (directXVersion != 0 && directXVersion < 0x700) FSOUND_SetOutput(FSOUND_OUTPUT_WINMM);
  if (!FSOUND_Init(mixRate, channels, FSOUND_INIT_GLOBALFOCUS)) {
    Log(std::string(ErrorText(FSOUND_GetError())) + "\n");
    return kFail;
  }
  return 0;
}

void SoundSystem::Close() { FSOUND_Close(); }

int32_t SoundSystem::LoadSample(Archive* archive, const std::string& fileName, int32_t index,
                                uint32_t mode) {
  // An archive entry that cannot be read or decoded falls back to the disk;
  // nothing here throws.
  int32_t archiveError = FMOD_ERR_NONE;
  std::string archiveDetail;
  try {
    if (archive != nullptr && archive->LocateFile(fileName)) {
      ArchiveBuffer buffer;
      archive->OpenCurrentFile();
      archive->ReadAll(buffer);
      FSOUND_SAMPLE* sample =
          FSOUND_Sample_Load(index, reinterpret_cast<const char*>(buffer.GetData()),
                             mode | FSOUND_LOADMEMORY, 0, static_cast<int32_t>(buffer.GetSize()));
      if (sample != nullptr) return 0;
      archiveError = FSOUND_GetError();
      archiveDetail = FSOUND_GetErrorDetail();
    }
  } catch (const GameTextException& error) {
    Log(error.GetMessage());
  }
  if (FSOUND_Sample_Load(index, fileName.c_str(), mode, 0, 0) != nullptr) return 0;
  int32_t error = FSOUND_GetError();
  std::string detail = FSOUND_GetErrorDetail();
  // A sample refused from the archive is reported as that, not as the
  // missing disk copy that was tried after it.
  if (archiveError != FMOD_ERR_NONE && error == FMOD_ERR_FILE_NOTFOUND) {
    error = archiveError;
    detail = archiveDetail;
  }
  Log(Refusal(error, detail, fileName));
  return kFail;
}

int32_t SoundSystem::PlaySample(int32_t index, int32_t volume) {
  if (!available_) return -1;
  FSOUND_SAMPLE* sample = FSOUND_Sample_Get(index);
  if (sample == nullptr) {
    Log("ERROR: Sample not found! (" + std::to_string(index) + ")\n");
    return -1;
  }
  FSOUND_Sample_SetMode(sample, FSOUND_LOOP_OFF);
  volume = ClampVolume(volume);
  if (volume == 255) return FSOUND_PlaySound(FSOUND_FREE, sample);
  int32_t channel = FSOUND_PlaySoundEx(FSOUND_FREE, sample, nullptr, true);
  if (channel < 0) return -1;
  FSOUND_SetVolume(channel, volume);
  FSOUND_SetPaused(channel, false);
  return channel;
}

void SoundSystem::SetSfxVolume(int32_t volume) {
  sfxVolume_ = ClampVolume(volume);
  FSOUND_SetSFXMasterVolume(sfxVolume_);
}

void SoundSystem::SetMusicVolume(int32_t volume) {
  musicVolume_ = ClampVolume(volume);
  if (stream_ != nullptr)
    FSOUND_SetVolumeAbsolute(streamChannel_, TruncateToInt(musicVolume_ * fadeFactor_));
}

void SoundSystem::FadeMusicTo(float target, float seconds) {
  if (!(target >= 0.0f)) target = 0.0f;  // also NaN
  if (target > 1.0f) target = 1.0f;
  fadeTarget_ = target;
  if (!(seconds > 0.0f)) {
    fadeFactor_ = target;
    fadeRate_ = 0.0f;
    SetMusicVolume(musicVolume_);
    return;
  }
  fadeRate_ = (target - fadeFactor_) / seconds;
}

void SoundSystem::UpdateFade(float seconds) {
  if (fadeFactor_ < fadeTarget_) {
    fadeFactor_ += seconds * fadeRate_;
    if (fadeFactor_ > fadeTarget_) fadeFactor_ = fadeTarget_;
    SetMusicVolume(musicVolume_);
  } else if (fadeFactor_ > fadeTarget_) {
    fadeFactor_ += seconds * fadeRate_;
    if (fadeFactor_ < fadeTarget_) fadeFactor_ = fadeTarget_;
    SetMusicVolume(musicVolume_);
  }
}

bool SoundSystem::OpenMusicStream(const std::string& fileName, uint32_t mode) {
  if (stream_ != nullptr) return false;
  stream_ = FSOUND_Stream_Open(fileName.c_str(), mode, 0, 0);
  if (stream_ == nullptr) {
    Log("ERROR: Can't open stream!\n");
    Log(Refusal(FSOUND_GetError(), FSOUND_GetErrorDetail(), fileName));
    return false;
  }
  streamChannel_ = FSOUND_Stream_Play(FSOUND_FREE, stream_);
  if (streamChannel_ < 0) {
    FSOUND_Stream_Close(stream_);
    stream_ = nullptr;
    return false;
  }
  return true;
}

bool SoundSystem::StopMusic() {
  if (stream_ == nullptr) return false;
  if (!FSOUND_Stream_Stop(stream_)) return false;
  if (!FSOUND_Stream_Close(stream_)) return false;
  stream_ = nullptr;
  return true;
}
