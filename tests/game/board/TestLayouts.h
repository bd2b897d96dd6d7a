// Board shapes for the dealer's tests and benchmark: a 144-tile pyramid of five
// layers and shapes that are hard on the dealer's simulation (a tall tower, a
// long single row, rows offset by one cell, towers at both ends of a row).
#pragma once

#include <string>
#include <vector>

#include "tests/game/board/BoardFixtures.h"

struct TestLayout {
  std::string name;
  int width, height, depth;
  std::vector<TilePos> tiles;
};

// Five layers, 72 + 40 + 16 + 12 + 4 tiles, each layer centred on the one below.
inline TestLayout Pyramid144() {
  TestLayout t{"PYRAMID144", 24, 12, 5, {}};
  auto block = [&](int columns, int rows, int x0, int y0, int layer) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) t.tiles.push_back({x0 + 2 * c, y0 + 2 * r, layer});
    }
  };
  block(12, 6, 0, 0, 0);
  block(10, 4, 2, 2, 1);
  block(8, 2, 4, 4, 2);
  block(6, 2, 6, 4, 3);
  block(4, 1, 8, 5, 4);
  return t;
}

inline TestLayout TallTower() {
  TestLayout t{"TALLTOWER", 8, 6, 9, {}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) t.tiles.push_back({2 * c, 2 * r, 0});
  }
  for (int layer = 1; layer <= 8; ++layer) t.tiles.push_back({2, 2, layer});
  return t;
}

inline TestLayout LongRow() {
  TestLayout t{"LONGROW", 72, 2, 1, {}};
  for (int c = 0; c < 36; ++c) t.tiles.push_back({2 * c, 0, 0});
  return t;
}

// Neighbours one row apart, so that each blocks the next; a staggered second
// layer on half columns.
inline TestLayout OffsetRows() {
  TestLayout t{"OFFSETROWS", 40, 12, 2, {}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 16; ++c) t.tiles.push_back({2 * c, 4 * r + (c % 2), 0});
  }
  for (int c = 0; c < 12; ++c) t.tiles.push_back({2 * c + 5, 2 + (c % 2), 1});
  for (int c = 0; c < 4; ++c) t.tiles.push_back({2 * c + 9, 6 + (c % 2), 1});
  return t;
}

inline TestLayout TwinTowers() {
  TestLayout t{"TWINTOWERS", 16, 2, 5, {}};
  for (int c = 0; c < 8; ++c) t.tiles.push_back({2 * c, 0, 0});
  for (int layer = 1; layer <= 4; ++layer) t.tiles.push_back({0, 0, layer});
  for (int layer = 1; layer <= 4; ++layer) t.tiles.push_back({14, 0, layer});
  return t;
}

// Eight tiles scattered over four layers: about three first simulations in
// ten get stuck on it.
inline TestLayout Scattered() {
  return TestLayout{"SCATTERED",
                    12,
                    6,
                    4,
                    {{10, 0, 2}, {7, 2, 0}, {4, 2, 2}, {6, 1, 2}, {3, 3, 0}, {6, 0, 0}, {6, 4, 2}, {5, 1, 1}}};
}

inline std::vector<TestLayout> AllTestLayouts() {
  return {Pyramid144(), TallTower(), LongRow(), OffsetRows(), TwinTowers(), Scattered()};
}

inline Layout* BuildTestLayout(const TestLayout& t) {
  Layout* layout = MakeLayout(t.width, t.height, t.depth, t.tiles);
  layout->SetName(t.name);
  return layout;
}
