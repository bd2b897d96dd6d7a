// The SSE2 forms of the blitters' vector rows, of the plain 32-bit constant
// blit and of the scaled mask rules. 32-bit pixels are widened to 16-bit lanes
// (two pixels per register); E is computed as (d * (256 - a) + s * a) >> 8 and
// S as the saturated d + (s * a >> 8) - (d * a >> 8), both exact in 16 bits.
// Each keeps the arithmetic of its scalar form in Blitters.cpp, which the
// tests hold to the same expected pixels. The vector constant-alpha rows and
// the 32-bit mask rows take 32-byte lanes where the processor has them
// (AVX2, asked at start-up): eight 32-bit or sixteen 16-bit pixels a step.
#include <cstddef>

#include "engine/display/BlitDispatch.h"
#include "engine/display/BlittersInternal.h"
#include "engine/display/Sse2.h"

#if TILVARAN_SSE2

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TILVARAN_BLEND_AVX2 1
#else
#define TILVARAN_BLEND_AVX2 0
#endif

using namespace platform;

namespace blitters_detail {
namespace {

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

// E on the four bytes of a 32-bit pixel, two bytes a multiply: each
// 16-bit half of a word holds d x (256 - a) + s x a, at most 65280, so the
// halves never carry into one another.
inline uint32_t ExactPixel32(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t rb = (((d & 0x00FF00FFu) * (256 - a) + (s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu;
  const uint32_t ag = (((d >> 8) & 0x00FF00FFu) * (256 - a) + ((s >> 8) & 0x00FF00FFu) * a) & 0xFF00FF00u;
  return rb | ag;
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
      Store32(d + x * 4, ExactPixel32(sp, Load32(d + x * 4), a));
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
                     int32_t height, uint32_t alpha) {
  const __m128i zero = _mm_setzero_si128();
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
  auto pixel = BlendPixel16<kRedShift, kGreenShift, kRedBits, kGreenBits>;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dpitch;
    const uint8_t* s = kConstant ? nullptr : src + static_cast<std::ptrdiff_t>(y) * spitch;
    const uint8_t* m = mask + static_cast<std::ptrdiff_t>(y) * maskPitch;
    // Eight pixels from x, or four (the 64-bit halves of the registers).
    auto step = [&](int32_t x, bool four) {
      uint64_t group = 0;
      std::memcpy(&group, m + x, four ? 4 : 8);
      if (group == 0) return;
      __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(group)), zero);
      __m128i a = _mm_srli_epi16(_mm_mullo_epi16(m16, scale), 8);
      __m128i isZero = _mm_cmpeq_epi16(a, zero);
      if (_mm_movemask_epi8(isZero) == 0xFFFF) return;
      __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(2, 3, 0, 1)),
                                            _MM_SHUFFLE(2, 3, 0, 1));
      __m128i equal = _mm_cmpeq_epi16(a, swapped);
      __m128i bias = _mm_and_si128(equal, _mm_slli_epi16(_mm_and_si128(a, three), 6));
      auto load = [&](const uint8_t* p) {
        return four ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))
                    : _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      };
      __m128i dv = load(d + x * 2);
      __m128i sv = kConstant ? constant : load(s + x * 2);
      // (d x (256 - a) + s x a + bias) >> 8 = d + ((s - d) x a + bias) >> 8,
      // the shift rounding down; (s - d) x a + bias fits in 16 signed bits.
      auto blend = [&](__m128i sc, __m128i dc) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(sc, dc), a), bias);
        return _mm_add_epi16(dc, _mm_srai_epi16(t, 8));
      };
      __m128i out = _mm_or_si128(
          _mm_or_si128(_mm_slli_epi16(blend(red(sv), red(dv)), kRedShift),
                       _mm_slli_epi16(blend(green(sv), green(dv)), kGreenShift)),
          blend(blue(sv), blue(dv)));
      out = Select(_mm_and_si128(equal, isZero), dv, out);
      if (four) _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x * 2), out);
      else _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), out);
    };
    int32_t x = 0;
    for (; x + 7 < width; x += 8) step(x, false);
    if (x + 3 < width) {
      step(x, true);
      x += 4;
    }
    for (; x + 1 < width; x += 2) {
      const uint32_t a0 = (static_cast<uint32_t>(m[x]) * alpha) >> 8;
      const uint32_t a1 = (static_cast<uint32_t>(m[x + 1]) * alpha) >> 8;
      const uint32_t s0 = kConstant ? color : Load16(s + x * 2);
      const uint32_t s1 = kConstant ? color : Load16(s + (x + 1) * 2);
      if (a0 == a1 && a0 == 0) continue;
      // A pair with equal a' blends with P, else each pixel with E.
      const uint32_t bias = a0 == a1 ? 64 * (a0 & 3) : 0;
      Store16(d + x * 2, pixel(s0, Load16(d + x * 2), a0, bias));
      Store16(d + (x + 1) * 2, pixel(s1, Load16(d + (x + 1) * 2), a1, bias));
    }
    if (x < width) {
      const uint32_t a = (static_cast<uint32_t>(m[x]) * alpha) >> 8;
      const uint32_t sp = kConstant ? color : Load16(s + x * 2);
      Store16(d + x * 2, pixel(sp, Load16(d + x * 2), a, 0));
    }
  }
}

}  // namespace

