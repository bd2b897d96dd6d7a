// Colour fills and lines: a colour through a mask, filled, blended and
// outlined rectangles, lines, inversion, and the converting copy between
// 16-bit and 32-bit surfaces. The mask operations are in FillsMask.cpp, the
// recolouring of whole surfaces in FillsRecolor.cpp.
#include "engine/display/Fills.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/display/BlitDispatch.h"
#include "engine/display/Blitters.h"
#include "engine/display/FillsInternal.h"
#include "engine/display/Sse2.h"

#if defined(__x86_64__) || defined(__i386__)
#define TILVARAN_FILL_AVX2 1
#else
#define TILVARAN_FILL_AVX2 0
#endif

using namespace platform;

namespace fills_detail {

bool LockSurface(Surface& surface, Pixels& out) {
  HRESULT hr = surface.Lock();
  if (hr < 0) {
    RecordDirectDrawError(hr);
    return false;
  }
  void* bits = surface.GetBits();
  if (bits == nullptr) {
    surface.Unlock();
    return false;
  }
  const SurfaceDescription& d = surface.GetDescription();
  out.bits = static_cast<uint8_t*>(bits);
  out.pitch = d.pitch;
  out.bits_per_pixel = d.pixelFormat.bitsPerPixel;
  out.width = static_cast<int32_t>(d.width);
  out.height = static_cast<int32_t>(d.height);
  return true;
}

bool ClipToSurface(int32_t& x, int32_t& y, int32_t& width, int32_t& height, const Surface& surface) {
  int32_t sx = 0, sy = 0;
  if (width <= 0 || height <= 0) return false;
  return !ClipBlit(x, y, width, height, sx, sy, surface.DrawBounds());
}

}  // namespace fills_detail

using namespace fills_detail;

namespace {

// The blend of FillColorThroughMask on one 16-bit pixel.
template <uint32_t (*F)(uint32_t, uint32_t, uint32_t)>
uint16_t BlendColor16(uint32_t color, uint32_t d, uint32_t a, const PixelFormat& f) {
  const uint32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
  const int32_t shifts[3] = {f.redShift, f.greenShift, f.blueShift};
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    uint32_t s = (color & masks[i]) >> shifts[i];
    uint32_t dv = (d & masks[i]) >> shifts[i];
    out |= (F(s, dv, a) << shifts[i]) & masks[i];
  }
  return static_cast<uint16_t>(out);
}

// The scalar rows of FillColorThroughMask (the rules its vector forms
// keep) on the locked rectangle from base; -1 for a pixel kind it refuses.
// Out of line: the vector rows run in nearly every call.
[[gnu::noinline]] HRESULT ColorThroughMaskScalar(PixelKind kind, const DDPIXELFORMAT& format, uint8_t* base,
                                                 int32_t pitch, const uint8_t* bytes, int32_t maskWidth,
                                                 int32_t width, int32_t height, uint32_t color, uint8_t alpha) {
  auto alphaAt = [&](int32_t row, int32_t col) -> uint32_t {
    return (static_cast<uint32_t>(bytes[row * maskWidth + col]) * alpha) >> 8;
  };
  if (kind == Bits32) {
    for (int32_t row = 0; row < height; ++row) {
      uint8_t* line = base + static_cast<std::ptrdiff_t>(row) * pitch;
      for (int32_t col = 0; col < width; ++col) {
        uint32_t a = alphaAt(row, col);
        if (a == 0) continue;
        uint32_t d;
        std::memcpy(&d, line + col * 4, 4);
        uint32_t out = color;
        if (a != 255) {
          out = 0;
          for (int shift = 0; shift < 32; shift += 8)
            out |= BlendExact((color >> shift) & 0xFF, (d >> shift) & 0xFF, a) << shift;
        }
        std::memcpy(line + col * 4, &out, 4);
      }
    }
    return 0;
  }
  if (kind != Rgb565 && kind != Rgb555 && kind != Other16) return -1;
  PixelFormat f;
  f.SetFromDirectDraw(format);
  const bool paired = kind != Other16;
  for (int32_t row = 0; row < height; ++row) {
    auto* line = base + static_cast<std::ptrdiff_t>(row) * pitch;
    auto get = [&](int32_t col) {
      uint16_t v;
      std::memcpy(&v, line + col * 2, 2);
      return static_cast<uint32_t>(v);
    };
    auto put = [&](int32_t col, uint16_t v) { std::memcpy(line + col * 2, &v, 2); };
    int32_t col = 0;
    if (paired) {
      for (; col + 1 < width; col += 2) {
        uint32_t a0 = alphaAt(row, col), a1 = alphaAt(row, col + 1);
        if (a0 == a1) {
          if (a0 == 0) continue;
          if (a0 == 255) {
            put(col, static_cast<uint16_t>(color));
            put(col + 1, static_cast<uint16_t>(color));
            continue;
          }
          put(col, BlendColor16<BlendPaired>(color, get(col), a0, f));
          put(col + 1, BlendColor16<BlendPaired>(color, get(col + 1), a0, f));
        } else {
          put(col, BlendColor16<BlendExact>(color, get(col), a0, f));
          put(col + 1, BlendColor16<BlendExact>(color, get(col + 1), a1, f));
        }
      }
      if (col < width) put(col, BlendColor16<BlendExact>(color, get(col), alphaAt(row, col), f));
    } else {
      for (; col < width; ++col) {
        uint32_t a = alphaAt(row, col);
        if (a == 0) continue;
        put(col, a == 255 ? static_cast<uint16_t>(color) : BlendColor16<BlendExact>(color, get(col), a, f));
      }
    }
  }
  return 0;
}

}  // namespace

