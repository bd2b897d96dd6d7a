// Fuzzes the resource archive: the bytes become an archive file, every entry
// is located, opened and read whole, and a few names are looked up. Errors
// must be GameTextExceptions; nothing may crash, leak or allocate what a
// header merely claims.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/app/GameException.h"
#include "engine/resources/Archive.h"

namespace {
std::string ArchivePath() {
  static const std::string path = "/tmp/tilvaran_zip_fuzz_" + std::to_string(getpid()) + ".dat";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ArchivePath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  Archive* archive = new Archive(path);
  archive->AddRef();
  try {
    archive->Open();
    int entries = 0;
    for (bool more = archive->GoToFirstFile(); more && entries < 64; ++entries) {
      std::string name = archive->GetCurrentFileInfo().name;
      try {
        archive->OpenCurrentFile();
        ArchiveBuffer buffer;
        archive->ReadAll(buffer);
      } catch (const GameTextException&) {
      }
      if (!archive->IsOpen()) break;
      more = archive->GoToNextFile();
    }
    ArchiveBuffer buffer;
    LoadFileData("properties\\default.uprop", archive, buffer);
    LoadFileData("A", archive, buffer);
  } catch (const GameTextException&) {
  }
  archive->Release();
  std::remove(path.c_str());
  return 0;
}
