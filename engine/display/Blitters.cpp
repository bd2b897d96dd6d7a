// The software blitters: the common frame (clip, kind check, locks) and the
// row loops of the plain and the vector variants. The vector variants use
// SSE2 on x86-64 and keep a scalar form with the same arithmetic, which the
// tests hold to the same expected pixels.
#include "engine/display/Blitters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/display/BlitDispatch.h"
#include "engine/display/Sse2.h"

using namespace platform;

namespace {

bool g_vectorScalar = false;

// Colour channels of a 16-bit format: mask and position of red, green, blue.
struct Channels {
  uint32_t mask[3] = {0, 0, 0};
  int shift[3] = {0, 0, 0};
};

Channels ChannelsOf(const DDPIXELFORMAT& f) {
  Channels c;
  uint32_t masks[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
  for (int i = 0; i < 3; ++i) {
    c.mask[i] = masks[i];
    c.shift[i] = masks[i] == 0 ? 0 : __builtin_ctz(masks[i]);
  }
  return c;
}

// Widest channel in bits (the vector 16-bit path needs at most 8).
int WidestChannel(const Channels& c) {
  int widest = 0;
  for (int i = 0; i < 3; ++i)
    if (c.mask[i] != 0) widest = std::max(widest, __builtin_popcount(c.mask[i]));
  return widest;
}

// One job: the locked rectangles and what the rows need.
struct Job {
  uint8_t* dst = nullptr;
  const uint8_t* src = nullptr;
  int32_t dpitch = 0;
  int32_t spitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  PixelKind kind = Other;
  Channels dch;
  Channels sch;
  uint32_t key = 0;
  const uint8_t* mask = nullptr;  // the byte of the first source pixel
  int32_t maskPitch = 0;
  uint32_t alpha = 0;
};

using Blend = uint32_t (*)(uint32_t, uint32_t, uint32_t);

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// A 32-bit pixel blended byte by byte (the top byte too; it is not a colour).
template <Blend F>
inline uint32_t Blend32(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= F((s >> shift) & 0xFF, (d >> shift) & 0xFF, a) << shift;
  return out;
}

// A 16-bit pixel blended channel by channel; the bits outside the colour
// masks become 0.
template <Blend F>
inline uint16_t Blend16(uint32_t s, uint32_t d, uint32_t a, const Channels& sc,
                        const Channels& dc) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    uint32_t sv = (s & sc.mask[i]) >> sc.shift[i];
    uint32_t dv = (d & dc.mask[i]) >> dc.shift[i];
    out |= (F(sv, dv, a) << dc.shift[i]) & dc.mask[i];
  }
  return static_cast<uint16_t>(out);
}

inline bool KeyMatch32(uint32_t s, uint32_t key) { return (s & 0x00FFFFFFu) == key; }
inline bool KeyMatch16(uint32_t s, uint32_t key) { return s == (key & 0xFFFFu); }

// ---------------------------------------------------------------------------
// Plain rows.

void PlainConstant32(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint32_t sp = Load32(s + x * 4);
      if (keyed && KeyMatch32(sp, j.key)) continue;
      Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), j.alpha));
    }
  }
}

void PlainConstant16Other(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint16_t sp = Load16(s + x * 2);
      if (keyed && KeyMatch16(sp, j.key)) continue;
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.sch, j.dch));
    }
  }
}

// RGB565 / RGB555: pairs with P, the odd last pixel with E.
void PlainConstant16Paired(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x = 0;
    for (; x + 1 < j.width; x += 2) {
      for (int k = 0; k < 2; ++k) {
        uint16_t sp = Load16(s + (x + k) * 2);
        if (keyed && KeyMatch16(sp, j.key)) continue;
        Store16(d + (x + k) * 2,
                Blend16<BlendPaired>(sp, Load16(d + (x + k) * 2), j.alpha, j.sch, j.dch));
      }
    }
    if (x < j.width) {
      uint16_t sp = Load16(s + x * 2);
      if (!(keyed && KeyMatch16(sp, j.key)))
        Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.sch, j.dch));
    }
  }
}

// The alpha of one mask byte: the byte itself, or scaled by the constant.
inline uint32_t MaskAlpha(uint8_t m, bool scaled, uint32_t alpha) {
  return scaled ? (static_cast<uint32_t>(m) * alpha) >> 8 : m;
}

void PlainMask32(const Job& j, bool scaled) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint32_t a = MaskAlpha(m[x], scaled, j.alpha);
      if (a == 0) continue;
      uint32_t sp = Load32(s + x * 4);
      Store32(d + x * 4, a == 255 ? sp : Blend32<BlendExact>(sp, Load32(d + x * 4), a));
    }
  }
}

void PlainMask16Other(const Job& j, bool scaled) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint32_t a = MaskAlpha(m[x], scaled, j.alpha);
      if (a == 0) continue;
      uint16_t sp = Load16(s + x * 2);
      Store16(d + x * 2,
              a == 255 ? sp : Blend16<BlendExact>(sp, Load16(d + x * 2), a, j.sch, j.dch));
    }
  }
}

