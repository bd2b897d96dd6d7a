// Sound: the sample, channel and stream calls implemented with SDL2_mixer.
#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/DiskPath.h"

struct platform::FSOUND_SAMPLE {
  Mix_Chunk* chunk = nullptr;
  uint32_t mode = 0;
};

struct platform::FSOUND_STREAM {
  Mix_Music* music = nullptr;
  uint32_t mode = 0;
  bool playing = false;
};

namespace platform {
namespace {

// The stream's channel number lies above every sample channel.
const int32_t kStreamChannel = 4096;

struct SoundState {
  bool initialised = false;
  bool audioSubsystem = false;
  int32_t output = -1;
  int32_t error = FMOD_ERR_NONE;
  int32_t masterVolume = 255;
  std::map<int32_t, FSOUND_SAMPLE*> samples;
  std::vector<int32_t> channelVolumes;
  FSOUND_STREAM* playingStream = nullptr;
};

SoundState& State() {
  static SoundState state;
  return state;
}

int32_t Clamp(int32_t volume) { return volume < 0 ? 0 : (volume > 255 ? 255 : volume); }

// 0..255 onto SDL_mixer's 0..128, rounded.
int ToMixer(int32_t volume) { return (Clamp(volume) * MIX_MAX_VOLUME + 127) / 255; }

bool Fail(int32_t code) {
  State().error = code;
  return false;
}

bool ValidChannel(int32_t channel) {
  SoundState& s = State();
  return s.initialised && channel >= 0 && channel < static_cast<int32_t>(s.channelVolumes.size());
}

void FreeSample(FSOUND_SAMPLE* sample) {
  if (sample == nullptr) return;
  if (sample->chunk != nullptr) {
    // A chunk must not be freed while a channel plays it.
    for (int i = 0; i < static_cast<int>(State().channelVolumes.size()); ++i) {
      if (Mix_GetChunk(i) == sample->chunk && Mix_Playing(i)) Mix_HaltChannel(i);
    }
    Mix_FreeChunk(sample->chunk);
  }
  delete sample;
}

uint32_t Little16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t Little32(const uint8_t* p) { return Little16(p) | (Little16(p + 2) << 16); }

// Whether the sound at the stream's position may go to the mixer. A RIFF
// WAVE file must describe its samples before their data, and the
// description must be possible: at least one channel, a rate, a block size
// and a sample size, and for plain PCM and float samples blocks that hold
// one sample of each channel (the mixer divides by these numbers). Other
// formats are left to the mixer. The position is restored.
bool PlausibleWave(SDL_RWops* rw) {
  const Sint64 start = SDL_RWtell(rw);
  uint8_t riff[12];
  bool plausible = true;
  if (SDL_RWread(rw, riff, 1, sizeof riff) == sizeof riff && std::memcmp(riff, "RIFF", 4) == 0 &&
      std::memcmp(riff + 8, "WAVE", 4) == 0) {
    plausible = false;
    // The description is looked for among the first chunks, before the data.
    for (int chunk = 0; chunk < 64; ++chunk) {
      uint8_t head[8];
      if (SDL_RWread(rw, head, 1, sizeof head) != sizeof head) break;
      const uint32_t size = Little32(head + 4);
      if (std::memcmp(head, "data", 4) == 0) break;
      if (std::memcmp(head, "fmt ", 4) != 0) {
        if (SDL_RWseek(rw, static_cast<Sint64>(size) + (size & 1), RW_SEEK_CUR) < 0) break;
        continue;
      }
      uint8_t format[16];
      if (size < sizeof format || SDL_RWread(rw, format, 1, sizeof format) != sizeof format) break;
      const uint32_t tag = Little16(format), channels = Little16(format + 2);
      const uint32_t rate = Little32(format + 4), block = Little16(format + 12);
      const uint32_t bits = Little16(format + 14);
      plausible = channels != 0 && rate != 0 && block != 0 && bits != 0;
      const bool linear = tag == 1 || tag == 3 || tag == 0xFFFE;  // PCM, float, extensible
      if (linear && (bits % 8 != 0 || block != channels * (bits / 8))) plausible = false;
      break;
    }
  }
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return plausible;
}

// Loads a sample, refusing an impossible WAV description; closes the stream.
Mix_Chunk* LoadChunk(SDL_RWops* rw) {
  if (!PlausibleWave(rw)) {
    SDL_RWclose(rw);
    return nullptr;
  }
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  // The converted samples sit at the front of the converter's work buffer,
  // which is made for its largest step (several times the result): only
  // the samples are kept.
  if (chunk != nullptr && chunk->allocated && chunk->alen > 0) {
    if (void* kept = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(kept);
  }
  return chunk;
}

int32_t StartChannel(int32_t channel, FSOUND_SAMPLE* sample, bool paused) {
  SoundState& s = State();
  if (!s.initialised) return Fail(FMOD_ERR_UNINITIALIZED), -1;
  if (sample == nullptr || sample->chunk == nullptr) return Fail(FMOD_ERR_INVALID_PARAM), -1;
  if (channel == FSOUND_FREE) channel = Mix_GroupAvailable(-1);
  if (!ValidChannel(channel)) return Fail(FMOD_ERR_CHANNEL_ALLOC), -1;
  Mix_HaltChannel(channel);
  // A paused start stays silent until the caller sets its volume and
  // unpauses it.
  Mix_Volume(channel, paused ? 0 : ToMixer(255));
  s.channelVolumes[channel] = 255;
  int loops = (sample->mode & FSOUND_LOOP_NORMAL) && !(sample->mode & FSOUND_LOOP_OFF) ? -1 : 0;
  int played = Mix_PlayChannel(channel, sample->chunk, loops);
  if (played < 0) return Fail(FMOD_ERR_PLAY), -1;
  if (paused) Mix_Pause(played);
  return played;
}

}  // namespace

void FSOUND_SetHWND(void*) {}

bool FSOUND_SetOutput(int32_t output) {
  if (State().initialised) return Fail(FMOD_ERR_BUSY);
  State().output = output;
  return true;
}

int32_t FSOUND_GetOutput() { return State().output; }

bool FSOUND_Init(int32_t mixRate, int32_t maxChannels, uint32_t) {
  SoundState& s = State();
  if (s.initialised) return Fail(FMOD_ERR_BUSY);
  if (mixRate <= 0 || maxChannels <= 0 || maxChannels > 1024) return Fail(FMOD_ERR_INVALID_PARAM);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(FMOD_ERR_INIT);
  s.audioSubsystem = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) {
    // No real output: sound is off, as for a device that failed to open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioSubsystem = false;
    return Fail(FMOD_ERR_INIT);
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(mixRate, AUDIO_S16SYS, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioSubsystem = false;
    return Fail(FMOD_ERR_INIT);
  }
  int channels = Mix_AllocateChannels(maxChannels);
  s.channelVolumes.assign(static_cast<size_t>(channels), 255);
  s.initialised = true;
  s.error = FMOD_ERR_NONE;
  Mix_MasterVolume(ToMixer(s.masterVolume));
  return true;
}

void FSOUND_Close() {
  SoundState& s = State();
  if (s.initialised) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : s.samples) FreeSample(entry.second);
    s.samples.clear();
    s.playingStream = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    s.initialised = false;
    s.channelVolumes.clear();
  }
  if (s.audioSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioSubsystem = false;
  }
}

