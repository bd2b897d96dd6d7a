// The game's own art for blit_bench.cpp: the pictures and masks the content
// generator writes into the run folder, decoded from their PNG files, and
// what one pass draws of each (which pictures, which parts, where).
//
//   tileback   the Classic tile back through its mask, 144 tiles at
//              scattered positions (as the board draws the tiles' bodies)
//   faces      the Classic faces through their mask, one cell of the sheet
//              per tile, at the same kind of positions
//   buttons    every button picture (its four frames) through its mask, laid
//              over the frame
//   keyedbuttons  the same pictures keyed: the mask's transparent pixels in
//              the key colour, every other pixel opaque
//   keyedbuttons_alpha100  those keyed pictures with a surface alpha of 100
//   font       the body-text font's glyphs in one colour through their
//              coverage (as the labels draw text), line after line
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/ImageDecoder.h"
#include "platform/Paths.h"

namespace blit_art {

enum class Art { TileBack, Faces, Buttons, KeyedButtons, KeyedButtonsAlpha, Font };
constexpr Art kArts[] = {Art::TileBack, Art::Faces, Art::Buttons, Art::KeyedButtons, Art::KeyedButtonsAlpha,
                         Art::Font};
inline const char* ArtName(Art art) {
  static const char* const names[] = {"tileback",     "faces",
                                      "buttons",      "keyedbuttons",
                                      "keyedbuttons_alpha100", "font"};
  return names[static_cast<int>(art)];
}

constexpr uint32_t kArtKey = 0x00FF00FFu;
constexpr uint8_t kArtSurfaceAlpha = 100;
constexpr uint32_t kTextColor = 0x00F0E0C0u;  // a label colour

// How the pictures are drawn: through their masks, keyed, keyed with the
// surface alpha, or one colour through the mask.
enum class Drawing { Mask, Key, KeyAlpha, ColorThroughMask };
inline Drawing DrawingOf(Art art) {
  switch (art) {
    case Art::KeyedButtons: return Drawing::Key;
    case Art::KeyedButtonsAlpha: return Drawing::KeyAlpha;
    case Art::Font: return Drawing::ColorThroughMask;
    default: return Drawing::Mask;
  }
}

// A picture with its mask: 0xAARRGGBB, the mask's byte as the alpha. Keyed
// art has the key colour where the mask is 0 and alpha 255 elsewhere.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

// One blit: a rectangle of a picture to a place in the frame.
struct Draw {
  int picture, sx, sy, width, height, dx, dy;
};

struct ArtSet {
  std::vector<Picture> pictures;
  std::vector<Draw> draws;
  std::string error;  // why it could not be loaded; empty when it was
  double Pixels() const {
    double n = 0;
    for (const Draw& d : draws) n += static_cast<double>(d.width) * d.height;
    return n;
  }
};

inline std::string ImagesFolder() {
  const char* data = std::getenv("TILVARAN_DATA");
  if (data != nullptr && *data != 0) return std::string(data) + "/images/";
  return std::filesystem::path(platform::ExecutableDir()).parent_path().string() + "/run/images/";
}

// name.png with name_mask.png as its alpha (the mask's blue channel, as the
// engine reads masks).
inline bool DecodePng(const std::string& path, platform::DecodedImage& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (platform::ImageDecoder::Decode(bytes.data(), bytes.size(), out, error)) return true;
  error = path + ": " + error;
  return false;
}

inline bool LoadPicture(const std::string& name, Picture& out, std::string& error) {
  platform::DecodedImage colour, mask;
  if (!DecodePng(ImagesFolder() + name + ".png", colour, error) ||
      !DecodePng(ImagesFolder() + name + "_mask.png", mask, error))
    return false;
  if (colour.width != mask.width || colour.height != mask.height) {
    error = name + ": the mask's size differs from the picture's\n";
    return false;
  }
  out.width = colour.width;
  out.height = colour.height;
  out.argb.resize(colour.pixels.size());
  for (size_t i = 0; i < colour.pixels.size(); ++i)
    out.argb[i] = (mask.pixels[i] & 0xFFu) << 24 | (colour.pixels[i] & 0x00FFFFFFu);
  return true;
}

// Transparent pixels become the key; the others opaque, moved off the key's
// colour at 5 bits a channel where they lie that close to it.
inline void MakeKeyed(Picture& p) {
  for (uint32_t& v : p.argb) {
    if ((v >> 24) == 0) {
      v = 0xFF000000u | kArtKey;
    } else {
      v |= 0xFF000000u;
      if ((v & 0x00F8F8F8u) == (kArtKey & 0x00F8F8F8u)) v ^= 0x00000800u;
    }
  }
}

// Positions of count pictures of w x h scattered over a frame of fw x fh.
inline void Scatter(ArtSet& set, int picture, int count, int w, int h, int fw, int fh,
                    int cellsAcross = 1, int cellsDown = 1) {
  std::mt19937 random(2024);
  for (int i = 0; i < count; ++i) {
    const int cell = i % (cellsAcross * cellsDown);
    set.draws.push_back({picture, (cell % cellsAcross) * w, (cell / cellsAcross) * h, w, h,
                         static_cast<int>(random() % static_cast<unsigned>(fw - w + 1)),
                         static_cast<int>(random() % static_cast<unsigned>(fh - h + 1))});
  }
}

// The pictures laid in rows over the frame, one after another and again from
// the first, until no more fit.
inline void Shelve(ArtSet& set, int fw, int fh) {
  int x = 0, y = 0, rowHeight = 0;
  for (size_t i = 0;; i = (i + 1) % set.pictures.size()) {
    const Picture& p = set.pictures[i];
    if (x + p.width > fw) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    if (y + p.height > fh) return;
    set.draws.push_back({static_cast<int>(i), 0, 0, p.width, p.height, x, y});
    x += p.width;
    rowHeight = std::max(rowHeight, p.height);
  }
}

// A font strip's glyphs (each ends at a non-black pixel of the bottom row,
// which is no part of the glyph), drawn line after line with the char space
// of 1 until the frame is full.
inline void SetLines(ArtSet& set, const Picture& strip, int fw, int fh) {
  std::vector<std::pair<int, int>> glyphs;  // x, width
  for (int x = 0, start = 0; x < strip.width; ++x)
    if ((strip.argb[static_cast<size_t>((strip.height - 1) * strip.width + x)] & 0x00FFFFFFu) != 0) {
      glyphs.emplace_back(start, x + 1 - start);
      start = x + 1;
    }
  const int h = strip.height - 1;
  int x = 0, y = 0;
  for (size_t i = 0; !glyphs.empty(); i = (i + 1) % glyphs.size()) {
    if (x + glyphs[i].second > fw) {
      x = 0;
      y += h;
    }
    if (y + h > fh) return;
    set.draws.push_back({0, glyphs[i].first, 0, glyphs[i].second, h, x, y});
    x += glyphs[i].second + 1;
  }
}

inline const ArtSet& Load(Art art, int fw, int fh) {
  static ArtSet sets[std::size(kArts)];
  static bool loaded[std::size(kArts)] = {};
  ArtSet& set = sets[static_cast<int>(art)];
  if (loaded[static_cast<int>(art)]) return set;
  loaded[static_cast<int>(art)] = true;
  auto add = [&](const std::string& name) {
    Picture p;
    if (!LoadPicture(name, p, set.error)) return false;
    set.pictures.push_back(std::move(p));
    return true;
  };
  switch (art) {
    case Art::TileBack:
      if (!add("tiles/classic_back")) return set;
      Scatter(set, 0, 144, set.pictures[0].width, set.pictures[0].height, fw, fh);
      break;
    case Art::Faces:  // 9 x 5 cells
      if (!add("tiles/classic_faces")) return set;
      Scatter(set, 0, 144, set.pictures[0].width / 9, set.pictures[0].height / 5, fw, fh, 9, 5);
      break;
    case Art::Buttons:
    case Art::KeyedButtons:
    case Art::KeyedButtonsAlpha:
      for (const char* name : {"ok", "yes", "no", "cancel", "start", "credits", "add", "remove", "clear",
                               "continue", "check_ok", "arrow_left", "arrow_right"})
        if (!add(std::string("ui/button_") + name)) return set;
      if (art != Art::Buttons)
        for (Picture& p : set.pictures) MakeKeyed(p);
      Shelve(set, fw, fh);
      break;
    case Art::Font:
      if (!add("fonts/tilvaran_14")) return set;
      SetLines(set, set.pictures[0], fw, fh);
      break;
  }
  return set;
}

// The shares of transparent, partly transparent and opaque pixels that a
// pass draws (keyed art: keyed and opaque).
inline void Shares(const ArtSet& set, double shares[3]) {
  double n[3] = {0, 0, 0};
  for (const Draw& d : set.draws) {
    const Picture& p = set.pictures[static_cast<size_t>(d.picture)];
    for (int y = d.sy; y < d.sy + d.height; ++y)
      for (int x = d.sx; x < d.sx + d.width; ++x) {
        const uint32_t v = p.argb[static_cast<size_t>(y * p.width + x)];
        const uint32_t a = v >> 24;
        const bool keyed = (v & 0x00FFFFFFu) == kArtKey && a == 255;
        ++n[keyed || a == 0 ? 0 : (a == 255 ? 2 : 1)];
      }
  }
  const double all = n[0] + n[1] + n[2];
  for (int i = 0; i < 3; ++i) shares[i] = all > 0 ? 100.0 * n[i] / all : 0;
}

}  // namespace blit_art
