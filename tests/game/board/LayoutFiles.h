// The game's text layouts (content/layouts/*.layout) and their compiling with
// the layout compiler into layouts, for the tests that run over every layout.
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

// The text layouts of the content folder, sorted by path.
inline std::vector<std::string> GameLayoutFiles() {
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
  return files;
}

// Compiles the text layouts into a temporary layout list and adds its layouts
// to `layouts`. Returns what went wrong, or "" when all went well.
inline std::string CompileLayoutFiles(const std::vector<std::string>& files,
                                      CountedDynamicArray<Layout*>& layouts) {
  char pattern[] = "/tmp/gamelayouts_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "no temporary folder";
  std::string out = std::string(pattern) + "/layouts.dat";
  std::string command = "'" + LayoutCompilerPath() + "' -o '" + out + "'";
  for (const std::string& f : files) command += " '" + f + "'";
  std::string problem;
  if (std::system(command.c_str()) == 0) {
    ReadLayoutList(out, layouts);
  } else {
    problem = "the game's text layouts do not compile";
  }
  if (std::system(("rm -rf '" + std::string(pattern) + "'").c_str()) != 0 && problem.empty()) {
    problem = "the temporary layout list could not be removed";
  }
  return problem;
}
