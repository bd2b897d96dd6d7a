// Sound: the sound library the engine's sound system is written against,
// our own small layer over SDL2_mixer. It offers what the sound system needs
// and nothing else: an output device, numbered sample slots loaded from
// memory or from a file, playing on a free channel with a per-channel volume
// and a pause flag, a master volume for effects, and one streamed music
// channel with an absolute volume. Volumes are 0..255 and clamped. Every call
// fails cleanly before FSOUND_Init and after a failed one; the error of the
// last failing call is kept for FSOUND_GetError, and why a sound was refused,
// in words, for FSOUND_GetErrorDetail.
//
// Every sound is checked before the mixer sees it, and refused as an unknown
// format (FMOD_ERR_FILE_FORMAT) when its header is impossible for the mixer
// or its samples are of a kind that either of the mixer's readers, the one
// for samples and the one for music, does not decode: a sound is playable
// as both or as neither. WAV files hold PCM of 8 to 32 bits, 32-bit float
// or a-law or u-law (not ADPCM, nor 64-bit float), AIFF files 8 or 16 bits
// (not AIFF-C, nor larger samples). In WAV files every "fmt " chunk and in
// AIFF files every COMM chunk must give 1 to 8 channels, a rate of 1 kHz to
// 384 kHz and a sample size (for WAV also a block size that fits them); every
// link of an Ogg Vorbis stream (a chained stream has headers for each) is
// held to the same channels and rates. Samples, decoded whole when they load, must be WAV, AIFF or Ogg
// Vorbis files whose header gives their length (for a chained stream the sum
// of its links'), whose data lies within the file (a WAV data chunk, or the
// frames an AIFF COMM chunk counts, that runs past its end is refused), and
// at most 32 MiB once decoded and converted to the output format (an hour of
// silence is a small Ogg file but not a sample). Ogg Vorbis samples are
// decoded here, link by link, into a buffer that refuses to grow past that
// cap, so a stream whose last page understates its length is refused too.
// A sample also takes its bytes from the content budget (ContentBudget.h):
// past it the load fails as out of memory (FMOD_ERR_MEMORY), judged from the
// header before anything is decoded. Sounds take only the spare part of the
// budget, so that they never take what the game needs to run. Music streams
// while it plays, so its length is free. Every other format (MIDI, modules,
// FLAC, MP3, Opus...) is refused as well, for music too, before the mixer
// sees it. An Ogg stream is scanned before it is opened (OggSound.h): more
// than 256 chained links, a link that does not begin with a Vorbis stream,
// or more Vorbis comments than a real file holds, is refused; the decoders
// see the stream only up to its last page; and what the decoder holds for
// the links is taken from the budget while the sample decodes or the music
// plays.
// Files are read only when they are regular files (samples up to 32 MiB,
// music up to 256 MiB): a FIFO or a device is refused at once
// (FMOD_ERR_FILE_BAD).
//
// With SDL's "dummy" audio driver (headless runs and tests) the output is
// refused as a failed output device: the game then runs without sound. The
// "disk" driver mixes into a file, which lets tests hear what was played.
#pragma once

#include <cstdint>

namespace platform {

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;

// Error codes of FSOUND_GetError.
enum : int32_t {
  FMOD_ERR_NONE = 0,
  FMOD_ERR_BUSY = 1,
  FMOD_ERR_UNINITIALIZED = 2,
  FMOD_ERR_INIT = 3,
  FMOD_ERR_ALLOCATED = 4,
  FMOD_ERR_PLAY = 5,
  FMOD_ERR_OUTPUT_FORMAT = 6,
  FMOD_ERR_COOPERATIVELEVEL = 7,
  FMOD_ERR_CREATEBUFFER = 8,
  FMOD_ERR_FILE_NOTFOUND = 9,
  FMOD_ERR_FILE_FORMAT = 10,
  FMOD_ERR_FILE_BAD = 11,
  FMOD_ERR_MEMORY = 12,
  FMOD_ERR_VERSION = 13,
  FMOD_ERR_INVALID_PARAM = 14,
  FMOD_ERR_NO_EAX = 15,
  FMOD_ERR_CHANNEL_ALLOC = 16,
  FMOD_ERR_RECORD = 17,
  FMOD_ERR_MEDIAPLAYER = 18
};

// Outputs, init flags, modes and the free-channel or free-slot index.
enum : int32_t { FSOUND_OUTPUT_NOSOUND = 0, FSOUND_OUTPUT_WINMM = 1 };
enum : uint32_t { FSOUND_INIT_GLOBALFOCUS = 0x2 };
enum : uint32_t {
  FSOUND_LOOP_OFF = 0x1,
  FSOUND_LOOP_NORMAL = 0x2,
  FSOUND_16BITS = 0x10,
  FSOUND_MONO = 0x20,
  FSOUND_SIGNED = 0x100,
  FSOUND_NORMAL = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO,
  FSOUND_LOADMEMORY = 0x8000
};
enum : int32_t { FSOUND_FREE = -1 };

// The window the output belongs to; unused here (sound goes on in the
// background).
void FSOUND_SetHWND(void* window);
// Chooses the output before FSOUND_Init; recorded only, SDL picks the device.
bool FSOUND_SetOutput(int32_t output);
int32_t FSOUND_GetOutput();
// Opens the output with mixRate samples per second and maxChannels channels.
bool FSOUND_Init(int32_t mixRate, int32_t maxChannels, uint32_t flags);
void FSOUND_Close();
int32_t FSOUND_GetError();
// Why the last failing load or open failed, in words ("an AIFF-C file, which
// samples cannot load"); empty when the error code alone says it.
const char* FSOUND_GetErrorDetail();
bool FSOUND_SetSFXMasterVolume(int32_t volume);
int32_t FSOUND_GetSFXMasterVolume();

// Loads a sample into slot index (FSOUND_FREE: the first free slot). With
// FSOUND_LOADMEMORY in mode, nameOrData points to length bytes in memory;
// otherwise it is a file name ('\\' or '/', case-insensitive). Null on
// failure. A loaded slot is replaced.
FSOUND_SAMPLE* FSOUND_Sample_Load(int32_t index, const char* nameOrData, uint32_t mode,
                                  int32_t offset, int32_t length);
FSOUND_SAMPLE* FSOUND_Sample_Get(int32_t index);
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, uint32_t mode);
// Plays at the sample's default volume; the channel, or -1.
int32_t FSOUND_PlaySound(int32_t channel, FSOUND_SAMPLE* sample);
// As FSOUND_PlaySound; paused leaves the channel silent until unpaused.
int32_t FSOUND_PlaySoundEx(int32_t channel, FSOUND_SAMPLE* sample, void* dsp, bool paused);
bool FSOUND_SetVolume(int32_t channel, int32_t volume);
int32_t FSOUND_GetVolume(int32_t channel);
bool FSOUND_SetVolumeAbsolute(int32_t channel, int32_t volume);
bool FSOUND_SetPaused(int32_t channel, bool paused);
bool FSOUND_GetPaused(int32_t channel);
bool FSOUND_IsPlaying(int32_t channel);

// One music stream at a time, decoded while it plays. FSOUND_LOOP_NORMAL in
// mode repeats it.
FSOUND_STREAM* FSOUND_Stream_Open(const char* name, uint32_t mode, int32_t offset,
                                  int32_t length);
// The stream's channel (a number above every sample channel), or -1.
int32_t FSOUND_Stream_Play(int32_t channel, FSOUND_STREAM* stream);
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream);
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);

}  // namespace platform
