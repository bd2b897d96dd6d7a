// Shared declarations of the content generator: output folder, font files,
// screen geometry that the pictures and the property file agree on.
#pragma once

#include <cstdint>
#include <string>

#include "Canvas.h"

namespace gen {

// Output root (the run folder); every path below is relative to it.
extern std::string g_out;
std::string Out(const std::string& rel);
// When set, contact sheets for people to look at are written there.
extern std::string g_previewDir;

// Font files (Debian fonts-dejavu-core, fonts-arphic-ukai).
extern std::string g_fontDir;
std::string Sans();
std::string SansBold();
std::string Serif();
std::string SerifBold();
std::string Mono();
std::string MonoBold();
std::string Cjk();

// Deterministic pseudo-random numbers (seeded per picture).
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Uniform() { return (Next() & 0xFFFFFF) / float(0x1000000); }
  float Range(float a, float b) { return a + (b - a) * Uniform(); }

 private:
  uint32_t s_;
};

// Screen geometry (pixels of the 640 x 480 picture); the property file
// carries the same numbers.
constexpr int kClockX = 606, kClockY = 54, kClockSize = 64;
constexpr int kTimeBarX = 604, kTimeBarY = 64, kTimeBarW = 24, kTimeBarH = 352;
constexpr int kBarTop = 436;  // the bottom band for the button bar starts here

// Tile metrics of the full-size and the small sets.
constexpr int kFaceW = 36, kFaceH = 46, kEdge = 6;
constexpr int kSmallFaceW = 10, kSmallFaceH = 13, kSmallEdge = 2;

void MakeTileSets();
void MakeUi();
void MakeFonts();
void MakeSigns();
void MakeSounds();
void MakeMusic();

// Writes picture and mask: base + ".png" and base + "_mask.png".
void SaveWithMask(const Canvas& c, const std::string& base);

}  // namespace gen
