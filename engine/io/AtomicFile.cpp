// The in-memory side of whole-file writes; the disk side is platform's.
#include "engine/io/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicWrite.h"

namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t ModeFor(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  return 0644;
}

// Whether a file can be created at path: not a folder, in a writable folder.
bool CanCreate(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
  std::string folder = FolderOf(path);
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool AtomicFileWriter::Open(const std::string& path) {
  if (open_ || !CanCreate(path)) return false;
  open_ = true;
  path_ = path;
  bytes_.clear();
  error_.clear();
  return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (!open_) return false;
  bytes_.append(static_cast<const char*>(data), size);
  return true;
}

bool AtomicFileWriter::Commit() {
  if (!open_) {
    error_ = "no file open";
    return false;
  }
  open_ = false;
  bool ok = platform::WriteFileAtomic(path_, bytes_, ModeFor(path_), &error_);
  bytes_.clear();
  bytes_.shrink_to_fit();
  return ok;
}

void AtomicFileWriter::Abort() {
  open_ = false;
  bytes_.clear();
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  if (!CanCreate(path)) {
    if (error != nullptr) *error = "cannot create " + path;
    return false;
  }
  return platform::WriteFileAtomic(path, bytes, ModeFor(path), error);
}
