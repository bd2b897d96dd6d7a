// The recolouring of whole surfaces: a tint by a factor and a colourise
// towards a colour, on 16-bit and 32-bit surfaces.
#include "engine/display/Fills.h"

#include <cmath>
#include <cstring>

#include "engine/display/FillsInternal.h"

using namespace platform;
using namespace fills_detail;

namespace {

// floor(v / 256): the arithmetic shift.
int32_t FloorDiv256(int32_t v) { return v >> 8; }
// Runs fn(r, g, b) -> packed 0x00RRGGBB on every pixel of a 16-bit or
// 32-bit surface.
template <class Fn>
HRESULT Recolor(Surface& surface, Fn fn) {
  PixelKind kind = surface.GetDescription().pixelFormat.kind;
  if (kind != Rgb555 && kind != Rgb565 && kind != Other16 && kind != Bits32) return 0;
  Pixels p;
  if (!LockSurface(surface, p)) return 0;
  const PixelFormat f = surface.GetDescription().pixelFormat;
  const int32_t width = p.width, height = p.height;
  if (kind == Bits32) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* line = p.Row(y);
      for (int32_t x = 0; x < width; ++x) {
        uint32_t c;
        std::memcpy(&c, line + x * 4, 4);
        uint32_t out = fn((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        std::memcpy(line + x * 4, &out, 4);
      }
    }
  } else if (kind == Rgb565 || kind == Rgb555) {
    // The channels taken to 8 bits with their low bits 0 and put back
    // without them, as the format's unpacking and packing do.
    const int32_t rs = f.redShift, gs = f.greenShift, rl = f.redLoss, gl = f.greenLoss;
    const uint32_t rm = f.redMask >> rs, gm = f.greenMask >> gs;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* line = p.Row(y);
      for (int32_t x = 0; x < width; ++x) {
        uint16_t v;
        std::memcpy(&v, line + x * 2, 2);
        uint32_t out = fn(((v >> rs) & rm) << rl, ((v >> gs) & gm) << gl, (v & 0x1Fu) << 3);
        auto packed = static_cast<uint16_t>(((((out >> 16) & 0xFF) >> rl) << rs) |
                                            ((((out >> 8) & 0xFF) >> gl) << gs) |
                                            ((out & 0xFF) >> 3));
        std::memcpy(line + x * 2, &packed, 2);
      }
    }
  } else {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        uint32_t c = PixelToColor(f, p.Get(x, y));
        p.Set(x, y, ColorToPixel(fn((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF), f));
      }
    }
  }
  surface.Unlock();
  return 0;
}

}  // namespace

HRESULT TintSurface(Surface& surface, uint32_t tint, float factor) {
  const int32_t t[3] = {static_cast<int32_t>((tint >> 16) & 0xFF),
                        static_cast<int32_t>((tint >> 8) & 0xFF), static_cast<int32_t>(tint & 0xFF)};
  // trunc(c x factor) limited to 255 for each of the 256 channel values,
  // computed once per call with the same arithmetic as per pixel.
  int32_t scaled[256];
  for (int32_t v = 0; v < 256; ++v) {
    double product = std::trunc(static_cast<double>(v) * factor);
    scaled[v] = (product > 255.0 || product < 0.0) ? 255 : static_cast<int32_t>(product);
  }
  return Recolor(surface, [&](uint32_t r, uint32_t g, uint32_t b) {
    int32_t c[3] = {scaled[r], scaled[g], scaled[b]};
    int32_t lum = (c[0] + c[1] + c[2]) / 3;
    for (int i = 0; i < 3; ++i) c[i] = c[i] + FloorDiv256((t[i] - c[i]) * lum);
    return (static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) |
           static_cast<uint32_t>(c[2]);
  });
}

HRESULT ColorizeSurface(Surface& surface, uint32_t color, uint8_t strength) {
  const int32_t t[3] = {static_cast<int32_t>((color >> 16) & 0xFF),
                        static_cast<int32_t>((color >> 8) & 0xFF),
                        static_cast<int32_t>(color & 0xFF)};
  uint32_t inverseBits = 0x3B808081u;  // 1/255 in single precision
  float inverse;
  std::memcpy(&inverse, &inverseBits, sizeof inverse);
  const float q = static_cast<float>(strength) * inverse;
  return Recolor(surface, [&](uint32_t r, uint32_t g, uint32_t b) {
    int32_t c[3] = {static_cast<int32_t>(r), static_cast<int32_t>(g), static_cast<int32_t>(b)};
    int32_t lum = (c[0] + c[1] + c[2]) / 3;
    auto k = static_cast<int32_t>(static_cast<float>(lum) * q);
    for (int i = 0; i < 3; ++i) c[i] = c[i] + FloorDiv256((t[i] - c[i]) * k);
    return (static_cast<uint32_t>(c[0]) << 16) | (static_cast<uint32_t>(c[1]) << 8) |
           static_cast<uint32_t>(c[2]);
  });
}