#if TILVARAN_BLEND_AVX2
namespace {
bool HasAvx2() {
  __builtin_cpu_init();  // set up here: this runs before main
  return __builtin_cpu_supports("avx2") != 0;
}
const bool g_avx2 = HasAvx2();
}  // namespace

bool UseWideLanes() { return g_avx2 && g_wideLanes; }

namespace {

// The 32-bit constant-alpha rows eight pixels a step where the processor
// has 32-byte lanes, with the arithmetic of the 16-byte steps: at 128 on the
// bytes, otherwise S on words; returns how many pixels it did (a multiple
// of 8).
__attribute__((target("avx2"))) inline int32_t Constant32Avx2(uint8_t* d, const uint8_t* s,
                                                              int32_t width, bool keyed,
                                                              uint32_t keyPixel, uint32_t alpha) {
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i key = _mm256_set1_epi32(static_cast<int>(keyPixel));
  const __m256i low7 = _mm256_set1_epi8(0x7F);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a = _mm256_set1_epi16(static_cast<short>(alpha));
  auto split = [&](__m256i sw, __m256i dw) __attribute__((target("avx2"))) {
    const __m256i sa = _mm256_srli_epi16(_mm256_mullo_epi16(sw, a), 8);
    const __m256i da = _mm256_srli_epi16(_mm256_mullo_epi16(dw, a), 8);
    return _mm256_subs_epu16(_mm256_adds_epu16(dw, sa), da);
  };
  int32_t x = 0;
  for (; x + 7 < width; x += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x * 4));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x * 4));
    __m256i out;
    if (alpha == 128) {
      const __m256i sHalf = _mm256_and_si256(_mm256_srli_epi16(sv, 1), low7);
      const __m256i dHalf = _mm256_and_si256(_mm256_srli_epi16(dv, 1), low7);
      out = _mm256_add_epi8(_mm256_sub_epi8(dv, dHalf), sHalf);
    } else {
      out = _mm256_packus_epi16(split(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero)),
                                split(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero)));
    }
    if (keyed) out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(_mm256_and_si256(sv, rgb), key));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x * 4), out);
  }
  return x;
}

// The RGB565 and RGB555 constant-alpha rows sixteen pixels a step, E as in
// Exact16Fixed, and a last step of eight; returns how many pixels it did (a
// multiple of 8).
template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
__attribute__((target("avx2"))) inline int32_t Constant16Avx2(uint8_t* d, const uint8_t* s,
                                                              int32_t width, bool keyed,
                                                              uint32_t keyPixel, uint32_t alpha) {
  const __m256i a = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i key = _mm256_set1_epi16(static_cast<short>(keyPixel & 0xFFFF));
  int32_t x = 0;
  for (; x + 15 < width; x += 16) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x * 2));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x * 2));
    __m256i out = Exact16Avx2<kRedShift, kGreenShift, kRedBits, kGreenBits>(sv, dv, a);
    if (keyed) out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi16(sv, key));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x * 2), out);
  }
  if (x + 7 < width) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 2));
    __m128i out =
        Exact16Fixed<kRedShift, kGreenShift, kRedBits, kGreenBits>(sv, dv, _mm256_castsi256_si128(a));
    if (keyed) out = Select(_mm_cmpeq_epi16(sv, _mm256_castsi256_si128(key)), dv, out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), out);
    x += 8;
  }
  return x;
}
}  // namespace
#else
bool UseWideLanes() { return false; }
#endif

