// Debugger output to standard error and tones over the open sound device.
#include "platform/Debug.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

bool DebugOutputEnabled() {
  return std::getenv("TILVARAN_DEBUG_OUTPUT") != nullptr;
}

void OutputDebugStringA(const char* text) {
  if (text == nullptr || !DebugOutputEnabled()) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

namespace {

uint32_t beepCount = 0;
uint32_t messageBeepCount = 0;

// A generated square-ish sine tone in the device's own sample format. Chunks
// are kept for the whole run: the mixer may still be playing one.
struct Tone {
  std::vector<uint8_t> samples;
  Mix_Chunk chunk{};
};

struct DeviceSpec {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  bool operator<(const DeviceSpec& o) const {
    if (rate != o.rate) return rate < o.rate;
    if (format != o.format) return format < o.format;
    return channels < o.channels;
  }
};

std::map<std::pair<DeviceSpec, std::pair<uint32_t, uint32_t>>, std::unique_ptr<Tone>>& Tones() {
  static auto* tones =
      new std::map<std::pair<DeviceSpec, std::pair<uint32_t, uint32_t>>, std::unique_ptr<Tone>>();
  return *tones;
}

// Writes one sample value in [-1, 1] in the device format; false when the
// format is not one we can produce.
bool PutSample(std::vector<uint8_t>& out, Uint16 format, float value) {
  uint8_t bytes[4];
  size_t size = SDL_AUDIO_BITSIZE(format) / 8;
  if (SDL_AUDIO_ISFLOAT(format) && size == 4) {
    std::memcpy(bytes, &value, 4);
  } else if (size == 2) {
    int v = static_cast<int>(value * 12000.0f);
    uint16_t raw = SDL_AUDIO_ISSIGNED(format) ? static_cast<uint16_t>(static_cast<int16_t>(v))
                                              : static_cast<uint16_t>(v + 32768);
    std::memcpy(bytes, &raw, 2);
  } else if (size == 4) {
    int32_t raw = static_cast<int32_t>(value * 700000000.0f);
    std::memcpy(bytes, &raw, 4);
  } else if (size == 1) {
    int v = static_cast<int>(value * 45.0f);
    bytes[0] = SDL_AUDIO_ISSIGNED(format) ? static_cast<uint8_t>(static_cast<int8_t>(v))
                                          : static_cast<uint8_t>(v + 128);
  } else {
    return false;
  }
  bool big = SDL_AUDIO_ISBIGENDIAN(format);
  bool hostBig = SDL_BYTEORDER == SDL_BIG_ENDIAN;
  if (big != hostBig && size > 1) {
    for (size_t i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
  }
  out.insert(out.end(), bytes, bytes + size);
  return true;
}

}  // namespace

uint32_t GetBeepCount() { return beepCount; }
uint32_t GetMessageBeepCount() { return messageBeepCount; }

bool Beep(uint32_t frequency, uint32_t duration) {
  ++beepCount;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return false;
  DeviceSpec spec;
  if (Mix_QuerySpec(&spec.rate, &spec.format, &spec.channels) == 0) return false;
  if (spec.rate <= 0 || spec.channels <= 0 || frequency == 0 || duration == 0) return false;
  if (duration > 2000) duration = 2000;
  auto key = std::make_pair(spec, std::make_pair(frequency, duration));
  auto& tones = Tones();
  auto found = tones.find(key);
  if (found == tones.end()) {
    auto tone = std::make_unique<Tone>();
    size_t frames = static_cast<size_t>(spec.rate) * duration / 1000;
    const double step = 2.0 * M_PI * frequency / spec.rate;
    for (size_t i = 0; i < frames; ++i) {
      // Short fades at both ends keep the tone from clicking.
      double envelope = 1.0;
      size_t fade = static_cast<size_t>(spec.rate) / 200;
      if (i < fade) envelope = static_cast<double>(i) / fade;
      if (frames - i < fade) envelope = static_cast<double>(frames - i) / fade;
      float value = static_cast<float>(std::sin(step * i) * envelope);
      for (int c = 0; c < spec.channels; ++c) {
        if (!PutSample(tone->samples, spec.format, value)) return false;
      }
    }
    tone->chunk.allocated = 0;
    tone->chunk.abuf = tone->samples.data();
    tone->chunk.alen = static_cast<Uint32>(tone->samples.size());
    tone->chunk.volume = MIX_MAX_VOLUME / 2;
    found = tones.emplace(key, std::move(tone)).first;
  }
  return Mix_PlayChannel(-1, &found->second->chunk, 0) >= 0;
}

bool MessageBeep(uint32_t /*type*/) {
  ++messageBeepCount;
  --beepCount;  // counted as a message beep only
  return Beep(880, 100);
}

}  // namespace platform
