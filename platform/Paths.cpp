// File locations: the run folder, the player folder and the user's
// configuration folder.
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/AtomicWrite.h"

namespace platform {
namespace {

std::string g_contentDir;

std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : ".";
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Copies a file, link or folder; folders are made private and writable for
// the player whatever the modes of the old ones.
bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(from, ec);
  if (ec) return false;
  if (fs::is_symlink(status)) {
    fs::copy_symlink(from, to, ec);
    return !ec;
  }
  if (!fs::is_directory(status)) return fs::copy_file(from, to, ec) && !ec;
  if (mkdir(to.c_str(), 0700) != 0) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
    if (!CopyTree(entry.path(), to / entry.path().filename())) return false;
  return !ec;
}

// Copies to a temporary name beside the target and renames it into place, so
// that a half copy never takes the target's name.
bool CopyInto(const std::string& from, const std::string& to) {
  const std::string temp = to + ".moving";
  std::error_code ec;
  std::filesystem::remove_all(temp, ec);
  if (CopyTree(from, temp) && std::rename(temp.c_str(), to.c_str()) == 0) return true;
  std::filesystem::remove_all(temp, ec);
  return false;
}

// The first of the path's folders, the path itself first, that exists but
// is not a folder ("" when none).
std::string FileInTheWay(std::string path) {
  while (!path.empty() && path != "/") {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::string() : path;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) break;
    path.resize(slash);
  }
  return std::string();
}

const char* const kPlayerFiles[] = {"tilvaran.cfg", "tilvaran.cfg.bad", "savegames", "game.log",
                                    "ads", nullptr};

}  // namespace

std::string ExecutableDir() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string RunDir() {
  if (!g_contentDir.empty()) return g_contentDir;
  const char* data = std::getenv("TILVARAN_DATA");
  if (data && *data) return data;
  return ExecutableDir();
}

void SetContentDir(const std::string& folder) { g_contentDir = folder; }

const std::string& ContentDir() { return g_contentDir; }

std::string PlayerDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/tilvaran";
  return Home() + "/.local/share/tilvaran";
}

void MovePlayerFiles(const std::string& runFolder, const std::string& playerFolder,
                     std::vector<std::string>* notes) {
  for (const char* const* name = kPlayerFiles; *name; ++name) {
    const std::string from = runFolder + "/" + *name;
    const std::string to = playerFolder + "/" + *name;
    if (!Exists(from)) continue;
    if (Exists(to)) {
      if (notes) notes->push_back("kept " + from + ": " + to + " exists already");
      continue;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) continue;
    // Another file system or a read-only run folder: copy, then let go of
    // the old one where that is allowed.
    if (!CopyInto(from, to)) {
      if (notes) notes->push_back("cannot move " + from + " to " + to);
      continue;
    }
    std::error_code ec;
    std::filesystem::remove_all(from, ec);
  }
}

bool EnterPlayerDir(std::string* error, std::vector<std::string>* notes) {
  std::error_code ec;
  const std::filesystem::path run = std::filesystem::absolute(RunDir(), ec);
  const std::string runFolder = ec ? RunDir() : run.lexically_normal().string();
  SetContentDir(runFolder);
  const std::string player = PlayerDir();
  if (!MakeDirectories(player, 0700)) {
    const int reason = errno;
    if (error) {
      *error = "cannot create the folder " + player + ": ";
      const std::string file = reason == ENOTDIR ? FileInTheWay(player) : std::string();
      *error += file.empty() ? std::strerror(reason) : file + " is a file, not a folder";
    }
    return false;
  }
  struct stat a, b;
  const bool same = ::stat(runFolder.c_str(), &a) == 0 && ::stat(player.c_str(), &b) == 0 &&
                    a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  if (!same) MovePlayerFiles(runFolder, player, notes);
  if (chdir(player.c_str()) == 0) return true;
  if (error) *error = "cannot enter the folder " + player + ": " + std::strerror(errno);
  return false;
}

std::string ConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/tilvaran";
  return Home() + "/.config/tilvaran";
}

std::string RegistryPath() { return ConfigDir() + "/registry"; }

}  // namespace platform
