// The three tile designs (Classic, Euro, Fancy): 45 faces, tile body, masks,
// cursors, shadows, and the Classic and Arcade play-screen backgrounds.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Gen.h"

namespace gen {
namespace {

enum Design { kClassic, kEuro, kFancy };
const char* kDesignName[] = {"classic", "euro", "fancy"};

// Drawing in the reference frame of a 36 x 46 face, scaled to the target.
struct Pen {
  Canvas& c;
  float s;   // scale from reference units to pixels
  float ox;  // frame origin in the canvas
  float oy;
  float X(float x) const { return ox + x * s; }
  float Y(float y) const { return oy + y * s; }
  void Circle(float x, float y, float r, Rgba col) { c.Circle(X(x), Y(y), r * s, col); }
  void Ring(float x, float y, float r, float t, Rgba col) { c.Ring(X(x), Y(y), r * s, std::max(0.8f, t * s), col); }
  void Orb(float x, float y, float r, Rgba col) { c.Orb(X(x), Y(y), r * s, col); }
  void Line(float x0, float y0, float x1, float y1, float t, Rgba col) {
    c.Line(X(x0), Y(y0), X(x1), Y(y1), std::max(0.9f, t * s), col);
  }
  void Ellipse(float x, float y, float rx, float ry, float a, Rgba col) {
    c.Ellipse(X(x), Y(y), rx * s, ry * s, a, col);
  }
  void Star(float x, float y, float r0, float r1, int n, float a, Rgba col) {
    c.Star(X(x), Y(y), r0 * s, r1 * s, n, a, col);
  }
  void Poly(std::vector<Pt> p, Rgba col) {
    for (Pt& q : p) q = {X(q.x), Y(q.y)};
    c.Polygon(p, col);
  }
  void RoundRect(float x, float y, float w, float h, float r, Rgba col) {
    c.RoundRect(X(x), Y(y), w * s, h * s, r * s, col);
  }
  void RoundRectOutline(float x, float y, float w, float h, float r, float t, Rgba col) {
    c.RoundRectOutline(X(x), Y(y), w * s, h * s, r * s, std::max(0.9f, t * s), col);
  }
  void Text(const std::string& font, float px, const std::string& utf8, float cx, float cy, Rgba col) {
    c.TextCentered(font, std::max(4.0f, px * s), U32(utf8), X(cx), Y(cy), col);
  }
};

// Pip positions for the values 1 to 9 inside the area (x0, y0, w, h).
std::vector<Pt> Pips(int n, float x0, float y0, float w, float h) {
  static const std::vector<std::vector<Pt>> table = {
      {{.5f, .5f}},
      {{.5f, .2f}, {.5f, .8f}},
      {{.22f, .17f}, {.5f, .5f}, {.78f, .83f}},
      {{.27f, .25f}, {.73f, .25f}, {.27f, .75f}, {.73f, .75f}},
      {{.25f, .2f}, {.75f, .2f}, {.5f, .5f}, {.25f, .8f}, {.75f, .8f}},
      {{.27f, .17f}, {.73f, .17f}, {.27f, .5f}, {.73f, .5f}, {.27f, .83f}, {.73f, .83f}},
      {{.18f, .1f}, {.5f, .22f}, {.82f, .34f}, {.27f, .62f}, {.73f, .62f}, {.27f, .89f}, {.73f, .89f}},
      {{.27f, .1f}, {.73f, .1f}, {.27f, .37f}, {.73f, .37f}, {.27f, .63f}, {.73f, .63f}, {.27f, .9f}, {.73f, .9f}},
      {{.17f, .15f}, {.5f, .15f}, {.83f, .15f}, {.17f, .5f}, {.5f, .5f}, {.83f, .5f}, {.17f, .85f}, {.5f, .85f}, {.83f, .85f}},
  };
  std::vector<Pt> out;
  for (const Pt& p : table[n - 1]) out.push_back({x0 + p.x * w, y0 + p.y * h});
  return out;
}

float PipRadius(int n) {
  static const float r[] = {8.5f, 6.5f, 5.5f, 5.5f, 4.8f, 4.6f, 4.2f, 4.2f, 4.0f};
  return r[n - 1];
}

// ---------------------------------------------------------------- Classic

void ClassicDots(Pen& p, int n) {
  const Rgba cols[] = {Hex(0x1D4E9E), Hex(0x1E7B3A), Hex(0xB5232B)};
  auto pips = Pips(n, 4, 5, 28, 36);
  float r = PipRadius(n);
  for (size_t i = 0; i < pips.size(); ++i) {
    Rgba c = n == 1 ? cols[2] : cols[(i + n) % 3];
    p.Circle(pips[i].x, pips[i].y, r, c);
    p.Ring(pips[i].x, pips[i].y, r * 0.72f, r * 0.22f, Hex(0xF6F0DC));
    p.Circle(pips[i].x, pips[i].y, r * 0.3f, n == 1 ? cols[0] : Shade(c, 0.7f));
  }
}

void Stick(Pen& p, float x, float y0, float y1, Rgba c) {
  float w = 3.4f;
  p.RoundRect(x - w / 2, y0, w, y1 - y0, 1.6f, c);
  float mid = (y0 + y1) / 2;
  for (float y : {y0 + 1.2f, mid, y1 - 1.2f}) p.Line(x - w / 2 - 0.6f, y, x + w / 2 + 0.6f, y, 1.0f, Shade(c, 0.55f));
}

void ClassicBamboo(Pen& p, int n) {
  if (n == 1) {  // a single tall stalk with leaves
    p.Line(18, 8, 18, 40, 3.5f, Hex(0x1E7B3A));
    for (float y : {14.f, 22.f, 30.f}) p.Line(16, y, 20, y, 1.2f, Hex(0x0F4020));
    p.Ellipse(12.5f, 16, 6, 2, -0.6f, Hex(0x2E9E4A));
    p.Ellipse(23.5f, 24, 6, 2, 0.6f, Hex(0x2E9E4A));
    p.Ellipse(12.5f, 32, 6, 2, -0.6f, Hex(0x2E9E4A));
    p.Circle(18, 8, 3, Hex(0xB5232B));
    return;
  }
  if (n == 4) {
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < 2; ++i) Stick(p, 11 + 14.0f * i, 7 + r * 17.0f, 22 + r * 17.0f, Hex(0x1E7B3A));
    return;
  }
  int rows = (n + 2) / 3;
  float top = 6, bottom = 40;
  float rowH = (bottom - top) / rows;
  int left = n;
  for (int r = 0; r < rows; ++r) {
    int inRow = (r == 0) ? n - 3 * (rows - 1) : 3;
    (void)left;
    float span = 28.0f;
    for (int i = 0; i < inRow; ++i) {
      float x = 4 + span * (i + 0.5f) / inRow;
      if (inRow == 1) x = 18;
      Rgba c = (n == 5 || n == 7 || n == 9) && r == 0 ? Hex(0xB5232B) : Hex(0x1E7B3A);
      if (n == 8 && r == 1 && i == 1) c = Hex(0x1D4E9E);
      Stick(p, x, top + r * rowH + 1, top + (r + 1) * rowH - 1, c);
    }
  }
}

void ClassicCharacter(Pen& p, int n) {
  static const char* nums[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  p.Text(Cjk(), 19, nums[n - 1], 18, 13, Hex(0x10204A));
  p.Text(Cjk(), 20, "萬", 18, 32, Hex(0xB5232B));
}

void Flower(Pen& p, float cx, float cy, float r, Rgba petal, Rgba heart) {
  for (int i = 0; i < 5; ++i) {
    float a = float(i) * 2.0f * float(M_PI) / 5.0f;
    p.Ellipse(cx + std::cos(a) * r * 0.55f, cy + std::sin(a) * r * 0.55f, r * 0.5f, r * 0.3f, a, petal);
  }
  p.Circle(cx, cy, r * 0.25f, heart);
}

void ClassicFlower(Pen& p, int k) {
  static const char* names[] = {"梅", "蘭", "菊", "竹"};
  const Rgba petals[] = {Hex(0xD94F7A), Hex(0x8E5BC4), Hex(0xE0A020), Hex(0x2E9E4A)};
  p.Line(18, 30, 18, 16, 1.6f, Hex(0x2E6B2A));
  p.Ellipse(14, 24, 4, 1.6f, -0.5f, Hex(0x2E9E4A));
  Flower(p, 18, 14, 11, petals[k], Hex(0xF5D040));
  p.Text(Cjk(), 12, names[k], 18, 38, Hex(0x10204A));
}

void ClassicWind(Pen& p, int k) {
  static const char* names[] = {"東", "南", "西", "北"};
  p.Text(Cjk(), 28, names[k], 18, 23, Hex(0x111111));
}

void ClassicSeason(Pen& p, int k) {
  static const char* names[] = {"春", "夏", "秋", "冬"};
  const Rgba cols[] = {Hex(0x2E9E4A), Hex(0xC8322C), Hex(0xD07A14), Hex(0x2A5CB0)};
  p.Text(Cjk(), 25, names[k], 18, 20, cols[k]);
  for (int i = 0; i <= k; ++i) p.Circle(18 - k * 3.0f + i * 6.0f, 39, 1.8f, cols[k]);
}

void ClassicDragon(Pen& p, int k) {
  if (k == 0) {
    p.Text(Cjk(), 30, "中", 18, 23, Hex(0xC01818));
  } else if (k == 1) {
    p.Text(Cjk(), 29, "發", 18, 23, Hex(0x1A7A30));
  } else {
    p.RoundRectOutline(6, 7, 24, 32, 2, 2.4f, Hex(0x1D4E9E));
    p.RoundRectOutline(10, 11, 16, 24, 1, 1.4f, Hex(0x1D4E9E));
  }
}

// ---------------------------------------------------------------- Euro

void CornerDigit(Pen& p, int n, Rgba c) {
  p.Text(SansBold(), 9, std::to_string(n), 6.5f, 6.5f, c);
}

void Diamond(Pen& p, float x, float y, float r, Rgba c) {
  p.Poly({{x, y - r * 1.25f}, {x + r, y}, {x, y + r * 1.25f}, {x - r, y}}, c);
}

void EuroSuit(Pen& p, int suit, int n) {
  const Rgba red = Hex(0xD0202C), blue = Hex(0x1F4FB8), green = Hex(0x13843C);
  if (suit == 2) {
    p.Text(SerifBold(), 30, std::to_string(n), 18, 21, green);
    p.Line(9, 37, 27, 37, 2.2f, green);
    p.Circle(18, 41.5f, 1.6f, green);
    return;
  }
  auto pips = Pips(n, 7, 9, 26, 33);
  float r = PipRadius(n) * 0.92f;
  for (const Pt& q : pips) {
    if (suit == 0) {
      p.Circle(q.x, q.y, r, red);
      p.Circle(q.x - r * 0.3f, q.y - r * 0.3f, r * 0.28f, Hex(0xFF9A9A));
    } else {
      Diamond(p, q.x, q.y, r * 0.9f, blue);
    }
  }
  CornerDigit(p, n, suit == 0 ? red : blue);
}

void EuroGroupA(Pen& p, int k) {  // card suits in a gold badge
  static const char* glyphs[] = {"\u2660", "\u2665", "\u2666", "\u2663"};
  const Rgba cols[] = {Hex(0x202020), Hex(0xD0202C), Hex(0xD0202C), Hex(0x202020)};
  p.Circle(18, 22, 14, Hex(0xE8B923));
  p.Circle(18, 22, 12, Hex(0xFFF6D8));
  p.Text(Sans(), 20, glyphs[k], 18, 22, cols[k]);
  p.Text(SansBold(), 8, "BONUS", 18, 41, Hex(0xA07808));
}

void EuroWind(Pen& p, int k) {
  static const char* letters[] = {"E", "S", "W", "N"};
  const Rgba ink = Hex(0x1A2A5A);
  p.Text(SerifBold(), 28, letters[k], 18, 20, ink);
  // small arrow pointing toward the wind's direction
  float cx = 18, cy = 38;
  float dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
  float ax = dx[k], ay = dy[k];
  p.Line(cx - ax * 6, cy - ay * 4, cx + ax * 4, cy + ay * 2.5f, 1.6f, Hex(0xD0202C));
  p.Poly({{cx + ax * 7, cy + ay * 5}, {cx + ax * 3 - ay * 3, cy + ay * 1 + ax * 3}, {cx + ax * 3 + ay * 3, cy + ay * 1 - ax * 3}},
         Hex(0xD0202C));
}

void EuroGroupB(Pen& p, int k) {  // seasons: sun, blossom, umbrella, snow
  static const char* glyphs[] = {"\u2740", "\u2600", "\u2602", "\u2744"};
  const Rgba cols[] = {Hex(0xD94F9A), Hex(0xE89A10), Hex(0x3A7A2A), Hex(0x2A7AC8)};
  p.RoundRect(5, 6, 26, 34, 4, Shade(cols[k], 1.75f));
  p.Text(Sans(), 22, glyphs[k], 18, 21, cols[k]);
  p.Text(SansBold(), 8, "SEASON", 18, 37, Shade(cols[k], 0.7f));
}

void EuroDragon(Pen& p, int k) {
  const Rgba cols[] = {Hex(0xC8202C), Hex(0x13843C), Hex(0x1F4FB8)};
  p.Text(Sans(), 30, k == 2 ? "\u2655" : "\u265B", 18, 22, cols[k]);
  static const char* letters[] = {"R", "G", "W"};
  p.Text(SansBold(), 9, letters[k], 18, 40, cols[k]);
}

// ---------------------------------------------------------------- Fancy

void FancySuit(Pen& p, int suit, int n) {
  auto pips = Pips(n, 7, 9, 25, 33);
  float r = PipRadius(n);
  const Rgba orb = Hex(0xA23BC8), leaf = Hex(0x2C9A48), star = Hex(0xE8A812);
  for (size_t i = 0; i < pips.size(); ++i) {
    const Pt& q = pips[i];
    if (suit == 0) {
      p.Orb(q.x, q.y, r * 0.95f, orb);
    } else if (suit == 1) {
      float a = (i % 2 ? 0.6f : -0.6f);
      p.Ellipse(q.x, q.y, r * 1.05f, r * 0.55f, a + 1.5708f, leaf);
      p.Line(q.x - std::sin(a) * r * 0.1f, q.y - r * 0.9f, q.x, q.y + r * 0.9f, 0.7f, Hex(0xBDF0C8));
    } else {
      p.Star(q.x, q.y, r * 1.1f, r * 0.48f, 5, 0, star);
      p.Star(q.x, q.y, r * 0.55f, r * 0.24f, 5, 0, Hex(0xFFF0A0));
    }
  }
  CornerDigit(p, n, suit == 0 ? Hex(0x7A1F9A) : suit == 1 ? Hex(0x1A6A30) : Hex(0xA86A00));
}

void FancyFruit(Pen& p, int k) {
  switch (k) {
    case 0:  // cherries
      p.Line(18, 10, 12, 26, 1.2f, Hex(0x4A7A20));
      p.Line(18, 10, 25, 27, 1.2f, Hex(0x4A7A20));
      p.Ellipse(21, 10, 4, 1.8f, 0.3f, Hex(0x3AA040));
      p.Orb(12, 29, 6, Hex(0xD01830));
      p.Orb(25, 30, 6, Hex(0xD01830));
      break;
    case 1:  // apple
      p.Orb(18, 26, 12, Hex(0x3CAA30));
      p.Line(18, 14, 19, 9, 1.5f, Hex(0x6A4A20));
      p.Ellipse(23, 11, 4, 1.8f, -0.4f, Hex(0x2E8A28));
      break;
    case 2:  // pear
      p.Orb(18, 30, 10, Hex(0xE0C030));
      p.Orb(18, 19, 6.5f, Hex(0xE0C030));
      p.Line(18, 12, 20, 7, 1.4f, Hex(0x6A4A20));
      break;
    default:  // grapes
      for (int row = 0; row < 4; ++row)
        for (int i = 0; i <= 3 - row; ++i)
          p.Orb(18 - (3 - row) * 3.3f + i * 6.6f, 16 + row * 6.5f, 3.6f, Hex(0x6A2A9A));
      p.Ellipse(22, 10, 4.5f, 2, -0.3f, Hex(0x3AA040));
      break;
  }
}

void FancyWind(Pen& p, int k) {
  static const char* letters[] = {"E", "S", "W", "N"};
  float dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
  float cx = 18, cy = 18;
  p.Ring(cx, cy, 12, 1.4f, Hex(0x2A5AA8));
  for (int i = 0; i < 4; ++i) {
    Rgba c = i == k ? Hex(0xD0302C) : Hex(0x9AB0D8);
    float ax = dx[i], ay = dy[i];
    p.Poly({{cx + ax * 11, cy + ay * 11}, {cx - ay * 3.2f, cy + ax * 3.2f}, {cx + ay * 3.2f, cy - ax * 3.2f}}, c);
  }
  p.Circle(cx, cy, 2, Hex(0x2A5AA8));
  p.Text(SerifBold(), 12, letters[k], 18, 39, Hex(0x2A3A78));
}

void Gem(Pen& p, int k) {
  const Rgba cols[] = {Hex(0xD0203A), Hex(0x2050D0), Hex(0x18A050), Hex(0xF09018)};
  Rgba c = cols[k];
  float cx = 18, cy = 22;
  if (k % 2 == 0) {  // brilliant
    p.Poly({{cx - 12, cy - 5}, {cx - 6, cy - 11}, {cx + 6, cy - 11}, {cx + 12, cy - 5}, {cx, cy + 13}}, c);
    p.Poly({{cx - 6, cy - 11}, {cx + 6, cy - 11}, {cx + 3, cy - 5}, {cx - 3, cy - 5}}, Shade(c, 1.5f));
    p.Poly({{cx - 12, cy - 5}, {cx - 3, cy - 5}, {cx, cy + 13}}, Shade(c, 0.75f));
    p.Poly({{cx + 12, cy - 5}, {cx + 3, cy - 5}, {cx, cy + 13}}, Shade(c, 1.2f));
  } else {  // emerald cut
    p.Poly({{cx - 8, cy - 13}, {cx + 8, cy - 13}, {cx + 12, cy - 8}, {cx + 12, cy + 8}, {cx + 8, cy + 13},
            {cx - 8, cy + 13}, {cx - 12, cy + 8}, {cx - 12, cy - 8}},
           c);
    p.Poly({{cx - 6, cy - 8}, {cx + 6, cy - 8}, {cx + 7, cy - 6}, {cx + 7, cy + 6}, {cx + 6, cy + 8}, {cx - 6, cy + 8},
            {cx - 7, cy + 6}, {cx - 7, cy - 6}},
           Shade(c, 1.35f));
  }
  p.Circle(cx - 4, cy - 7, 1.3f, Hex(0xFFFFFF, 0.9f));
  for (int i = 0; i < 3; ++i) p.Circle(12 + i * 6.0f, 41, 1.2f, Shade(c, 0.8f));
}

void FancyDragon(Pen& p, int k) {
  if (k == 0) {  // heart
    p.Circle(12.5f, 17, 6.5f, Hex(0xD8203A));
    p.Circle(23.5f, 17, 6.5f, Hex(0xD8203A));
    p.Poly({{6.3f, 19}, {29.7f, 19}, {18, 34}}, Hex(0xD8203A));
    p.Circle(11, 15, 1.8f, Hex(0xFFB0C0));
  } else if (k == 1) {  // clover
    for (int i = 0; i < 4; ++i) {
      float a = float(i) * float(M_PI) / 2 + float(M_PI) / 4;
      p.Circle(18 + std::cos(a) * 6, 20 + std::sin(a) * 6, 5.8f, Hex(0x1E9A40));
    }
    p.Line(18, 22, 22, 36, 1.8f, Hex(0x1E7A30));
  } else {  // crescent moon, outlined
    auto crescent = [&](float r0, float cut, Rgba col) {
      float cx = p.X(18), cy = p.Y(21), r = r0 * p.s, kx = p.X(24), ky = p.Y(16), kr = cut * p.s;
      p.c.FillShape(cx - r, cy - r, cx + r, cy + r,
                    [=](float x, float y) {
                      return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r &&
                             (x - kx) * (x - kx) + (y - ky) * (y - ky) > kr * kr;
                    },
                    col);
    };
    crescent(13, 10, Hex(0x2A5AA8));
    crescent(11, 11.6f, Hex(0xF4F4FF));
  }
}

// One face: design d, frame index i (0..44), drawn at the pen.
void DrawFace(Design d, int i, Pen& p) {
  if (i < 27) {
    int suit = i / 9, n = i % 9 + 1;
    if (d == kClassic) {
      if (suit == 0) ClassicDots(p, n);
      else if (suit == 1) ClassicBamboo(p, n);
      else ClassicCharacter(p, n);
    } else if (d == kEuro) {
      EuroSuit(p, suit, n);
    } else {
      FancySuit(p, suit, n);
    }
  } else if (i < 31) {
    int k = i - 27;
    if (d == kClassic) ClassicFlower(p, k);
    else if (d == kEuro) EuroGroupA(p, k);
    else FancyFruit(p, k);
  } else if (i < 35) {
    int k = i - 31;
    if (d == kClassic) ClassicWind(p, k);
    else if (d == kEuro) EuroWind(p, k);
    else FancyWind(p, k);
  } else if (i == 35) {
    // no face
  } else if (i < 40) {
    int k = i - 36;
    if (d == kClassic) ClassicSeason(p, k);
    else if (d == kEuro) EuroGroupB(p, k);
    else Gem(p, k);
  } else if (i < 43) {
    int k = i - 40;
    if (d == kClassic) ClassicDragon(p, k);
    else if (d == kEuro) EuroDragon(p, k);
    else FancyDragon(p, k);
  }
}

struct Look {
  Rgba top, topLow, side, sideDark, rim;
};

Look LookOf(Design d) {
  switch (d) {
    case kClassic: return {Hex(0xFBF6E6), Hex(0xECE2C4), Hex(0x2E8A5A), Hex(0x175A38), Hex(0x9A8A60)};
    case kEuro: return {Hex(0xFFFFFF), Hex(0xE4E8F0), Hex(0x3A64B8), Hex(0x203E80), Hex(0x8090B0)};
    default: return {Hex(0xFFF4FA), Hex(0xF0DCEC), Hex(0xC0609A), Hex(0x803C68), Hex(0xB890A8)};
  }
}

// Tile body: top face at (0, 0, fw, fh), thickness toward bottom-right.
Canvas TileBack(Design d, int fw, int fh, int edge) {
  Look l = LookOf(d);
  Canvas c(fw + edge, fh + edge);
  float r = std::max(1.5f, fw * 0.11f);
  for (int k = edge; k >= 1; --k) {
    float t = float(k) / edge;
    c.RoundRect(float(k), float(k), float(fw), float(fh), r, Mix(l.side, l.sideDark, t));
  }
  c.RoundRectGradient(0, 0, float(fw), float(fh), r, l.top, l.topLow);
  if (fw > 20) c.RoundRectOutline(0, 0, float(fw), float(fh), r, 1.0f, Hex(0x000000, 0.25f));
  else c.RoundRectOutline(0, 0, float(fw), float(fh), r, 0.8f, Hex(0x000000, 0.35f));
  return c;
}

Canvas Footprint(int fw, int fh, int edge) {
  Canvas c(fw + edge, fh + edge);
  float r = std::max(1.5f, fw * 0.11f);
  for (int k = 0; k <= edge; ++k) c.RoundRect(float(k), float(k), float(fw), float(fh), r, Hex(0xFFFFFF));
  return c;
}

Canvas Faces(Design d, int fw, int fh, const std::string& base) {
  Canvas c(fw * 9, fh * 5);
  float s = float(fw) / kFaceW;
  for (int i = 0; i < 45; ++i) {
    Pen p{c, s, float((i % 9) * fw), float((i / 9) * fh)};
    DrawFace(d, i, p);
  }
  SaveWithMask(c, base);
  return c;
}

// Contact sheet of a set: every face on its tile body, magnified.
void Sheet(const Canvas& back, const Canvas& faces, int fw, int fh, int zoom, const std::string& path) {
  int bw = back.W(), bh = back.H();
  Canvas sheet(9 * (bw + 4) + 4, 5 * (bh + 4) + 4, Hex(0x406050));
  for (int i = 0; i < 45; ++i) {
    int x = 4 + (i % 9) * (bw + 4), y = 4 + (i / 9) * (bh + 4);
    sheet.Paste(back, x, y);
    sheet.Paste(faces.Crop((i % 9) * fw, (i / 9) * fh, fw, fh), x, y);
  }
  Canvas big(sheet.W() * zoom, sheet.H() * zoom);
  for (int y = 0; y < big.H(); ++y)
    for (int x = 0; x < big.W(); ++x) big.At(x, y) = sheet.At(x / zoom, y / zoom);
  big.SavePng(path);
}

void Cursor(Design d, bool valid, const std::string& base) {
  (void)d;
  Canvas c(kFaceW, kFaceH);
  float r = kFaceW * 0.11f;
  Rgba col = valid ? Hex(0xFFE040, 0.42f) : Hex(0xE03030, 0.36f);
  c.RoundRect(0, 0, kFaceW, kFaceH, r, col);
  c.RoundRectOutline(0, 0, kFaceW, kFaceH, r, 2.0f, valid ? Hex(0xFFB000, 0.95f) : Hex(0xB01010, 0.9f));
  SaveWithMask(c, base);
}

void Shadow(int fw, int fh, int edge, const std::string& base, int blur) {
  Canvas c(fw + edge, fh + edge);
  float r = std::max(1.5f, fw * 0.11f);
  float in = float(blur);
  c.RoundRect(in * 0.5f, in * 0.5f, fw + edge - in, fh + edge - in, r, Hex(0xFFFFFF, 0.85f));
  c.BlurAlpha(std::max(1, blur / 2));
  c.SaveMaskPng(Out(base + ".png"));
}

// ---------------------------------------------------------------- screens

Rgba Noise(Rng& rng, Rgba c, float amount) {
  float n = rng.Range(-amount, amount);
  return {c.r + n, c.g + n, c.b + n, 1};
}

Canvas Backdrop(Design d, uint32_t seed) {
  Canvas c(640, 480);
  Rng rng(seed);
  if (d == kClassic) {
    c.VerticalGradient(Hex(0x1E5A3C), Hex(0x0E3420));
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) c.At(x, y) = Noise(rng, c.At(x, y), 0.018f);
    // faint lattice of interlocking diamonds
    for (int y = -40; y < 520; y += 40)
      for (int x = -40; x < 680; x += 40) {
        float cx = float(x + ((y / 40) % 2) * 20), cy = float(y);
        c.Polygon({{cx, cy - 14}, {cx + 14, cy}, {cx, cy + 14}, {cx - 14, cy}}, Hex(0xFFFFFF, 0.025f));
      }
  } else if (d == kEuro) {
    c.VerticalGradient(Hex(0x22366E), Hex(0x101C40));
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        Rgba p = c.At(x, y);
        if (((x + y) / 12) % 2 == 0) p = Shade(p, 1.035f);
        c.At(x, y) = Noise(rng, p, 0.012f);
      }
  } else {
    c.VerticalGradient(Hex(0x4A2060), Hex(0x1E0C30));
    for (int i = 0; i < 46; ++i) {
      float x = rng.Range(0, 640), y = rng.Range(0, 480), r = rng.Range(10, 55);
      Rgba col = i % 3 == 0 ? Hex(0xFF80C0, 0.06f) : i % 3 == 1 ? Hex(0x80C0FF, 0.05f) : Hex(0xFFE080, 0.05f);
      c.Circle(x, y, r, col);
    }
  }
  // vignette
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      float dx = (x - 320) / 320.0f, dy = (y - 240) / 240.0f;
      float v = 1.0f - 0.28f * std::min(1.0f, (dx * dx + dy * dy) * 0.6f);
      c.At(x, y) = Shade(c.At(x, y), v);
    }
  return c;
}

