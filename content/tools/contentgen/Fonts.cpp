// Bitmap fonts: one row of glyph cells per font, rendered with FreeType from
// DejaVu. Every cell ends with a non-black end pixel in the picture's bottom
// row; the mask holds the coverage and its bottom row stays 0, so the engine
// finds the glyphs by the bottom row. Characters, in glyph order: printable
// ASCII without ' ' and '<', then Latin-1 0xA1 to 0xFF.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Gen.h"

namespace gen {
namespace {

std::vector<unsigned> FontCharacters() {
  std::vector<unsigned> cs;
  for (unsigned c = 0x21; c <= 0x7E; ++c)
    if (c != '<') cs.push_back(c);
  for (unsigned c = 0xA1; c <= 0xFF; ++c) cs.push_back(c);
  return cs;
}

struct Cell {
  int width = 0;
  int shift = 0;  // ink offset from the cell's left edge
  std::vector<unsigned char> ink;
  int inkW = 0, inkH = 0, top = 0;
};

void RenderFont(const std::string& name, const std::string& file, int px, FILE* metrics) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType init failed");
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) throw std::runtime_error("cannot open " + file);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
  int ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
  int descent = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0));
  int lineH = ascent + descent;

  std::vector<Cell> cells;
  for (unsigned ch : FontCharacters()) {
    Cell cell;
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) throw std::runtime_error("glyph missing");
    FT_GlyphSlot g = face->glyph;
    int adv = static_cast<int>(std::lround(g->advance.x / 64.0));
    int left = g->bitmap_left;
    cell.shift = left < 0 ? -left : 0;
    int inkRight = cell.shift + left + static_cast<int>(g->bitmap.width);
    cell.width = std::max({adv + cell.shift, inkRight, 2});
    cell.inkW = static_cast<int>(g->bitmap.width);
    cell.inkH = static_cast<int>(g->bitmap.rows);
    cell.top = ascent - g->bitmap_top;
    cell.ink.resize(static_cast<size_t>(cell.inkW) * cell.inkH);
    for (int r = 0; r < cell.inkH; ++r)
      for (int c = 0; c < cell.inkW; ++c)
        cell.ink[static_cast<size_t>(r) * cell.inkW + c] = g->bitmap.buffer[r * g->bitmap.pitch + c];
    cell.shift += left > 0 ? left : 0;
    cells.push_back(std::move(cell));
  }
  FT_Load_Char(face, ' ', FT_LOAD_DEFAULT);
  int space = static_cast<int>(std::lround(face->glyph->advance.x / 64.0));

  int W = 0;
  for (const Cell& c : cells) W += c.width;
  int H = lineH + 1;
  std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3, 0), mask(static_cast<size_t>(W) * H, 0);
  int x0 = 0;
  for (const Cell& c : cells) {
    for (int r = 0; r < c.inkH; ++r)
      for (int k = 0; k < c.inkW; ++k) {
        int x = x0 + c.shift + k, y = c.top + r;
        if (x < x0 || x >= x0 + c.width || y < 0 || y >= lineH) continue;
        unsigned char v = c.ink[static_cast<size_t>(r) * c.inkW + k];
        if (!v) continue;
        size_t i = static_cast<size_t>(y) * W + x;
        mask[i] = v;
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = 255;
      }
    // end pixel of the cell in the bottom row (picture only)
    size_t e = static_cast<size_t>(H - 1) * W + (x0 + c.width - 1);
    rgb[e * 3] = rgb[e * 3 + 1] = rgb[e * 3 + 2] = 255;
    x0 += c.width;
  }
  WriteRgbPng(Out("images/fonts/" + name + ".png"), W, H, rgb);
  WriteGreyPng(Out("images/fonts/" + name + "_mask.png"), W, H, mask);
  if (metrics) std::fprintf(metrics, "%s %s size %d: picture %dx%d, line %d, space %d\n", name.c_str(), file.c_str(), px, W, H, H, space);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace

void MakeFonts() {
  // The metrics (picture size, space advance) go beside the previews.
  FILE* m = g_previewDir.empty() ? nullptr : std::fopen((g_previewDir + "/font_metrics.txt").c_str(), "w");
  RenderFont("tilvaran2_12", Sans(), 12, m);
  RenderFont("tilvaran_14", Sans(), 14, m);
  RenderFont("tilvaran_16", SansBold(), 16, m);
  RenderFont("tilvaran_20", SansBold(), 20, m);
  RenderFont("tilvaran_28", SerifBold(), 28, m);
  RenderFont("clock", MonoBold(), 13, m);
  if (m) std::fclose(m);
}

}  // namespace gen
