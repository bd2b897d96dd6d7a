// The vector mask rows of 32-bit, RGB565 and RGB555 pixels drawn from the
// runs of a mask's bytes (engine/display/MaskRuns.h) in 32-byte lanes
// (AVX2): copied runs as blocks of moves, blended runs sixteen RGB565 or
// eight 32-bit pixels a step and fewer at a run's end, each pixel with E and
// its own mask byte (0 and 255 included), as the group rules say for the
// pixels of a mixed pair or group; the pixels after a blit's last whole
// group each by itself (0 skip, 255 copy, else E); short RGB565 rows of
// several runs blended whole by their factors. Also the making of the runs.
// And the mask rows of 32-bit pixels in 32-byte lanes for masks that
// have no runs.
#include <algorithm>
#include <cstddef>

#include "engine/display/BlittersInternal.h"
#include "engine/display/MaskRuns.h"

#if TILVARAN_SSE2 && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace blitters_detail {
namespace {

#define TILVARAN_AVX2 __attribute__((target("avx2")))

TILVARAN_AVX2 inline __m256i Load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
TILVARAN_AVX2 inline void Store256(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline __m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store128(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load64(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store64(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Copies bytes (an even number, at least 2) in moves that may overlap one
// another inside the run: up to 256 bytes in a fixed pattern of 32-byte moves
// for each power of two (no loop whose end a row's runs of unlike lengths
// would mispredict), fewer than 32 in two moves of 16, 8, 4 or 2; longer runs
// go to memcpy. Every move's load comes before any of its pattern's stores.
TILVARAN_AVX2 inline void CopyRun(uint8_t* d, const uint8_t* s, size_t bytes) {
  if (bytes >= 32) {
    if (bytes > 256) {
      std::memcpy(d, s, bytes);
      return;
    }
    // Moves at 0, 32, ... from the start and the same back from the end.
    auto both = [&](size_t k) TILVARAN_AVX2 {
      const __m256i a = Load256(s + k), b = Load256(s + bytes - 32 - k);
      Store256(d + k, a);
      Store256(d + bytes - 32 - k, b);
    };
    both(0);
    if (bytes > 64) {
      both(32);
      if (bytes > 128) {
        both(64);
        both(96);
      }
    }
  } else if (bytes >= 16) {
    const __m128i a = Load128(s), b = Load128(s + bytes - 16);
    Store128(d, a);
    Store128(d + bytes - 16, b);
  } else if (bytes >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + bytes - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + bytes - 8, &b, 8);
  } else if (bytes >= 4) {
    const uint32_t a = Load32(s), b = Load32(s + bytes - 4);
    Store32(d, a);
    Store32(d + bytes - 4, b);
  } else {
    Store16(d, Load16(s));
  }
}

template <int kRedShift, int kGreenShift, int kRedBits, int kGreenBits>
struct Pixels16 {
  static constexpr int kGroup = 4;
  static constexpr int kBytes = 2;
  // E by 256 gives the source back only where every bit is a colour's.
  static constexpr bool kFactors = kRedShift + kRedBits == 16;
  // E of sixteen pixels, each with its mask byte.
  TILVARAN_AVX2 static inline __m256i Lanes(__m256i sv, __m256i dv, __m128i bytes) {
    return Exact16Avx2<kRedShift, kGreenShift, kRedBits, kGreenBits>(sv, dv, _mm256_cvtepu8_epi16(bytes));
  }
  // Blends the n pixels from d, s, m (n a multiple of 4, then a row's last
  // 1 to 3).
  TILVARAN_AVX2 static void Blend(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t n) {
    for (; n >= 16; n -= 16, d += 32, s += 32, m += 16) Store256(d, Lanes(Load256(s), Load256(d), Load128(m)));
    if (n >= 8) {
      Store128(d, _mm256_castsi256_si128(Lanes(_mm256_castsi128_si256(Load128(s)),
                                                _mm256_castsi128_si256(Load128(d)), Load64(m))));
      n -= 8, d += 16, s += 16, m += 8;
    }
    if (n >= 4) {
      Store64(d, _mm256_castsi256_si128(Lanes(_mm256_castsi128_si256(Load64(s)), _mm256_castsi128_si256(Load64(d)),
                                               _mm_cvtsi32_si128(static_cast<int>(Load32(m))))));
      n -= 4, d += 8, s += 8, m += 4;
    }
    for (int32_t k = 0; k < n; ++k)
      Store16(d + k * 2, BlendPixel16<kRedShift, kGreenShift, kRedBits, kGreenBits>(Load16(s + k * 2),
                                                                                    Load16(d + k * 2), m[k], 0));
  }
  // E of sixteen pixels, each with its factor (0 to 256).
  TILVARAN_AVX2 static inline __m256i Factored(const uint8_t* d, const uint8_t* s, const uint16_t* f) {
    return Exact16Avx2<kRedShift, kGreenShift, kRedBits, kGreenBits>(Load256(s), Load256(d),
                                                                     Load256(reinterpret_cast<const uint8_t*>(f)));
  }
};

// E of eight 32-bit pixels on their four bytes, each pixel with its own
// factor (the eight words of `a16`).
TILVARAN_AVX2 inline __m256i Blend32Words(__m256i sv, __m256i dv, __m128i a16) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i whole = _mm256_set1_epi16(256);
  // Each pixel's word of the broadcast eight on its four channels, as the
  // unpacking of bytes to words orders the pixels: 0, 1, 4, 5 in the low
  // halves and 2, 3, 6, 7 in the high ones.
  const __m256i lowPixels = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 8, 9, 8, 9, 8, 9, 8,
                                             9, 10, 11, 10, 11, 10, 11, 10, 11);
  const __m256i highPixels = _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7, 12, 13, 12, 13, 12,
                                              13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i a = _mm256_broadcastsi128_si256(a16);
  const __m256i alo = _mm256_shuffle_epi8(a, lowPixels), ahi = _mm256_shuffle_epi8(a, highPixels);
  const __m256i lo = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(whole, alo)),
                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), alo)),
      8);
  const __m256i hi = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(whole, ahi)),
                       _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), ahi)),
      8);
  return _mm256_packus_epi16(lo, hi);
}

