// Canvas drawing, FreeType text and PNG output for the content generator.
#include "Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

FT_Library Library() {
  static FT_Library lib = nullptr;
  if (!lib && FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType init failed");
  return lib;
}

FT_Face Face(const std::string& path) {
  static std::map<std::string, FT_Face> faces;
  auto it = faces.find(path);
  if (it != faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), path.c_str(), 0, &face)) throw std::runtime_error("cannot open font " + path);
  faces[path] = face;
  return face;
}

void SetSize(FT_Face face, float px) {
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(px * 64.0f), 72, 72);
}

}  // namespace

Rgba Hex(unsigned rgb, float alpha) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Shade(const Rgba& c, float f) {
  if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
  float t = f - 1;
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Canvas::Canvas(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

void Canvas::Fill(Rgba c) { std::fill(px_.begin(), px_.end(), c); }

void Canvas::Blend(int x, int y, Rgba c, float cov) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float sa = Clamp01(c.a * cov);
  if (sa <= 0) return;
  Rgba& d = At(x, y);
  float oa = sa + d.a * (1 - sa);
  if (oa <= 0) return;
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}

void Canvas::FillShape(float x0, float y0, float x1, float y1,
                       const std::function<bool(float, float)>& inside,
                       const std::function<Rgba(float, float)>& paint) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
  int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1)));
  int iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1)));
  const int n = 4;
  for (int y = iy0; y <= iy1; ++y) {
    for (int x = ix0; x <= ix1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx)
          if (inside(x + (sx + 0.5f) / n, y + (sy + 0.5f) / n)) ++hits;
      if (hits) Blend(x, y, paint(x + 0.5f, y + 0.5f), hits / float(n * n));
    }
  }
}

void Canvas::FillShape(float x0, float y0, float x1, float y1,
                       const std::function<bool(float, float)>& inside, Rgba c) {
  FillShape(x0, y0, x1, y1, inside, [c](float, float) { return c; });
}

void Canvas::Rect(float x, float y, float w, float h, Rgba c) {
  FillShape(x, y, x + w, y + h, [=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; }, c);
}

static bool InRoundRect(float px, float py, float x, float y, float w, float h, float r) {
  if (px < x || py < y || px >= x + w || py >= y + h) return false;
  float cx = std::clamp(px, x + r, x + w - r);
  float cy = std::clamp(py, y + r, y + h - r);
  float dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

void Canvas::RoundRect(float x, float y, float w, float h, float r, Rgba c) {
  FillShape(x, y, x + w, y + h, [=](float px, float py) { return InRoundRect(px, py, x, y, w, h, r); }, c);
}

void Canvas::RoundRectGradient(float x, float y, float w, float h, float r, Rgba top, Rgba bottom) {
  FillShape(x, y, x + w, y + h, [=](float px, float py) { return InRoundRect(px, py, x, y, w, h, r); },
            [=](float, float py) { return Mix(top, bottom, Clamp01((py - y) / std::max(1.0f, h))); });
}

void Canvas::RoundRectOutline(float x, float y, float w, float h, float r, float t, Rgba c) {
  FillShape(x, y, x + w, y + h,
            [=](float px, float py) {
              return InRoundRect(px, py, x, y, w, h, r) &&
                     !InRoundRect(px, py, x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0f, r - t));
            },
            c);
}

void Canvas::Circle(float cx, float cy, float r, Rgba c) {
  FillShape(cx - r, cy - r, cx + r, cy + r,
            [=](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; }, c);
}

void Canvas::Ring(float cx, float cy, float r, float t, Rgba c) {
  FillShape(cx - r, cy - r, cx + r, cy + r,
            [=](float px, float py) {
              float d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
              return d <= r * r && d >= (r - t) * (r - t);
            },
            c);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, float angle, Rgba c) {
  float ca = std::cos(angle), sa = std::sin(angle);
  float m = std::max(rx, ry);
  FillShape(cx - m, cy - m, cx + m, cy + m,
            [=](float px, float py) {
              float dx = px - cx, dy = py - cy;
              float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
              return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0f;
            },
            c);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float thick, Rgba c) {
  float r = thick / 2;
  float dx = x1 - x0, dy = y1 - y0;
  float len2 = std::max(1e-6f, dx * dx + dy * dy);
  FillShape(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
            [=](float px, float py) {
              float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
              float ex = x0 + t * dx - px, ey = y0 + t * dy - py;
              return ex * ex + ey * ey <= r * r;
            },
            c);
}

void Canvas::Polygon(const std::vector<Pt>& pts, Rgba c) {
  if (pts.size() < 3) return;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Pt& p : pts) {
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  }
  FillShape(x0, y0, x1, y1,
            [&pts](float px, float py) {
              bool in = false;
              for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Pt& a = pts[i];
                const Pt& b = pts[j];
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
              }
              return in;
            },
            c);
}