namespace {

// One row of the 32-bit constant blit from x on, four pixels a step, then
// pairs with S and the odd last pixel with E.
inline void Constant32RowSse(uint8_t* d, const uint8_t* s, int32_t x, int32_t width, bool keyed,
                             uint32_t keyPixel, uint32_t alpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i key = _mm_set1_epi32(static_cast<int>(keyPixel));
  if (alpha == 128) {
    // S(s, d, 128) = d - floor(d / 2) + floor(s / 2), which never leaves
    // 0..255: computed on the bytes directly.
    const __m128i low7 = _mm_set1_epi8(0x7F);
    for (; x + 3 < width; x += 4) {
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      __m128i sHalf = _mm_and_si128(_mm_srli_epi16(sv, 1), low7);
      __m128i dHalf = _mm_and_si128(_mm_srli_epi16(dv, 1), low7);
      __m128i out = _mm_add_epi8(_mm_sub_epi8(dv, dHalf), sHalf);
      if (keyed) out = Select(_mm_cmpeq_epi32(_mm_and_si128(sv, rgb), key), dv, out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), out);
    }
  }
  for (; x + 3 < width; x += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
    __m128i lo = SplitLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), a);
    __m128i hi = SplitLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), a);
    __m128i out = _mm_packus_epi16(lo, hi);
    if (keyed) out = Select(_mm_cmpeq_epi32(_mm_and_si128(sv, rgb), key), dv, out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), out);
  }
  for (const int32_t paired = width & ~1; x < paired; ++x) {
    uint32_t sp = Load32(s + x * 4);
    if (!(keyed && KeyMatch32(sp, keyPixel)))
      Store32(d + x * 4, Blend32<BlendSplit>(sp, Load32(d + x * 4), alpha));
  }
  if ((width & 1) == 1) {
    x = width - 1;
    uint32_t sp = Load32(s + x * 4);
    if (!(keyed && KeyMatch32(sp, keyPixel)))
      Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), alpha));
  }
}

#if TILVARAN_BLEND_AVX2
// The constant blits' rows with their 32-byte steps first, each whole blit
// in one call.
__attribute__((target("avx2"))) void VectorConstant32Avx2(const Job& j, bool keyed) {
  const int32_t width = j.width;  // held apart from the job, which the stores could alias
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    Constant32RowSse(d, s, Constant32Avx2(d, s, width, keyed, j.key, j.alpha), width, keyed, j.key, j.alpha);
  }
}

template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
__attribute__((target("avx2"))) void VectorConstant16Avx2(const Job& j, bool keyed) {
  const int32_t width = j.width;  // held apart from the job, which the stores could alias
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x =
        Constant16Avx2<kRedShift, kGreenShift, kRedBits, kGreenBits>(d, s, width, keyed, j.key, j.alpha);
    for (; x < width; ++x) {
      uint16_t sp = Load16(s + x * 2);
      if (keyed && KeyMatch16(sp, j.key)) continue;
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.dch, j.dch));
    }
  }
}
#endif

}  // namespace

void VectorConstant32Sse(const Job& j, bool keyed) {
#if TILVARAN_BLEND_AVX2
  if (UseWideLanes()) {
    VectorConstant32Avx2(j, keyed);
    return;
  }
#endif
  const int32_t width = j.width;  // held apart from the job, which the stores could alias
  for (int32_t y = 0; y < j.height; ++y)
    Constant32RowSse(j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch,
                     j.src + static_cast<std::ptrdiff_t>(y) * j.spitch, 0, width, keyed, j.key, j.alpha);
}

void VectorConstant16Sse(const Job& j, bool keyed) {
#if TILVARAN_BLEND_AVX2
  if (UseWideLanes() && j.kind == Rgb565) {
    VectorConstant16Avx2<11, 5, 5, 6>(j, keyed);
    return;
  }
  if (UseWideLanes() && j.kind == Rgb555) {
    VectorConstant16Avx2<10, 5, 5, 5>(j, keyed);
    return;
  }
#endif
  const int32_t width = j.width;  // held apart from the job, which the stores could alias
  const Lanes16 l = MakeLanes16(j.dch);
  const bool narrow = WidestChannel(j.dch) <= 7;
  const __m128i a = _mm_set1_epi16(static_cast<short>(j.alpha));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - j.alpha));
  const __m128i key = _mm_set1_epi16(static_cast<short>(j.key & 0xFFFF));
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x = 0;
    for (; x + 7 < width; x += 8) {
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2));
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 2));
      __m128i out = Exact16Any(j.kind, narrow, sv, dv, a, inv, l);
      if (keyed) out = Select(_mm_cmpeq_epi16(sv, key), dv, out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), out);
    }
    for (; x < width; ++x) {
      uint16_t sp = Load16(s + x * 2);
      if (keyed && KeyMatch16(sp, j.key)) continue;
      Store16(d + x * 2, Blend16<BlendExact>(sp, Load16(d + x * 2), j.alpha, j.dch, j.dch));
    }
  }
}

