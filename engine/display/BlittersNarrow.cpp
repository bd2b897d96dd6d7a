// The colour fill through a mask (the scaled mask rules with one constant
// source pixel) on narrow RGB565 and RGB555 rectangles in 32-byte lanes
// (AVX2): a glyph of text is about ten pixels wide, where the 16-byte steps
// leave a pair or an odd pixel to the scalar rules in nearly every row. Rows
// of at most 8 pixels go two a step, rows of 9 to 16 one a step, each whole:
// the step reads and writes the pixels after the rectangle's last one up to
// the step's end, giving those back as they were, so it runs only where
// they lie inside the destination's row and the mask's bytes.
#include <cstddef>

#include "engine/display/BlittersInternal.h"

#if TILVARAN_SSE2 && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace blitters_detail {
namespace {

#define TILVARAN_AVX2 __attribute__((target("avx2")))

// Sixteen pixels with the mask bytes in `bytes` (0 beyond the rectangle):
// a pair with equal a' = floor(m x alpha / 256) blends with P (a' = 0:
// skipped), else each pixel with E, as ScaledMask16Sse; a rectangle's odd
// last pixel is a pair with a lane outside it, which has an a' no pixel
// has (0xFFFF), so it blends with E. The lanes set in `outside` keep the
// destination.
template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
TILVARAN_AVX2 inline __m256i ScaledPairs16(__m256i dv, __m256i color, __m128i bytes, __m256i scale,
                                           __m256i outside) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i redMask = _mm256_set1_epi16((1 << kRedBits) - 1);
  const __m256i greenMask = _mm256_set1_epi16((1 << kGreenBits) - 1);
  const __m256i blueMask = _mm256_set1_epi16(0x1F);
  const __m256i a =
      _mm256_or_si256(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(bytes), scale), 8), outside);
  const __m256i isZero = _mm256_cmpeq_epi16(a, zero);
  const __m256i swapped =
      _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  const __m256i equal = _mm256_cmpeq_epi16(a, swapped);
  const __m256i bias = _mm256_and_si256(equal, _mm256_slli_epi16(_mm256_and_si256(a, _mm256_set1_epi16(3)), 6));
  // d + ((s - d) x a + bias) >> 8, as in ScaledMask16Sse.
  auto blend = [&](__m256i sc, __m256i dc) TILVARAN_AVX2 {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(sc, dc), a), bias);
    return _mm256_add_epi16(dc, _mm256_srai_epi16(t, 8));
  };
  auto red = [&](__m256i v) TILVARAN_AVX2 {
    const __m256i r = _mm256_srli_epi16(v, kRedShift);
    return kRedShift + kRedBits < 16 ? _mm256_and_si256(r, redMask) : r;
  };
  auto green = [&](__m256i v) TILVARAN_AVX2 {
    return _mm256_and_si256(_mm256_srli_epi16(v, kGreenShift), greenMask);
  };
  auto blue = [&](__m256i v) TILVARAN_AVX2 { return _mm256_and_si256(v, blueMask); };
  const __m256i out =
      _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(blend(red(color), red(dv)), kRedShift),
                                      _mm256_slli_epi16(blend(green(color), green(dv)), kGreenShift)),
                      blend(blue(color), blue(dv)));
  return _mm256_blendv_epi8(out, dv, _mm256_or_si256(_mm256_and_si256(equal, isZero), outside));
}

template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
TILVARAN_AVX2 void NarrowRows(uint8_t* dst, std::ptrdiff_t dpitch, uint32_t color, const uint8_t* mask,
                              std::ptrdiff_t maskPitch, int32_t width, int32_t height, uint32_t alpha) {
  // 16 bytes set, then 16 clear: from kInside + 16 - n, the first n set.
  alignas(16) static const int8_t kInside[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  const __m256i scale = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i colour = _mm256_set1_epi16(static_cast<short>(color));
  auto pairs = ScaledPairs16<kRedShift, kGreenShift, kRedBits, kGreenBits>;
  // Rows whose mask bytes are all 0 are left alone, except where an odd
  // last pixel takes E even at a' = 0, which clears the bit outside
  // RGB555's colours.
  const bool skipEmpty = kRedShift + kRedBits == 16 || width % 2 == 0;
  if (width > 8) {
    const __m128i inside = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kInside + 16 - width));
    const __m256i outside = _mm256_cvtepi8_epi16(_mm_xor_si128(inside, _mm_set1_epi8(-1)));
    for (int32_t y = 0; y < height; ++y, dst += dpitch, mask += maskPitch) {
      const __m128i bytes = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)), inside);
      if (skipEmpty && _mm_testz_si128(bytes, bytes)) continue;
      const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), pairs(dv, colour, bytes, scale, outside));
    }
    return;
  }
  // Two rows a step: the low lanes the first, the high lanes the second.
  const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kInside + 16 - width));
  const __m128i inside = _mm_unpacklo_epi64(half, half);
  const __m256i outside = _mm256_cvtepi8_epi16(_mm_xor_si128(inside, _mm_set1_epi8(-1)));
  int32_t y = 0;
  for (; y + 1 < height; y += 2, dst += 2 * dpitch, mask += 2 * maskPitch) {
    const __m128i bytes =
        _mm_and_si128(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + maskPitch))),
                      inside);
    if (skipEmpty && _mm_testz_si128(bytes, bytes)) continue;
    const __m256i dv =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + dpitch)), 1);
    const __m256i out = pairs(dv, colour, bytes, scale, outside);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + dpitch), _mm256_extracti128_si256(out, 1));
  }
  if (y < height) {
    const __m128i bytes = _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)), inside);
    if (skipEmpty && _mm_testz_si128(bytes, bytes)) return;
    const __m256i dv = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm256_castsi256_si128(pairs(dv, colour, bytes, scale, outside)));
  }
}

}  // namespace

bool NarrowColorMask16(PixelKind kind, uint8_t* dst, int32_t dpitch, uint32_t color, const uint8_t* mask,
                       int32_t maskPitch, int32_t width, int32_t height, uint32_t alpha, int32_t destRoom,
                       int32_t maskRoom) {
  if (width > 16 || !UseWideLanes() || (kind != Rgb565 && kind != Rgb555)) return false;
  const int32_t step = width > 8 ? 16 : 8;
  if (destRoom < step || maskRoom < step) return false;
  if (kind == Rgb565) NarrowRows<11, 5, 5, 6>(dst, dpitch, color, mask, maskPitch, width, height, alpha);
  else NarrowRows<10, 5, 5, 5>(dst, dpitch, color, mask, maskPitch, width, height, alpha);
  return true;
}

}  // namespace blitters_detail

#else

namespace blitters_detail {
bool NarrowColorMask16(PixelKind, uint8_t*, int32_t, uint32_t, const uint8_t*, int32_t, int32_t, int32_t, uint32_t,
                       int32_t, int32_t) {
  return false;
}
}  // namespace blitters_detail

#endif
