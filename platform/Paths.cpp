// File locations: the run folder and the user's configuration folder.
#include "platform/Paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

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
  const char* data = std::getenv("TILVARAN_DATA");
  if (data && *data) return data;
  return ExecutableDir();
}

bool EnterRunDir(std::string* error) {
  const std::string dir = RunDir();
  if (chdir(dir.c_str()) == 0) return true;
  if (error) *error = "cannot enter the folder " + dir + ": " + std::strerror(errno);
  return false;
}

std::string ConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/tilvaran";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/tilvaran";
}

std::string RegistryPath() { return ConfigDir() + "/registry"; }

}  // namespace platform