// Four 32-bit pixels of a group of mask bytes that are neither all 0 nor all
// 255: each blended with E and its own byte (a byte 0 gives the destination
// back), then the pairs whose two bytes are 255 copied. `full` has bit k set
// for a byte 255 at pixel k.
inline __m128i MixedGroup32(__m128i sv, __m128i dv, uint32_t group, int full) {
  alignas(16) static const int32_t kPairCopies[4][4] = {
      {0, 0, 0, 0}, {-1, -1, 0, 0}, {0, 0, -1, -1}, {-1, -1, -1, -1}};
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(group)), zero);
  __m128i m2 = _mm_unpacklo_epi16(m16, m16);  // m0 m0 m1 m1 m2 m2 m3 m3
  __m128i alo = _mm_unpacklo_epi32(m2, m2);   // m0 x4, m1 x4
  __m128i ahi = _mm_unpackhi_epi32(m2, m2);   // m2 x4, m3 x4
  __m128i lo = ExactLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), alo,
                          _mm_sub_epi16(whole, alo));
  __m128i hi = ExactLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), ahi,
                          _mm_sub_epi16(whole, ahi));
  __m128i out = _mm_packus_epi16(lo, hi);
  const int pairs = ((full & 3) == 3 ? 1 : 0) | ((full & 12) == 12 ? 2 : 0);
  if (pairs != 0)
    out = Select(_mm_load_si128(reinterpret_cast<const __m128i*>(kPairCopies[pairs])), sv, out);
  return out;
}

// One mask row's pixels from x on: sixteen mask bytes at a time, all 0 skip
// sixteen pixels and all 255 copy them (which the groups of four would do
// one by one); otherwise each group of four by itself.
void Mask32RowSse(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t x, int32_t width) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto store = [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  for (; x + 15 < width; x += 16) {
    const __m128i mv = load(m + x);
    const int none = _mm_movemask_epi8(_mm_cmpeq_epi8(mv, zero));
    if (none == 0xFFFF) continue;
    const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(mv, ones));
    if (full == 0xFFFF) {
      for (int k = 0; k < 64; k += 16) store(d + x * 4 + k, load(s + x * 4 + k));
      continue;
    }
    for (int g = 0; g < 4; ++g) {
      const int groupNone = (none >> (4 * g)) & 15, groupFull = (full >> (4 * g)) & 15;
      if (groupNone == 15) continue;
      uint8_t* const dg = d + (x + 4 * g) * 4;
      const __m128i sv = load(s + (x + 4 * g) * 4);
      if (groupFull == 15) {
        store(dg, sv);
        continue;
      }
      store(dg, MixedGroup32(sv, load(dg), Load32(m + x + 4 * g), groupFull));
    }
  }
  for (; x + 3 < width; x += 4) {
    const uint32_t group = Load32(m + x);
    if (group == 0) continue;
    const __m128i sv = load(s + x * 4);
    if (group == 0xFFFFFFFFu) {
      store(d + x * 4, sv);
      continue;
    }
    int full = 0;
    for (int k = 0; k < 4; ++k) full |= m[x + k] == 255 ? 1 << k : 0;
    store(d + x * 4, MixedGroup32(sv, load(d + x * 4), group, full));
  }
  for (; x + 1 < width; x += 2) {
    if (m[x] == 0 && m[x + 1] == 0) continue;
    if (m[x] == 255 && m[x + 1] == 255) {
      std::memcpy(d + x * 4, s + x * 4, 8);
      continue;
    }
    for (int k = 0; k < 2; ++k)
      Store32(d + (x + k) * 4,
              Blend32<BlendExact>(Load32(s + (x + k) * 4), Load32(d + (x + k) * 4), m[x + k]));
  }
  if (x < width && m[x] != 0) {
    uint32_t sp = Load32(s + x * 4);
    Store32(d + x * 4, m[x] == 255 ? sp : Blend32<BlendExact>(sp, Load32(d + x * 4), m[x]));
  }
}