int32_t FSOUND_GetError() { return State().error; }

bool FSOUND_SetSFXMasterVolume(int32_t volume) {
  SoundState& s = State();
  s.masterVolume = Clamp(volume);
  if (!s.initialised) return Fail(FMOD_ERR_UNINITIALIZED);
  Mix_MasterVolume(ToMixer(s.masterVolume));
  return true;
}

int32_t FSOUND_GetSFXMasterVolume() { return State().masterVolume; }

FSOUND_SAMPLE* FSOUND_Sample_Load(int32_t index, const char* nameOrData, uint32_t mode,
                                  int32_t offset, int32_t length) {
  SoundState& s = State();
  if (!s.initialised) return Fail(FMOD_ERR_UNINITIALIZED), nullptr;
  if (nameOrData == nullptr || offset < 0) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  if (index == FSOUND_FREE) {
    index = 0;
    while (s.samples.count(index) != 0) ++index;
  }
  if (index < 0) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;

  Mix_Chunk* chunk = nullptr;
  if (mode & FSOUND_LOADMEMORY) {
    if (length <= offset) return Fail(FMOD_ERR_FILE_BAD), nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(nameOrData + offset, length - offset);
    if (rw == nullptr) return Fail(FMOD_ERR_MEMORY), nullptr;
    chunk = LoadChunk(rw);
    if (chunk == nullptr) return Fail(FMOD_ERR_FILE_FORMAT), nullptr;
  } else {
    std::string path;
    if (!ResolveDiskPath(nameOrData, path)) return Fail(FMOD_ERR_FILE_NOTFOUND), nullptr;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw == nullptr) return Fail(FMOD_ERR_FILE_NOTFOUND), nullptr;
    if (offset > 0 && SDL_RWseek(rw, offset, RW_SEEK_SET) < 0) {
      SDL_RWclose(rw);
      return Fail(FMOD_ERR_FILE_BAD), nullptr;
    }
    chunk = LoadChunk(rw);
    if (chunk == nullptr) return Fail(FMOD_ERR_FILE_FORMAT), nullptr;
  }
  auto it = s.samples.find(index);
  if (it != s.samples.end()) FreeSample(it->second);
  FSOUND_SAMPLE* sample = new FSOUND_SAMPLE;
  sample->chunk = chunk;
  sample->mode = mode & ~FSOUND_LOADMEMORY;
  s.samples[index] = sample;
  return sample;
}

