// Screens, logo, bars, clock hands, buttons, toggles, dialog frame and the
// other interface pictures.
#include <cmath>
#include <string>
#include <vector>

#include "Gen.h"

namespace gen {
namespace {

const Rgba kGold = Hex(0xE2B850);
const Rgba kNavy = Hex(0x1A2236);
const Rgba kInk = Hex(0xF4EEDC);

std::string Ui(const std::string& n) { return "images/ui/" + n; }

// ------------------------------------------------------------ buttons

enum State { kNormal, kHover, kPressed, kDisabled };

struct Palette {
  Rgba top, bottom, border, text;
};

Palette ButtonPalette(State s, Rgba base) {
  switch (s) {
    case kHover: return {Shade(base, 1.35f), Shade(base, 0.95f), Hex(0xFFE8A0), Hex(0xFFFFFF)};
    case kPressed: return {Shade(base, 0.7f), Shade(base, 1.05f), Hex(0xC89A30), Hex(0xF0E6C8)};
    case kDisabled: return {Hex(0x5A5E66), Hex(0x44474E), Hex(0x70747C), Hex(0x9A9EA6)};
    default: return {Shade(base, 1.15f), Shade(base, 0.75f), kGold, kInk};
  }
}

using LabelFn = std::function<void(Canvas&, float x, float y, float w, float h, Rgba text)>;

LabelFn TextLabel(const std::string& text, float px, const std::string& font = "") {
  return [=](Canvas& c, float x, float y, float w, float h, Rgba col) {
    std::string f = font.empty() ? SansBold() : font;
    c.TextCentered(f, px, U32(text), x + w / 2, y + h / 2, col);
  };
}

void Face(Canvas& c, float x, float y, float w, float h, const Palette& p, float radius, int offset) {
  c.RoundRect(x + 1, y + 2, w - 1, h - 2, radius, Hex(0x000000, 0.45f));
  c.RoundRectGradient(x, y + offset, w - 1, h - 2, radius, p.top, p.bottom);
  c.RoundRectOutline(x, y + offset, w - 1, h - 2, radius, 1.4f, p.border);
  c.RoundRect(x + 3, y + offset + 2, w - 7, (h - 2) * 0.4f, radius * 0.7f, Hex(0xFFFFFF, 0.10f));
}

// A button strip of four frames stacked vertically.
void ButtonStrip(const std::string& name, int w, int h, Rgba base, const LabelFn& label, float radius = 6) {
  Canvas c(w, h * 4);
  for (int s = 0; s < 4; ++s) {
    Palette p = ButtonPalette(static_cast<State>(s), base);
    int off = s == kPressed ? 1 : 0;
    Face(c, 0, float(s * h), float(w), float(h), p, radius, off);
    label(c, 0, float(s * h + off), float(w - 1), float(h - 2), p.text);
  }
  SaveWithMask(c, Ui(name));
}

// A toggle strip of six frames: on, on+hover, on+disabled, off, off+hover,
// off+disabled.
void ToggleStrip(const std::string& name, int w, int h, Rgba base, const LabelFn& label, float radius = 6) {
  Canvas c(w, h * 6);
  for (int f = 0; f < 6; ++f) {
    bool on = f < 3;
    int v = f % 3;  // 0 plain, 1 hover, 2 disabled
    Palette p;
    if (v == 2) p = ButtonPalette(kDisabled, base);
    else if (on) p = {Shade(base, 1.5f), Shade(base, 1.05f), Hex(0xFFE8A0), Hex(0xFFFFFF)};
    else p = ButtonPalette(v == 1 ? kHover : kNormal, Shade(base, 0.55f));
    if (on && v == 2) p.top = Hex(0x7A7E70);
    Face(c, 0, float(f * h), float(w), float(h), p, radius, on ? 1 : 0);
    if (on) c.RoundRectOutline(2, float(f * h + 3), w - 5, h - 6, radius * 0.7f, 1.2f, Hex(0xFFFFFF, 0.55f));
    label(c, 0, float(f * h + (on ? 1 : 0)), float(w - 1), float(h - 2), p.text);
  }
  SaveWithMask(c, Ui(name));
}

void CheckboxStrip(const std::string& name, int s) {
  Canvas c(s, s * 6);
  for (int f = 0; f < 6; ++f) {
    bool on = f < 3;
    int v = f % 3;
    float y = float(f * s);
    Rgba box = v == 2 ? Hex(0x6A6E76) : Hex(0xFBF6E6);
    Rgba border = v == 1 ? Hex(0xFFE8A0) : v == 2 ? Hex(0x888888) : kGold;
    c.RoundRect(1, y + 1, s - 2, s - 2, 4, box);
    c.RoundRectOutline(1, y + 1, s - 2, s - 2, 4, v == 1 ? 2.2f : 1.5f, border);
    if (on) {
      Rgba tick = v == 2 ? Hex(0x444444) : Hex(0x1E8A3A);
      c.Line(5, y + s * 0.52f, s * 0.42f, y + s - 6, 3, tick);
      c.Line(s * 0.42f, y + s - 6, s - 5, y + 5, 3, tick);
    }
  }
  SaveWithMask(c, Ui(name));
}

LabelFn Arrow(bool right) {
  return [=](Canvas& c, float x, float y, float w, float h, Rgba col) {
    float cx = x + w / 2, cy = y + h / 2, d = right ? 1.0f : -1.0f;
    c.Polygon({{cx + d * 5, cy}, {cx - d * 4, cy - 6}, {cx - d * 4, cy + 6}}, col);
  };
}

LabelFn Glyph(const std::string& utf8, float px) {
  return [=](Canvas& c, float x, float y, float w, float h, Rgba col) {
    c.TextCentered(Sans(), px, U32(utf8), x + w / 2, y + h / 2, col);
  };
}

LabelFn Bars() {
  return [=](Canvas& c, float x, float y, float w, float h, Rgba col) {
    for (int i = -1; i <= 1; ++i) c.Line(x + w / 2 - 10, y + h / 2 + i * 7, x + w / 2 + 10, y + h / 2 + i * 7, 3, col);
  };
}

// ------------------------------------------------------------ frames

void DialogFrame() {
  // Nine pieces cut from one 40 x 40 drawing: corners 16, edges 8.
  Canvas full(40, 40);
  full.RoundRect(0, 0, 40, 40, 12, Hex(0x0A0E18, 0.92f));
  full.RoundRectGradient(2, 2, 36, 36, 10, Hex(0x26304A), Hex(0x1A2236));
  full.RoundRectOutline(2, 2, 36, 36, 10, 1.6f, kGold);
  full.RoundRectOutline(5, 5, 30, 30, 7, 0.8f, Hex(0xE2B850, 0.45f));
  struct Piece {
    const char* n;
    int x, y, w, h;
  };
  const Piece pieces[] = {{"tl", 0, 0, 16, 16}, {"tm", 16, 0, 8, 16}, {"tr", 24, 0, 16, 16},
                          {"ml", 0, 16, 16, 8}, {"mm", 16, 16, 8, 8}, {"mr", 24, 16, 16, 8},
                          {"bl", 0, 24, 16, 16}, {"bm", 16, 24, 8, 16}, {"br", 24, 24, 16, 16}};
  for (const Piece& p : pieces) {
    Canvas c = full.Crop(p.x, p.y, p.w, p.h);
    if (std::string(p.n) == "mm") {
      c.SavePng(Out(Ui(std::string("window_") + p.n + ".png")));
    } else {
      SaveWithMask(c, Ui(std::string("window_") + p.n));
    }
  }
}

void Outline(const std::string& name, int w, int h, float t) {
  Canvas c(w, h);
  c.RoundRect(0, 0, float(w), float(h), 6, Hex(0x000000, 0.0f));
  c.RoundRectOutline(0, 0, float(w), float(h), 6, t + 1.5f, Hex(0x0A0E18, 0.8f));
  c.RoundRectOutline(1, 1, float(w - 2), float(h - 2), 5, t, kGold);
  SaveWithMask(c, Ui(name));
}

void LinePiece(const std::string& name, int w, int h) {
  Canvas c(w, h);
  bool hor = w > h;
  for (int i = 0; i < (hor ? w : h); ++i) {
    float t = float(i) / float((hor ? w : h) - 1);
    float a = std::sin(t * float(M_PI));
    for (int k = 0; k < (hor ? h : w); ++k) {
      Rgba col = k == 0 ? kGold : Hex(0x0A0E18);
      col.a = a * (k == 0 ? 0.95f : 0.6f);
      if (hor) c.At(i, k) = col;
      else c.At(k, i) = col;
    }
  }
  SaveWithMask(c, Ui(name));
}

// ------------------------------------------------------------ clock hands

void Hands(const std::string& name, float length, float width, Rgba col, bool seconds) {
  const int W = kClockSize;
  Canvas c(W * 5, W * 3);
  for (int k = 0; k < 15; ++k) {
    float ox = float((k % 5) * W), oy = float((k / 5) * W);
    float cx = ox + W / 2.0f, cy = oy + W / 2.0f;
    float a = k * 6.0f * float(M_PI) / 180.0f;
    float sx = std::sin(a), sy = -std::cos(a);
    float tail = seconds ? 7.0f : 4.0f;
    c.Line(cx - sx * tail, cy - sy * tail, cx + sx * length, cy + sy * length, width, col);
    c.Circle(cx, cy, seconds ? 2.4f : 3.2f, col);
    if (seconds) c.Circle(cx + sx * (length - 5), cy + sy * (length - 5), 2.0f, col);
  }
  SaveWithMask(c, Ui(name));
}

// ------------------------------------------------------------ screens

Canvas Starfield(uint32_t seed, Rgba top, Rgba bottom) {
  Canvas c(640, 480);
  c.VerticalGradient(top, bottom);
  Rng rng(seed);
  for (int i = 0; i < 60; ++i) {
    float x = rng.Range(0, 640), y = rng.Range(0, 480), r = rng.Range(18, 70);
    c.Circle(x, y, r, Hex(i % 2 ? 0xE2B850 : 0x80A0E0, rng.Range(0.02f, 0.05f)));
  }
  for (int i = 0; i < 140; ++i) c.Circle(rng.Range(0, 640), rng.Range(0, 480), rng.Range(0.4f, 1.2f), Hex(0xFFFFFF, rng.Range(0.2f, 0.7f)));
  return c;
}

// A fan of tiles as decoration, spread around a pivot below them.
void TileFan(Canvas& c, float cx, float cy, float scale, uint32_t seed) {
  (void)seed;
  const float radius = 150 * scale;
  const float px = cx, py = cy + radius;
  const Rgba cols[] = {Hex(0xB5232B), Hex(0x1D4E9E), Hex(0x1E7B3A)};
  for (int i = 0; i < 7; ++i) {
    float a = (i - 3) * 0.27f;
    float tx = px + radius * std::sin(a), ty = py - radius * std::cos(a);
    float w = 36 * scale, h = 46 * scale, e = 6 * scale;
    auto rot = [&](float dx, float dy) {
      return Pt{tx + dx * std::cos(a) - dy * std::sin(a), ty + dx * std::sin(a) + dy * std::cos(a)};
    };
    auto quad = [&](float x0, float y0, float x1, float y1) {
      return std::vector<Pt>{rot(x0, y0), rot(x1, y0), rot(x1, y1), rot(x0, y1)};
    };
    c.Polygon(quad(-w / 2 + e + 3, -h / 2 + e + 3, w / 2 + e + 3, h / 2 + e + 3), Hex(0x000000, 0.35f));
    c.Polygon(quad(-w / 2 + e, -h / 2 + e, w / 2 + e, h / 2 + e), Hex(0x175A38));
    c.Polygon(quad(-w / 2, -h / 2, w / 2, h / 2), Hex(0x9A8A60));
    c.Polygon(quad(-w / 2 + 1.2f, -h / 2 + 1.2f, w / 2 - 1.2f, h / 2 - 1.2f), Hex(0xFBF6E6));
    Pt m = rot(0, 0);
    c.Circle(m.x, m.y, 10 * scale, cols[i % 3]);
    c.Circle(m.x, m.y, 6.5f * scale, Hex(0xFBF6E6));
    c.Circle(m.x, m.y, 3 * scale, cols[(i + 1) % 3]);
  }
}

void Logo() {
  Canvas c(400, 150);
  c.TextCentered(SerifBold(), 64, U32("Tilvaran"), 203, 63, Hex(0x000000, 0.6f));
  c.TextCentered(SerifBold(), 64, U32("Tilvaran"), 200, 60, kGold);
  c.TextCentered(SerifBold(), 64, U32("Tilvaran"), 199, 58, Hex(0xFFF0B0, 0.35f));
  c.TextCentered(Serif(), 22, U32("V E S S A R A"), 200, 118, kInk);
  c.Line(60, 100, 340, 100, 1.5f, Hex(0xE2B850, 0.8f));
  SaveWithMask(c, Ui("logo"));
}

void LoadScreen() {
  Canvas c = Starfield(7, Hex(0x141C30), Hex(0x06080E));
  TileFan(c, 320, 268, 1.3f, 3);
  // bar slot under the load bar at (120, 400)
  c.RoundRect(116, 396, 408, 26, 6, Hex(0x000000, 0.6f));
  c.RoundRectOutline(116, 396, 408, 26, 6, 1.2f, kGold);
  c.SavePng(Out(Ui("loadscreen.png")));
  Canvas bar(400, 18);
  bar.RoundRectGradient(0, 0, 400, 18, 4, Hex(0xFFE090), Hex(0xC08A20));
  for (int x = 0; x < 400; x += 16) bar.Line(float(x), 17, float(x + 10), 1, 3, Hex(0xFFFFFF, 0.15f));
  bar.SavePng(Out(Ui("loadbar.png")));
}

void MenuBackground() {
  Canvas c = Starfield(9, Hex(0x1A2440), Hex(0x080A14));
  TileFan(c, 540, 404, 0.72f, 5);
  // title
  c.TextCentered(SerifBold(), 46, U32("Tilvaran"), 322, 44, Hex(0x000000, 0.6f));
  c.TextCentered(SerifBold(), 46, U32("Tilvaran"), 320, 42, kGold);
  c.Line(200, 72, 440, 72, 1.2f, Hex(0xE2B850, 0.7f));
  // panel behind the menu buttons
  c.RoundRect(190, 128, 260, 292, 12, Hex(0x000000, 0.35f));
  c.RoundRectOutline(190, 128, 260, 292, 12, 1.2f, Hex(0xE2B850, 0.6f));
  // frames for the two sign buttons at (20, 398) and (80, 398)
  for (float x : {16.f, 76.f}) {
    c.RoundRect(x, 394, 60, 68, 6, Hex(0x000000, 0.4f));
    c.RoundRectOutline(x, 394, 60, 68, 6, 1.0f, Hex(0xE2B850, 0.6f));
  }
  c.SavePng(Out(Ui("menu_bg.png")));
}

void TimeBar() {
  Canvas c(kTimeBarW, kTimeBarH);
  for (int y = 0; y < kTimeBarH; ++y) {
    float t = float(y) / (kTimeBarH - 1);
    Rgba col = t < 0.5f ? Mix(Hex(0x40D060), Hex(0xF0D040), t * 2) : Mix(Hex(0xF0D040), Hex(0xE04030), (t - 0.5f) * 2);
    for (int x = 0; x < kTimeBarW; ++x) {
      float shade = 0.75f + 0.4f * std::sin(float(x) / (kTimeBarW - 1) * float(M_PI));
      c.At(x, y) = Shade(col, shade);
      c.At(x, y).a = 1;
    }
  }
  c.SavePng(Out(Ui("timebar.png")));
}

void GameMenu() {
  Canvas bg(200, 280);
  bg.RoundRect(0, 0, 200, 280, 10, Hex(0x0A0E18, 0.9f));
  bg.RoundRectGradient(2, 2, 196, 276, 9, Hex(0x26304A), Hex(0x141A2A));
  bg.RoundRectOutline(2, 2, 196, 276, 9, 1.5f, kGold);
  SaveWithMask(bg, Ui("gamemenu_bg"));
  Canvas hd(220, 40);
  hd.RoundRect(0, 0, 220, 40, 10, Hex(0x0A0E18, 0.95f));
  hd.RoundRectGradient(2, 2, 216, 36, 9, Hex(0x6A4A18), Hex(0x3A2808));
  hd.RoundRectOutline(2, 2, 216, 36, 9, 1.5f, kGold);
  hd.TextCentered(SerifBold(), 20, U32("Game menu"), 110, 20, kInk);
  SaveWithMask(hd, Ui("gamemenu_header"));
}

void SaveIcon() {
  Canvas c(24, 24);
  c.RoundRect(2, 2, 20, 20, 3, Hex(0x2A5AB0));
  c.Rect(6, 3, 12, 7, Hex(0xE8ECF4));
  c.Rect(14, 4, 3, 5, Hex(0x2A5AB0));
  c.RoundRect(5, 13, 14, 8, 1, Hex(0xFBF6E6));
  c.RoundRectOutline(2, 2, 20, 20, 3, 1.0f, Hex(0x10244A));
  SaveWithMask(c, Ui("savegame_icon"));
}

void Misc() {
  // slider track and knob
  Canvas track(200, 20);
  track.RoundRect(0, 5, 200, 10, 5, Hex(0x0A0E18, 0.9f));
  track.RoundRectGradient(1, 6, 198, 8, 4, Hex(0x3A4460), Hex(0x5A6480));
  track.RoundRectOutline(0, 5, 200, 10, 5, 1.0f, kGold);
  SaveWithMask(track, Ui("slider_track"));
  ButtonStrip("slider_knob", 16, 24, Hex(0xB08A30), [](Canvas& c, float x, float y, float w, float h, Rgba col) {
    c.Line(x + w / 2, y + 6, x + w / 2, y + h - 6, 1.4f, col);
  }, 4);
  Outline("shape_screen", 188, 138, 2);
  Outline("shape_tile", 276, 70, 2);
  LinePiece("horline_small", 200, 2);
  LinePiece("horline_large", 400, 2);
  LinePiece("vertline_small", 2, 100);
  LinePiece("vertline_large", 2, 240);
  Canvas list(240, 180);
  list.RoundRectGradient(0, 0, 240, 180, 6, Hex(0xFBF6E6), Hex(0xEDE4C8));
  list.RoundRectOutline(0, 0, 240, 180, 6, 1.5f, kGold);
  SaveWithMask(list, Ui("userlist"));
  Canvas field(200, 26);
  field.RoundRectGradient(0, 0, 200, 26, 5, Hex(0xEDE4C8), Hex(0xFBF6E6));
  field.RoundRectOutline(0, 0, 200, 26, 5, 1.5f, kGold);
  SaveWithMask(field, Ui("username"));
  Canvas small(64, 26);
  small.RoundRectGradient(0, 0, 64, 26, 5, Hex(0xEDE4C8), Hex(0xFBF6E6));
  small.RoundRectOutline(0, 0, 64, 26, 5, 1.5f, kGold);
  SaveWithMask(small, Ui("field_small"));
  Canvas sel(232, 22);
  sel.RoundRectGradient(0, 0, 232, 22, 4, Hex(0xF8D878), Hex(0xE0B040));
  SaveWithMask(sel, Ui("name_selection"));
  // dust particle
  Canvas dust(5, 5);
  dust.Circle(2.5f, 2.5f, 2.4f, Hex(0xFFFFFF, 0.6f));
  dust.Circle(2.5f, 2.5f, 1.2f, Hex(0xFFFFFF, 1.0f));
  dust.SaveMaskPng(Out(Ui("dust.png")));
  // window icon
  Canvas icon(32, 32);
  icon.RoundRect(8, 6, 20, 24, 3, Hex(0x175A38));
  icon.RoundRect(4, 2, 20, 24, 3, Hex(0xFBF6E6));
  icon.Circle(14, 14, 6, Hex(0xB5232B));
  icon.Circle(14, 14, 3, Hex(0xFBF6E6));
  SaveWithMask(icon, Ui("icon"));
}

}  // namespace

void MakeUi() {
  LoadScreen();
  Logo();
  MenuBackground();
  TimeBar();
  GameMenu();
  SaveIcon();
  DialogFrame();
  Misc();
  Hands("clock_minutes", 22, 3.6f, Hex(0x202838), false);
  Hands("clock_seconds", 26, 1.6f, Hex(0xC02020), true);

  const Rgba bar = Hex(0x3A5A9A);
  ButtonStrip("main_menu", 44, 40, bar, Bars());
  ButtonStrip("main_hint", 44, 40, bar, TextLabel("?", 24));
  ButtonStrip("main_shuffle", 44, 40, bar, Glyph("\u21C4", 24));
  ButtonStrip("main_undo", 44, 40, bar, Glyph("\u21B6", 24));

  const Rgba menu = Hex(0x2E4A7A);
  const std::pair<const char*, const char*> gameMenu[] = {
      {"gamemenu_settings", "Settings"}, {"gamemenu_highscore", "High scores"}, {"gamemenu_help", "Help"},
      {"gamemenu_newgame", "New game"},  {"gamemenu_restart", "Restart"},       {"gamemenu_pause", "Pause"},
      {"gamemenu_exit", "Leave game"}};
  for (const auto& b : gameMenu) ButtonStrip(b.first, 160, 32, menu, TextLabel(b.second, 14));

  const Rgba big = Hex(0x6A4418);
  const std::pair<const char*, const char*> mainMenu[] = {
      {"menu_classic", "Classic game"}, {"menu_arcade", "Arcade game"}, {"menu_highscores", "High scores"},
      {"menu_help", "Help"},            {"menu_settings", "Settings"},   {"menu_quit", "Quit"}};
  for (const auto& b : mainMenu) ButtonStrip(b.first, 220, 40, big, TextLabel(b.second, 18, SerifBold()), 9);
  ButtonStrip("menu_changename", 130, 24, menu, TextLabel("Change player", 11));

  const std::pair<const char*, const char*> dialog[] = {
      {"button_ok", "OK"},         {"button_yes", "Yes"},       {"button_no", "No"},
      {"button_cancel", "Cancel"}, {"button_start", "Start"},   {"button_credits", "Credits"},
      {"button_add", "Add"},       {"button_remove", "Remove"}, {"button_clear", "Clear"},
      {"button_continue", "Continue"}};
  for (const auto& b : dialog) ButtonStrip(b.first, 100, 28, menu, TextLabel(b.second, 13));
  ButtonStrip("button_check_ok", 100, 28, menu, TextLabel("OK", 13));
  ButtonStrip("button_arrow_left", 24, 24, menu, Arrow(false), 5);
  ButtonStrip("button_arrow_right", 24, 24, menu, Arrow(true), 5);

  const Rgba tog = Hex(0x3A6A4A);
  ToggleStrip("toggle_easy", 88, 26, tog, TextLabel("Easy", 13));
  ToggleStrip("toggle_normal", 88, 26, tog, TextLabel("Normal", 13));
  ToggleStrip("toggle_hard", 88, 26, tog, TextLabel("Hard", 13));
  const char* tabs[] = {"Rules", "Classic", "Arcade", "Controls", "Scoring"};
  for (int i = 0; i < 5; ++i) ToggleStrip("tab_help_" + std::to_string(i + 1), 88, 26, menu, TextLabel(tabs[i], 13));
  ToggleStrip("tab_classic", 110, 26, menu, TextLabel("Classic", 13));
  ToggleStrip("tab_arcade", 110, 26, menu, TextLabel("Arcade", 13));
  CheckboxStrip("checkbox", 22);
}

}  // namespace gen