// RGB565 / RGB555 pairs: equal alphas skip (0), copy (255) or blend with P;
// different alphas blend each pixel with E and its own alpha (0 and 255
// too); the odd last pixel blends with E.
void PlainMask16Paired(const Job& j, bool scaled) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 1 < j.width; x += 2) {
      uint32_t a0 = MaskAlpha(m[x], scaled, j.alpha);
      uint32_t a1 = MaskAlpha(m[x + 1], scaled, j.alpha);
      if (a0 == a1) {
        if (a0 == 0) continue;
        if (a0 == 255) {
          std::memcpy(d + x * 2, s + x * 2, 4);
          continue;
        }
        for (int k = 0; k < 2; ++k)
          Store16(d + (x + k) * 2, Blend16<BlendPaired>(Load16(s + (x + k) * 2),
                                                        Load16(d + (x + k) * 2), a0, j.sch, j.dch));
      } else {
        Store16(d + x * 2, Blend16<BlendExact>(Load16(s + x * 2), Load16(d + x * 2), a0, j.sch, j.dch));
        Store16(d + (x + 1) * 2, Blend16<BlendExact>(Load16(s + (x + 1) * 2),
                                                     Load16(d + (x + 1) * 2), a1, j.sch, j.dch));
      }
    }
    if (x < j.width) {
      uint32_t a = MaskAlpha(m[x], scaled, j.alpha);
      Store16(d + x * 2, Blend16<BlendExact>(Load16(s + x * 2), Load16(d + x * 2), a, j.sch, j.dch));
    }
  }
}

// ---------------------------------------------------------------------------
// Vector rows, scalar form.

// 32 bits: pairs with S, the odd last pixel with E; keyed pixels skipped.
void VectorConstant32Scalar(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    // Pixels 0 .. 2k-1 are pairs (S); an odd width leaves the last pixel (E).
    int32_t paired = j.width & ~1;
    for (int32_t x = 0; x < paired; ++x) {
      uint32_t sp = Load32(s + x * 4);
      if (!(keyed && KeyMatch32(sp, j.key)))
        Store32(d + x * 4, Blend32<BlendSplit>(sp, Load32(d + x * 4), j.alpha));
    }
    if (paired < j.width) {
      int32_t x = paired;
      uint32_t sp = Load32(s + x * 4);
      if (!(keyed && KeyMatch32(sp, j.key)))
        Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), j.alpha));
    }
  }
}

// 16 bits: every pixel with E, on the destination's channels.
void VectorConstant16Scalar(const Job& j, bool keyed) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    for (int32_t x = 0; x < j.width; ++x) {
      uint16_t sp = Load16(s + x * 2);
      if (keyed && KeyMatch16(sp, j.key)) continue;
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.dch, j.dch));
    }
  }
}

// 32 bits: pairs of mask bytes both 0 skip, both 255 copy, else each pixel E
// with its own byte; the odd last pixel: 0 skip, 255 copy, else E.
void VectorMask32Scalar(const Job& j) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 1 < j.width; x += 2) {
      if (m[x] == 0 && m[x + 1] == 0) continue;
      if (m[x] == 255 && m[x + 1] == 255) {
        std::memcpy(d + x * 4, s + x * 4, 8);
        continue;
      }
      for (int k = 0; k < 2; ++k)
        Store32(d + (x + k) * 4,
                Blend32<BlendExact>(Load32(s + (x + k) * 4), Load32(d + (x + k) * 4), m[x + k]));
    }
    if (x < j.width) {
      if (m[x] == 0) continue;
      uint32_t sp = Load32(s + x * 4);
      Store32(d + x * 4, m[x] == 255 ? sp : Blend32<BlendExact>(sp, Load32(d + x * 4), m[x]));
    }
  }
}

// 16 bits: groups of four mask bytes all 0 skip, all 255 copy, else each
// pixel E with its own byte; the last width mod 4: 0 skip, 255 copy, else E.
void VectorMask16Scalar(const Job& j) {
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 3 < j.width; x += 4) {
      uint32_t group = Load32(m + x);
      if (group == 0) continue;
      if (group == 0xFFFFFFFFu) {
        std::memcpy(d + x * 2, s + x * 2, 8);
        continue;
      }
      for (int k = 0; k < 4; ++k)
        Store16(d + (x + k) * 2, Blend16<BlendExact>(Load16(s + (x + k) * 2),
                                                     Load16(d + (x + k) * 2), m[x + k], j.dch, j.dch));
    }
    for (; x < j.width; ++x) {
      if (m[x] == 0) continue;
      uint16_t sp = Load16(s + x * 2);
      Store16(d + x * 2, m[x] == 255 ? sp
                                     : Blend16<BlendExact>(sp, Load16(d + x * 2), m[x], j.dch, j.dch));
    }
  }
}

