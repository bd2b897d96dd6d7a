// SoundSystem: the game's sound effects and music. Effects are samples in
// numbered slots, loaded from the resource archive when it holds the file and
// from the disk otherwise, played on a free channel at their default volume or
// a given one. Music is one stream at a time whose volume is the music volume
// times a fade factor that UpdateFade moves towards a target every frame. A
// missing or failing sound device does not stop the program: the reason is
// logged and nothing plays. No failure of the sound system is thrown.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
struct FSOUND_STREAM;
}

class Archive;

class SoundSystem {
 public:
  // Opens the output (directXVersion selects it as on the original target;
  // 0 means not determined). On failure logs "ERROR: Audio is not
  // available.\n" and the error text, and plays nothing for the run.
  SoundSystem(uint32_t directXVersion, int32_t mixRate, int32_t channels);
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;
  virtual ~SoundSystem();
  // 0, or 0x80004005 after logging the error text.
  virtual int32_t Init(uint32_t directXVersion, int32_t mixRate, int32_t channels);
  virtual void Close();

  // The sample from the archive (when it holds the file) or else the disk,
  // into slot index. 0, or 0x80004005 after logging the error, the name and
  // the sound layer's reason (the archive's when the disk has no copy).
  int32_t LoadSample(Archive* archive, const std::string& fileName, int32_t index, uint32_t mode);
  // The channel, or -1 (sound off, or no sample in that slot).
  int32_t PlaySample(int32_t index, int32_t volume = 255);
  // Volumes are clamped to 0..255.
  void SetSfxVolume(int32_t volume);
  void SetMusicVolume(int32_t volume);
  int32_t GetSfxVolume() const { return sfxVolume_; }
  int32_t GetMusicVolume() const { return musicVolume_; }
  // Moves the fade factor to target (clamped to 0..1) within seconds of
  // frame time; 0 or fewer seconds apply it at once.
  void FadeMusicTo(float target, float seconds);
  void UpdateFade(float seconds);
  float GetFadeFactor() const { return fadeFactor_; }
  float GetFadeTarget() const { return fadeTarget_; }
  // False when a stream is open already or it cannot be opened or played (a
  // stream that does not play is closed and forgotten). A stream that does
  // not open is logged as such, then with the error, the name and the
  // reason as for a sample.
  bool OpenMusicStream(const std::string& fileName, uint32_t mode);
  bool StopMusic();
  bool IsMusicOpen() const { return stream_ != nullptr; }
  int32_t GetStreamChannel() const { return streamChannel_; }
  bool IsAvailable() const { return available_ != 0; }

  // The text for an error code of the sound library.
  static const char* ErrorText(int32_t code);

 private:
  platform::FSOUND_STREAM* stream_ = nullptr;
  int32_t streamChannel_ = -1;
  int32_t available_ = 1;
  int32_t sfxVolume_ = 255;
  int32_t musicVolume_ = 255;
  float fadeTarget_ = 1.0f;
  float fadeFactor_ = 1.0f;
  float fadeRate_ = 0.0f;
};

// The sound system created last and not yet destroyed (the application's),
// or null; the sound resources load their samples through it.
SoundSystem* GetSoundSystem();
