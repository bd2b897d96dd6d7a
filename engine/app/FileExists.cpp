// The file-existence test over the non-blocking regular-file check.
#include "engine/app/FileExists.h"

#include <cstdint>

#include "engine/io/DataReader.h"  // DataFilePath
#include "platform/RegularFile.h"

int FileExists(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  // The game's own names use backslashes as folder separators. The file is
  // opened without blocking, so a FIFO in its place is refused at once.
  std::string why;
  return platform::CheckRegularFile(DataFilePath(name), UINT64_MAX, &why) == platform::FileRead::Read ? 1
                                                                                                      : 0;
}

int FileExists(const std::string& name) { return FileExists(name.c_str()); }