#if TILVARAN_SSE2
// ---------------------------------------------------------------------------
// Vector rows, SSE2 form. 32-bit pixels are widened to 16-bit lanes (two
// pixels per register); E is computed as (d * (256 - a) + s * a) >> 8 and S as
// the saturated d + (s * a >> 8) - (d * a >> 8), both exact in 16 bits.

inline __m128i ExactLanes(__m128i s, __m128i d, __m128i a, __m128i inv) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, inv), _mm_mullo_epi16(s, a)), 8);
}

inline __m128i SplitLanes(__m128i s, __m128i d, __m128i a) {
  __m128i sa = _mm_srli_epi16(_mm_mullo_epi16(s, a), 8);
  __m128i da = _mm_srli_epi16(_mm_mullo_epi16(d, a), 8);
  return _mm_subs_epu16(_mm_adds_epu16(d, sa), da);
}

inline __m128i Select(__m128i take, __m128i a, __m128i b) {  // take ? a : b
  return _mm_or_si128(_mm_and_si128(take, a), _mm_andnot_si128(take, b));
}

void VectorConstant32Sse(const Job& j, bool keyed) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi16(static_cast<short>(j.alpha));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i key = _mm_set1_epi32(static_cast<int>(j.key));
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x = 0;
    if (j.alpha == 128) {
      // S(s, d, 128) = d - floor(d / 2) + floor(s / 2), which never leaves
      // 0..255: computed on the bytes directly.
      const __m128i low7 = _mm_set1_epi8(0x7F);
      for (; x + 3 < j.width; x += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
        __m128i sHalf = _mm_and_si128(_mm_srli_epi16(sv, 1), low7);
        __m128i dHalf = _mm_and_si128(_mm_srli_epi16(dv, 1), low7);
        __m128i out = _mm_add_epi8(_mm_sub_epi8(dv, dHalf), sHalf);
        if (keyed) out = Select(_mm_cmpeq_epi32(_mm_and_si128(sv, rgb), key), dv, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), out);
      }
    }
    for (; x + 3 < j.width; x += 4) {
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      __m128i lo = SplitLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), a);
      __m128i hi = SplitLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), a);
      __m128i out = _mm_packus_epi16(lo, hi);
      if (keyed) out = Select(_mm_cmpeq_epi32(_mm_and_si128(sv, rgb), key), dv, out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), out);
    }
    for (const int32_t paired = j.width & ~1; x < paired; ++x) {
      uint32_t sp = Load32(s + x * 4);
      if (!(keyed && KeyMatch32(sp, j.key)))
        Store32(d + x * 4, Blend32<BlendSplit>(sp, Load32(d + x * 4), j.alpha));
    }
    if ((j.width & 1) == 1) {
      x = j.width - 1;
      uint32_t sp = Load32(s + x * 4);
      if (!(keyed && KeyMatch32(sp, j.key)))
        Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), j.alpha));
    }
  }
}

// Channel geometry of a 16-bit format for the SSE2 path.
struct Lanes16 {
  __m128i mask[3];   // channel mask after shifting down
  __m128i shift[3];  // shift counts
};

Lanes16 MakeLanes16(const Channels& c) {
  Lanes16 l;
  for (int i = 0; i < 3; ++i) {
    l.mask[i] = _mm_set1_epi16(static_cast<short>(c.mask[i] >> c.shift[i]));
    l.shift[i] = _mm_cvtsi32_si128(c.shift[i]);
  }
  return l;
}

// E on eight 16-bit pixels with per-lane alphas a (and 256 - a in inv).
inline __m128i Exact16(__m128i s, __m128i d, __m128i a, __m128i inv, const Lanes16& l) {
  __m128i out = _mm_setzero_si128();
  for (int i = 0; i < 3; ++i) {
    __m128i sc = _mm_and_si128(_mm_srl_epi16(s, l.shift[i]), l.mask[i]);
    __m128i dc = _mm_and_si128(_mm_srl_epi16(d, l.shift[i]), l.mask[i]);
    out = _mm_or_si128(out, _mm_sll_epi16(ExactLanes(sc, dc, a, inv), l.shift[i]));
  }
  return out;
}

// E on eight 16-bit pixels as d + ((s - d) * a >> 8): one multiply per
// channel, exact while (s - d) * a fits in 16 signed bits (channels of at
// most 7 bits).
inline __m128i Exact16Narrow(__m128i s, __m128i d, __m128i a, const Lanes16& l) {
  __m128i out = _mm_setzero_si128();
  for (int i = 0; i < 3; ++i) {
    __m128i sc = _mm_and_si128(_mm_srl_epi16(s, l.shift[i]), l.mask[i]);
    __m128i dc = _mm_and_si128(_mm_srl_epi16(d, l.shift[i]), l.mask[i]);
    __m128i blended =
        _mm_add_epi16(dc, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sc, dc), a), 8));
    out = _mm_or_si128(out, _mm_sll_epi16(blended, l.shift[i]));
  }
  return out;
}