HRESULT FillColorThroughMask(Bitmap& dest, const Mask& mask, int32_t mx, int32_t my,
                             int32_t width, int32_t height, int32_t dx, int32_t dy,
                             uint32_t color, uint8_t alpha) {
  IDirectDrawSurface7* surface = dest.GetDirectDrawSurface();
  if (surface == nullptr) return E_FAIL;
  if (width <= 0 || height <= 0) return 0;
  if (ClipBlit(dx, dy, width, height, mx, my, dest.DrawBounds())) return 0;
  const SurfaceDescription& md = mask.GetDescription();
  if (ClipBlitSource(mx, my, width, height, dx, dy, static_cast<int32_t>(md.width),
                     static_cast<int32_t>(md.height)))
    return 0;
  if (mask.GetBytes() == nullptr) return E_FAIL;
  RECT r{dx, dy, dx + width, dy + height};
  // Kept from call to call, like the blitters' lock records (main thread
  // only; every lock fills it in): a glyph of text is one call.
  static DDSURFACEDESC2 lock;
  lock.dwSize = kDdSurfaceDescSize;
  HRESULT hr = surface->Lock(&r, &lock, DDLOCK_WAIT, nullptr);
  if (hr != DD_OK) return hr;
  const PixelKind kind = PixelFormat::KindOf(lock.ddpfPixelFormat);
  auto* base = static_cast<uint8_t*>(lock.lpSurface);
  const int32_t maskWidth = static_cast<int32_t>(md.width);
  const uint8_t* bytes = mask.GetBytes() + static_cast<std::ptrdiff_t>(my) * maskWidth + mx;
  // What the narrow rows may read after the rectangle's right edge.
  const int32_t destRoom = static_cast<int32_t>(lock.dwWidth) - dx;
  const int64_t maskLeft = static_cast<int64_t>(md.height - static_cast<uint32_t>(my + height - 1)) * maskWidth - mx;
  const auto maskRoom = static_cast<int32_t>(std::min<int64_t>(maskLeft, INT32_MAX));
  HRESULT result = 0;
  if (!FillColorThroughMaskRows(kind, base, lock.lPitch, bytes, maskWidth, width, height, color, alpha, destRoom,
                                maskRoom))
    result = ColorThroughMaskScalar(kind, lock.ddpfPixelFormat, base, lock.lPitch, bytes, maskWidth, width, height,
                                    color, alpha);
  surface->Unlock(&r);
  return result;
}

