// Temp-file-and-rename writing, whole-buffer writes to a descriptor, and mkdir -p.
#include "platform/AtomicWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, mode_t mode,
                     std::string* error) {
  // A fixed-pattern name made unique by mkstemp; it starts with a dot so a
  // crash between create and rename leaves an obviously stray file.
  const std::string dir = ParentOf(path);
  const auto slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmp = dir + "/." + base + ".tmp-XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return Fail(error, "cannot create a temporary file for " + path);
  // mkstemp creates with 0600; widen or keep as asked.
  if (fchmod(fd, mode) != 0) {
    const int saved = errno;
    close(fd);
    unlink(tmp.c_str());
    errno = saved;
    return Fail(error, "cannot set the mode of " + tmp);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      close(fd);
      unlink(tmp.c_str());
      errno = saved;
      return Fail(error, "cannot write " + tmp);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    const int saved = errno;
    close(fd);
    unlink(tmp.c_str());
    errno = saved;
    return Fail(error, "cannot flush " + tmp);
  }
  if (close(fd) != 0) {
    const int saved = errno;
    unlink(tmp.c_str());
    errno = saved;
    return Fail(error, "cannot close " + tmp);
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    unlink(tmp.c_str());
    errno = saved;
    return Fail(error, "cannot rename " + tmp + " to " + path);
  }
  // Make the rename itself durable; a failure here does not undo the write.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

namespace {

bool Later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

std::vector<std::string> SettleLeftoverTemporaries(
    const std::string& folder, const std::function<bool(const std::string& target)>& ours,
    const std::function<bool(const std::string& path, const std::string& target)>& complete) {
  struct Leftover {
    struct timespec changed;
    std::string path;
    std::string target;
  };
  std::vector<Leftover> found;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return {};
  const std::string prefix = folder == "." ? std::string() : folder + "/";
  static const char kTag[] = ".tmp-";
  const size_t tagged = sizeof kTag - 1 + 6;  // the tag and mkstemp's six characters
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= 1 + tagged || name[0] != '.') continue;
    if (name.compare(name.size() - tagged, sizeof kTag - 1, kTag) != 0) continue;
    struct stat st;
    const std::string path = prefix + name;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string target = prefix + name.substr(1, name.size() - 1 - tagged);
    if (ours(target)) found.push_back({st.st_mtim, path, std::move(target)});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const Leftover& a, const Leftover& b) { return Later(a.changed, b.changed); });
  std::vector<std::string> replaced;
  for (const Leftover& left : found) {
    struct stat target;
    const bool newer = stat(left.target.c_str(), &target) != 0 || Later(left.changed, target.st_mtim);
    if (newer && std::find(replaced.begin(), replaced.end(), left.target) == replaced.end() &&
        complete(left.path, left.target) && std::rename(left.path.c_str(), left.target.c_str()) == 0) {
      replaced.push_back(left.target);
      continue;
    }
    std::remove(left.path.c_str());
  }
  return replaced;
}

std::string SetAsideName(const std::string& path) {
  std::string name = path + ".bad";
  struct stat st;
  for (unsigned n = 1; lstat(name.c_str(), &st) == 0; ++n) name = path + ".bad." + std::to_string(n);
  return name;
}

std::string MoveAside(const std::string& path) {
  const std::string aside = SetAsideName(path);
  return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

bool MakeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  const std::string parent = ParentOf(path);
  if (parent != path && parent != "." && parent != "/") {
    if (!MakeDirectories(parent, mode)) return false;
  }
  if (mkdir(path.c_str(), mode) == 0) return true;
  if (errno != EEXIST) return false;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

}  // namespace platform