// The same for RGB565 (red has no bits above it, blue none below) and RGB555,
// with the shifts fixed at compile time.
template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
inline __m128i Exact16Fixed(__m128i s, __m128i d, __m128i a) {
  const __m128i redMask = _mm_set1_epi16((1 << kRedBits) - 1);
  const __m128i greenMask = _mm_set1_epi16((1 << kGreenBits) - 1);
  const __m128i blueMask = _mm_set1_epi16(0x1F);
  auto blend = [&](__m128i sc, __m128i dc) {
    return _mm_add_epi16(dc, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sc, dc), a), 8));
  };
  __m128i sr = _mm_srli_epi16(s, kRedShift), dr = _mm_srli_epi16(d, kRedShift);
  if (kRedShift + kRedBits < 16) {
    sr = _mm_and_si128(sr, redMask);
    dr = _mm_and_si128(dr, redMask);
  }
  __m128i r = blend(sr, dr);
  __m128i g = blend(_mm_and_si128(_mm_srli_epi16(s, kGreenShift), greenMask),
                    _mm_and_si128(_mm_srli_epi16(d, kGreenShift), greenMask));
  __m128i b = blend(_mm_and_si128(s, blueMask), _mm_and_si128(d, blueMask));
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, kRedShift), _mm_slli_epi16(g, kGreenShift)), b);
}

inline __m128i Exact16Any(PixelKind kind, bool narrow, __m128i s, __m128i d, __m128i a,
                          __m128i inv, const Lanes16& l) {
  if (kind == Rgb565) return Exact16Fixed<11, 5, 5, 6>(s, d, a);
  if (kind == Rgb555) return Exact16Fixed<10, 5, 5, 5>(s, d, a);
  return narrow ? Exact16Narrow(s, d, a, l) : Exact16(s, d, a, inv, l);
}

void VectorConstant16Sse(const Job& j, bool keyed) {
  const Lanes16 l = MakeLanes16(j.dch);
  const bool narrow = WidestChannel(j.dch) <= 7;
  const __m128i a = _mm_set1_epi16(static_cast<short>(j.alpha));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - j.alpha));
  const __m128i key = _mm_set1_epi16(static_cast<short>(j.key & 0xFFFF));
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x = 0;
    for (; x + 7 < j.width; x += 8) {
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2));
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 2));
      __m128i out = Exact16Any(j.kind, narrow, sv, dv, a, inv, l);
      if (keyed) out = Select(_mm_cmpeq_epi16(sv, key), dv, out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), out);
    }
    for (; x < j.width; ++x) {
      uint16_t sp = Load16(s + x * 2);
      if (keyed && KeyMatch16(sp, j.key)) continue;
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.dch, j.dch));
    }
  }
}

void VectorMask32Sse(const Job& j) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 3 < j.width; x += 4) {
      uint32_t group = Load32(m + x);
      if (group == 0) continue;
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
      if (group == 0xFFFFFFFFu) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), sv);
        continue;
      }
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(group)), zero);
      __m128i m2 = _mm_unpacklo_epi16(m16, m16);  // m0 m0 m1 m1 m2 m2 m3 m3
      __m128i alo = _mm_unpacklo_epi32(m2, m2);   // m0 x4, m1 x4
      __m128i ahi = _mm_unpackhi_epi32(m2, m2);   // m2 x4, m3 x4
      __m128i lo = ExactLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), alo,
                              _mm_sub_epi16(full, alo));
      __m128i hi = ExactLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), ahi,
                              _mm_sub_epi16(full, ahi));
      __m128i out = _mm_packus_epi16(lo, hi);
      // A pair whose two bytes are both 0 or both 255 is skipped or copied.
      uint32_t pairs[2] = {group & 0xFFFFu, group >> 16};
      alignas(16) uint32_t take[4] = {0, 0, 0, 0};  // 1: destination, 2: source
      for (int p = 0; p < 2; ++p) {
        uint32_t mode = pairs[p] == 0 ? 1 : (pairs[p] == 0xFFFFu ? 2 : 0);
        take[p * 2] = take[p * 2 + 1] = mode;
      }
      if ((take[0] | take[2]) != 0) {
        __m128i modes = _mm_load_si128(reinterpret_cast<const __m128i*>(take));
        out = Select(_mm_cmpeq_epi32(modes, _mm_set1_epi32(1)), dv, out);
        out = Select(_mm_cmpeq_epi32(modes, _mm_set1_epi32(2)), sv, out);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), out);
    }
    for (; x + 1 < j.width; x += 2) {
      if (m[x] == 0 && m[x + 1] == 0) continue;
      if (m[x] == 255 && m[x + 1] == 255) {
        std::memcpy(d + x * 4, s + x * 4, 8);
        continue;
      }
      for (int k = 0; k < 2; ++k)
        Store32(d + (x + k) * 4,
                Blend32<BlendExact>(Load32(s + (x + k) * 4), Load32(d + (x + k) * 4), m[x + k]));
    }
    if (x < j.width && m[x] != 0) {
      uint32_t sp = Load32(s + x * 4);
      Store32(d + x * 4, m[x] == 255 ? sp : Blend32<BlendExact>(sp, Load32(d + x * 4), m[x]));
    }
  }
}

