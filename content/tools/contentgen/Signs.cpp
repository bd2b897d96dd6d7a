// Zodiac pictures (western signs and the Chinese years) and the menu's sign
// buttons.
#include <string>

#include "Gen.h"

namespace gen {
namespace {

struct Sign {
  const char* id;      // file name part
  const char* glyph;   // symbol (UTF-8)
  const char* name;
  bool cjk;
  unsigned color;
};

const Sign kSigns[] = {
    {"aquarius", "\u2652", "Aquarius", false, 0x3A7AD0},  {"pisces", "\u2653", "Pisces", false, 0x3AA0B0},
    {"aries", "\u2648", "Aries", false, 0xD04030},        {"taurus", "\u2649", "Taurus", false, 0x5A9A30},
    {"gemini", "\u264A", "Gemini", false, 0xD0A020},      {"cancer", "\u264B", "Cancer", false, 0x8090C0},
    {"leo", "\u264C", "Leo", false, 0xE07A10},            {"virgo", "\u264D", "Virgo", false, 0x6A8A40},
    {"libra", "\u264E", "Libra", false, 0xC05A90},        {"scorpio", "\u264F", "Scorpio", false, 0x9A2A3A},
    {"sagittarius", "\u2650", "Sagittarius", false, 0x7A4AB0}, {"capricorn", "\u2651", "Capricorn", false, 0x6A5A4A},
    {"rat", "鼠", "Rat", true, 0x6A6A7A},     {"ox", "牛", "Ox", true, 0x8A5A2A},         {"tiger", "虎", "Tiger", true, 0xD07A10},
    {"rabbit", "兔", "Rabbit", true, 0xB08AB0}, {"dragon", "龍", "Dragon", true, 0xC02A2A}, {"snake", "蛇", "Snake", true, 0x3A8A4A},
    {"horse", "馬", "Horse", true, 0x9A5A30},  {"goat", "羊", "Goat", true, 0x7A9A5A},     {"monkey", "猴", "Monkey", true, 0xB07A3A},
    {"rooster", "雞", "Rooster", true, 0xD0502A}, {"dog", "狗", "Dog", true, 0x8A6A4A},    {"pig", "豬", "Pig", true, 0xD07A8A},
};

void Medallion(Canvas& c, float cx, float cy, float r, const Sign& s, float light) {
  Rgba col = Shade(Hex(s.color), light);
  c.Circle(cx + 1.5f, cy + 2, r, Hex(0x000000, 0.45f));
  c.Circle(cx, cy, r, Hex(0xE2B850));
  c.Orb(cx, cy, r - 2.5f, col);
  c.Ring(cx, cy, r - 5, 0.8f, Hex(0xFFFFFF, 0.35f));
  float px = r * (s.cjk ? 1.05f : 1.15f);
  c.TextCentered(s.cjk ? Cjk() : Sans(), px, U32(s.glyph), cx + 1, cy + 1.5f, Hex(0x000000, 0.4f));
  c.TextCentered(s.cjk ? Cjk() : Sans(), px, U32(s.glyph), cx, cy, Hex(0xFFFBEA));
}

}  // namespace

void MakeSigns() {
  for (const Sign& s : kSigns) {
    Canvas pic(96, 96);
    Medallion(pic, 48, 47, 44, s, 1.0f);
    SaveWithMask(pic, std::string("images/signs/") + s.id);
    Canvas btn(52, 240);
    for (int f = 0; f < 4; ++f) {
      float light = f == 1 ? 1.3f : f == 2 ? 0.8f : 1.0f;
      float y = f * 60.0f;
      if (f == 3) {
        Sign grey = s;
        grey.color = 0x6A6E76;
        Medallion(btn, 26, y + 26, 23, grey, 1.0f);
      } else {
        Medallion(btn, 26, y + 26 + (f == 2 ? 1 : 0), 23, s, light);
      }
      btn.TextCentered(SansBold(), 8, U32(s.name), 26, y + 55, f == 3 ? Hex(0x9A9EA6) : Hex(0xF4EEDC));
    }
    SaveWithMask(btn, std::string("images/signs/button_") + s.id);
  }
}

}  // namespace gen
