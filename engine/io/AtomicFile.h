// Whole-file writes for the engine and the game (settings file, save games):
// a file is replaced completely or not at all. AtomicFileWriter collects the
// bytes in memory, and Commit hands them to platform::WriteFileAtomic, which
// writes a temporary file beside the target, syncs it and renames it into
// place. A writer dropped without Commit changes nothing on disk.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() = default;

  // Starts a file for path. False when a file is already open here, or when
  // path names a folder or lies in a folder that does not exist or cannot be
  // written.
  bool Open(const std::string& path);
  bool IsOpen() const { return open_; }
  // Appends bytes; false when no file is open.
  bool Write(const void* data, size_t size);
  bool Write(const std::string& data) { return Write(data.data(), data.size()); }
  // Replaces the file at the path with everything written. The mode is that
  // of an existing regular file, else 0644. False on any failure, with the
  // reason in GetError(); the old file is then left untouched. The writer is
  // closed afterwards either way.
  bool Commit();
  // Drops what was written; nothing on disk changes.
  void Abort();

  const std::string& GetPath() const { return path_; }
  const std::string& GetError() const { return error_; }

 private:
  bool open_ = false;
  std::string path_;
  std::string bytes_;
  std::string error_;
};

// The whole of bytes becomes the file at path (mode 0644, or the mode of an
// existing file), or nothing changes. Fills *error when given.
bool WriteFileAtomically(const std::string& path, const std::string& bytes,
                         std::string* error = nullptr);
