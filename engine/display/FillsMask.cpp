// The mask operations: combining a mask into another byte by byte (copy,
// maximum, minimum, multiply, add, subtract; scaled or not), the source
// minus a mask, and filling and inverting a mask's rectangle.
#include "engine/display/Fills.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/display/BlitDispatch.h"
#include "engine/display/FillsInternal.h"
#include "engine/display/Sse2.h"

using namespace platform;
using namespace fills_detail;

namespace {

// One byte of a mask operation with the (possibly scaled) source value v.
inline uint8_t CombineByte(int32_t operation, uint32_t d, int64_t v) {
  switch (operation) {
    case kMaskOpCopy: return static_cast<uint8_t>(v & 0xFF);
    case kMaskOpMax: return static_cast<uint8_t>(std::max<int64_t>(d, v) & 0xFF);
    case kMaskOpMin: return static_cast<uint8_t>(std::min<int64_t>(d, v) & 0xFF);
    case kMaskOpMultiply: {
      int64_t product = static_cast<int64_t>(d) * v;
      int64_t q = product >= 0 ? product / 256 : -((-product + 255) / 256);
      return static_cast<uint8_t>(q & 0xFF);
    }
    case kMaskOpSubtract: return v > static_cast<int64_t>(d) ? 0 : static_cast<uint8_t>(d - v);
    case kMaskOpSubtractInverse: {
      if (v > 255) return 0;
      int64_t inverse = 255 - v;
      return inverse > static_cast<int64_t>(d) ? 0 : static_cast<uint8_t>(d - inverse);
    }
    case kMaskOpAdd: return static_cast<uint8_t>((d + v) & 0xFF);
    default: return static_cast<uint8_t>(d);
  }
}

// The per-byte rules of the unscaled mask operations, each with its
// sixteen-byte form where the target has one (equal byte for byte).
struct CopyRule {
  static uint8_t Byte(uint8_t, uint8_t b) { return b; }
#if TILVARAN_SSE2
  static __m128i Block(__m128i, __m128i b) { return b; }
#endif
};

struct MaxRule {
  static uint8_t Byte(uint8_t a, uint8_t b) { return a > b ? a : b; }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
#endif
};

struct MinRule {
  static uint8_t Byte(uint8_t a, uint8_t b) { return a < b ? a : b; }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
#endif
};

struct MultiplyRule {
  static uint8_t Byte(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((static_cast<uint32_t>(a) * b) >> 8);
  }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)), 8);
    const __m128i hi = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)), 8);
    return _mm_packus_epi16(lo, hi);
  }
#endif
};

struct SubtractRule {
  static uint8_t Byte(uint8_t a, uint8_t b) { return static_cast<uint8_t>(b > a ? 0 : a - b); }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i b) { return _mm_subs_epu8(a, b); }
#endif
};

struct SubtractInverseRule {
  static uint8_t Byte(uint8_t a, uint8_t b) {
    const uint8_t inverse = static_cast<uint8_t>(255 - b);
    return static_cast<uint8_t>(inverse > a ? 0 : a - inverse);
  }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i b) {
    return _mm_subs_epu8(a, _mm_xor_si128(b, _mm_set1_epi8(-1)));
  }
#endif
};

struct AddRule {
  static uint8_t Byte(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + b); }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i b) { return _mm_add_epi8(a, b); }
#endif
};

// The destination taken from the source.
struct SubtractFromRule {
  static uint8_t Byte(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a > b ? 0 : b - a); }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i b) { return _mm_subs_epu8(b, a); }
#endif
};

// The source ignored: every byte of the destination inverted.
struct InvertRule {
  static uint8_t Byte(uint8_t a, uint8_t) { return static_cast<uint8_t>(~a); }
#if TILVARAN_SSE2
  static __m128i Block(__m128i a, __m128i) { return _mm_xor_si128(a, _mm_set1_epi8(-1)); }
#endif
};

