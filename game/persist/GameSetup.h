// GameSetup: what a game is to be before it starts (mode, difficulty, layout,
// tile set, continue the saved game or not). A plain value record.
#pragma once

#include <cstdint>
#include <string>

struct GameSetup {
  int32_t mode = 0;        // 0 Classic, 1 Arcade
  int32_t difficulty = 1;  // 0 easy, 1 normal, 2 hard
  std::string layoutName;  // a layout of the game resources, or "RANDOM"
  std::string tileSetKey;
  std::string tileSetLabel;
  int32_t continueSaved = 0;  // 1: continue the saved game of this mode
};
