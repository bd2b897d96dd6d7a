// DiskPath: content file names mapped onto the case-sensitive file system.
#include "platform/DiskPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/Paths.h"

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

// The entries of folder named like component, the exact name first.
std::vector<std::string> Candidates(const std::string& folder, const std::string& component) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return found;
  bool exact = false;
  while (struct dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, component.c_str()) == 0)
      exact = true;
    else if (SameIgnoringCase(entry->d_name, component))
      found.push_back(entry->d_name);
  }
  ::closedir(dir);
  if (exact) found.insert(found.begin(), component);
  return found;
}

// Depth first over the case-insensitive matches of each component (a folder
// may hold "data" and "Data"); true with the first full path that exists.
bool Search(const std::string& folder, const std::vector<std::string>& components, size_t index,
            std::string& out) {
  if (index == components.size()) {
    out = folder;
    return true;
  }
  for (const std::string& name : Candidates(folder, components[index])) {
    std::string next = folder.empty() ? name : folder + "/" + name;
    if (Search(next, components, index + 1, out)) return true;
  }
  return false;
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

  const std::string& root = ContentDir();
  std::string exact = root;
  for (const std::string& part : components) {
    if (!exact.empty()) exact += '/';
    exact += part;
  }
  out = exact;
  if (Exists(exact)) return true;

  std::string resolved;
  if (Search(root, components, 0, resolved)) out = resolved;
  return true;
}

std::string ContentFilePath(const std::string& name) {
  std::string path;
  return ResolveDiskPath(name, path) ? path : name;
}

}  // namespace platform