// d[i] = Rule::Byte(d[i], s[i]) over n bytes, for s and d that do not
// overlap (or s == d). Runs of 16 bytes or more end on one block that
// overlaps the one before it; it is worked out from the unchanged bytes
// before anything is stored and stored last, so every byte gets its rule
// once. Runs of 4 to 15 bytes do the same with half or quarter blocks.
template <class Rule>
void CombineRun(const uint8_t* s, uint8_t* d, int32_t n) {
#if TILVARAN_SSE2
  if (n >= 16) {
    const int32_t lastAt = n - 16;
    const __m128i last =
        Rule::Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + lastAt)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + lastAt)));
    for (int32_t i = 0; i < lastAt; i += 16) {
      const __m128i v = Rule::Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + lastAt), last);
    return;
  }
  if (n >= 8) {
    const int32_t lastAt = n - 8;
    const __m128i last =
        Rule::Block(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + lastAt)),
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + lastAt)));
    if (lastAt > 0) {
      const __m128i v = Rule::Block(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + lastAt), last);
    return;
  }
  if (n >= 4) {
    // Quarter blocks: the narrow strips where a neighbour's shape overlaps.
    auto load4 = [](const uint8_t* p) {
      int32_t v;
      std::memcpy(&v, p, 4);
      return _mm_cvtsi32_si128(v);
    };
    auto store4 = [](uint8_t* p, __m128i v) {
      const int32_t w = _mm_cvtsi128_si32(v);
      std::memcpy(p, &w, 4);
    };
    const int32_t lastAt = n - 4;
    const __m128i last = Rule::Block(load4(d + lastAt), load4(s + lastAt));
    if (lastAt > 0) store4(d, Rule::Block(load4(d), load4(s)));
    store4(d + lastAt, last);
    return;
  }
#endif
  for (int32_t i = 0; i < n; ++i) d[i] = Rule::Byte(d[i], s[i]);
}

// The rule over a rectangle of rows; rows that follow each other without
// a gap in both masks are one run.
template <class Rule>
void CombineRows(const uint8_t* s, std::ptrdiff_t sourcePitch, uint8_t* d,
                 std::ptrdiff_t destPitch, int32_t width, int32_t height) {
  if (sourcePitch == width && destPitch == width) {
    CombineRun<Rule>(s, d, width * height);
    return;
  }
  for (int32_t row = 0; row < height; ++row) {
    CombineRun<Rule>(s + row * sourcePitch, d + row * destPitch, width);
  }
}

// An unscaled mask operation over a rectangle; equal to CombineByte per byte.
void CombineRect(int32_t operation, const uint8_t* s, std::ptrdiff_t sp, uint8_t* d,
                 std::ptrdiff_t dp, int32_t width, int32_t height) {
  switch (operation) {
    case kMaskOpCopy: CombineRows<CopyRule>(s, sp, d, dp, width, height); break;
    case kMaskOpMax: CombineRows<MaxRule>(s, sp, d, dp, width, height); break;
    case kMaskOpMin: CombineRows<MinRule>(s, sp, d, dp, width, height); break;
    case kMaskOpMultiply: CombineRows<MultiplyRule>(s, sp, d, dp, width, height); break;
    case kMaskOpSubtract: CombineRows<SubtractRule>(s, sp, d, dp, width, height); break;
    case kMaskOpSubtractInverse:
      CombineRows<SubtractInverseRule>(s, sp, d, dp, width, height);
      break;
    case kMaskOpAdd: CombineRows<AddRule>(s, sp, d, dp, width, height); break;
    default: break;
  }
}

bool KnownOperation(int32_t op) {
  return op == kMaskOpCopy || op == kMaskOpMax || op == kMaskOpMin || op == kMaskOpMultiply ||
         op == kMaskOpSubtract || op == kMaskOpSubtractInverse || op == kMaskOpAdd;
}