// The same with the mask bytes in the low eight bytes of `bytes`.
TILVARAN_AVX2 inline __m256i Blend32Lanes(__m256i sv, __m256i dv, __m128i bytes) {
  return Blend32Words(sv, dv, _mm_cvtepu8_epi16(bytes));
}

struct Pixels32 {
  static constexpr int kGroup = 2;
  static constexpr int kBytes = 4;
  static constexpr bool kFactors = false;  // runs only (MaskRunsFor)
  // Blends the n pixels from d, s, m (n even, or the row's last one).
  TILVARAN_AVX2 static void Blend(uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t n) {
    for (; n >= 8; n -= 8, d += 32, s += 32, m += 8) Store256(d, Blend32Lanes(Load256(s), Load256(d), Load64(m)));
    if (n >= 4) {
      Store128(d, _mm256_castsi256_si128(Blend32Lanes(_mm256_castsi128_si256(Load128(s)),
                                                      _mm256_castsi128_si256(Load128(d)),
                                                      _mm_cvtsi32_si128(static_cast<int>(Load32(m))))));
      n -= 4, d += 16, s += 16, m += 4;
    }
    if (n >= 2) {
      Store64(d, _mm256_castsi256_si128(Blend32Lanes(_mm256_castsi128_si256(Load64(s)),
                                                     _mm256_castsi128_si256(Load64(d)),
                                                     _mm_cvtsi32_si128(m[0] | m[1] << 8))));
      n -= 2, d += 8, s += 8, m += 2;
    }
    if (n == 1) Store32(d, Blend32<BlendExact>(Load32(s), Load32(d), m[0]));
  }
};

