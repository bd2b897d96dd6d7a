// Whole-file replacement that never leaves a half-written file behind: the
// bytes go to a temporary file beside the target, are flushed to disk, and
// the temporary is renamed over the target.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Writes `bytes` to `path` atomically with permission bits `mode` (the temp
// file is created with that mode, so the data is never readable by others
// even for a moment). Returns false and fills *error (when given) on any
// failure; the previous file, if any, is then left untouched.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, mode_t mode,
                     std::string* error = nullptr);

// Writes all `n` bytes to `fd`, retrying short and interrupted writes.
// Returns false on the first error (errno tells which).
bool WriteAll(int fd, const char* data, size_t n);

// Settles what interrupted WriteFileAtomic calls left in `folder` ("." for
// the working folder): temporaries named ".<name>.tmp-XXXXXX". Only those
// whose target (the path they were written for, "<folder>/<name>" or just
// "<name>" in ".") `ours` accepts are touched. Newest first, a leftover that
// is newer than its target and that `complete` accepts (it reads back whole)
// takes its target's place, once a target; every other one is removed.
// Returns the targets so replaced.
std::vector<std::string> SettleLeftoverTemporaries(
    const std::string& folder, const std::function<bool(const std::string& target)>& ours,
    const std::function<bool(const std::string& path, const std::string& target)>& complete);

// The first free name of "<path>.bad", "<path>.bad.1", "<path>.bad.2", ...:
// where a damaged file is set aside without replacing one set aside before.
std::string SetAsideName(const std::string& path);

// Renames whatever has the name path (a file, a FIFO, a device node, a
// folder, a link) to its SetAsideName. Returns that name, or "" when nothing
// was moved (errno tells why).
std::string MoveAside(const std::string& path);

// Creates `path` and its missing parents with `mode` (like mkdir -p).
// Returns true when the folder exists afterwards; otherwise errno tells why
// (ENOTDIR when something that is not a folder has one of the names).
bool MakeDirectories(const std::string& path, mode_t mode);

}  // namespace platform
