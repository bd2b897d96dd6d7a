// The registry at its size limits: importing a 1 MiB "setup.reg" into an
// empty store and again into the store that already holds it (what every
// later start-up does), and loading a store file of nearly 16 MiB.
//
// Both files are made here: the .reg file as a registry-editor export of
// sections with string and number values, the store through the store
// itself. Keys share parents by the thousand, the shape that made lookups
// by name cost the square of the entries.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/RegistryStore.h"
#include "services/facade/ImportRegFile.h"

namespace {

using platform::RegistryRoot;
using platform::RegistryStore;

constexpr auto HKCU = RegistryRoot::CurrentUser;

std::string TempFolder() {
  char tmpl[] = "/tmp/registry_bench.XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  return tmpl;
}

void RemoveFolder(const std::string& dir) { std::system(("rm -rf '" + dir + "'").c_str()); }

size_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// An export of just under 1 MiB: sections of eight values (five strings,
// three numbers) below a few hundred parents.
std::string RegFile() {
  std::string text = "Windows Registry Editor Version 5.00\r\n";
  for (int key = 0;; ++key) {
    std::string section = "\r\n[HKEY_CURRENT_USER\\Software\\Bench\\group" + std::to_string(key / 40) +
                          "\\key" + std::to_string(key) + "]\r\n";
    for (int v = 0; v < 5; ++v) {
      section += "\"text" + std::to_string(v) + "\"=\"http://example.invalid/" + std::to_string(key) +
                 "/" + std::to_string(v) + "\"\r\n";
    }
    for (int v = 0; v < 3; ++v) {
      section += "\"number" + std::to_string(v) + "\"=dword:" + std::to_string(10000000 + key * 3 + v) +
                 "\r\n";
    }
    if (text.size() + section.size() > (1u << 20)) return text;
    text += section;
  }
}

void BM_ImportRegFile1MiB(benchmark::State& state) {
  const std::string dir = TempFolder();
  const std::string reg = RegFile();
  std::ofstream(dir + "/setup.reg", std::ios::binary) << reg;
  int round = 0;
  for (auto _ : state) {
    const std::string path = dir + "/registry" + std::to_string(round++);
    RegistryStore store(path);
    ImportRegFileFrom(dir, "setup.reg", 1, store);
    state.PauseTiming();
    if (!store.KeyExists(HKCU, "Software\\Bench\\group0\\key0")) state.SkipWithError("nothing imported");
    std::remove(path.c_str());
    state.ResumeTiming();
  }
  state.counters["reg_bytes"] = static_cast<double>(reg.size());
  RemoveFolder(dir);
}
BENCHMARK(BM_ImportRegFile1MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportRegFile1MiBUnchanged(benchmark::State& state) {
  const std::string dir = TempFolder();
  const std::string reg = RegFile();
  std::ofstream(dir + "/setup.reg", std::ios::binary) << reg;
  {
    RegistryStore first(dir + "/registry");
    ImportRegFileFrom(dir, "setup.reg", 1, first);
  }
  for (auto _ : state) {
    RegistryStore store(dir + "/registry");  // a new start: the store is read, then the import
    ImportRegFileFrom(dir, "setup.reg", 1, store);
  }
  state.counters["store_bytes"] = static_cast<double>(FileSize(dir + "/registry"));
  RemoveFolder(dir);
}
BENCHMARK(BM_ImportRegFile1MiBUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5);

// A store file just under the 16 MiB limit: keys of four values, 2000 to a
// parent.
void BM_LoadStore16MiB(benchmark::State& state) {
  const std::string dir = TempFolder();
  const std::string path = dir + "/registry";
  {
    RegistryStore store(path);
    platform::RegistryBatch batch;
    const std::string data(40, 'd');
    size_t bytes = 20;
    for (int key = 0; bytes < RegistryStore::kMaxFileSize - 4096; ++key) {
      const std::string keyPath = "Software\\Bench\\group" + std::to_string(key / 2000) + "\\key" +
                                  std::to_string(key);
      bytes += 12 + keyPath.size();
      for (int v = 0; v < 4; ++v) {
        const std::string name = "value" + std::to_string(v);
        batch.SetValue(HKCU, keyPath, name, platform::RegistryValue{platform::REG_SZ, data});
        bytes += 6 + name.size() + data.size();
      }
    }
    if (!store.Apply(batch)) std::abort();
  }
  const size_t size = FileSize(path);
  if (size == 0 || size > RegistryStore::kMaxFileSize) std::abort();
  for (auto _ : state) {
    RegistryStore store(path);
    benchmark::DoNotOptimize(store.KeyExists(HKCU, "Software\\Bench\\group0\\key0"));
  }
  state.counters["store_bytes"] = static_cast<double>(size);
  RemoveFolder(dir);
}
BENCHMARK(BM_LoadStore16MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
