// Sound: the sample, channel and stream calls implemented with SDL2_mixer.
#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ContentBudget.h"
#include "platform/DiskPath.h"
#include "platform/OggSound.h"
#include "platform/RegularFile.h"
#include "platform/SoundFormat.h"

struct platform::FSOUND_SAMPLE {
  Mix_Chunk* chunk = nullptr;
  uint32_t mode = 0;
  platform::ContentCharge charge;  // the samples' share of the content budget
};

struct platform::FSOUND_STREAM {
  Mix_Music* music = nullptr;
  uint32_t mode = 0;
  bool playing = false;
  platform::ContentCharge charge;  // what the decoder holds while it plays
};

namespace platform {
namespace {

// The stream's channel number lies above every sample channel.
const int32_t kStreamChannel = 4096;

// The mix is mono: every sample and stream is opened as 16-bit signed mono
// and nothing is panned, so a second channel would only repeat the first.
// The audio driver or the sound server plays a mono mix on every speaker.
// SDL_mixer keeps each sample in the mix's format; mono halves that memory.
const int kMixChannels = 1;

struct SoundState {
  bool initialised = false;
  bool audioSubsystem = false;
  int32_t output = -1;
  int32_t error = FMOD_ERR_NONE;
  std::string errorDetail;  // why the last failing call failed, in words
  int32_t masterVolume = 255;
  std::map<int32_t, FSOUND_SAMPLE*> samples;
  std::vector<int32_t> channelVolumes;
  FSOUND_STREAM* playingStream = nullptr;
  std::vector<FSOUND_STREAM*> streams;  // open, not yet closed
  // A program that ends without closing the sound (a fatal error ends it
  // through exit) still gives its samples and streams back.
  ~SoundState() {
    while (!streams.empty()) FSOUND_Stream_Close(streams.back());
    FSOUND_Close();
  }
};

SoundState& State() {
  static SoundState state;
  return state;
}

int32_t Clamp(int32_t volume) { return volume < 0 ? 0 : (volume > 255 ? 255 : volume); }

// 0..255 onto SDL_mixer's 0..128, rounded.
int ToMixer(int32_t volume) { return (Clamp(volume) * MIX_MAX_VOLUME + 127) / 255; }

bool Fail(int32_t code, const std::string& why = std::string()) {
  State().error = code;
  State().errorDetail = why;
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
uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>((p[0] << 8) | p[1]); }
uint32_t Big32(const uint8_t* p) { return (Big16(p) << 16) | Big16(p + 2); }

// Music plays from its file while it is read; a larger file is not opened.
const uint64_t kMaxMusicFile = uint64_t(256) << 20;
// No real sound file has this many chunks; walking more is only cost.
const int kMaxChunks = 4096;

// The sample, decoded and converted to the mixer's output, fits the cap;
// sets the header's output bytes.
bool SampleFits(SoundHeader& h) {
  if (h.overstated) {
    h.refusal = "a header that claims more samples than the file holds";
    return false;
  }
  if (!h.lengthKnown || h.parts.empty()) {
    h.refusal = "a sample whose length its header does not give";
    return false;
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return false;
  double source = 0, output = 0;
  for (const SoundPart& part : h.parts) {
    source += static_cast<double>(part.frames) * part.channels * std::max<uint32_t>(h.sampleBytes, 2);
    output += static_cast<double>(part.frames) * frequency / part.rate * channels *
              (SDL_AUDIO_BITSIZE(format) / 8);
  }
  if (source > kMaxSampleBytes || output > kMaxSampleBytes) {
    h.refusal = "a sample of more than 32 MiB once decoded";
    return false;
  }
  h.outputBytes = static_cast<uint64_t>(output) + 64;
  return true;
}

// Walks the chunks of a RIFF or IFF file from the stream's position to its
// end (or to a chunk that runs past it), calling visit(id, size, at) with the
// position of each chunk's body. False when visit refuses a chunk or the file
// holds more than kMaxChunks.
template <typename Visit>
bool WalkChunks(SDL_RWops* rw, Sint64 end, bool bigEndian, SoundHeader* h, Visit visit) {
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    uint8_t head[8];
    if (SDL_RWread(rw, head, 1, sizeof head) != sizeof head) return true;
    const uint32_t size = bigEndian ? Big32(head + 4) : Little32(head + 4);
    const Sint64 at = SDL_RWtell(rw);
    if (!visit(head, size, at)) return false;
    if (at + size >= end || SDL_RWseek(rw, at + size + (size & 1), RW_SEEK_SET) < 0) return true;
  }
  h->refusal = "more than 4096 chunks";
  return false;
}

// RIFF WAVE: every "fmt " chunk, wherever it lies (the sample reader uses
// the one before the data, the music reader the last in the file), must be
// possible: channels and rate as above, and samples that both readers
// decode: PCM of 8 to 32 bits, 32-bit float or 8-bit a-law or u-law, plain
// or in the extensible form, in blocks that hold one sample of each
// channel (the mixer divides by these numbers). ADPCM, which only the
// sample reader decodes, and 64-bit float, which only the music reader
// does, are refused for both. The data must follow a description. A
// description or data chunk that runs past the end of the file is
// overstated: the sample reader would take memory for all it claims.
bool ReadWave(SDL_RWops* rw, Sint64 end, SoundHeader* h) {
  bool described = false, sawData = false;
  uint32_t block = 0, bits = 0;
  uint64_t dataBytes = 0;
  SoundPart part;
  auto refuse = [h](const char* why) {
    h->refusal = why;
    return false;
  };
  const bool walked = WalkChunks(rw, end, false, h, [&](const uint8_t* id, uint32_t size, Sint64 at) {
    if (std::memcmp(id, "fmt ", 4) == 0) {
      uint8_t format[26] = {};
      const size_t wanted = size >= sizeof format ? sizeof format : 16;
      if (size < 16 || SDL_RWread(rw, format, 1, wanted) != wanted) {
        return refuse("a WAV description shorter than 16 bytes");
      }
      if (at + size > end) h->overstated = true;
      uint32_t formatTag = Little16(format);
      const uint32_t channels = Little16(format + 2);
      const uint32_t rate = Little32(format + 4), blockSize = Little16(format + 12);
      const uint32_t sampleBits = Little16(format + 14);
      if (formatTag == 0xFFFE) {
        if (wanted < sizeof format) return refuse("an extensible WAV description without its format");
        formatTag = Little16(format + 24);
      }
      if (!PlausibleFormat(channels, rate)) return refuse(kImplausibleFormat);
      if (formatTag == 2 || formatTag == 0x11) return refuse("ADPCM WAV samples, which music cannot play");
      const bool pcm = formatTag == 1 && sampleBits >= 8 && sampleBits <= 32;
      const bool known = pcm || (formatTag == 3 && sampleBits == 32) ||
                         ((formatTag == 6 || formatTag == 7) && sampleBits == 8);
      if (!known) return refuse("WAV samples other than PCM, 32-bit float, a-law or u-law");
      if (sampleBits % 8 != 0 || blockSize != channels * (sampleBits / 8)) {
        return refuse("a WAV block size that does not fit its channels and samples");
      }
      if (!sawData) {
        described = true;
        block = blockSize;
        bits = sampleBits;
        part.channels = channels;
        part.rate = rate;
      }
    } else if (std::memcmp(id, "data", 4) == 0 && !sawData) {
      if (!described) return refuse("WAV data before its description");
      sawData = true;
      if (at + size > end) h->overstated = true;
      dataBytes = std::min<uint64_t>(size, static_cast<uint64_t>(end - at));
    }
    return true;
  });
  if (!walked) return false;
  if (!described) return refuse("a WAV file without a description");
  part.frames = dataBytes / block;
  h->sampleBytes = std::max<uint32_t>(2, (bits + 7) / 8);  // a-law and u-law give 16 bits
  h->parts.assign(1, part);
  h->lengthKnown = sawData;
  return true;
}

// The sample rate of an AIFF file, an 80-bit extended float; 0 when it is
// below 1 or above 2^31.
uint32_t ExtendedRate(const uint8_t* p) {
  const uint32_t exponent = Big16(p);
  const uint64_t mantissa = (static_cast<uint64_t>(Big32(p + 2)) << 32) | Big32(p + 6);
  if (exponent & 0x8000) return 0;  // negative
  if (exponent < 16383 || exponent > 16383 + 31) return 0;
  return static_cast<uint32_t>(mantissa >> (63 - (exponent - 16383)));
}

// AIFF: every COMM chunk must give channels and a rate as above and
// samples of 8 or 16 bits, which both readers decode; AIFF-C files and
// larger samples, which only the music reader decodes, are refused for
// both. The sample reader takes memory for the frames a COMM chunk counts
// and then reads them from the first SSND chunk: more frames than that
// chunk holds in the file are overstated.
bool ReadAiff(SDL_RWops* rw, Sint64 end, SoundHeader* h) {
  bool described = false, sawSound = false;
  uint64_t commFrames = 0, soundBytes = 0, claimed = 0, available = 0;
  uint32_t bits = 0;
  SoundPart part;
  const bool walked = WalkChunks(rw, end, true, h, [&](const uint8_t* id, uint32_t size, Sint64 at) {
    if (std::memcmp(id, "COMM", 4) == 0) {
      uint8_t comm[18];
      if (size < sizeof comm || SDL_RWread(rw, comm, 1, sizeof comm) != sizeof comm) {
        h->refusal = "an AIFF COMM chunk shorter than 18 bytes";
        return false;
      }
      const uint32_t channels = Big16(comm), sampleBits = Big16(comm + 6);
      const uint32_t rate = ExtendedRate(comm + 8);
      if (!PlausibleFormat(channels, rate)) {
        h->refusal = kImplausibleFormat;
        return false;
      }
      if (sampleBits != 8 && sampleBits != 16) {
        h->refusal = "AIFF samples other than 8 or 16 bits";
        return false;
      }
      described = true;
      part.channels = channels;
      part.rate = rate;
      bits = sampleBits;
      commFrames = Big32(comm + 2);
      claimed = std::max<uint64_t>(claimed, commFrames * channels * (sampleBits / 8));
    } else if (std::memcmp(id, "SSND", 4) == 0 && size >= 8) {
      uint8_t offset[4];
      if (!sawSound && SDL_RWread(rw, offset, 1, sizeof offset) == sizeof offset) {
        const Sint64 first = at + 8 + Big32(offset);
        available = first < end ? static_cast<uint64_t>(end - first) : 0;
      }
      sawSound = true;
      soundBytes = std::min<uint64_t>(size - 8, static_cast<uint64_t>(end - at));
    }
    return true;
  });
  if (!walked) return false;
  if (!described) {
    h->refusal = "an AIFF file without a COMM chunk";
    return false;
  }
  h->sampleBytes = 2;
  part.frames = std::min<uint64_t>(commFrames, soundBytes / (part.channels * (bits / 8)));
  h->parts.assign(1, part);
  h->lengthKnown = sawSound;
  if (claimed > available) h->overstated = true;
  return true;
}

// A stream of SDL's that shows another's bytes up to an end and nothing
// after it: the music decoder reads an Ogg stream to its last page only.
// Closing it closes the other.
SDL_RWops* StreamUpTo(SDL_RWops* rw, Sint64 end) {
  SDL_RWops* window = SDL_AllocRW();
  if (window == nullptr) return nullptr;
  window->hidden.unknown.data1 = rw;
  window->hidden.unknown.data2 = new Sint64(end);
  window->size = [](SDL_RWops* w) -> Sint64 { return *static_cast<Sint64*>(w->hidden.unknown.data2); };
  window->seek = [](SDL_RWops* w, Sint64 offset, int whence) -> Sint64 {
    SDL_RWops* in = static_cast<SDL_RWops*>(w->hidden.unknown.data1);
    const Sint64 last = *static_cast<Sint64*>(w->hidden.unknown.data2);
    Sint64 to = offset;
    if (whence == RW_SEEK_CUR) to += SDL_RWtell(in);
    if (whence == RW_SEEK_END) to += last;
    if (to < 0) return SDL_SetError("seek before the start");
    return SDL_RWseek(in, std::min(to, last), RW_SEEK_SET);
  };
  window->read = [](SDL_RWops* w, void* buffer, size_t size, size_t count) -> size_t {
    SDL_RWops* in = static_cast<SDL_RWops*>(w->hidden.unknown.data1);
    const Sint64 at = SDL_RWtell(in), last = *static_cast<Sint64*>(w->hidden.unknown.data2);
    if (size == 0 || at < 0 || at >= last) return 0;
    count = std::min<size_t>(count, static_cast<size_t>(last - at) / size);
    return count == 0 ? 0 : SDL_RWread(in, buffer, size, count);
  };
  window->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
  window->close = [](SDL_RWops* w) -> int {
    SDL_RWops* in = static_cast<SDL_RWops*>(w->hidden.unknown.data1);
    delete static_cast<Sint64*>(w->hidden.unknown.data2);
    SDL_FreeRW(w);
    return SDL_RWclose(in);
  };
  return window;
}

// Whether the sound at the stream's position may go to the mixer: a WAV,
// AIFF or Ogg Vorbis file whose header is possible, and for a sample one
// whose decoded size is known and within the cap (the header's output
// bytes then say how much). Music streams, so its length costs nothing.
// Every other format is refused, music too: the mixer's other decoders
// (MIDI synthesis, module players) are not bounded by these checks. The
// position is restored.
bool PlausibleSound(SDL_RWops* rw, bool sample, SoundHeader* header) {
  const Sint64 start = SDL_RWtell(rw);
  const Sint64 end = SDL_RWsize(rw);
  uint8_t magic[12];
  bool plausible = false;
  if (start >= 0 && end >= start &&
      SDL_RWread(rw, magic, 1, sizeof magic) == sizeof magic) {
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0) {
      plausible = ReadWave(rw, end, header);
    } else if (std::memcmp(magic, "FORM", 4) == 0 && std::memcmp(magic + 8, "AIFF", 4) == 0) {
      plausible = ReadAiff(rw, end, header);
    } else if (std::memcmp(magic, "FORM", 4) == 0 && std::memcmp(magic + 8, "AIFC", 4) == 0) {
      header->refusal = "an AIFF-C file, which samples cannot load";
    } else if (std::memcmp(magic, "OggS", 4) == 0) {
      plausible = ReadOgg(rw, start, end, header);
    } else {
      header->refusal = "not a WAV, AIFF or Ogg Vorbis file";
    }
  } else {
    header->refusal = "a file too short for a sound";
  }
  if (plausible && sample) plausible = SampleFits(*header);
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return plausible;
}

// Loads a sample, refusing an impossible, oversized or unaffordable one
// (error FMOD_ERR_FILE_FORMAT or FMOD_ERR_MEMORY, with why in words);
// closes the stream. The charge holds the sample's bytes. Ogg Vorbis samples
// are decoded by us, bounded while they decode; WAV and AIFF files, whose
// headers bound them (their data lies within the file), by the mixer.
Mix_Chunk* LoadChunk(SDL_RWops* rw, ContentCharge& charge, int32_t* error, std::string* why) {
  SoundHeader header;
  *error = FMOD_ERR_NONE;
  Mix_Chunk* chunk = nullptr;
  if (!PlausibleSound(rw, true, &header)) {
    *error = header.unaffordable ? FMOD_ERR_MEMORY : FMOD_ERR_FILE_FORMAT;
    if (header.refusal != nullptr) *why = header.refusal;
  } else if (!charge.HoldSpare(header.outputBytes)) {
    // Refused before anything is decoded.
    *error = FMOD_ERR_MEMORY;
  } else if (header.ogg) {
    chunk = DecodeOgg(rw, header, charge, error);
    if (chunk == nullptr && *error == FMOD_ERR_FILE_FORMAT) {
      *why = "Ogg Vorbis data that fails to decode or decodes past 32 MiB";
    }
  } else {
    chunk = Mix_LoadWAV_RW(rw, 0);
    if (chunk == nullptr) {
      *error = FMOD_ERR_FILE_FORMAT;
      *why = std::string("the mixer cannot decode it: ") + Mix_GetError();
    }
  }
  SDL_RWclose(rw);
  // The header's length is checked above; a file that decodes to more than
  // it said is refused as well.
  if (chunk != nullptr && (chunk->alen > kMaxSampleBytes || !charge.HoldSpare(chunk->alen))) {
    *error = chunk->alen > kMaxSampleBytes ? FMOD_ERR_FILE_FORMAT : FMOD_ERR_MEMORY;
    if (*error == FMOD_ERR_FILE_FORMAT) *why = "a sample of more than 32 MiB once decoded";
    Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
  // The converted samples sit at the front of the converter's work buffer,
  // which is made for its largest step (several times the result): only
  // the samples are kept.
  if (chunk != nullptr && chunk->allocated && chunk->alen > 0) {
    if (void* kept = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(kept);
  }
  if (chunk == nullptr) charge.Release();
  return chunk;
}

// Opens the run-folder file name as a stream of SDL's, read from a regular
// file of at most limit bytes (its size in *size when size is not null);
// nullptr, with the reason given to Fail, when it cannot be.
SDL_RWops* OpenSoundFile(const std::string& name, uint64_t limit, uint64_t* size) {
  std::string path, why;
  if (!ResolveDiskPath(name, path)) return Fail(FMOD_ERR_FILE_NOTFOUND), nullptr;
  FileRead read;
  const int fd = OpenRegularFile(path, limit, &read, &why, size);
  if (fd < 0) {
    if (read == FileRead::Missing) return Fail(FMOD_ERR_FILE_NOTFOUND), nullptr;
    return Fail(FMOD_ERR_FILE_BAD, FileReadText(read, why)), nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return Fail(FMOD_ERR_FILE_BAD), nullptr;
  }
  SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
  if (rw == nullptr) {
    std::fclose(file);
    return Fail(FMOD_ERR_MEMORY), nullptr;
  }
  return rw;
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
  if (Mix_OpenAudio(mixRate, AUDIO_S16SYS, kMixChannels, 1024) != 0) {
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

const char* FSOUND_GetErrorDetail() { return State().errorDetail.c_str(); }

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
  ContentCharge charge;
  int32_t error = FMOD_ERR_NONE;
  std::string why;
  if (mode & FSOUND_LOADMEMORY) {
    if (length <= offset) return Fail(FMOD_ERR_FILE_BAD), nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(nameOrData + offset, length - offset);
    if (rw == nullptr) return Fail(FMOD_ERR_MEMORY), nullptr;
    chunk = LoadChunk(rw, charge, &error, &why);
  } else {
    // The file is checked to be a regular one before it is read; a sample
    // file larger than a decoded sample may be is not read at all. Only what
    // the header check and the decoder ask for is read.
    uint64_t size = 0;
    SDL_RWops* rw = OpenSoundFile(nameOrData, kMaxSampleBytes, &size);
    if (rw == nullptr) return nullptr;
    if (static_cast<uint64_t>(offset) >= size || SDL_RWseek(rw, offset, RW_SEEK_SET) != offset) {
      SDL_RWclose(rw);
      return Fail(static_cast<uint64_t>(offset) > size ? FMOD_ERR_FILE_BAD : FMOD_ERR_FILE_FORMAT), nullptr;
    }
    chunk = LoadChunk(rw, charge, &error, &why);
  }
  if (chunk == nullptr) return Fail(error, why), nullptr;
  auto it = s.samples.find(index);
  if (it != s.samples.end()) FreeSample(it->second);
  FSOUND_SAMPLE* sample = new FSOUND_SAMPLE;
  sample->chunk = chunk;
  sample->charge = std::move(charge);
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
  // The stream reads the file while the music plays and closes it when the
  // music is freed (or at once when it is refused).
  SDL_RWops* rw = OpenSoundFile(name, kMaxMusicFile, nullptr);
  if (rw == nullptr) return nullptr;
  SoundHeader header;
  ContentCharge charge;
  const bool plausible = PlausibleSound(rw, false, &header);
  if (!plausible || !charge.HoldSpare(header.decoderBytes)) {
    SDL_RWclose(rw);
    if (plausible) return Fail(FMOD_ERR_MEMORY, "its Ogg headers do not fit in the content budget"), nullptr;
    return Fail(header.unaffordable ? FMOD_ERR_MEMORY : FMOD_ERR_FILE_FORMAT,
                header.refusal != nullptr ? header.refusal : ""),
           nullptr;
  }
  // The mixer is told the format the check found (it would otherwise take
  // an Ogg file for Opus by its first page) and sees an Ogg stream only up
  // to its last page.
  if (header.ogg) {
    SDL_RWops* window = StreamUpTo(rw, header.end);
    if (window == nullptr) {
      SDL_RWclose(rw);
      return Fail(FMOD_ERR_MEMORY), nullptr;
    }
    rw = window;
  }
  Mix_Music* music = Mix_LoadMUSType_RW(rw, header.ogg ? MUS_OGG : MUS_WAV, 1);
  if (music == nullptr) {
    return Fail(FMOD_ERR_FILE_FORMAT, std::string("the mixer cannot play it: ") + Mix_GetError()), nullptr;
  }
  FSOUND_STREAM* stream = new FSOUND_STREAM;
  stream->music = music;
  stream->charge = std::move(charge);
  stream->mode = mode;
  State().streams.push_back(stream);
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
  auto& streams = State().streams;
  streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
  delete stream;
  return true;
}

}  // namespace platform