// Where the processor has 32-byte lanes, by the mask's runs when it has
// them (BlittersMaskRuns.cpp), else eight pixels at a time up to the last
// whole eight, the rest as in 16 bytes.
void VectorMask32Sse(const Job& j) {
  const int32_t width = j.width;  // held apart from the job, which the stores could alias
#if TILVARAN_BLEND_AVX2
  if (UseWideLanes()) {
    if (!VectorMaskRunsAvx2(j)) VectorMask32Avx2(j);
    return;
  }
#endif
  for (int32_t y = 0; y < j.height; ++y)
    Mask32RowSse(j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch,
                 j.src + static_cast<std::ptrdiff_t>(y) * j.spitch,
                 j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch, 0, width);
}

void VectorMask16Sse(const Job& j) {
  if (UseWideLanes() && (j.kind == Rgb565 || j.kind == Rgb555) && VectorMaskRunsAvx2(j)) return;
  const int32_t width = j.width;  // held apart from the job, which the stores could alias
  const Lanes16 l = MakeLanes16(j.dch);
  const bool narrow = WidestChannel(j.dch) <= 7;
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i ones = _mm_set1_epi8(-1);
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    // Eight pixels from x: two groups of four.
    auto eight = [&](int32_t x) {
      uint64_t groups;
      std::memcpy(&groups, m + x, 8);
      if (groups == 0) return;
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2));
      if (groups == ~uint64_t{0}) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), sv);
        return;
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
    };
    // Sixteen mask bytes at a time: all 0 skip sixteen pixels and all 255
    // copy them; otherwise eight by eight.
    for (; x + 15 < width; x += 16) {
      const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(mv, zero)) == 0xFFFF) continue;
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(mv, ones)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2 + 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 2 + 16)));
        continue;
      }
      eight(x);
      eight(x + 8);
    }
    for (; x + 7 < width; x += 8) eight(x);
    for (; x + 3 < width; x += 4) {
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
    for (; x < width; ++x) {
      if (m[x] == 0) continue;
      uint16_t sp = Load16(s + x * 2);
      Store16(d + x * 2, m[x] == 255 ? sp
                                     : Blend16<BlendExact>(sp, Load16(d + x * 2), m[x], j.dch, j.dch));
    }
  }
}

template <bool kConstant>
bool ScaledMaskSse(PixelKind kind, uint8_t* dst, int32_t dpitch, const uint8_t* src,
                   int32_t spitch, uint32_t color, const uint8_t* mask, int32_t maskPitch,
                   int32_t width, int32_t height, uint32_t alpha) {
  if (g_vectorScalar) return false;
  switch (kind) {
    case Bits32:
      ScaledMask32Sse<kConstant>(dst, dpitch, src, spitch, color, mask, maskPitch, width, height,
                                 alpha);
      return true;
    case Rgb565:
      ScaledMask16Sse<kConstant, 11, 5, 5, 6>(dst, dpitch, src, spitch, color, mask, maskPitch,
                                              width, height, alpha);
      return true;
    case Rgb555:
      ScaledMask16Sse<kConstant, 10, 5, 5, 5>(dst, dpitch, src, spitch, color, mask, maskPitch,
                                              width, height, alpha);
      return true;
    default:
      return false;
  }
}

template bool ScaledMaskSse<false>(PixelKind, uint8_t*, int32_t, const uint8_t*, int32_t,
                                   uint32_t, const uint8_t*, int32_t, int32_t, int32_t,
                                   uint32_t);
template bool ScaledMaskSse<true>(PixelKind, uint8_t*, int32_t, const uint8_t*, int32_t,
                                  uint32_t, const uint8_t*, int32_t, int32_t, int32_t,
                                  uint32_t);

void PlainConstant32Sse(const Job& j, bool keyed) {
  const int32_t width = j.width;  // held apart from the job, which the stores could alias
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi16(static_cast<short>(j.alpha));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - j.alpha));
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i key = _mm_set1_epi32(static_cast<int>(j.key));
  for (int32_t y = 0; y < j.height; ++y) {
    uint8_t* d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    int32_t x = 0;
    for (; x + 3 < width; x += 4) {
      __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
      __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
      __m128i lo = ExactLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), a, inv);
      __m128i hi = ExactLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), a, inv);
      __m128i out = _mm_packus_epi16(lo, hi);
      if (keyed) out = Select(_mm_cmpeq_epi32(_mm_and_si128(sv, rgb), key), dv, out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), out);
    }
    for (; x < width; ++x) {
      uint32_t sp = Load32(s + x * 4);
      if (keyed && KeyMatch32(sp, j.key)) continue;
      Store32(d + x * 4, Blend32<BlendExact>(sp, Load32(d + x * 4), j.alpha));
    }
  }
}

}  // namespace blitters_detail

#endif
