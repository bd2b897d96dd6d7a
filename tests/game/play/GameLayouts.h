// The game's own layouts for the bot runs: the content folder's text layouts
// compiled with the layout compiler into a temporary layout list.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/DynamicArray.h"
#include "game/board/LayoutList.h"

// The compiler lies in build/<type>/tools, beside the test programs' folder.
inline std::string LayoutCompilerPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string exe = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/')) + "/../tools/tilvaran_layoutc";
}

inline bool LoadGameLayouts(CountedDynamicArray<Layout*>& layouts) {
  const char* source = std::getenv("TILVARAN_SOURCE_DIR");
  std::string folder = std::string(source != nullptr ? source : ".") + "/content/layouts";
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 7 && name.compare(name.size() - 7, 7, ".layout") == 0) {
        files.push_back(folder + "/" + name);
      }
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) return false;
  char pattern[] = "/tmp/botlayouts_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  std::string out = std::string(pattern) + "/layouts.dat";
  std::string command = "'" + LayoutCompilerPath() + "' -o '" + out + "'";
  for (const std::string& f : files) command += " '" + f + "'";
  bool ok = std::system(command.c_str()) == 0;
  if (ok) ReadLayoutList(out, layouts);
  ok = std::system(("rm -rf '" + std::string(pattern) + "'").c_str()) == 0 && ok;
  return ok;
}
