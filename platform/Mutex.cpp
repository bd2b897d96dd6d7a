// The single-instance lock (a lock file held with flock) and the raise
// request (an abstract Unix socket that only accepts peers of our own uid).
#include "platform/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "platform/Window.h"

namespace platform {
namespace {

DWORD g_lastError = 0;
std::set<std::string> g_heldElsewhere;
std::string g_lastHeldElsewhere;
std::vector<int> g_listeners;     // listening sockets of the locks we hold
std::map<std::string, int> g_locks;  // lock name -> lock file descriptor
std::string g_lockFailure;

std::string Hash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

bool SafeFolder(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

// The lock folder's name, whether it is safe or not.
std::string LockFolderName() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/tilvaran";
  return "/tmp/tilvaran-" + std::to_string(getuid());
}

std::string LockFile(const std::string& name) { return LockFolderName() + "/" + Hash(name) + ".lock"; }

// The abstract socket address of a lock: unique per user and lock file.
socklen_t SocketAddress(const std::string& name, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  const std::string id = "tilvaran-" + std::to_string(getuid()) + "-" + Hash(LockFile(name));
  std::memcpy(address->sun_path + 1, id.data(), id.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + id.size());
}

void Listen(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un address;
  const socklen_t length = SocketAddress(name, &address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return;
  }
  g_listeners.push_back(fd);
}

void HandleConnection(int fd) {
  ucred peer;
  socklen_t length = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid()) return;
  // The request comes right after the connect; wait for it a short while.
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  timeval timeout{0, 200000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  char buffer[16] = {};
  const ssize_t n = recv(fd, buffer, sizeof buffer - 1, 0);
  if (n >= 5 && std::strncmp(buffer, "raise", 5) == 0) RaiseAllWindows();
}

}  // namespace

std::string FolderLockName(const std::string& name, const std::string& folder) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(folder, ec);
  if (ec) path = folder;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  return name + " " + (ec ? path.lexically_normal() : canonical).string();
}

std::string LockFolder() {
  const std::string dir = LockFolderName();
  return SafeFolder(dir) ? dir : std::string();
}

HANDLE CreateMutexA(void*, BOOL, const char* name) {
  const std::string key = name ? name : "";
  static uintptr_t nextHandle = 1;
  HANDLE handle = reinterpret_cast<HANDLE>(nextHandle++);
  g_lastError = ERROR_SUCCESS;
  g_lockFailure.clear();
  if (g_locks.count(key)) {
    g_lastError = ERROR_ALREADY_EXISTS;
    return handle;
  }
  // Without the lock for sure, another process could run on the same
  // files: no handle then, and LastLockFailure says why.
  const auto fail = [](const std::string& why) -> HANDLE {
    g_lockFailure = why;
    g_lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  };
  if (LockFolder().empty()) {
    return fail("its folder " + LockFolderName() +
                " cannot be made or is not a private folder of this user");
  }
  const std::string file = LockFile(key);
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    if (lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return fail(file + " is a symbolic link");
    if (error == EISDIR) return fail(file + " is a folder");
    return fail(file + ": " + std::strerror(error));
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail(file + " is not a regular file");
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      g_lastError = ERROR_ALREADY_EXISTS;
      g_heldElsewhere.insert(key);
      g_lastHeldElsewhere = key;
      return handle;
    }
    return fail(file + ": " + std::strerror(error));
  }
  g_locks[key] = fd;  // kept open: the lock ends with the process
  Listen(key);
  return handle;
}

DWORD GetLastError() { return g_lastError; }

std::string LastLockFailure() { return g_lockFailure; }
void SetLastError(DWORD error) { g_lastError = error; }

bool IsHeldElsewhere(const std::string& name) { return g_heldElsewhere.count(name) != 0; }

std::string LastLockHeldElsewhere() { return g_lastHeldElsewhere; }

bool SendRaiseRequest(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  const socklen_t length = SocketAddress(name, &address);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            send(fd, "raise\n", 6, MSG_NOSIGNAL) == 6;
  close(fd);
  return ok;
}

void PollRaiseRequests() {
  for (int listener : g_listeners) {
    for (;;) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      HandleConnection(fd);
      close(fd);
    }
  }
}

}  // namespace platform
