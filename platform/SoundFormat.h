// SoundFormat: what the sound layer (Sound.cpp, OggSound.cpp) promises the
// mixer before it sees a sound, and the description of a sound that its
// header checks fill in. Internal to the sound layer.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Rates and channel counts the mixer can convert; for samples, which are
// decoded whole at load time, a bounded size once decoded and converted to
// the output format.
const uint32_t kMinRate = 1000;
const uint32_t kMaxRate = 384000;
const uint32_t kMaxChannels = 8;
const uint64_t kMaxSampleBytes = uint64_t(32) << 20;

// Why a sound whose channels or rate are outside these is refused.
const char* const kImplausibleFormat = "channels or a rate the mixer cannot take (1 to 8 channels, 1 to 384 kHz)";

inline bool PlausibleFormat(uint32_t channels, uint32_t rate) {
  return channels >= 1 && channels <= kMaxChannels && rate >= kMinRate && rate <= kMaxRate;
}

// The description of a sound as its header gives it: one part (a chained
// Ogg stream has one per link) of channels, rate and, when known, frames,
// with the bytes of one decoded sample.
struct SoundPart {
  uint32_t channels = 0;
  uint32_t rate = 0;
  uint64_t frames = 0;
};

struct SoundHeader {
  std::vector<SoundPart> parts;
  uint32_t sampleBytes = 0;  // 0: the mixer decodes it straight to its output
  bool lengthKnown = false;
  // The header promises more bytes than the file holds (the mixer would
  // take memory for all of them).
  bool overstated = false;
  bool ogg = false;
  // What the Ogg Vorbis decoder holds for the stream's links (their headers
  // and its state) while the stream is open, estimated from the page scan.
  uint64_t decoderBytes = 0;
  // The check itself did not fit in the content budget.
  bool unaffordable = false;
  // Where the sound's bytes end: for an Ogg stream, the end of its last
  // page, past which the decoder is given nothing.
  int64_t end = 0;
  // Why the sound is refused, in words; null when it is not (or only the
  // error code says why).
  const char* refusal = nullptr;
  // Once decoded whole and converted for the output (filled by SampleFits).
  uint64_t outputBytes = 0;
};

}  // namespace platform
