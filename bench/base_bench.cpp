// The base library's hot paths: appending to arrays (amortised constant time
// through doubling), shuffling a full tile set, and the binary writer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/base/DynamicArray.h"
#include "engine/base/Random.h"
#include "engine/base/StringUtils.h"
#include "engine/io/BinaryDataWriter.h"

static void BM_DynamicArrayAppend(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    DynamicArray<int32_t> array;
    for (uint32_t i = 0; i < n; ++i) array.AddElement(static_cast<int32_t>(i));
    benchmark::DoNotOptimize(array.Size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DynamicArrayAppend)->Range(16, 1 << 16)->Complexity(benchmark::oN);

static void BM_ShuffleTileSet(benchmark::State& state) {
  DynamicArray<int32_t> tiles;
  for (int32_t i = 0; i < 144; ++i) tiles.AddElement(i);
  Random random(1);
  for (auto _ : state) {
    DynamicArray<int32_t> target;
    tiles.ShuffleInto(random, target);
    benchmark::DoNotOptimize(target.Size());
  }
}
BENCHMARK(BM_ShuffleTileSet);

static void BM_FormatTime(benchmark::State& state) {
  uint32_t ms = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatTime(ms, "h:mm:ss"));
    ms += 1017;
  }
}
BENCHMARK(BM_FormatTime);

static void BM_BinaryWriterSettingsFile(benchmark::State& state) {
  const std::string path = "/tmp/tilvaran-bench-" + std::to_string(getpid()) + ".dat";
  for (auto _ : state) {
    BinaryDataWriter writer;
    writer.Open(path);
    for (int i = 0; i < 500; ++i) {
      writer.WriteInt(i);
      writer.WriteString("player name");
    }
    writer.Close();
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_BinaryWriterSettingsFile);