Rgba Accent(Design d) {
  return d == kClassic ? Hex(0xD8B860) : d == kEuro ? Hex(0xB8C8F0) : Hex(0xF0B0E0);
}

void BottomBand(Canvas& c, Design d) {
  c.Rect(0, kBarTop, 640, 480 - kBarTop, Hex(0x000000, 0.35f));
  c.Rect(0, kBarTop, 640, 1, Accent(d));
}

void ClockDial(Canvas& c, Design d) {
  float cx = kClockX, cy = kClockY, r = kClockSize / 2.0f;
  c.Circle(cx + 2, cy + 3, r + 1, Hex(0x000000, 0.35f));
  c.Circle(cx, cy, r, Accent(d));
  c.Circle(cx, cy, r - 2.5f, Hex(0xFBF8EE));
  for (int i = 0; i < 60; ++i) {
    float a = i * float(M_PI) / 30;
    bool hour = i % 5 == 0;
    float r0 = r - (hour ? 8.0f : 5.5f), r1 = r - 3.5f;
    c.Line(cx + std::sin(a) * r0, cy - std::cos(a) * r0, cx + std::sin(a) * r1, cy - std::cos(a) * r1,
           hour ? 1.8f : 0.8f, Hex(0x303030));
  }
  for (int h : {12, 3, 6, 9}) {
    float a = h * float(M_PI) / 6;
    c.TextCentered(SansBold(), 7, U32(std::to_string(h)), cx + std::sin(a) * (r - 13), cy - std::cos(a) * (r - 13),
                   Hex(0x505050));
  }
}