void Canvas::Star(float cx, float cy, float r0, float r1, int points, float angle, Rgba c) {
  std::vector<Pt> pts;
  for (int i = 0; i < points * 2; ++i) {
    float r = (i % 2 == 0) ? r0 : r1;
    float a = angle + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  Polygon(pts, c);
}

void Canvas::Orb(float cx, float cy, float r, Rgba c) {
  FillShape(cx - r, cy - r, cx + r, cy + r,
            [=](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; },
            [=](float px, float py) {
              float hx = cx - r * 0.35f, hy = cy - r * 0.4f;
              float d = std::sqrt((px - hx) * (px - hx) + (py - hy) * (py - hy)) / (r * 1.5f);
              float light = 1.55f - Clamp01(d) * 0.95f;
              return Shade(c, light);
            });
}

void Canvas::VerticalGradient(Rgba top, Rgba bottom) {
  for (int y = 0; y < h_; ++y) {
    Rgba c = Mix(top, bottom, h_ > 1 ? float(y) / (h_ - 1) : 0);
    for (int x = 0; x < w_; ++x) At(x, y) = c;
  }
}

float Canvas::Text(const std::string& font, float px, const std::u32string& text, float x, float y, Rgba c) {
  FT_Face face = Face(font);
  SetSize(face, px);
  float pen = x;
  for (char32_t ch : text) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    FT_GlyphSlot g = face->glyph;
    int gx = static_cast<int>(std::lround(pen)) + g->bitmap_left;
    int gy = static_cast<int>(std::lround(y)) - g->bitmap_top;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        unsigned char v = g->bitmap.buffer[r * g->bitmap.pitch + col];
        if (v) Blend(gx + static_cast<int>(col), gy + static_cast<int>(r), c, v / 255.0f);
      }
    pen += g->advance.x / 64.0f;
  }
  return pen - x;
}

InkBox MeasureText(const std::string& font, float px, const std::u32string& text) {
  FT_Face face = Face(font);
  SetSize(face, px);
  InkBox b{1e9f, 1e9f, -1e9f, -1e9f};
  float pen = 0;
  for (char32_t ch : text) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    FT_GlyphSlot g = face->glyph;
    if (g->bitmap.width && g->bitmap.rows) {
      float gx = std::lround(pen) + g->bitmap_left;
      float gy = -g->bitmap_top;
      b.x0 = std::min(b.x0, gx);
      b.y0 = std::min(b.y0, gy);
      b.x1 = std::max(b.x1, gx + g->bitmap.width);
      b.y1 = std::max(b.y1, gy + g->bitmap.rows);
    }
    pen += g->advance.x / 64.0f;
  }
  if (b.x0 > b.x1) b = {0, 0, 0, 0};
  return b;
}

void Canvas::TextCentered(const std::string& font, float px, const std::u32string& text, float cx, float cy, Rgba c) {
  InkBox b = MeasureText(font, px, text);
  float x = std::round(cx - (b.x0 + b.x1) / 2);
  float y = std::round(cy - (b.y0 + b.y1) / 2);
  Text(font, px, text, x, y, c);
}

void Canvas::Paste(const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.H(); ++sy)
    for (int sx = 0; sx < src.W(); ++sx) {
      const Rgba& s = src.At(sx, sy);
      if (s.a > 0) Blend(x + sx, y + sy, {s.r, s.g, s.b, 1.0f}, s.a);
    }
}

void Canvas::BlurAlpha(int r) {
  if (r <= 0) return;
  std::vector<float> a(px_.size()), t(px_.size());
  for (size_t i = 0; i < px_.size(); ++i) a[i] = px_[i].a;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float s = 0;
        for (int k = -r; k <= r; ++k) {
          int xx = x + k;
          if (xx >= 0 && xx < w_) s += a[static_cast<size_t>(y) * w_ + xx];
        }
        t[static_cast<size_t>(y) * w_ + x] = s / (2 * r + 1);
      }
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        float s = 0;
        for (int k = -r; k <= r; ++k) {
          int yy = y + k;
          if (yy >= 0 && yy < h_) s += t[static_cast<size_t>(yy) * w_ + x];
        }
        a[static_cast<size_t>(y) * w_ + x] = s / (2 * r + 1);
      }
  }
  for (size_t i = 0; i < px_.size(); ++i) px_[i].a = a[i];
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx)
      if (x + xx >= 0 && y + yy >= 0 && x + xx < w_ && y + yy < h_) out.At(xx, yy) = At(x + xx, y + yy);
  return out;
}

static unsigned char Byte(float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f)); }

void Canvas::SavePng(const std::string& path) const {
  std::vector<unsigned char> rgb(static_cast<size_t>(w_) * h_ * 3);
  for (size_t i = 0; i < px_.size(); ++i) {
    const Rgba& p = px_[i];
    bool seen = p.a > 0.0f;
    rgb[i * 3 + 0] = seen ? Byte(p.r) : 0;
    rgb[i * 3 + 1] = seen ? Byte(p.g) : 0;
    rgb[i * 3 + 2] = seen ? Byte(p.b) : 0;
  }
  WriteRgbPng(path, w_, h_, rgb);
}

void Canvas::SaveMaskPng(const std::string& path) const {
  std::vector<unsigned char> grey(px_.size());
  for (size_t i = 0; i < px_.size(); ++i) grey[i] = Byte(px_[i].a);
  WriteGreyPng(path, w_, h_, grey);
}

static void WritePng(const std::string& path, int w, int h, int colorType, int channels,
                     const std::vector<unsigned char>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("PNG write failed: " + path);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(&data[static_cast<size_t>(y) * w * channels]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void WriteRgbPng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
  WritePng(path, w, h, PNG_COLOR_TYPE_RGB, 3, rgb);
}

void WriteGreyPng(const std::string& path, int w, int h, const std::vector<unsigned char>& grey) {
  WritePng(path, w, h, PNG_COLOR_TYPE_GRAY, 1, grey);
}

std::u32string U32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}