// E of the n pixels from d, s (n at least a step of P), each with its
// factor in f, in full steps; the last step ends at the last pixel, over
// pixels of the step before where n is not a whole number of steps: it is
// made from the pixels before any store, so that those take the same values
// again.
template <class P>
TILVARAN_AVX2 inline void BlendFactors(uint8_t* d, const uint8_t* s, const uint16_t* f, int32_t n) {
  constexpr int32_t kStep = 32 / P::kBytes;
  const int32_t last = n - kStep;
  constexpr int32_t B = P::kBytes;
  const __m256i end = P::Factored(d + last * B, s + last * B, f + last);
  for (int32_t x = 0; x < last; x += kStep) Store256(d + x * B, P::Factored(d + x * B, s + x * B, f + x));
  Store256(d + last * B, end);
}

// The rows of a blit whose mask has runs for its phase. A blit of whole
// mask rows takes the runs as they are, the pixels after the last group
// included; any other takes the runs' part within its groups and its last
// pixels one by one.
template <class P>
TILVARAN_AVX2 void RunRows(const Job& j, const MaskRuns::Form& form, int32_t maskWidth) {
  constexpr int G = P::kGroup, B = P::kBytes;
  // Held apart from the job, which the stores could alias.
  uint8_t* d = j.dst;
  const uint8_t* s = j.src;
  const uint8_t* m = j.mask;
  const std::ptrdiff_t dpitch = j.dpitch, spitch = j.spitch, maskPitch = j.maskPitch;
  const int32_t width = j.width, height = j.height, from = j.sx;
  const MaskRuns::Run* const runs = form.runs.data();
  const uint32_t* rowStart = form.rowStart.data() + j.sy;
  if (from == 0 && width == maskWidth) {
    const uint32_t* copiedRows = form.copiedRows.data() + j.sy;
    const uint32_t* factorStart = form.factorStart.data() + j.sy;
    const size_t rowBytes = static_cast<size_t>(width) * B;
    for (int32_t y = 0; y < height;) {
      // Rows copied whole go in a loop of their own, a row's copy the same
      // moves every time.
      int32_t copied = std::min<int32_t>(static_cast<int32_t>(copiedRows[y]), height - y);
      if (copied > 0) {
        for (y += copied; copied > 0; --copied, d += dpitch, s += spitch, m += maskPitch) CopyRun(d, s, rowBytes);
        continue;
      }
      if constexpr (P::kFactors) {
        if (factorStart[y] != MaskRuns::kNoFactors) {
          BlendFactors<P>(d, s, form.factors.data() + factorStart[y], width);
          ++y, d += dpitch, s += spitch, m += maskPitch;
          continue;
        }
      }
      const MaskRuns::Run* const end = runs + rowStart[y + 1];
      for (const MaskRuns::Run* r = runs + rowStart[y]; r != end; ++r) {
        if (r->copy) CopyRun(d + r->start * B, s + r->start * B, static_cast<size_t>(r->length) * B);
        else P::Blend(d + r->start * B, s + r->start * B, m + r->start, r->length);
      }
      ++y, d += dpitch, s += spitch, m += maskPitch;
    }
    return;
  }
  const int32_t grouped = width & ~(G - 1);
  const int32_t to = from + grouped;
  for (int32_t y = 0; y < height; ++y, d += dpitch, s += spitch, m += maskPitch) {
    const MaskRuns::Run* r = runs + rowStart[y];
    const MaskRuns::Run* const end = runs + rowStart[y + 1];
    if (from > 0)
      r = std::lower_bound(r, end, from, [](const MaskRuns::Run& run, int32_t x) { return run.start + run.length <= x; });
    for (; r != end && r->start < to; ++r) {
      const int32_t a = std::max<int32_t>(r->start, from), b = std::min<int32_t>(r->start + r->length, to);
      const std::ptrdiff_t at = a - from;
      if (r->copy) CopyRun(d + at * B, s + at * B, static_cast<size_t>(b - a) * B);
      else P::Blend(d + at * B, s + at * B, m + at, b - a);
    }
    for (int32_t x = grouped; x < width; ++x) {
      if (m[x] == 0) continue;
      if (m[x] == 255) std::memcpy(d + x * B, s + x * B, B);
      else P::Blend(d + x * B, s + x * B, m + x, 1);
    }
  }
}