void Panel(Canvas& c, float x, float y, float w, float h, Design d) {
  c.RoundRect(x, y, w, h, 6, Hex(0x000000, 0.35f));
  c.RoundRectOutline(x, y, w, h, 6, 1.2f, Accent(d));
}

Canvas ClassicScreen(Design d, const std::string& base) {
  Canvas c = Backdrop(d, 11 + d);
  ClockDial(c, d);
  Panel(c, 576, 96, 60, 70, d);  // caption and counter of possible pairs
  BottomBand(c, d);
  c.SavePng(Out(base + ".png"));
  return c;
}

Canvas ArcadeScreen(Design d, const std::string& base) {
  Canvas c = Backdrop(d, 21 + d);
  // time bar slot; level, score and pairs stand in the bottom band, right of
  // the buttons, so the pop-ups that climb from the score and the tiles stay
  // clear of them
  c.RoundRect(kTimeBarX - 4, kTimeBarY - 4, kTimeBarW + 8, kTimeBarH + 8, 5, Hex(0x000000, 0.5f));
  c.RoundRectOutline(kTimeBarX - 4, kTimeBarY - 4, kTimeBarW + 8, kTimeBarH + 8, 5, 1.2f, Accent(d));
  BottomBand(c, d);
  c.SavePng(Out(base + ".png"));
  return c;
}

