// Internals shared by the blitters' scalar rules (Blitters.cpp) and their
// SSE2 forms (BlittersSse2.cpp): the job a blit hands to its rows, the pixel
// loads, stores and blends, and the SSE2 rows' entry points. Private to
// engine/display/.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/display/Blitters.h"
#include "engine/display/Sse2.h"

#if TILVARAN_SSE2
#include <immintrin.h>
#endif

namespace blitters_detail {

// The vector variants run in their scalar forms (SetVectorBlittersUseScalar).
extern bool g_vectorScalar;
// The SSE2 forms use 32-byte lanes where the processor has them
// (SetVectorBlittersUseWideLanes).
extern bool g_wideLanes;

// Colour channels of a 16-bit format: mask and position of red, green, blue.
struct Channels {
  uint32_t mask[3] = {0, 0, 0};
  int shift[3] = {0, 0, 0};
};

// Widest channel in bits (the vector 16-bit path needs at most 8).
inline int WidestChannel(const Channels& c) {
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
  const Mask* maskSurface = nullptr;  // the mask itself, for its runs
  int32_t sx = 0, sy = 0;             // the source rectangle's first pixel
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

// E (bias 0) or P (bias 64 x (a mod 4)) on the channels of an RGB565 or
// RGB555 pixel, with the shifts fixed; 0 outside the colour masks.
template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
inline uint16_t BlendPixel16(uint32_t s, uint32_t d, uint32_t a, uint32_t bias) {
  auto channel = [&](int shift, uint32_t mask) {
    const uint32_t sc = (s >> shift) & mask, dc = (d >> shift) & mask;
    return ((dc * (256 - a) + sc * a + bias) >> 8) << shift;
  };
  return static_cast<uint16_t>(channel(kRedShift, (1u << kRedBits) - 1) |
                               channel(kGreenShift, (1u << kGreenBits) - 1) | channel(0, 0x1F));
}

inline bool KeyMatch32(uint32_t s, uint32_t key) { return (s & 0x00FFFFFFu) == key; }
inline bool KeyMatch16(uint32_t s, uint32_t key) { return s == (key & 0xFFFFu); }

// The vector rows in their SSE2 form (BlittersSse2.cpp); without SSE2 each
// runs its scalar form.
void VectorConstant32Sse(const Job& j, bool keyed);
void VectorConstant16Sse(const Job& j, bool keyed);
void VectorMask32Sse(const Job& j);
void VectorMask16Sse(const Job& j);
// Whether the SSE2 forms take 32-byte lanes now: the processor has them
// (AVX2) and SetVectorBlittersUseWideLanes leaves them on.
bool UseWideLanes();
// The vector mask rows of 32-bit, RGB565 and RGB555 pixels drawn from the
// runs of the job's mask in 32-byte lanes (BlittersMaskRuns.cpp), only where
// UseWideLanes(); false, having drawn nothing, while the mask has no runs
// for the job's phase (engine/display/MaskRuns.h).
bool VectorMaskRunsAvx2(const Job& j);
// The 32-bit mask rows eight pixels at a time in 32-byte lanes up to the
// last whole eight, the rest by Mask32RowSse (BlittersMaskRuns.cpp); only
// where UseWideLanes().
void VectorMask32Avx2(const Job& j);
// One 32-bit mask row's pixels from x on in 16-byte steps (BlittersSse2.cpp).
void Mask32RowSse(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t x, int32_t width);
// The colour fill through a mask on RGB565 or RGB555 rectangles of at most
// 16 pixels a row in 32-byte lanes (BlittersNarrow.cpp), only where
// UseWideLanes(): it reads and writes up to 16 pixels from each row's first
// one (giving back those after the rectangle as they were) and up to 16 mask
// bytes, so destRoom is how many pixels the destination's row has from the
// rectangle's first one and maskRoom how many bytes the mask has from the
// first byte of the rectangle's last row. False, having drawn nothing, where
// it does not run.
bool NarrowColorMask16(PixelKind kind, uint8_t* dst, int32_t dpitch, uint32_t color, const uint8_t* mask,
                       int32_t maskPitch, int32_t width, int32_t height, uint32_t alpha, int32_t destRoom,
                       int32_t maskRoom);
// The plain 32-bit constant blit is E on every pixel, which the SSE2 lanes
// compute exactly as well.
void PlainConstant32Sse(const Job& j, bool keyed);

#if TILVARAN_SSE2
// E on sixteen RGB565 or RGB555 pixels, each with its factor in a (AVX2),
// as d + ((s - d) x a >> 8) on each channel.
template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
__attribute__((target("avx2"))) inline __m256i Exact16Avx2(__m256i sv, __m256i dv, __m256i a) {
  const __m256i redMask = _mm256_set1_epi16((1 << kRedBits) - 1);
  const __m256i greenMask = _mm256_set1_epi16((1 << kGreenBits) - 1);
  const __m256i blueMask = _mm256_set1_epi16(0x1F);
  auto blend = [&](__m256i sc, __m256i dc) __attribute__((target("avx2"))) {
    return _mm256_add_epi16(dc, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(sc, dc), a), 8));
  };
  __m256i sr = _mm256_srli_epi16(sv, kRedShift), dr = _mm256_srli_epi16(dv, kRedShift);
  if (kRedShift + kRedBits < 16) {
    sr = _mm256_and_si256(sr, redMask);
    dr = _mm256_and_si256(dr, redMask);
  }
  const __m256i r = blend(sr, dr);
  const __m256i g = blend(_mm256_and_si256(_mm256_srli_epi16(sv, kGreenShift), greenMask),
                          _mm256_and_si256(_mm256_srli_epi16(dv, kGreenShift), greenMask));
  const __m256i b = blend(_mm256_and_si256(sv, blueMask), _mm256_and_si256(dv, blueMask));
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, kRedShift), _mm256_slli_epi16(g, kGreenShift)), b);
}

// Runs the scaled mask rules on SSE2 where they have a form (32 bits,
// RGB565, RGB555), for a source row or for one constant source pixel (the
// colour fill through a mask); false leaves the rows to the caller's scalar
// loop.
template <bool kConstant>
bool ScaledMaskSse(PixelKind kind, uint8_t* dst, int32_t dpitch, const uint8_t* src,
                   int32_t spitch, uint32_t color, const uint8_t* mask, int32_t maskPitch,
                   int32_t width, int32_t height, uint32_t alpha);
#endif

}  // namespace blitters_detail