void VectorMask16Sse(const Job& j) {
  const Lanes16 l = MakeLanes16(j.dch);
  const bool narrow = WidestChannel(j.dch) <= 7;
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 7 < j.width; x += 8) {
      uint64_t groups;
      std::memcpy(&groups, m + x, 8);
      if (groups == 0) continue;
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2));
      if (groups == ~uint64_t{0}) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), sv);
        continue;
      }
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 2));
      __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x)), zero);
      __m128i out = Exact16Any(j.kind, narrow, sv, dv, a, _mm_sub_epi16(full, a), l);
      uint32_t g0 = static_cast<uint32_t>(groups), g1 = static_cast<uint32_t>(groups >> 32);
      if (g0 == 0 || g0 == 0xFFFFFFFFu || g1 == 0 || g1 == 0xFFFFFFFFu) {
        // A group of four all 0 or all 255 is skipped or copied whole.
        __m128i lowHalf = _mm_set_epi32(0, 0, -1, -1);
        __m128i highHalf = _mm_set_epi32(-1, -1, 0, 0);
        if (g0 == 0) out = Select(lowHalf, dv, out);
        if (g0 == 0xFFFFFFFFu) out = Select(lowHalf, sv, out);
        if (g1 == 0) out = Select(highHalf, dv, out);
        if (g1 == 0xFFFFFFFFu) out = Select(highHalf, sv, out);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), out);
    }
    for (; x + 3 < j.width; x += 4) {
      uint32_t group = Load32(m + x);
      if (group == 0) continue;
      if (group == 0xFFFFFFFFu) {
        std::memcpy(d + x * 2, s + x * 2, 8);
        continue;
      }
      for (int k = 0; k < 4; ++k)
        Store16(d + (x + k) * 2, Blend16<BlendExact>(Load16(s + (x + k) * 2),
                                                     Load16(d + (x + k) * 2), m[x + k], j.dch, j.dch));
    }
    for (; x < j.width; ++x) {
      if (m[x] == 0) continue;
      uint16_t sp = Load16(s + x * 2);
      Store16(d + x * 2, m[x] == 255 ? sp
                                     : Blend16<BlendExact>(sp, Load16(d + x * 2), m[x], j.dch, j.dch));
    }
  }
}

// The scaled mask rules (a' = floor(m x alpha / 256), at most 254, so never
// a copy) on SSE2, for a source row or for one constant source pixel (the
// colour fill through a mask). 32 bits: E with each pixel's a' on all four
// bytes; a' = 0 gives the destination unchanged, like the skip.
template <bool kConstant>
void ScaledMask32Sse(uint8_t* dst, int32_t dpitch, const uint8_t* src, int32_t spitch,
                     uint32_t color, const uint8_t* mask, int32_t maskPitch, int32_t width,
                     int32_t height, uint32_t alpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i scale = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i constant = _mm_set1_epi32(static_cast<int>(color));
  const __m128i constantLanes = _mm_unpacklo_epi8(constant, zero);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dpitch;
    const uint8_t* s = kConstant ? nullptr : src + static_cast<std::ptrdiff_t>(y) * spitch;
    const uint8_t* m = mask + static_cast<std::ptrdiff_t>(y) * maskPitch;
    int32_t x = 0;
    for (; x + 3 < width; x += 4) {
      const uint32_t group = Load32(m + x);
      if (group == 0) continue;
      __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(group)), zero);
      __m128i a16 = _mm_srli_epi16(_mm_mullo_epi16(m16, scale), 8);  // a' of pixels 0..3
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(a16, zero)) == 0xFFFF) continue;
      __m128i a2 = _mm_unpacklo_epi16(a16, a16);
      __m128i alo = _mm_unpacklo_epi32(a2, a2);
      __m128i ahi = _mm_unpackhi_epi32(a2, a2);
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      __m128i slo, shi;
      if (kConstant) {
        slo = shi = constantLanes;
      } else {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
        slo = _mm_unpacklo_epi8(sv, zero);
        shi = _mm_unpackhi_epi8(sv, zero);
      }
      __m128i lo = ExactLanes(slo, _mm_unpacklo_epi8(dv, zero), alo, _mm_sub_epi16(full, alo));
      __m128i hi = ExactLanes(shi, _mm_unpackhi_epi8(dv, zero), ahi, _mm_sub_epi16(full, ahi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), _mm_packus_epi16(lo, hi));
    }
    for (; x < width; ++x) {
      const uint32_t a = (static_cast<uint32_t>(m[x]) * alpha) >> 8;
      if (a == 0) continue;
      const uint32_t sp = kConstant ? color : Load32(s + x * 4);
      Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), a));
    }
  }
}