void PreviewBackground(Design d, const std::string& base) {
  Canvas c(180, 130);
  Canvas full = Backdrop(d, 31 + d);
  c = full.Crop(230, 175, 180, 130);
  c.RoundRectOutline(0, 0, 180, 130, 3, 1.2f, Accent(d));
  c.SavePng(Out(base + ".png"));
}

// ---------------------------------------------------------------- previews

struct LayoutTile {
  int x, y, z;
};

std::vector<LayoutTile> ReadLayout(const std::string& path) {
  std::vector<LayoutTile> tiles;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return tiles;
  char line[512];
  int layer = -1, row = 0;
  while (std::fgets(line, sizeof line, f)) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (l.rfind("layer ", 0) == 0) {
      layer = std::atoi(l.c_str() + 6);
      row = 0;
    } else if (l.empty() || l[0] == '#' || l.rfind("layout", 0) == 0 || l.rfind("title", 0) == 0) {
      if (l.empty()) layer = -1;
    } else if (layer >= 0) {
      for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == 'X') tiles.push_back({int(i), row, layer});
      ++row;
    }
  }
  std::fclose(f);
  return tiles;
}

// Draws a board roughly as the game's board view does: tiles layer by layer,
// rows top to bottom, shadows before the tiles of their layer.
void DrawBoard(Canvas& screen, Design d, const std::vector<LayoutTile>& tiles, int rx, int ry, int rw, int rh,
               const Canvas& back, const Canvas& faces, bool small = false) {
  const float lo = small ? -1 : -4, so = small ? 1 : 4;
  const int kFaceW = small ? gen::kSmallFaceW : gen::kFaceW, kFaceH = small ? gen::kSmallFaceH : gen::kFaceH;
  const int kEdge = small ? gen::kSmallEdge : gen::kEdge;
  int cw = 0, chh = 0, depth = 0;
  for (const auto& t : tiles) {
    cw = std::max(cw, t.x + 2);
    chh = std::max(chh, t.y + 2);
    depth = std::max(depth, t.z + 1);
  }
  // origin: room for stacks leaning left and up
  float ox = 0, oy = 0;
  for (const auto& t : tiles) {
    ox = std::min(ox, t.x * kFaceW * 0.5f + lo * t.z);
    oy = std::min(oy, t.y * kFaceH * 0.5f + lo * t.z);
  }
  float originX = std::fabs(so) + std::fabs(ox), originY = std::fabs(oy);
  int bw = int(cw * kFaceW * 0.5f + originX + (back.W() - kFaceW));
  int bh = int(chh * kFaceH * 0.5f + originY + (back.H() - kFaceH) + so);
  int bx = rx + (rw - bw) / 2, by = ry + std::max(2, (rh - bh) / 2);
  Canvas shadow = Footprint(kFaceW, kFaceH, kEdge);
  shadow.BlurAlpha(small ? 1 : 2);
  Rng rng(77);
  std::vector<int> faceOf(tiles.size());
  for (size_t i = 0; i < tiles.size(); ++i) {
    int f;
    do f = int(rng.Next() % 43); while (f == 35);
    faceOf[i] = f;
  }
  Look l = LookOf(d);
  (void)l;
  for (int z = 0; z < depth; ++z) {
    for (size_t i = 0; i < tiles.size(); ++i) {
      const auto& t = tiles[i];
      if (t.z != z) continue;
      int px = bx + int(kFaceW * 0.5f * t.x + z * lo + originX), py = by + int(kFaceH * 0.5f * t.y + z * lo + originY);
      for (int y = 0; y < shadow.H(); ++y)
        for (int x = 0; x < shadow.W(); ++x)
          screen.Blend(px + int(so) + x, py + int(so) + y, Hex(0x000000), shadow.At(x, y).a * (140.0f / 255.0f));
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
      const auto& t = tiles[i];
      if (t.z != z) continue;
      int px = bx + int(kFaceW * 0.5f * t.x + z * lo + originX), py = by + int(kFaceH * 0.5f * t.y + z * lo + originY);
      Canvas tinted = back;
      Rgba mix = d == kClassic ? Hex(0xFFF6DC) : d == kEuro ? Hex(0xE8F0FF) : Hex(0xFFE8F6);
      for (int y = 0; y < tinted.H(); ++y)
        for (int x = 0; x < tinted.W(); ++x) {
          Rgba& p = tinted.At(x, y);
          float a = p.a;
          p = Mix(p, mix, z * 16 / 255.0f);
          p.a = a;
        }
      screen.Paste(tinted, px, py);
      int f = faceOf[i];
      screen.Paste(faces.Crop((f % 9) * kFaceW, (f / 9) * kFaceH, kFaceW, kFaceH), px, py);
    }
  }
}

