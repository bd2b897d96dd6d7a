// Sound samples whose headers lie, refused as they load (the files of
// tests/engine/audio/data, see its README): a chained Ogg stream whose second
// link says 1 Hz (refused by its header), one whose last page understates
// its length (refused when its decoding reaches the 32 MiB sample cap), a
// WAV whose data chunk claims 1.7 GB and an AIFF whose frame count runs past
// the file (both refused by their headers). Beside them the two-link Ogg
// sample that loads, and from memory (as from the archive) a short Ogg
// sample followed by 60 MB of pages whose checksums fail (which loads: the
// decoder sees only the sound) and one of ten million empty comments (40 MB,
// refused). Sound plays on SDL's disk driver into /dev/null.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/Logger.h"
#include "engine/audio/SoundSystem.h"
#include "platform/Sound.h"
#include "tests/engine/audio/HostileSounds.h"

namespace {

SoundSystem& Sound() {
  static SoundSystem* sound = [] {
    const std::string data = std::string(TILVARAN_BENCH_SOURCE_DIR) + "/tests/engine/audio/data";
    if (chdir(data.c_str()) != 0) std::abort();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    GetLogger()->SetOutput(false);
    auto* made = new SoundSystem(0, 44100, 32);
    if (!made->IsAvailable()) std::abort();
    return made;
  }();
  return *sound;
}

void LoadSample(benchmark::State& state, const char* file, bool loads) {
  SoundSystem& sound = Sound();
  for (auto _ : state) {
    const bool loaded = sound.LoadSample(nullptr, file, 0, platform::FSOUND_NORMAL) == 0;
    if (loaded != loads) state.SkipWithError("the sample did not load as it should");
  }
}

void BM_RefuseChainedOneHz(benchmark::State& state) {
  LoadSample(state, "chained_one_hz.ogg", false);
}
void BM_RefuseLyingGranule(benchmark::State& state) {
  LoadSample(state, "lying_granule.ogg", false);
}
void BM_RefuseHugeDataChunk(benchmark::State& state) {
  LoadSample(state, "huge_data_chunk.wav", false);
}
void BM_RefuseOverstatedFrames(benchmark::State& state) {
  LoadSample(state, "overstated_frames.aiff", false);
}
void BM_LoadChainedOgg(benchmark::State& state) { LoadSample(state, "chained.ogg", true); }

std::string Tone() {
  std::ifstream in("tone.ogg", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void LoadFromMemory(benchmark::State& state, const std::string& bytes, bool loads) {
  for (auto _ : state) {
    const bool loaded = platform::FSOUND_Sample_Load(0, bytes.data(), platform::FSOUND_LOADMEMORY, 0,
                                                     static_cast<int32_t>(bytes.size())) != nullptr;
    if (loaded != loads) state.SkipWithError("the sample did not load as it should");
  }
}

void BM_LoadOggWithJunkAfter(benchmark::State& state) {
  Sound();
  static const std::string bytes = hostile_sounds::OggWithTail(Tone(), 60 << 20, true);
  LoadFromMemory(state, bytes, true);
}
void BM_RefuseOggOfEmptyComments(benchmark::State& state) {
  Sound();
  static const std::string bytes = hostile_sounds::OggEmptyComments(Tone(), 10000000);
  LoadFromMemory(state, bytes, false);
}

BENCHMARK(BM_RefuseChainedOneHz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseLyingGranule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseHugeDataChunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseOverstatedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChainedOgg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOggWithJunkAfter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseOggOfEmptyComments)->Unit(benchmark::kMillisecond);

}  // namespace