namespace {

// The rows of a fill of 16 or 32 bits; rows that lie back to back are
// filled as one run.
inline __attribute__((always_inline)) void FillRows(const Pixels& p, int32_t x, int32_t y,
                                                    int32_t width, int32_t height, int32_t bits,
                                                    uint32_t pixel) {
  const int32_t bytes = bits / 8;
  size_t run = static_cast<size_t>(width);
  int32_t rows = height;
  if (static_cast<int64_t>(width) * bytes == p.pitch) {
    run *= static_cast<size_t>(height);
    rows = 1;
  }
  for (int32_t row = y; row < y + rows; ++row) {
    uint8_t* line = p.Row(row);
    if (bytes == 2) {
      auto* w = reinterpret_cast<uint16_t*>(line) + x;
      std::fill(w, w + run, static_cast<uint16_t>(pixel));
    } else {
      auto* w = reinterpret_cast<uint32_t*>(line) + x;
      std::fill(w, w + run, pixel);
    }
  }
}

void FillRowsPlain(const Pixels& p, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t bits, uint32_t pixel) {
  FillRows(p, x, y, width, height, bits, pixel);
}

#if TILVARAN_FILL_AVX2
// The same rows in 32-byte stores where the processor has them: a fill of a
// frame that does not stay in the cache goes at about twice the speed.
__attribute__((target("avx2"))) void FillRowsAvx2(const Pixels& p, int32_t x, int32_t y,
                                                  int32_t width, int32_t height, int32_t bits,
                                                  uint32_t pixel) {
  FillRows(p, x, y, width, height, bits, pixel);
}
#endif

}  // namespace

HRESULT FillRect(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t color) {
  const SurfaceDescription& d = surface.GetDescription();
  if (!ClipToSurface(x, y, width, height, surface)) return 0;
  int32_t bits = d.pixelFormat.bitsPerPixel;
  if (bits != 8 && bits != 16 && bits != 32) return 0;
  uint32_t pixel = ColorToPixel(color, d.pixelFormat);
  Pixels p;
  if (!LockSurface(surface, p)) return 0;
  if (bits == 8 && width == p.pitch) {
    // Whole rows of bytes without a gap: one run.
    std::memset(p.Row(y), static_cast<int>(pixel & 0xFF),
                static_cast<size_t>(width) * static_cast<size_t>(height));
    surface.Unlock();
    return 0;
  }
  if (bits == 8) {
    for (int32_t row = y; row < y + height; ++row)
      std::memset(p.Row(row) + x, static_cast<int>(pixel & 0xFF), static_cast<size_t>(width));
  } else {
#if TILVARAN_FILL_AVX2
    static const bool avx2 = [] {
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2) {
      FillRowsAvx2(p, x, y, width, height, bits, pixel);
      surface.Unlock();
      return 0;
    }
#endif
    FillRowsPlain(p, x, y, width, height, bits, pixel);
  }
  surface.Unlock();
  return 0;
}

namespace {

// E(t, d, alpha) on one row of 32-bit pixels; the top byte is kept.
void FillRowAlpha32(uint8_t* line, int32_t width, uint32_t color, uint32_t alpha) {
  const uint32_t tr = (color >> 16) & 0xFF, tg = (color >> 8) & 0xFF, tb = color & 0xFF;
  int32_t col = 0;
#if TILVARAN_SSE2
  if (!GetVectorBlittersUseScalar()) {
    // (d x (256 - alpha) + t x alpha) >> 8 per byte in 16-bit lanes; the
    // top byte's lane has the factor 256 and nothing added, which gives it
    // back unchanged. Eight pixels a step: two independent halves.
    const __m128i zero = _mm_setzero_si128();
    const short keep = 256, inv = static_cast<short>(256 - alpha);
    const __m128i factor = _mm_set_epi16(keep, inv, inv, inv, keep, inv, inv, inv);
    const __m128i ta = _mm_set_epi16(0, static_cast<short>(tr * alpha), static_cast<short>(tg * alpha),
                                     static_cast<short>(tb * alpha), 0,
                                     static_cast<short>(tr * alpha), static_cast<short>(tg * alpha),
                                     static_cast<short>(tb * alpha));
    auto blend = [&](__m128i dv) {
      __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), factor), ta), 8);
      __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), factor), ta), 8);
      return _mm_packus_epi16(lo, hi);
    };
    for (; col + 7 < width; col += 8) {
      __m128i* at = reinterpret_cast<__m128i*>(line + col * 4);
      __m128i a = blend(_mm_loadu_si128(at));
      __m128i b = blend(_mm_loadu_si128(at + 1));
      _mm_storeu_si128(at, a);
      _mm_storeu_si128(at + 1, b);
    }
    for (; col + 3 < width; col += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(line + col * 4);
      _mm_storeu_si128(at, blend(_mm_loadu_si128(at)));
    }
  }