// RGB565 / RGB555 in pairs: a pair with equal a' blends both pixels with P
// (a' = 0: skipped), a pair with different a' blends each with E and its
// own a'. Both come from t = d x (256 - a) + s x a per channel: P adds
// 64 x (a mod 4) before the shift. Blended pixels have 0 outside the colour
// masks; skipped pairs keep the destination whole. The odd last pixel of a
// row blends with E.
template <bool kConstant, int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
void ScaledMask16Sse(uint8_t* dst, int32_t dpitch, const uint8_t* src, int32_t spitch,
                     uint32_t color, const uint8_t* mask, int32_t maskPitch, int32_t width,
                     int32_t height, uint32_t alpha, const Channels& ch) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i three = _mm_set1_epi16(3);
  const __m128i scale = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i redMask = _mm_set1_epi16((1 << kRedBits) - 1);
  const __m128i greenMask = _mm_set1_epi16((1 << kGreenBits) - 1);
  const __m128i blueMask = _mm_set1_epi16(0x1F);
  const __m128i constant = _mm_set1_epi16(static_cast<short>(color));
  auto red = [&](__m128i v) {
    __m128i r = _mm_srli_epi16(v, kRedShift);
    return kRedShift + kRedBits < 16 ? _mm_and_si128(r, redMask) : r;
  };
  auto green = [&](__m128i v) { return _mm_and_si128(_mm_srli_epi16(v, kGreenShift), greenMask); };
  auto blue = [&](__m128i v) { return _mm_and_si128(v, blueMask); };
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dpitch;
    const uint8_t* s = kConstant ? nullptr : src + static_cast<std::ptrdiff_t>(y) * spitch;
    const uint8_t* m = mask + static_cast<std::ptrdiff_t>(y) * maskPitch;
    int32_t x = 0;
    for (; x + 7 < width; x += 8) {
      uint64_t group;
      std::memcpy(&group, m + x, 8);
      if (group == 0) continue;
      __m128i m16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x)), zero);
      __m128i a = _mm_srli_epi16(_mm_mullo_epi16(m16, scale), 8);
      __m128i isZero = _mm_cmpeq_epi16(a, zero);
      if (_mm_movemask_epi8(isZero) == 0xFFFF) continue;
      __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(2, 3, 0, 1)),
                                            _MM_SHUFFLE(2, 3, 0, 1));
      __m128i equal = _mm_cmpeq_epi16(a, swapped);
      __m128i bias = _mm_and_si128(equal, _mm_slli_epi16(_mm_and_si128(a, three), 6));
      __m128i inv = _mm_sub_epi16(full, a);
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 2));
      __m128i sv = kConstant ? constant : _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2));
      auto blend = [&](__m128i sc, __m128i dc) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, inv), _mm_mullo_epi16(sc, a)), bias), 8);
      };
      __m128i out = _mm_or_si128(
          _mm_or_si128(_mm_slli_epi16(blend(red(sv), red(dv)), kRedShift),
                       _mm_slli_epi16(blend(green(sv), green(dv)), kGreenShift)),
          blend(blue(sv), blue(dv)));
      out = Select(_mm_and_si128(equal, isZero), dv, out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), out);
    }
    for (; x + 1 < width; x += 2) {
      const uint32_t a0 = (static_cast<uint32_t>(m[x]) * alpha) >> 8;
      const uint32_t a1 = (static_cast<uint32_t>(m[x + 1]) * alpha) >> 8;
      const uint32_t s0 = kConstant ? color : Load16(s + x * 2);
      const uint32_t s1 = kConstant ? color : Load16(s + (x + 1) * 2);
      if (a0 == a1) {
        if (a0 == 0) continue;
        Store16(d + x * 2, Blend16<BlendPaired>(s0, Load16(d + x * 2), a0, ch, ch));
        Store16(d + (x + 1) * 2, Blend16<BlendPaired>(s1, Load16(d + (x + 1) * 2), a0, ch, ch));
      } else {
        Store16(d + x * 2, Blend16<BlendExact>(s0, Load16(d + x * 2), a0, ch, ch));
        Store16(d + (x + 1) * 2, Blend16<BlendExact>(s1, Load16(d + (x + 1) * 2), a1, ch, ch));
      }
    }
    if (x < width) {
      const uint32_t a = (static_cast<uint32_t>(m[x]) * alpha) >> 8;
      const uint32_t sp = kConstant ? color : Load16(s + x * 2);
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), a, ch, ch));
    }
  }
}

