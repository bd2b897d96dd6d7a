// The game's own layouts for the bot runs: the content folder's text layouts
// compiled with the layout compiler into a temporary layout list.
#pragma once

#include <string>
#include <vector>

#include "tests/game/board/LayoutFiles.h"

inline bool LoadGameLayouts(CountedDynamicArray<Layout*>& layouts) {
  const std::vector<std::string> files = GameLayoutFiles();
  if (files.empty()) return false;
  return CompileLayoutFiles(files, layouts).empty();
}