// Eight 32-bit pixels blended with E by the mask bytes in the low half of
// `bytes`, each pair of bytes 255 with a factor of 256 (which gives the
// source back: the pair's copy) and every other byte as it is (0 gives the
// destination back).
TILVARAN_AVX2 inline void MixedEight32(uint8_t* dp, __m256i sv, __m128i bytes) {
  __m128i a16 = _mm_cvtepu8_epi16(bytes);
  a16 = _mm_sub_epi16(a16, _mm_cmpeq_epi32(a16, _mm_set1_epi32(0x00FF00FF)));
  Store256(dp, Blend32Words(sv, Load256(dp), a16));
}

}  // namespace

// The mask rows eight pixels at a time up to the last whole eight, the rest
// as in 16 bytes. Sixteen mask bytes all 0 skip sixteen pixels and all 255
// copy them, and so does a group of eight; any other group goes through
// MixedEight32.
TILVARAN_AVX2 void VectorMask32Avx2(const Job& j) {
  const int32_t width = j.width, height = j.height;  // held apart from the job, which the stores could alias
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* const d = j.dst + static_cast<std::ptrdiff_t>(y) * j.dpitch;
    const uint8_t* const s = j.src + static_cast<std::ptrdiff_t>(y) * j.spitch;
    const uint8_t* const m = j.mask + static_cast<std::ptrdiff_t>(y) * j.maskPitch;
    int32_t x = 0;
    for (; x + 15 < width; x += 16) {
      const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
      const int none = _mm_movemask_epi8(_mm_cmpeq_epi8(mv, _mm_setzero_si128()));
      if (none == 0xFFFF) continue;
      const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(mv, _mm_set1_epi8(-1)));
      if (full == 0xFFFF) {
        Store256(d + x * 4, Load256(s + x * 4));
        Store256(d + x * 4 + 32, Load256(s + x * 4 + 32));
        continue;
      }
      for (int h = 0; h < 2; ++h) {
        if (((none >> (8 * h)) & 0xFF) == 0xFF) continue;
        uint8_t* const dp = d + (x + 8 * h) * 4;
        const __m256i sv = Load256(s + (x + 8 * h) * 4);
        if (((full >> (8 * h)) & 0xFF) == 0xFF) Store256(dp, sv);
        else MixedEight32(dp, sv, h == 0 ? mv : _mm_srli_si128(mv, 8));
      }
    }
    if (x + 7 < width) {
      uint64_t group;
      std::memcpy(&group, m + x, 8);
      if (group == ~uint64_t{0}) {
        Store256(d + x * 4, Load256(s + x * 4));
      } else if (group != 0) {
        MixedEight32(d + x * 4, Load256(s + x * 4), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x)));
      }
      x += 8;
    }
    if (x < width) Mask32RowSse(d, s, m, x, width);
  }
}

bool VectorMaskRunsAvx2(const Job& j) {
  if (j.maskSurface == nullptr) return false;
  const int group = j.kind == Bits32 ? 2 : 4;
  const MaskRuns::Form* form = MaskRunsFor(*j.maskSurface, group, j.sx % group);
  if (form == nullptr) return false;
  const int32_t maskWidth = static_cast<int32_t>(j.maskSurface->GetWidth());
  switch (j.kind) {
    case Bits32: RunRows<Pixels32>(j, *form, maskWidth); break;
    case Rgb565: RunRows<Pixels16<11, 5, 5, 6>>(j, *form, maskWidth); break;
    default: RunRows<Pixels16<10, 5, 5, 5>>(j, *form, maskWidth); break;
  }
  return true;
}

}  // namespace blitters_detail

#endif

namespace {
// A mask with more runs than a row of this many, or than one for every
// kMostPixelsARun pixels, keeps none.
constexpr size_t kRunsARow = 8;
constexpr size_t kMostPixelsARun = 16;
// A row of several runs of 16-bit pixels blends them in full by factors
// where that takes at most this many steps of sixteen for each of its runs
// (a run's start costs about as much as a step, not knowing its kind and
// length before; 32-bit pixels blend eight a step, slower than their runs).
constexpr size_t kFactorStepsARun = 2;
}  // namespace