// Runs the scaled mask rules on SSE2 where they have a form (32 bits,
// RGB565, RGB555); false leaves the rows to the caller's scalar loop.
template <bool kConstant>
bool ScaledMaskSse(PixelKind kind, uint8_t* dst, int32_t dpitch, const uint8_t* src,
                   int32_t spitch, uint32_t color, const uint8_t* mask, int32_t maskPitch,
                   int32_t width, int32_t height, uint32_t alpha, const Channels& ch) {
  if (g_vectorScalar) return false;
  switch (kind) {
    case Bits32:
      ScaledMask32Sse<kConstant>(dst, dpitch, src, spitch, color, mask, maskPitch, width, height,
                                 alpha);
      return true;
    case Rgb565:
      ScaledMask16Sse<kConstant, 11, 5, 5, 6>(dst, dpitch, src, spitch, color, mask, maskPitch,
                                              width, height, alpha, ch);
      return true;
    case Rgb555:
      ScaledMask16Sse<kConstant, 10, 5, 5, 5>(dst, dpitch, src, spitch, color, mask, maskPitch,
                                              width, height, alpha, ch);
      return true;
    default:
      return false;
  }
}

// The plain 32-bit constant blit is E on every pixel, which the SSE2 lanes
// compute exactly as well.
void PlainConstant32Sse(const Job& j, bool keyed) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi16(static_cast<short>(j.alpha));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - j.alpha));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i key = _mm_set1_epi32(static_cast<int>(j.key));
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x = 0;
    for (; x + 3 < j.width; x += 4) {
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      __m128i lo = ExactLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), a, inv);
      __m128i hi = ExactLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), a, inv);
      __m128i out = _mm_packus_epi16(lo, hi);
      if (keyed) out = Select(_mm_cmpeq_epi32(_mm_and_si128(sv, rgb), key), dv, out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), out);
    }
    for (; x < j.width; ++x) {
      uint32_t sp = Load32(s + x * 4);
      if (keyed && KeyMatch32(sp, j.key)) continue;
      Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), j.alpha));
    }
  }
}
#endif

// ---------------------------------------------------------------------------
// The common frame.

#if !TILVARAN_SSE2
// Without SSE2 every row runs in its scalar form.
void VectorConstant32Sse(const Job& j, bool keyed) { VectorConstant32Scalar(j, keyed); }
void VectorConstant16Sse(const Job& j, bool keyed) { VectorConstant16Scalar(j, keyed); }
void VectorMask32Sse(const Job& j) { VectorMask32Scalar(j); }
void VectorMask16Sse(const Job& j) { VectorMask16Scalar(j); }
void PlainConstant32Sse(const Job& j, bool keyed) { PlainConstant32(j, keyed); }
#endif

// The SSE2 rows need 16-bit channels of at most 8 bits.
bool UseSse(const Job& j) {
  return TILVARAN_SSE2 && !g_vectorScalar && (j.kind == Bits32 || WidestChannel(j.dch) <= 8);
}

enum class Op { Constant, ConstantKeyed, Mask, MaskScaled };

// Runs the rows of one locked job with the rules of its operation and variant.
void RunRows(Op op, bool vector, const Job& j) {
  const bool wide = j.kind == Bits32;
  const bool paired = j.kind == Rgb565 || j.kind == Rgb555;
  const bool keyed = op == Op::ConstantKeyed;
  const bool sse = UseSse(j);
  switch (op) {
    case Op::Constant:
    case Op::ConstantKeyed:
      if (vector && wide) (sse ? VectorConstant32Sse : VectorConstant32Scalar)(j, keyed);
      else if (vector) (sse ? VectorConstant16Sse : VectorConstant16Scalar)(j, keyed);
      else if (wide) (sse ? PlainConstant32Sse : PlainConstant32)(j, keyed);
      else if (paired) PlainConstant16Paired(j, keyed);
      else PlainConstant16Other(j, keyed);
      return;
    case Op::Mask:
      if (vector) {
        if (wide) (sse ? VectorMask32Sse : VectorMask32Scalar)(j);
        else (sse ? VectorMask16Sse : VectorMask16Scalar)(j);
        return;
      }
      [[fallthrough]];
    case Op::MaskScaled: {
      const bool scaled = op == Op::MaskScaled;
#if TILVARAN_SSE2
      if (scaled && ScaledMaskSse<false>(j.kind, j.dst, j.dpitch, j.src, j.spitch, 0, j.mask,
                                         j.maskPitch, j.width, j.height, j.alpha, j.dch))
        return;
#endif
      if (wide) PlainMask32(j, scaled);
      else if (paired) PlainMask16Paired(j, scaled);
      else PlainMask16Other(j, scaled);
      return;
    }
  }
}