HRESULT CombineMaskImpl(int32_t operation, Mask& source, int32_t sx, int32_t sy, int32_t width,
                        int32_t height, Mask& dest, int32_t dx, int32_t dy, bool scaled,
                        float factor) {
  if (!KnownOperation(operation) || width <= 0 || height <= 0) return 0;
  const SurfaceDescription& dd = dest.GetDescription();
  const SurfaceDescription& sd = source.GetDescription();
  if (ClipBlit(dx, dy, width, height, sx, sy, static_cast<int32_t>(dd.width),
               static_cast<int32_t>(dd.height)))
    return 0;
  if (ClipBlitSource(sx, sy, width, height, dx, dy, static_cast<int32_t>(sd.width),
                     static_cast<int32_t>(sd.height)))
    return 0;
  Pixels sp, dp;
  if (!LockSurface(source, sp)) return 0;
  if (!LockSurface(dest, dp)) {
    source.Unlock();
    return 0;
  }
  if (!scaled && &source != &dest) {
    // Unscaled sources are bytes: the same results sixteen at a time (the
    // board view combines many tile masks per paint).
    CombineRect(operation, sp.Row(sy) + sx, sp.pitch, dp.Row(dy) + dx, dp.pitch, width, height);
    dest.Unlock();
    source.Unlock();
    return 0;
  }
  // A mask combined with itself reads bytes the same pass has written:
  // strictly one byte after the other.
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* s = sp.Row(sy + row) + sx;
    uint8_t* d = dp.Row(dy + row) + dx;
    for (int32_t col = 0; col < width; ++col) {
      int64_t v = s[col];
      if (scaled) v = static_cast<int64_t>(std::trunc(static_cast<double>(s[col]) * factor));
      d[col] = CombineByte(operation, d[col], v);
    }
  }
  dest.Unlock();
  source.Unlock();
  return 0;
}

}  // namespace

HRESULT CombineMask(int32_t operation, Mask& source, int32_t sx, int32_t sy, int32_t width,
                    int32_t height, Mask& dest, int32_t dx, int32_t dy) {
  return CombineMaskImpl(operation, source, sx, sy, width, height, dest, dx, dy, false, 1.0f);
}

HRESULT CombineMaskWhole(int32_t operation, Mask& source, Mask& dest, int32_t x, int32_t y) {
  return CombineMask(operation, source, 0, 0, static_cast<int32_t>(source.GetWidth()),
                     static_cast<int32_t>(source.GetHeight()), dest, x, y);
}

HRESULT CombineMaskScaled(int32_t operation, Mask& source, const Rect& r, Mask& dest, int32_t dx,
                          int32_t dy, float factor) {
  return CombineMaskImpl(operation, source, r.x, r.y, r.width, r.height, dest, dx, dy, true,
                         factor);
}

HRESULT SourceMinusMask(Mask& source, Mask& dest) {
  const int32_t width = static_cast<int32_t>(std::min(source.GetWidth(), dest.GetWidth()));
  const int32_t height = static_cast<int32_t>(std::min(source.GetHeight(), dest.GetHeight()));
  if (width <= 0 || height <= 0 || &source == &dest) {
    if (&source == &dest) dest.Fill(0);
    return 0;
  }
  Pixels sp, dp;
  if (!LockSurface(source, sp)) return 0;
  if (!LockSurface(dest, dp)) {
    source.Unlock();
    return 0;
  }
  CombineRows<SubtractFromRule>(sp.Row(0), sp.pitch, dp.Row(0), dp.pitch, width, height);
  dest.Unlock();
  source.Unlock();
  return 0;
}

HRESULT FillMaskRect(Mask& mask, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint8_t value) {
  const SurfaceDescription& d = mask.GetDescription();
  if (mask.GetBytes() == nullptr ||
      !ClipToSurface(x, y, width, height, mask))
    return 0;
  for (int32_t row = y; row < y + height; ++row)
    std::memset(mask.GetBytes() + static_cast<std::ptrdiff_t>(row) * d.width + x, value,
                static_cast<size_t>(width));
  return 0;
}

HRESULT InvertMaskRect(Mask& mask, int32_t x, int32_t y, int32_t width, int32_t height) {
  const SurfaceDescription& d = mask.GetDescription();
  if (mask.GetBytes() == nullptr ||
      !ClipToSurface(x, y, width, height, mask))
    return 0;
  const std::ptrdiff_t pitch = d.width;
  uint8_t* first = mask.GetBytes() + y * pitch + x;
  CombineRows<InvertRule>(first, pitch, first, pitch, width, height);
  return 0;
}