#endif
  for (; col < width; ++col) {
    uint32_t v;
    std::memcpy(&v, line + col * 4, 4);
    uint32_t r = BlendExact(tr, (v >> 16) & 0xFF, alpha);
    uint32_t g = BlendExact(tg, (v >> 8) & 0xFF, alpha);
    uint32_t b = BlendExact(tb, v & 0xFF, alpha);
    v = (v & 0xFF000000u) | (r << 16) | (g << 8) | b;
    std::memcpy(line + col * 4, &v, 4);
  }
}

#if TILVARAN_SSE2
// One channel of eight RGB565 / RGB555 pixels: taken to 8 bits with its low
// bits 0, blended with E(t, c, alpha), and put back without the low bits.
template <int kShift, int kBits>
inline __m128i FillChannelAlpha(__m128i v, __m128i inv, __m128i ta) {
  const __m128i mask = _mm_set1_epi16((1 << kBits) - 1);
  __m128i c = _mm_srli_epi16(v, kShift);
  if (kShift + kBits < 16) c = _mm_and_si128(c, mask);
  c = _mm_slli_epi16(c, 8 - kBits);
  __m128i blended = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, inv), ta), 8);
  return _mm_slli_epi16(_mm_srli_epi16(blended, 8 - kBits), kShift);
}

// The bits outside the three channels keep what the format's alpha mask
// gives them (ARGB1555 keeps its alpha bit, RGB555 clears bit 15), as the
// scalar form's unpacking and packing does.
template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
int32_t FillRowAlpha16Sse(uint8_t* line, int32_t width, uint32_t color, uint32_t alpha,
                          uint32_t alphaMask) {
  const __m128i keep = _mm_set1_epi16(static_cast<short>(alphaMask & 0xFFFFu));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - alpha));
  const __m128i tr = _mm_set1_epi16(static_cast<short>(((color >> 16) & 0xFF) * alpha));
  const __m128i tg = _mm_set1_epi16(static_cast<short>(((color >> 8) & 0xFF) * alpha));
  const __m128i tb = _mm_set1_epi16(static_cast<short>((color & 0xFF) * alpha));
  int32_t col = 0;
  for (; col + 7 < width; col += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + col * 2));
    __m128i out = _mm_or_si128(_mm_or_si128(FillChannelAlpha<kRedShift, kRedBits>(v, inv, tr),
                                            FillChannelAlpha<kGreenShift, kGreenBits>(v, inv, tg)),
                               FillChannelAlpha<0, 5>(v, inv, tb));
    out = _mm_or_si128(out, _mm_and_si128(v, keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + col * 2), out);
  }
  return col;
}
#endif

}  // namespace

HRESULT FillRectAlpha(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t color, uint8_t alpha) {
  const SurfaceDescription& d = surface.GetDescription();
  if (!ClipToSurface(x, y, width, height, surface)) return 0;
  int32_t bits = d.pixelFormat.bitsPerPixel;
  if (bits != 16 && bits != 32) return 0;
  Pixels p;
  if (!LockSurface(surface, p)) return 0;
  const PixelFormat& f = surface.GetDescription().pixelFormat;
  uint32_t tr = (color >> 16) & 0xFF, tg = (color >> 8) & 0xFF, tb = color & 0xFF;
  for (int32_t row = y; row < y + height; ++row) {
    if (bits == 32) {
      FillRowAlpha32(p.Row(row) + x * 4, width, color, alpha);
      continue;
    }
    int32_t col = x;
#if TILVARAN_SSE2
    if (!GetVectorBlittersUseScalar()) {
      if (f.kind == Rgb565)
        col += FillRowAlpha16Sse<11, 5, 5, 6>(p.Row(row) + x * 2, width, color, alpha, f.alphaMask);
      else if (f.kind == Rgb555)
        col += FillRowAlpha16Sse<10, 5, 5, 5>(p.Row(row) + x * 2, width, color, alpha, f.alphaMask);
    }
#endif
    for (; col < x + width; ++col) {
      uint32_t c = PixelToColor(f, p.Get(col, row));
      uint32_t r = BlendExact(tr, (c >> 16) & 0xFF, alpha);
      uint32_t g = BlendExact(tg, (c >> 8) & 0xFF, alpha);
      uint32_t b = BlendExact(tb, c & 0xFF, alpha);
      p.Set(col, row, ColorToPixel((c & 0xFF000000u) | (r << 16) | (g << 8) | b, f));
    }
  }
  surface.Unlock();
  return 0;
}

