// The logger's memory text and its per-message appends to the log file.
#include "engine/app/Logger.h"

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
    const char* mode = "ab";
    if (emptyFileAtNextOpen_) {
      emptyFileAtNextOpen_ = false;
      mode = "wb";
    }
    file_ = std::fopen(fileName_.c_str(), mode);
    if (file_ == nullptr) return;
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
