// The file-existence test over POSIX open and fstat.
#include "engine/app/FileExists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/io/DataReader.h"  // DataFilePath

int FileExists(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  // The game's own names use backslashes as folder separators.
  int fd = ::open(DataFilePath(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info;
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular ? 1 : 0;
}

int FileExists(const std::string& name) { return FileExists(name.c_str()); }