HRESULT DrawRectOutline(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t color) {
  // The far edges in 64 bits, kept in range (sizes near the end of the range
  // would overflow).
  auto edge = [](int32_t start, int32_t size) {
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(INT32_MIN, int64_t{start} + size - 1)));
  };
  int32_t x2 = edge(x, width);
  int32_t y2 = edge(y, height);
  DrawHorizontalLine(surface, x, y, x2, color);
  DrawHorizontalLine(surface, x, y2, x2, color);
  DrawVerticalLine(surface, x, y, y2, color);
  DrawVerticalLine(surface, x2, y, y2, color);
  return 0;
}

HRESULT DrawHorizontalLine(Surface& surface, int32_t x1, int32_t y, int32_t x2, uint32_t color) {
  const Rect b = surface.DrawBounds();
  const int32_t right = b.x + b.width, bottom = b.y + b.height;
  if (y < b.y || y >= bottom || x1 >= right || x2 < b.x) return 0;
  x1 = std::max(x1, b.x);
  x2 = std::min(x2, right - 1);
  Pixels p;
  if (!LockSurface(surface, p)) return 0;
  if (p.bits_per_pixel == 16 || p.bits_per_pixel == 32) {
    uint32_t pixel = ColorToPixel(color, surface.GetDescription().pixelFormat);
    for (int32_t x = x1; x <= x2; ++x) p.Set(x, y, pixel);
  }
  surface.Unlock();
  return 0;
}

HRESULT DrawVerticalLine(Surface& surface, int32_t x, int32_t y1, int32_t y2, uint32_t color) {
  const Rect b = surface.DrawBounds();
  const int32_t right = b.x + b.width, bottom = b.y + b.height;
  if (x < b.x || x >= right || y1 >= bottom || y2 < b.y) return 0;
  y1 = std::max(y1, b.y);
  y2 = std::min(y2, bottom - 1);
  Pixels p;
  if (!LockSurface(surface, p)) return 0;
  if (p.bits_per_pixel == 16 || p.bits_per_pixel == 32) {
    uint32_t pixel = ColorToPixel(color, surface.GetDescription().pixelFormat);
    for (int32_t y = y1; y <= y2; ++y) p.Set(x, y, pixel);
  }
  surface.Unlock();
  return 0;
}

HRESULT InvertRect(Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!ClipToSurface(x, y, width, height, surface)) return 0;
  Pixels p;
  if (!LockSurface(surface, p)) return 0;
  if (p.bits_per_pixel == 16 || p.bits_per_pixel == 32) {
    uint32_t all = p.bits_per_pixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int32_t row = y; row < y + height; ++row)
      for (int32_t col = x; col < x + width; ++col) p.Set(col, row, p.Get(col, row) ^ all);
  }
  surface.Unlock();
  return 0;
}

namespace {
// ConvertCopy of a 32-bit source whose channels are whole bytes (see there).
void ConvertBytewise(const Pixels& sp, const PixelFormat& sf, int32_t sx, int32_t sy,
                     int32_t width, int32_t height, const Pixels& dp, const PixelFormat& df,
                     int32_t dx, int32_t dy) {
  uint32_t table[4][256];
  const uint32_t masks[4] = {sf.alphaMask, sf.redMask, sf.greenMask, sf.blueMask};
  const int32_t shifts[4] = {sf.alphaShift, sf.redShift, sf.greenShift, sf.blueShift};
  int32_t byteShift[4];
  for (int c = 0; c < 4; ++c) {
    // A missing channel is 0 whatever the pixel holds: its table is all
    // PackPixel's placing of 0, read at any byte.
    byteShift[c] = masks[c] == 0 ? 0 : shifts[c];
    for (uint32_t v = 0; v < 256; ++v) {
      const uint32_t value = masks[c] == 0 ? 0 : v;
      table[c][v] = PackPixel(df, c == 0 ? value : 0, c == 1 ? value : 0, c == 2 ? value : 0,
                              c == 3 ? value : 0);
    }
  }
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* from = sp.Row(sy + row) + static_cast<std::ptrdiff_t>(sx) * 4;
    uint8_t* to = dp.Row(dy + row);
    for (int32_t col = 0; col < width; ++col) {
      uint32_t p;
      std::memcpy(&p, from + static_cast<std::ptrdiff_t>(col) * 4, 4);
      const uint32_t out = table[0][(p >> byteShift[0]) & 0xFF] | table[1][(p >> byteShift[1]) & 0xFF] |
                           table[2][(p >> byteShift[2]) & 0xFF] | table[3][(p >> byteShift[3]) & 0xFF];
      if (dp.bits_per_pixel == 32) {
        std::memcpy(to + static_cast<std::ptrdiff_t>(dx + col) * 4, &out, 4);
      } else {
        const uint16_t half = static_cast<uint16_t>(out);
        std::memcpy(to + static_cast<std::ptrdiff_t>(dx + col) * 2, &half, 2);
      }
    }
  }
}
}  // namespace

