// Bitmap fonts: one row of glyph cells per font, rendered with FreeType from
// DejaVu. Every cell ends with a non-black end pixel in the picture's bottom
// row; the mask holds the coverage and its bottom row stays 0, so the engine
// finds the glyphs by the bottom row. Characters, in glyph order: printable
// ASCII without ' ' and '<', then Latin-1 0xA1 to 0xFF.
//
// The engine draws a glyph's cell at the pen and advances by the cell's width
// plus the font's char space, so a cell's width is the glyph's advance:
// - proportional fonts: the cell is exactly the glyph's ink, columns and all
//   (no side bearings; the font's char space of 1 is the gap between
//   glyphs, after "!" as after a letter), and nothing of the ink is cut;
// - the fixed-pitch font: every cell is the face's advance wide and holds
//   the glyph's ink at its own bearing, pushed inside the cell.
// The picture is as tall as the ink of every glyph needs: the face's line,
// grown where an accent or a stroke reaches past it.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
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

enum class Pitch { kProportional, kFixed };

// One glyph's coverage, cut to its inked rows and columns. x and y are the
// ink's top-left corner relative to the pen on the baseline (y up is
// negative); an uninked glyph has w = h = 0.
struct Ink {
  int advance = 0;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<unsigned char> coverage;
};

Ink RenderGlyph(FT_Face face, unsigned ch) {
  if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
    throw std::runtime_error("glyph missing for character " + std::to_string(ch));
  const FT_GlyphSlot g = face->glyph;
  FT_Bitmap& b = g->bitmap;
  // A coverage of 2 in 255 or less draws nothing through the engine's mask
  // fills (its blend weight is at most 1 in 256, which moves no 8-bit
  // channel): it is no ink.
  for (int r = 0; r < static_cast<int>(b.rows); ++r)
    for (int c = 0; c < static_cast<int>(b.width); ++c)
      if (b.buffer[r * b.pitch + c] <= 2) b.buffer[r * b.pitch + c] = 0;
  Ink ink;
  ink.advance = static_cast<int>(std::lround(g->advance.x / 64.0));
  int c0 = static_cast<int>(b.width), c1 = -1, r0 = static_cast<int>(b.rows), r1 = -1;
  for (int r = 0; r < static_cast<int>(b.rows); ++r)
    for (int c = 0; c < static_cast<int>(b.width); ++c)
      if (b.buffer[r * b.pitch + c]) {
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
        r0 = std::min(r0, r);
        r1 = std::max(r1, r);
      }
  if (c1 < 0) return ink;
  ink.x = g->bitmap_left + c0;
  ink.y = r0 - g->bitmap_top;
  ink.w = c1 - c0 + 1;
  ink.h = r1 - r0 + 1;
  ink.coverage.resize(static_cast<size_t>(ink.w) * ink.h);
  for (int r = 0; r < ink.h; ++r)
    for (int c = 0; c < ink.w; ++c)
      ink.coverage[static_cast<size_t>(r) * ink.w + c] = b.buffer[(r0 + r) * b.pitch + c0 + c];
  return ink;
}

struct Cell {
  int width = 0;
  int inkX = 0;  // the ink's first column within the cell
  const Ink* ink = nullptr;
};

Cell PlaceGlyph(const Ink& ink, Pitch pitch, int fixedAdvance, int charSpace) {
  Cell cell;
  cell.ink = &ink;
  if (pitch == Pitch::kFixed) {
    if (ink.w > fixedAdvance) throw std::runtime_error("a glyph is wider than the fixed pitch");
    cell.width = fixedAdvance;
    cell.inkX = std::clamp(ink.x, 0, fixedAdvance - ink.w);
  } else {
    // A glyph without ink keeps the room its advance gives.
    cell.width = ink.w > 0 ? ink.w : std::max(1, ink.advance - charSpace);
  }
  return cell;
}

void RenderFont(const std::string& name, const std::string& file, int px, Pitch pitch, int charSpace,
                FILE* metrics) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType init failed");
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face)) throw std::runtime_error("cannot open " + file);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
  int above = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
  int below = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0));

  std::vector<Ink> inks;
  for (unsigned ch : FontCharacters()) inks.push_back(RenderGlyph(face, ch));
  for (const Ink& ink : inks) {
    if (ink.w == 0) continue;
    above = std::max(above, -ink.y);
    below = std::max(below, ink.y + ink.h);
  }
  const int lineH = above + below;
  FT_Load_Char(face, ' ', FT_LOAD_DEFAULT);
  const int space = static_cast<int>(std::lround(face->glyph->advance.x / 64.0));

  std::vector<Cell> cells;
  for (const Ink& ink : inks) cells.push_back(PlaceGlyph(ink, pitch, space, charSpace));

  int W = 0;
  for (const Cell& c : cells) W += c.width;
  int H = lineH + 1;
  std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3, 0), mask(static_cast<size_t>(W) * H, 0);
  int x0 = 0;
  for (const Cell& c : cells) {
    const Ink& ink = *c.ink;
    for (int r = 0; r < ink.h; ++r)
      for (int k = 0; k < ink.w; ++k) {
        unsigned char v = ink.coverage[static_cast<size_t>(r) * ink.w + k];
        if (!v) continue;
        size_t i = static_cast<size_t>(above + ink.y + r) * W + (x0 + c.inkX + k);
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
  if (metrics) {
    std::fprintf(metrics, "%s %s size %d: picture %dx%d, line %d, baseline %d, space advance %d\n", name.c_str(),
                 file.c_str(), px, W, H, H, above, space);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace

void MakeFonts() {
  // The metrics (picture size, space advance) go beside the previews. The
  // char spaces here are those of the fonts' elements in the property file.
  FILE* m = g_previewDir.empty() ? nullptr : std::fopen((g_previewDir + "/font_metrics.txt").c_str(), "w");
  RenderFont("tilvaran2_12", Sans(), 12, Pitch::kProportional, 1, m);
  RenderFont("tilvaran_14", Sans(), 14, Pitch::kProportional, 1, m);
  RenderFont("tilvaran_16", SansBold(), 16, Pitch::kProportional, 1, m);
  RenderFont("tilvaran_20", SansBold(), 20, Pitch::kProportional, 1, m);
  RenderFont("tilvaran_28", SerifBold(), 28, Pitch::kProportional, 1, m);
  RenderFont("clock", MonoBold(), 13, Pitch::kFixed, 0, m);
  if (m) std::fclose(m);
}

}  // namespace gen
