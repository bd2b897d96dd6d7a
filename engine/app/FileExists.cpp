// The file-existence test over POSIX open and fstat.
#include "engine/app/FileExists.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int FileExists(const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info;
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular ? 1 : 0;
}

int FileExists(const std::string& name) { return FileExists(name.c_str()); }