HRESULT RunBlit(Op op, bool vector, Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                int32_t height, Bitmap& dest, int32_t dx, int32_t dy, const Mask* mask,
                uint8_t alpha) {
  IDirectDrawSurface7* dsurf = dest.GetDirectDrawSurface();
  IDirectDrawSurface7* ssurf = source.GetDirectDrawSurface();
  if (dsurf == nullptr || ssurf == nullptr) return E_FAIL;
  if (width <= 0 || height <= 0) return 0;
  const SurfaceDescription& dd = dest.GetDescription();
  const SurfaceDescription& sd = source.GetDescription();
  if (ClipBlit(dx, dy, width, height, sx, sy, static_cast<int32_t>(dd.width),
               static_cast<int32_t>(dd.height)))
    return 0;
  if (ClipBlitSource(sx, sy, width, height, dx, dy, static_cast<int32_t>(sd.width),
                     static_cast<int32_t>(sd.height)))
    return 0;
  bool masked = op == Op::Mask || op == Op::MaskScaled;
  if (masked) {
    const SurfaceDescription& md = mask->GetDescription();
    if (mask->GetBytes() == nullptr || static_cast<int64_t>(sx) + width > md.width ||
        static_cast<int64_t>(sy) + height > md.height)
      return E_FAIL;
  }
  if (sd.pixelFormat.kind != dd.pixelFormat.kind) return DDERR_INVALIDPIXELFORMAT;

  RECT drect{dx, dy, dx + width, dy + height};
  RECT srect{sx, sy, sx + width, sy + height};
  DDSURFACEDESC2 dlock, slock;
  dlock.dwSize = slock.dwSize = kDdSurfaceDescSize;
  HRESULT hr = dsurf->Lock(&drect, &dlock, DDLOCK_WAIT, nullptr);
  if (hr != DD_OK) return hr;
  hr = ssurf->Lock(&srect, &slock, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
  if (hr != DD_OK) {
    dsurf->Unlock(&drect);
    return hr;
  }

  HRESULT result = 0;
  PixelKind kind = dd.pixelFormat.kind;
  if (kind == Bits24 || kind == Other) {
    result = -1;
  } else {
    Job j;
    j.dst = static_cast<uint8_t*>(dlock.lpSurface);
    j.src = static_cast<const uint8_t*>(slock.lpSurface);
    j.dpitch = dlock.lPitch;
    j.spitch = slock.lPitch;
    j.width = width;
    j.height = height;
    j.kind = kind;
    j.dch = ChannelsOf(dlock.ddpfPixelFormat);
    j.sch = ChannelsOf(slock.ddpfPixelFormat);
    j.key = sd.colorKeyPixel;
    j.alpha = alpha;
    if (masked) {
      j.maskPitch = static_cast<int32_t>(mask->GetDescription().width);
      j.mask = mask->GetBytes() + static_cast<std::ptrdiff_t>(sy) * j.maskPitch + sx;
    }
    RunRows(op, vector, j);
  }
  dsurf->Unlock(&drect);
  ssurf->Unlock(&srect);
  return result;
}

}  // namespace

bool FillColorThroughMaskRows(PixelKind kind, const DDPIXELFORMAT& format, uint8_t* dst,
                              int32_t dpitch, const uint8_t* mask, int32_t maskPitch,
                              int32_t width, int32_t height, uint32_t color, uint8_t alpha) {
#if TILVARAN_SSE2
  return ScaledMaskSse<true>(kind, dst, dpitch, nullptr, 0, color, mask, maskPitch, width, height,
                             alpha, ChannelsOf(format));
#else
  (void)kind, (void)format, (void)dst, (void)dpitch, (void)mask, (void)maskPitch, (void)width,
      (void)height, (void)color, (void)alpha;
  return false;
#endif
}

void SetVectorBlittersUseScalar(bool scalar) { g_vectorScalar = scalar; }
bool GetVectorBlittersUseScalar() { return g_vectorScalar; }

HRESULT BlitConstantAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                          Bitmap& dest, int32_t dx, int32_t dy, uint8_t alpha) {
  return RunBlit(Op::Constant, false, source, sx, sy, width, height, dest, dx, dy, nullptr, alpha);
}

HRESULT BlitConstantAlphaKeyed(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                               int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                               uint8_t alpha) {
  return RunBlit(Op::ConstantKeyed, false, source, sx, sy, width, height, dest, dx, dy, nullptr,
                 alpha);
}

HRESULT BlitMaskAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                      Bitmap& dest, int32_t dx, int32_t dy, const Mask& mask) {
  return RunBlit(Op::Mask, false, source, sx, sy, width, height, dest, dx, dy, &mask, 0);
}

HRESULT BlitMaskConstantAlpha(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                              int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                              const Mask& mask, uint8_t alpha) {
  return RunBlit(Op::MaskScaled, false, source, sx, sy, width, height, dest, dx, dy, &mask,
                 alpha);
}

HRESULT BlitConstantAlphaVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                                int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                                uint8_t alpha) {
  return RunBlit(Op::Constant, true, source, sx, sy, width, height, dest, dx, dy, nullptr, alpha);
}

HRESULT BlitConstantAlphaKeyedVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                                     int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                                     uint8_t alpha) {
  return RunBlit(Op::ConstantKeyed, true, source, sx, sy, width, height, dest, dx, dy, nullptr,
                 alpha);
}

HRESULT BlitMaskAlphaVector(Bitmap& source, int32_t sx, int32_t sy, int32_t width,
                            int32_t height, Bitmap& dest, int32_t dx, int32_t dy,
                            const Mask& mask) {
  return RunBlit(Op::Mask, true, source, sx, sy, width, height, dest, dx, dy, &mask, 0);
}
