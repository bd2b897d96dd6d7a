// Fuzzes the registry: the bytes are either a registry store file that is
// loaded, queried and written back, or a registry export that is imported.
// Nothing may crash or leak, and a store that loaded must write a file that
// loads again to the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/RegistryStore.h"
#include "services/facade/ImportRegFile.h"

namespace {

std::string Folder() {
  // tmpfs when there is one: the store flushes every write to disk.
  static const std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                    "/tilvaran_registry_fuzz_" + std::to_string(getpid());
  return folder;
}

using platform::RegistryRoot;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = Folder() + ".store";
  std::remove(path.c_str());
  std::remove((path + ".bad").c_str());
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    platform::RegistryStore store(path);
    ImportRegData(bytes, data[0] & 2, store);
    return 0;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  platform::RegistryStore store(path);
  for (const auto& key : store.SubKeyNames(RegistryRoot::CurrentUser, "")) {
    for (const auto& name : store.ValueNames(RegistryRoot::CurrentUser, key)) {
      uint32_t dword = 0;
      std::string text;
      store.GetDword(RegistryRoot::CurrentUser, key, name, &dword);
      store.GetString(RegistryRoot::CurrentUser, key, name, &text);
    }
  }
  if (store.SetDword(RegistryRoot::CurrentUser, "Fuzz", "v", 1)) {
    platform::RegistryStore again(path);
    uint32_t v = 0;
    if (!again.GetDword(RegistryRoot::CurrentUser, "Fuzz", "v", &v) || v != 1) __builtin_trap();
  }
  return 0;
}