FSOUND_SAMPLE* FSOUND_Sample_Get(int32_t index) {
  auto& samples = State().samples;
  auto it = samples.find(index);
  if (it == samples.end()) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  return it->second;
}

bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, uint32_t mode) {
  if (sample == nullptr) return Fail(FMOD_ERR_INVALID_PARAM);
  sample->mode = (sample->mode & ~(FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL)) |
                 (mode & (FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL));
  return true;
}

int32_t FSOUND_PlaySound(int32_t channel, FSOUND_SAMPLE* sample) {
  return StartChannel(channel, sample, false);
}

int32_t FSOUND_PlaySoundEx(int32_t channel, FSOUND_SAMPLE* sample, void*, bool paused) {
  return StartChannel(channel, sample, paused);
}

bool FSOUND_SetVolume(int32_t channel, int32_t volume) {
  if (!ValidChannel(channel)) return Fail(FMOD_ERR_INVALID_PARAM);
  State().channelVolumes[channel] = Clamp(volume);
  Mix_Volume(channel, ToMixer(volume));
  return true;
}

int32_t FSOUND_GetVolume(int32_t channel) {
  if (channel == kStreamChannel) return State().initialised ? Mix_VolumeMusic(-1) * 255 / MIX_MAX_VOLUME : 0;
  if (!ValidChannel(channel)) return Fail(FMOD_ERR_INVALID_PARAM), 0;
  return State().channelVolumes[channel];
}

bool FSOUND_SetVolumeAbsolute(int32_t channel, int32_t volume) {
  if (!State().initialised) return Fail(FMOD_ERR_UNINITIALIZED);
  if (channel == kStreamChannel) {
    Mix_VolumeMusic(ToMixer(volume));
    return true;
  }
  return FSOUND_SetVolume(channel, volume);
}

bool FSOUND_SetPaused(int32_t channel, bool paused) {
  if (!ValidChannel(channel)) return Fail(FMOD_ERR_INVALID_PARAM);
  if (paused)
    Mix_Pause(channel);
  else
    Mix_Resume(channel);
  return true;
}

bool FSOUND_GetPaused(int32_t channel) { return ValidChannel(channel) && Mix_Paused(channel); }

bool FSOUND_IsPlaying(int32_t channel) {
  if (channel == kStreamChannel) return State().initialised && Mix_PlayingMusic();
  return ValidChannel(channel) && Mix_Playing(channel) && !Mix_Paused(channel);
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* name, uint32_t mode, int32_t, int32_t) {
  if (!State().initialised) return Fail(FMOD_ERR_UNINITIALIZED), nullptr;
  if (name == nullptr) return Fail(FMOD_ERR_INVALID_PARAM), nullptr;
  std::string path;
  if (!ResolveDiskPath(name, path)) return Fail(FMOD_ERR_FILE_NOTFOUND), nullptr;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (rw == nullptr) return Fail(FMOD_ERR_FILE_NOTFOUND), nullptr;
  const bool plausible = PlausibleWave(rw);
  SDL_RWclose(rw);
  if (!plausible) return Fail(FMOD_ERR_FILE_FORMAT), nullptr;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (music == nullptr) return Fail(FMOD_ERR_FILE_FORMAT), nullptr;
  FSOUND_STREAM* stream = new FSOUND_STREAM;
  stream->music = music;
  stream->mode = mode;
  return stream;
}

int32_t FSOUND_Stream_Play(int32_t, FSOUND_STREAM* stream) {
  SoundState& s = State();
  if (!s.initialised) return Fail(FMOD_ERR_UNINITIALIZED), -1;
  if (stream == nullptr) return Fail(FMOD_ERR_INVALID_PARAM), -1;
  int loops = (stream->mode & FSOUND_LOOP_NORMAL) ? -1 : 1;
  if (Mix_PlayMusic(stream->music, loops) != 0) return Fail(FMOD_ERR_PLAY), -1;
  stream->playing = true;
  s.playingStream = stream;
  return kStreamChannel;
}

bool FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
  SoundState& s = State();
  if (stream == nullptr) return Fail(FMOD_ERR_INVALID_PARAM);
  if (s.initialised && s.playingStream == stream) {
    Mix_HaltMusic();
    s.playingStream = nullptr;
  }
  stream->playing = false;
  return true;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
  if (stream == nullptr) return Fail(FMOD_ERR_INVALID_PARAM);
  FSOUND_Stream_Stop(stream);
  if (State().initialised && stream->music != nullptr) Mix_FreeMusic(stream->music);
  delete stream;
  return true;
}

}  // namespace platform
