// Drawing fixtures for the widget tests: a display object on the simulated
// device (32-bit desktop), Graphics filled with colours, and pixel reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Graphic.h"
#include "platform/DirectDraw.h"

class BitmapFont;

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

// A held font of the characters: glyphs of 9 x 10 pixels side by side, each
// ending with a white pixel in the bottom row; the ink (and the mask's
// coverage) is the glyph without its outermost row and column on every side.
// Every character advances 10 pixels (char space included), ' ' as well.
BitmapFont* MakeTenPixelFont(DrawFixture& display, const std::string& characters);

}  // namespace gui_test
