// The logger: keeps the whole run's log text in memory and writes every text
// unchanged (no time, level, prefix or line end added) to the debugger output
// and to "game.log" in the working directory. The file is emptied by the first
// write after the entry configured the logger for the run, and from then on
// opened, appended to, flushed and closed for every text, so it is complete up
// to the last message even when the process dies. Failures are never reported:
// a file that cannot be written is skipped and the text stays in memory. Only
// a regular file is written (a FIFO or a device in its place is left alone);
// a link in its place is never followed but set aside as "<file>.bad" (the
// link itself) and a new file made in its place.
#pragma once

#include <cstdio>
#include <string>

class Logger {
 public:
  Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;
  virtual ~Logger();

  // Appends text to the run text; passes it to WriteLog while output is set.
  void Log(const char* text);
  void Log(const std::string& text);
  // Writes text to the debugger output and, when file output is set and the
  // logger is not closed, to the log file.
  void WriteLog(const char* text);
  // No more file writes after this; texts still go to memory and the debugger.
  void Close();
  // Every text logged during the run.
  const std::string& GetText() const { return text_; }

  // The entry configures the run with SetFileOutput(true), SetOutput(true)
  // and SetEmptyFileAtNextOpen(true).
  void SetDebugOutput(bool on) { debugOutput_ = on; }
  void SetFileOutput(bool on) { fileOutput_ = on; }
  void SetOutput(bool on) { output_ = on; }
  void SetEmptyFileAtNextOpen(bool on) { emptyFileAtNextOpen_ = on; }
  bool GetDebugOutput() const { return debugOutput_; }
  bool GetFileOutput() const { return fileOutput_; }
  bool GetOutput() const { return output_; }
  bool IsClosed() const { return closed_; }

  // The log file's name; "game.log" (in the working directory) by default.
  void SetFileName(const std::string& name) { fileName_ = name; }
  const std::string& GetFileName() const { return fileName_; }

 private:
  std::FILE* file_ = nullptr;
  bool debugOutput_ = true;
  bool fileOutput_ = false;
  bool output_ = true;
  bool closed_ = false;
  bool emptyFileAtNextOpen_ = false;
  std::string text_;
  std::string fileName_ = "game.log";
};

// The process-wide logger, created on the first call, destroyed at exit.
Logger* GetLogger();
