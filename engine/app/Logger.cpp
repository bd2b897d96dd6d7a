// The logger's memory text and its per-message appends to the log file.
#include "engine/app/Logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicWrite.h"
#include "platform/Debug.h"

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
  if (file_ == nullptr) {
    // Opened without blocking and without following a link, and only
    // written when it is a regular file: a FIFO or a device in its place is
    // left alone and the text stays in memory. A link in its place is set
    // aside (the link, not what it names) and a new file made, so that
    // nothing outside the folder is emptied, written or created.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    int fd = ::open(fileName_.c_str(), flags, 0644);
    struct stat st;
    if (fd < 0 && errno == ELOOP && ::lstat(fileName_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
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
    std::fprintf(file_, "A link in the place of %s was set aside as %s.\n", fileName_.c_str(), setAside.c_str());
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
