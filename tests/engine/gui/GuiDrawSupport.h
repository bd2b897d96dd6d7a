// Drawing fixtures for the widget tests: a display object on the simulated
// device (32-bit desktop), Graphics filled with colours, and pixel reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Graphic.h"
#include "platform/DirectDraw.h"

namespace gui_test {

// Creates the display object and makes it the active one for the widgets'
// off-screen surfaces; undoes both at the end.
class DrawFixture {
 public:
  DrawFixture();
  ~DrawFixture();
  DrawFixture(const DrawFixture&) = delete;
  DrawFixture& operator=(const DrawFixture&) = delete;

  // A held Graphic of the size with a display surface filled with colour.
  Graphic* MakeGraphic(int32_t width, int32_t height, uint32_t color);

  platform::IDirectDraw7* dd = nullptr;
};

void Fill(Graphic* graphic, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
// The colour 0x00RRGGBB at (x, y) of the Graphic's display surface.
uint32_t PixelAt(Graphic* graphic, int32_t x, int32_t y);
// The picture as rows of characters: the legend maps colours to characters,
// every other colour reads '?'.
std::vector<std::string> Picture(Graphic* graphic, int32_t x, int32_t y, int32_t width,
                                 int32_t height,
                                 const std::vector<std::pair<uint32_t, char>>& legend);

}  // namespace gui_test
