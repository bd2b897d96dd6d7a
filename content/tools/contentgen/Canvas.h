// Floating-point RGBA canvas with anti-aliased shape drawing, used by the
// content generator for every picture and mask of the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB plus alpha 0..1.
Rgba Hex(unsigned rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
Rgba Shade(const Rgba& c, float factor);  // <1 darker, >1 lighter

struct Pt {
  float x, y;
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h, Rgba fill = {});

  int W() const { return w_; }
  int H() const { return h_; }
  Rgba& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Rgba& At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

  void Fill(Rgba c);
  // Composites colour c with coverage cov (0..1) over the pixel.
  void Blend(int x, int y, Rgba c, float cov);

  // Generic anti-aliased fill: inside(x, y) in pixel coordinates is sampled
  // 4 x 4 times per pixel inside the bounding box; paint gives the colour.
  void FillShape(float x0, float y0, float x1, float y1,
                 const std::function<bool(float, float)>& inside,
                 const std::function<Rgba(float, float)>& paint);
  void FillShape(float x0, float y0, float x1, float y1,
                 const std::function<bool(float, float)>& inside, Rgba c);

  void Rect(float x, float y, float w, float h, Rgba c);
  void RoundRect(float x, float y, float w, float h, float r, Rgba c);
  void RoundRectGradient(float x, float y, float w, float h, float r, Rgba top, Rgba bottom);
  void RoundRectOutline(float x, float y, float w, float h, float r, float t, Rgba c);
  void Circle(float cx, float cy, float r, Rgba c);
  void Ring(float cx, float cy, float r, float t, Rgba c);
  void Ellipse(float cx, float cy, float rx, float ry, float angle, Rgba c);
  void Line(float x0, float y0, float x1, float y1, float thick, Rgba c);
  void Polygon(const std::vector<Pt>& pts, Rgba c);
  void Star(float cx, float cy, float r0, float r1, int points, float angle, Rgba c);
  // Sphere-like shaded disc (highlight up-left).
  void Orb(float cx, float cy, float r, Rgba c);
  void VerticalGradient(Rgba top, Rgba bottom);

  // Text with a font file through FreeType; text is UTF-32.
  // Returns the pen advance. (x, y) is the baseline start.
  float Text(const std::string& font, float px, const std::u32string& text, float x, float y, Rgba c);
  // Draws text centred on (cx, cy) by its ink box.
  void TextCentered(const std::string& font, float px, const std::u32string& text, float cx, float cy, Rgba c);

  // Composites src over this canvas at (x, y).
  void Paste(const Canvas& src, int x, int y);
  // Box-blurs the alpha channel (radius r, 3 passes).
  void BlurAlpha(int r);
  // Copy of a rectangle.
  Canvas Crop(int x, int y, int w, int h) const;

  // Writes the colour channels as an opaque RGB PNG (colour unpremultiplied,
  // black where alpha is 0, composited over bg otherwise when opaque is set).
  void SavePng(const std::string& path) const;
  // Writes the alpha channel as a grey PNG.
  void SaveMaskPng(const std::string& path) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

// Measures the ink box of a text: returns width, height, and the offset of
// the ink's top-left from the pen at the baseline.
struct InkBox {
  float x0, y0, x1, y1;
};
InkBox MeasureText(const std::string& font, float px, const std::u32string& text);

std::u32string U32(const std::string& utf8);

void WriteRgbPng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb);
void WriteGreyPng(const std::string& path, int w, int h, const std::vector<unsigned char>& grey);
