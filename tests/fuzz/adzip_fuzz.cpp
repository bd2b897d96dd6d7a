// Fuzzes the advertisement unpacker: the bytes become an archive that is
// unpacked into a fresh folder. Nothing may crash, leak, or appear outside
// that folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "services/ads/AdArchive.h"
#include "services/ads/AdItem.h"

namespace {

std::string Base() {
  static const std::string base = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/tilvaran_adzip_fuzz_" + std::to_string(getpid());
  return base;
}

int CountEntries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return -1;
  int n = 0;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") ++n;
  }
  closedir(dir);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string base = Base();
  mkdir(base.c_str(), 0700);
  const std::string archive = base + "/archive.zip";
  const std::string folder = base + "/out";
  std::FILE* file = std::fopen(archive.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  mkdir(folder.c_str(), 0700);
  AdArchiveLimits limits;
  limits.maxEntrySize = 1u << 20;
  limits.maxTotalSize = 4u << 20;
  UnpackAdArchive(archive, folder, limits);
  // Only the archive and the folder may exist beside each other.
  if (CountEntries(base) != 2) __builtin_trap();
  DeleteDirectoryTree(folder);
  return 0;
}
