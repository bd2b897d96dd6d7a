// Fixtures of the play-screen tests: a display object on the simulated 32-bit
// device, plain-colour graphics with masks, a small synthetic tile set, pixel
// reads, and in-memory properties.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "platform/DirectDraw.h"

class Layout;
class PropertyManager;
class TileSet;

namespace view_test {

// The display object, active for every off-screen surface; exact (plain)
// blends while it lives.
class DrawFixture {
 public:
  DrawFixture();
  ~DrawFixture();
  DrawFixture(const DrawFixture&) = delete;
  DrawFixture& operator=(const DrawFixture&) = delete;
  platform::IDirectDraw7* dd = nullptr;

 private:
  bool savedMmx_;
};

// A new Graphic (one reference held by the caller) of the size filled with
// colour; with a mask of 255 when withMask.
Graphic* MakeGraphic(int32_t width, int32_t height, uint32_t color, bool withMask);
Mask* MakeMask(int32_t width, int32_t height, uint8_t value);
void Fill(Graphic* graphic, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
uint32_t PixelAt(Graphic* graphic, int32_t x, int32_t y);
// Rows of characters through the legend ('?' for other colours).
std::vector<std::string> Picture(Graphic* graphic, int32_t x, int32_t y, int32_t width,
                                 int32_t height,
                                 const std::vector<std::pair<uint32_t, char>>& legend);

// The synthetic design: tile 4 x 4 (cells 2 x 2 pixels), background 6 x 6 of
// kBackColor, faces 4 x 4 in a 9 x 5 grid where face f has FaceColor(f),
// shadow and cut-out masks 6 x 6 of 255, shadow offset (2, 2), layer offset
// (-1, -1), no height tint.
constexpr uint32_t kBackColor = 0x808080;
uint32_t FaceColor(int32_t face);
TileSet* MakeTestTileSet(float shadowOffset = 2.0f, float layerOffset = -1.0f);
// The same design with every number given (tile size, shadow and layer
// offsets, height tint strength).
TileSet* MakeTestTileSet(float tileWidth, float tileHeight, float shadowX, float shadowY,
                         float layerX, float layerY, float mixStrength);

// Parses the properties text (elements only; the header is added).
PropertyManager* MakeProperties(const std::string& elements);

}  // namespace view_test
