// The logger's memory text and its per-message appends to the log file.
#include "engine/app/Logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicWrite.h"
#include "platform/Debug.h"

namespace {

// A regular file that other names lead to as well (a hard link, which may
// be one outside the folder) or that another user owns.
bool LeadsElsewhere(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_nlink > 1 || st.st_uid != ::geteuid());
}

}  // namespace

Logger::Logger() = default;

Logger::~Logger() {
  Close();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void Logger::Log(const char* text) {
  if (text == nullptr) return;
  text_ += text;
  if (output_) WriteLog(text);
}

void Logger::Log(const std::string& text) { Log(text.c_str()); }

void Logger::WriteLog(const char* text) {
  if (text == nullptr) return;
  if (debugOutput_) platform::OutputDebugStringA(text);
  if (!fileOutput_ || closed_) return;
  std::string setAside;
  const char* what = "";
  if (file_ == nullptr) {
    // Opened without blocking and without following a link, and only
    // written when it is a regular file: a FIFO or a device in its place is
    // left alone and the text stays in memory. A file that may lie outside
    // the folder (a link, a file with more links than its name here, one of
    // another owner) is set aside (the name, not what it leads to) before
    // anything is emptied or written, and a new file made, so that nothing
    // outside the folder is emptied, written or created.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    int fd = ::open(fileName_.c_str(), flags, 0644);
    struct stat st;
    const bool opened = fd >= 0 && ::fstat(fd, &st) == 0;
    if (opened ? LeadsElsewhere(st)
               : ::lstat(fileName_.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || LeadsElsewhere(st))) {
      if (fd >= 0) ::close(fd);
      fd = -1;
      what = S_ISLNK(st.st_mode)  ? "A link"
             : st.st_nlink > 1    ? "A file with other links"
                                  : "A file of another owner";
      setAside = platform::MoveAside(fileName_);
      if (!setAside.empty()) fd = ::open(fileName_.c_str(), flags | O_EXCL, 0644);
    }
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return;
    }
    if (emptyFileAtNextOpen_) {
      emptyFileAtNextOpen_ = false;
      static_cast<void>(::ftruncate(fd, 0) == 0);  // one that cannot be emptied is added to
    }
    file_ = ::fdopen(fd, "ab");
    if (file_ == nullptr) {
      ::close(fd);
      return;
    }
  }
  if (!setAside.empty())
    std::fprintf(file_, "%s in the place of %s was set aside as %s.\n", what, fileName_.c_str(),
                 setAside.c_str());
  std::fputs(text, file_);
  std::fflush(file_);
  std::fclose(file_);
  file_ = nullptr;
}

void Logger::Close() {
  closed_ = true;
  if (file_ != nullptr) std::fflush(file_);
}

Logger* GetLogger() {
  // Destroyed at process exit with the other statics.
  static Logger logger;
  return &logger;
}
