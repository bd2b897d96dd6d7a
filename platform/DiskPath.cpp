// DiskPath: content file names mapped onto the case-sensitive file system.
#include "platform/DiskPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(const char* a, const std::string& b) {
  size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The entry of folder named like component; an exact name wins over others.
bool FindInFolder(const std::string& folder, const std::string& component, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (struct dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      any = true;
      break;
    }
    if (!any && SameIgnoringCase(entry->d_name, component)) {
      found = entry->d_name;
      any = true;
    }
  }
  ::closedir(dir);
  return any;
}

}  // namespace

bool ResolveDiskPath(const std::string& name, std::string& out) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return false;

  std::vector<std::string> components;
  std::string current;
  for (size_t i = 0; i <= name.size(); ++i) {
    char c = i < name.size() ? name[i] : '/';
    if (c == '/' || c == '\\') {
      if (current == "..") return false;
      if (!current.empty() && current != ".") components.push_back(current);
      current.clear();
    } else if (c == '\0') {
      return false;
    } else {
      current += c;
    }
  }
  if (components.empty()) return false;

  std::string exact;
  for (const std::string& part : components) {
    if (!exact.empty()) exact += '/';
    exact += part;
  }
  out = exact;
  if (Exists(exact)) return true;

  std::string resolved;
  for (const std::string& part : components) {
    std::string found;
    if (!FindInFolder(resolved, part, found)) return true;  // missing: exact form
    if (!resolved.empty()) resolved += '/';
    resolved += found;
  }
  out = resolved;
  return true;
}

}  // namespace platform