HRESULT ConvertCopy(Surface& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                    Surface& dest, int32_t dx, int32_t dy) {
  const SurfaceDescription& sd = source.GetDescription();
  const SurfaceDescription& dd = dest.GetDescription();
  auto depthOk = [](int32_t bits) { return bits == 16 || bits == 32; };
  if (!depthOk(sd.pixelFormat.bitsPerPixel) || !depthOk(dd.pixelFormat.bitsPerPixel)) return 0;
  if (width <= 0 || height <= 0) return 0;
  if (ClipBlit(dx, dy, width, height, sx, sy, dest.DrawBounds())) return 0;
  if (ClipBlitSource(sx, sy, width, height, dx, dy, static_cast<int32_t>(sd.width),
                     static_cast<int32_t>(sd.height)))
    return 0;
  Pixels sp, dp;
  if (!LockSurface(source, sp)) return 0;
  if (!LockSurface(dest, dp)) {
    source.Unlock();
    return 0;
  }
  const PixelFormat sf = source.GetDescription().pixelFormat;
  const PixelFormat df = dest.GetDescription().pixelFormat;
  bool sameFormat = sf.bitsPerPixel == df.bitsPerPixel && sf.redMask == df.redMask &&
                    sf.greenMask == df.greenMask && sf.blueMask == df.blueMask &&
                    sf.alphaMask == df.alphaMask;
  // Within one format, unpacking and packing again keeps exactly the bits
  // that the round trip of an all-ones pixel keeps, so one AND does it.
  uint32_t keep = 0;
  if (sameFormat) {
    uint32_t a, r, g, b;
    UnpackPixel(sf, 0xFFFFFFFFu, a, r, g, b);
    keep = PackPixel(df, a, r, g, b);
  }
  // A 32-bit source whose channels each fill one byte (or are missing):
  // every channel of a pixel is one of its bytes, so the packed pixel is
  // the OR of four table entries, each PackPixel's placing of one channel.
  auto wholeByte = [](uint32_t mask, int32_t shift, int32_t loss) {
    return mask == 0 || (loss == 0 && shift % 8 == 0 && mask == (0xFFu << shift));
  };
  if (!sameFormat && sf.bitsPerPixel == 32 && wholeByte(sf.alphaMask, sf.alphaShift, sf.alphaLoss) &&
      wholeByte(sf.redMask, sf.redShift, sf.redLoss) &&
      wholeByte(sf.greenMask, sf.greenShift, sf.greenLoss) &&
      wholeByte(sf.blueMask, sf.blueShift, sf.blueLoss)) {
    ConvertBytewise(sp, sf, sx, sy, width, height, dp, df, dx, dy);
    dest.Unlock();
    source.Unlock();
    return 0;
  }
  for (int32_t row = 0; row < height; ++row) {
    if (sameFormat) {
      for (int32_t col = 0; col < width; ++col)
        dp.Set(dx + col, dy + row, sp.Get(sx + col, sy + row) & keep);
      continue;
    }
    for (int32_t col = 0; col < width; ++col) {
      uint32_t a, r, g, b;
      UnpackPixel(sf, sp.Get(sx + col, sy + row), a, r, g, b);
      dp.Set(dx + col, dy + row, PackPixel(df, a, r, g, b));
    }
  }
  dest.Unlock();
  source.Unlock();
  return 0;
}

HRESULT ConvertCopyWholeSurface(Surface& source, Surface& dest, int32_t x, int32_t y) {
  return ConvertCopy(source, 0, 0, static_cast<int32_t>(source.GetWidth()),
                     static_cast<int32_t>(source.GetHeight()), dest, x, y);
}
