// BitmapFont: draws and measures 8-bit text with glyphs cut out of one image.
// The image is a Graphic: its display surface holds the glyph pixels and its
// Mask, for fonts drawn in a colour or blended, each glyph's coverage. The
// font finds its glyphs itself when it is built, from end pixels the artist
// left in the image, in one of two layouts:
//   - bottom row: one row of glyphs; each glyph ends with a non-zero pixel
//     in the image's bottom row (black reads as 0);
//   - gaps: several rows of glyphs in the mask, each row closed by a
//     non-zero mask value in column 0 on the row below it, glyphs separated
//     by mask columns without ink (columns 0 and 1 never belong to a glyph).
// Character i of the characters string is drawn with glyph i. A character
// without a glyph draws nothing and advances by the char space; ' ' always
// advances by space width + char space. Discovery stops at the image's edge
// and never divides by zero: a font without characters or glyphs has zero
// metrics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefCounted.h"
#include "engine/display/Restorable.h"

class Bitmap;
class Graphic;
class Mask;

class BitmapFont : public RefCounted, public Restorable {
 public:
  // Holds a reference on image (may be null: a font without glyphs).
  BitmapFont(Graphic* image, const std::string& characters);
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;
  ~BitmapFont() override;

  // dst is the surface to draw on; (x, y) the pen's top-left corner; colour
  // a pixel value in dst's format; alpha 255 is opaque.
  virtual void DrawChar(Bitmap* dst, int32_t x, int32_t y, uint8_t c, uint8_t alpha);
  virtual void DrawCharColor(Bitmap* dst, int32_t x, int32_t y, uint8_t c, uint32_t colour,
                             uint8_t alpha);
  virtual void DrawText(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                        uint8_t alpha);
  virtual void DrawTextColor(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                             uint32_t colour, uint8_t alpha);
  // '^RRGGBB^' (or '^AARRGGBB^') switches colour (and a non-zero alpha) for
  // the rest of the call; a '^' without a closing one ends the drawing.
  virtual void DrawTextColorCodes(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                                  uint32_t colour, uint8_t alpha);
  virtual void DrawCharOpaque(Bitmap* dst, int32_t x, int32_t y, uint8_t c);
  // Only for an image blitted through its mask (blit flag 0x4).
  virtual void DrawCharToMask(Mask* dstMask, int32_t x, int32_t y, uint8_t c, int32_t op);
  virtual void DrawTextOpaque(Bitmap* dst, int32_t x, int32_t y, const std::string& text);
  virtual void DrawTextToMask(Mask* dstMask, int32_t x, int32_t y, const std::string& text,
                              int32_t op);
  virtual int32_t GetCharSpace() const { return charSpace_; }
  virtual void SetCharSpace(int32_t space) { charSpace_ = space; }
  virtual int32_t GetLineSpace() const { return lineSpace_; }
  virtual void SetLineSpace(int32_t space) { lineSpace_ = space; }
  // Height of glyph 0 (0 without glyphs): the labels' line height.
  virtual int32_t GetCharHeight() const;
  virtual int32_t GetCharWidth(uint8_t c) const;
  virtual int32_t GetLeftTrim(uint8_t c) const;
  virtual int32_t GetRightTrim(uint8_t c) const;
  // Width of the characters at from .. to - 1.
  virtual int32_t GetSubstringWidth(const std::string& text, int32_t from, int32_t to) const;
  // Includes one char space after the last character; '\n' is not special.
  virtual int32_t GetTextWidth(const std::string& text) const;
  virtual int32_t GetTextHeight(const std::string& text) const;
  // The rectangle that DrawText, DrawTextColor or DrawTextOpaque of the text
  // with the pen at (x, y) can write: its glyphs' union (empty: none).
  Rect GetTextInk(int32_t x, int32_t y, const std::string& text) const;
  virtual int32_t GetSpaceWidth() const { return spaceWidth_; }
  virtual void SetSpaceWidth(int32_t width) { spaceWidth_ = width; }
  virtual int32_t GetExtraValue() const { return extraValue_; }
  virtual void SetExtraValue(int32_t value) { extraValue_ = value; }
  virtual Graphic* GetGraphic() const { return image_; }
  // Adds the empty columns before and after each glyph's ink within the band
  // of charHeight rows ending at row baseline - 1 of the glyph; once per font.
  virtual void ComputeTrims(int32_t baseline, int32_t charHeight);
  virtual void DrawTextColorStripCodes(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                                       uint32_t colour, uint8_t alpha);
  virtual void DrawTextColorApplyCodes(Bitmap* dst, int32_t x, int32_t y, const std::string& text,
                                       uint32_t colour, uint8_t alpha);
  virtual int32_t GetTextWidthStripCodes(const std::string& text) const;

  // Restores the image's surfaces; the glyph table stays.
  void Restore() override;

  const std::vector<Rect>& GetGlyphs() const { return glyphs_; }
  const std::string& GetCharacters() const { return characters_; }

 private:
  enum class Variant { Alpha, Color, Opaque, ToMask };
  // Walks the pen over the text from (x, y): each glyph's character and the
  // place it is drawn at, clamped far past any surface. With codes, a "^...^"
  // colour code is handed to onCode (its text between the carets) and drawn
  // as nothing; an unclosed one ends the text.
  template <typename OnCode, typename OnGlyph>
  void WalkPen(int32_t x, int32_t y, const std::string& text, bool codes, OnCode onCode,
               OnGlyph onGlyph) const;
  // The glyph index of c, or -1 when the font has no glyph for it.
  int32_t IndexOf(uint8_t c) const;
  int32_t Advance(uint8_t c) const;
  void DiscoverGlyphs();
  void DiscoverByBottomRow(int32_t width, int32_t height);
  void DiscoverByGaps(int32_t width, int32_t height);
  void DrawLoop(Variant variant, Bitmap* dst, Mask* dstMask, int32_t x, int32_t y,
                const std::string& text, uint32_t colour, uint8_t alpha, int32_t op, bool codes,
                bool stripCodes);
  void DrawOne(Variant variant, Bitmap* dst, Mask* dstMask, int32_t x, int32_t y, uint8_t c,
               uint32_t colour, uint8_t alpha, int32_t op);

  Graphic* image_;
  int32_t charSpace_ = 1;
  int32_t lineSpace_ = 0;
  int32_t spaceWidth_ = 0;
  std::string characters_;
  std::vector<Rect> glyphs_;
  std::vector<int32_t> leftTrims_;
  std::vector<int32_t> rightTrims_;
  std::array<int32_t, 256> indices_;  // IndexOf of every byte
  int32_t extraValue_ = 0;
};