void BarButtons(Canvas& screen, bool classic) {
  const char* names[] = {"main_menu", "main_hint", "main_shuffle", "main_undo"};
  (void)names;
  int n = classic ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    screen.RoundRect(8.0f + i * 52, 440, 43, 38, 6, Hex(0x3A5A9A));
    screen.RoundRectOutline(8.0f + i * 52, 440, 43, 38, 6, 1.4f, Hex(0xE2B850));
  }
}

// Every layout of the list with the small tiles, as the start dialog shows it.
void LayoutSheet(Design d, const Canvas& back, const Canvas& faces) {
  std::vector<std::string> names;
  FILE* f = std::fopen("content/layouts/ORDER", "r");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    std::string n(line);
    while (!n.empty() && (n.back() == '\n' || n.back() == '\r')) n.pop_back();
    if (!n.empty() && n[0] != '#') names.push_back(n);
  }
  std::fclose(f);
  int cols = 6, rows = (int(names.size()) + cols - 1) / cols;
  Canvas sheet(cols * 190, rows * 150, Hex(0x202838));
  Canvas bg = Backdrop(d, 31 + d).Crop(230, 175, 180, 130);
  for (size_t i = 0; i < names.size(); ++i) {
    int x = int(i % cols) * 190 + 5, y = int(i / cols) * 150 + 5;
    sheet.Paste(bg, x, y);
    DrawBoard(sheet, d, ReadLayout("content/layouts/" + names[i] + ".layout"), x, y, 180, 130, back, faces, true);
    sheet.TextCentered(Sans(), 10, U32(names[i]), x + 90.0f, y + 138.0f, Hex(0xF4EEDC));
  }
  sheet.SavePng(g_previewDir + "/layouts_" + kDesignName[d] + ".png");
}