const MaskRuns::Form* MaskRunsFor(const Mask& mask, int group, int phase) {
  const uint8_t* const bytes = mask.GetBytes();
  if (bytes == nullptr) return nullptr;
  MaskRuns::Form& form = mask.Runs().forms[group == 2 ? phase : 2 + phase];
  const uint64_t content = mask.ContentNumber();
  if (form.content == content) return form.runs.empty() && !form.rowStart.empty() ? nullptr : &form;
  if (form.asked != content) {
    form.asked = content;
    return nullptr;
  }
  const int32_t width = static_cast<int32_t>(mask.GetWidth()), height = static_cast<int32_t>(mask.GetHeight());
  form.rowStart.clear();
  form.runs.clear();
  for (int32_t y = 0; y < height; ++y) {
    form.rowStart.push_back(static_cast<uint32_t>(form.runs.size()));
    const uint8_t* const row = bytes + static_cast<std::ptrdiff_t>(y) * width;
    // Whole groups from the phase on, then the row's last pixels one by one.
    auto add = [&](int32_t x, int32_t n, bool copy) {
      MaskRuns::Run* last = form.runs.size() > form.rowStart.back() ? &form.runs.back() : nullptr;
      if (last != nullptr && last->copy == copy && last->start + last->length == x)
        last->length = static_cast<uint16_t>(last->length + n);
      else
        form.runs.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(n), copy});
    };
    int32_t x = phase;
    for (; x + group <= width; x += group) {
      bool allFull = true, allNone = true;
      for (int k = 0; k < group; ++k) {
        allFull = allFull && row[x + k] == 255;
        allNone = allNone && row[x + k] == 0;
      }
      if (!allNone) add(x, group, allFull);
    }
    for (; x < width; ++x)
      if (row[x] != 0) add(x, 1, row[x] == 255);
  }
  form.rowStart.push_back(static_cast<uint32_t>(form.runs.size()));
  form.content = content;
  // Bytes that change every few pixels (noise, dithering) make more runs
  // than they save: such a mask keeps the blits without runs, and no runs.
  const size_t most = std::max(static_cast<size_t>(width) * static_cast<size_t>(height) / kMostPixelsARun,
                               static_cast<size_t>(height) * kRunsARow);
  if (form.runs.size() > most) {
    form.runs.clear();
    form.runs.shrink_to_fit();
    form.copiedRows.clear();
    form.factorStart.clear();
    form.factors.clear();
    return nullptr;
  }
  form.copiedRows.assign(static_cast<size_t>(height) + 1, 0);
  for (int32_t y = height - 1; y >= 0; --y) {
    const MaskRuns::Run* r = form.runs.data() + form.rowStart[static_cast<size_t>(y)];
    const bool whole = form.rowStart[static_cast<size_t>(y) + 1] - form.rowStart[static_cast<size_t>(y)] == 1 &&
                       r->copy && r->start == 0 && r->length == width;
    if (whole) form.copiedRows[static_cast<size_t>(y)] = form.copiedRows[static_cast<size_t>(y) + 1] + 1;
  }
  // The factor rows of 16-bit pixels, for rows at least a step wide.
  form.factorStart.assign(static_cast<size_t>(height), MaskRuns::kNoFactors);
  form.factors.clear();
  const size_t steps = (static_cast<size_t>(width) + 15) / 16;
  for (int32_t y = 0; group == 4 && phase == 0 && width >= 16 && y < height; ++y) {
    const size_t first = form.rowStart[static_cast<size_t>(y)], end = form.rowStart[static_cast<size_t>(y) + 1];
    if (end - first < 2 || steps > kFactorStepsARun * (end - first)) continue;
    form.factorStart[static_cast<size_t>(y)] = static_cast<uint32_t>(form.factors.size());
    const size_t at = form.factors.size();
    form.factors.resize(at + static_cast<size_t>(width), 0);
    const uint8_t* const row = bytes + static_cast<std::ptrdiff_t>(y) * width;
    for (size_t i = first; i < end; ++i) {
      const MaskRuns::Run& r = form.runs[i];
      for (int32_t x = r.start; x < r.start + r.length; ++x)
        form.factors[at + static_cast<size_t>(x)] = r.copy ? 256 : row[x];
    }
  }
  return &form;
}
