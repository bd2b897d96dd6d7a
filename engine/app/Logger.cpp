// The logger's memory text and its per-message appends to the log file.
#include "engine/app/Logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  if (file_ == nullptr) {
    // Opened without blocking and only written when it is a regular file: a
    // FIFO or a device in its place is left alone and the text stays in
    // memory.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const int fd = ::open(fileName_.c_str(), flags, 0644);
    if (fd < 0) return;
    struct stat st;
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