void Previews(Design d, const Canvas& clbg, const Canvas& arbg, const Canvas& back, const Canvas& faces) {
  auto tiles = ReadLayout("content/layouts/TRADITIONAL.layout");
  if (tiles.empty()) return;
  Canvas c = clbg;
  DrawBoard(c, d, tiles, 0, 16, 574, 418, back, faces);
  BarButtons(c, true);
  c.SavePng(g_previewDir + "/classic_" + kDesignName[d] + ".png");
  Canvas a = arbg;
  auto other = ReadLayout(d == kClassic ? "content/layouts/FORTRESS.layout"
                          : d == kEuro  ? "content/layouts/BUTTERFLY.layout"
                                        : "content/layouts/CASTLE.layout");
  DrawBoard(a, d, other, 0, 16, 592, 418, back, faces);
  for (int y = 0; y < kTimeBarH * 2 / 3; ++y)
    for (int x = 0; x < kTimeBarW; ++x) a.Blend(kTimeBarX + x, kTimeBarY + kTimeBarH / 3 + y, Hex(0x60C060), 1.0f);
  BarButtons(a, false);
  a.SavePng(g_previewDir + "/arcade_" + kDesignName[d] + ".png");
}

}  // namespace

void MakeTileSets() {
  for (int di = 0; di < 3; ++di) {
    Design d = static_cast<Design>(di);
    std::string n = std::string("images/tiles/") + kDesignName[d];
    // full size
    Canvas back = TileBack(d, kFaceW, kFaceH, kEdge);
    back.SavePng(Out(n + "_back.png"));
    Footprint(kFaceW, kFaceH, kEdge).SaveMaskPng(Out(n + "_back_mask.png"));
    Canvas faces = Faces(d, kFaceW, kFaceH, n + "_faces");
    if (!g_previewDir.empty()) Sheet(back, faces, kFaceW, kFaceH, 2, g_previewDir + "/tiles_" + kDesignName[d] + ".png");
    Cursor(d, true, n + "_cursor_valid");
    Cursor(d, false, n + "_cursor_invalid");
    Shadow(kFaceW, kFaceH, kEdge, n + "_shadow", 4);
    Footprint(kFaceW, kFaceH, kEdge).SaveMaskPng(Out(n + "_shadow_cutout.png"));
    Canvas clbg = ClassicScreen(d, n + "_classic_bg");
    Canvas arbg = ArcadeScreen(d, n + "_arcade_bg");
    if (!g_previewDir.empty()) Previews(d, clbg, arbg, back, faces);
    // small
    Canvas sback = TileBack(d, kSmallFaceW, kSmallFaceH, kSmallEdge);
    sback.SavePng(Out(n + "_small_back.png"));
    Footprint(kSmallFaceW, kSmallFaceH, kSmallEdge).SaveMaskPng(Out(n + "_small_back_mask.png"));
    Canvas sfaces = Faces(d, kSmallFaceW, kSmallFaceH, n + "_small_faces");
    if (!g_previewDir.empty())
      Sheet(sback, sfaces, kSmallFaceW, kSmallFaceH, 4, g_previewDir + "/tiles_" + kDesignName[d] + "_small.png");
    Shadow(kSmallFaceW, kSmallFaceH, kSmallEdge, n + "_small_shadow", 2);
    Footprint(kSmallFaceW, kSmallFaceH, kSmallEdge).SaveMaskPng(Out(n + "_small_shadow_cutout.png"));
    PreviewBackground(d, n + "_small_bg");
    if (!g_previewDir.empty()) LayoutSheet(d, sback, sfaces);
  }
}

}  // namespace gen
