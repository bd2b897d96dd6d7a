// RegularFile: bounded, non-blocking reads of regular files.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

std::atomic<RefusalLog> g_refusalLog{nullptr};

}  // namespace

int OpenRegularFile(const std::string& path, uint64_t maxBytes, FileRead* result,
                    std::string* why, uint64_t* size) {
  why->clear();
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting;
  // O_NOCTTY keeps a terminal from becoming ours.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      *result = FileRead::Missing;
    } else {
      *result = FileRead::Failed;
      *why = std::strerror(errno);
    }
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *result = FileRead::Failed;
    *why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *result = FileRead::NotRegular;
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    *result = FileRead::TooLarge;
  } else {
    *result = FileRead::Read;
    if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  return -1;
}

FileRead ReadRegularFile(const std::string& path, uint64_t maxBytes, std::string* out,
                         std::string* why) {
  FileRead result;
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, maxBytes, &result, why, &size);
  if (fd < 0) return result;
  out->clear();
  out->reserve(static_cast<size_t>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      result = FileRead::Failed;
      break;
    }
    if (n == 0) break;
    if (out->size() + static_cast<uint64_t>(n) > maxBytes) {
      result = FileRead::TooLarge;
      break;
    }
    out->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (result != FileRead::Read) out->clear();
  return result;
}

FileRead CheckRegularFile(const std::string& path, uint64_t maxBytes, std::string* why) {
  FileRead result;
  const int fd = OpenRegularFile(path, maxBytes, &result, why);
  if (fd >= 0) close(fd);
  return result;
}

std::string FileReadText(FileRead result, const std::string& why) {
  switch (result) {
    case FileRead::Read:
      return "read";
    case FileRead::Missing:
      return "no such file";
    case FileRead::NotRegular:
      return "not a regular file";
    case FileRead::TooLarge:
      return "too large";
    case FileRead::Failed:
      break;
  }
  return why;
}

void SetRefusalLog(RefusalLog log) { g_refusalLog.store(log); }

void NoteRefusal(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  if (RefusalLog log = g_refusalLog.load()) log(text);
}

}  // namespace platform
