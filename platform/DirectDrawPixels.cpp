// The pixel work of the software display layer: reading and writing pixels
// of any depth, presenting the primary surface to its window, copying and
// filling rectangles, the deferred copy between a primary and the surface it
// shows.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define TILVARAN_KEYED_WIDE 1
#else
#define TILVARAN_KEYED_WIDE 0
#endif

#include "platform/DirectDrawInternal.h"
#include "platform/Window.h"

namespace platform {
namespace ddraw_detail {
namespace {

// The bits that make up a pixel's colour for key comparisons.
uint32_t KeyMask(const DDPIXELFORMAT& f) {
  uint32_t mask = f.dwRBitMask | f.dwGBitMask | f.dwBBitMask | f.dwRGBAlphaBitMask;
  if (mask == 0) mask = f.dwRGBBitCount >= 32 ? 0xFFFFFFFFu : ((1u << f.dwRGBBitCount) - 1u);
  return mask;
}

uint32_t ReadPixel(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 3: return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16);
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
  }
}

void WritePixel(uint8_t* p, int bytes, uint32_t v) {
  switch (bytes) {
    case 1: p[0] = static_cast<uint8_t>(v); break;
    case 2: { uint16_t w = static_cast<uint16_t>(v); std::memcpy(p, &w, 2); break; }
    case 3: p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
  }
}

// One channel of a pixel scaled to 8 bits (high bits replicated into the low
// ones, as a screen shows it).
uint32_t ExpandChannel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t bits = static_cast<uint32_t>(__builtin_popcount(mask));
  uint32_t v = (pixel & mask) >> shift;
  if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
  uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    int take = static_cast<int>(bits);
    out = (out << take) | v;
    filled += take;
  }
  return (out >> (filled - 8)) & 0xFF;
}

bool Covers(const RECT& r, const IDirectDrawSurface7::Impl& s) {
  return r.left == 0 && r.top == 0 && r.right == static_cast<LONG>(s.width) &&
         r.bottom == static_cast<LONG>(s.height);
}

}  // namespace

int WidestKeyedLane() {
#if TILVARAN_KEYED_WIDE
  static const int widest = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0) return 64;
    return __builtin_cpu_supports("avx2") != 0 ? 32 : 0;
  }();
  return widest;
#else
  return 0;
#endif
}

int KeyedLaneFor(int pixelBytes) {
  const int lane = std::min(State().widestKeyedLane, WidestKeyedLane());
  if (lane >= 64 && (pixelBytes == 4 || pixelBytes == 2)) return 64;
  if (lane >= 32 && pixelBytes == 4) return 32;
  return 0;
}

DDPIXELFORMAT CurrentModeFormat() {
  auto& d = State();
  return ddraw::DescribeFormat(d.modeSet ? d.mode : d.desktop);
}

bool RectInside(const RECT& r, DWORD width, DWORD height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
         static_cast<DWORD>(r.right) <= width && static_cast<DWORD>(r.bottom) <= height;
}

RECT WholeRect(const IDirectDrawSurface7::Impl& s) {
  RECT r;
  r.right = static_cast<LONG>(s.width);
  r.bottom = static_cast<LONG>(s.height);
  return r;
}

HWND PresentWindow(const IDirectDrawSurface7::Impl& s) {
  HWND window = nullptr;
  if (s.clipper != nullptr) s.clipper->GetHWnd(&window);
  if (window == nullptr && s.ownerImpl != nullptr) window = s.ownerImpl->window;
  return window;
}

bool WindowShowsLastPresentOf(const IDirectDrawSurface7::Impl& s) {
  const HWND window = PresentWindow(s);
  if (window == nullptr || s.presentedTo != window) return false;
  for (const auto& [w, presenter] : State().lastPresenters)
    if (w == window) return presenter == &s;
  return false;
}

HRESULT PresentPrimary(IDirectDrawSurface7::Impl& s) {
  auto& d = State();
  const HWND window = PresentWindow(s);
  const bool lastWasOurs = WindowShowsLastPresentOf(s);
  ++d.presents;
  if (!d.present || window == nullptr) return DD_OK;
  const DDPIXELFORMAT& f = s.format;
  const int bytes = BytesPerPixel(f);
  const IDirectDrawSurface7::Impl& shown = s.shows != nullptr ? *s.shows : s;
  platform::PictureView view;
  view.width = static_cast<int>(s.width);
  view.height = static_cast<int>(s.height);
  view.pixels = shown.pixels;
  view.pitchBytes = static_cast<int>(shown.pitch);
  const bool masks565 = f.dwRBitMask == 0xF800u && f.dwGBitMask == 0x07E0u && f.dwBBitMask == 0x001Fu;
  const bool masks555 = f.dwRBitMask == 0x7C00u && f.dwGBitMask == 0x03E0u && f.dwBBitMask == 0x001Fu;
  if (bytes == 4 && f.dwRBitMask == 0x00FF0000u && f.dwGBitMask == 0x0000FF00u &&
      f.dwBBitMask == 0x000000FFu) {
    view.format = platform::PictureFormat::Xrgb8888;
  } else if (bytes == 2 && masks565) {
    view.format = platform::PictureFormat::Rgb565;
  } else if (bytes == 2 && masks555) {
    view.format = platform::PictureFormat::Rgb555;
  } else {
    d.picture.resize(static_cast<size_t>(s.width) * s.height);
    uint32_t* out = d.picture.data();
    for (DWORD y = 0; y < s.height; ++y) {
      const uint8_t* row = shown.pixels + static_cast<std::ptrdiff_t>(y) * shown.pitch;
      uint32_t* dst = out + static_cast<size_t>(y) * s.width;
      for (DWORD x = 0; x < s.width; ++x) {
        uint32_t p = ReadPixel(row + x * bytes, bytes);
        dst[x] = (ExpandChannel(p, f.dwRBitMask) << 16) | (ExpandChannel(p, f.dwGBitMask) << 8) |
                 ExpandChannel(p, f.dwBBitMask);
      }
    }
    view.pixels = out;
    view.pitchBytes = static_cast<int>(s.width) * 4;
    view.format = platform::PictureFormat::Xrgb8888;
  }
  // Where the picture differs from the last one this window was handed:
  // only in the parts BltParts named, when that picture came from this
  // primary; anywhere else.
  auto last = std::find_if(d.lastPresenters.begin(), d.lastPresenters.end(),
                           [window](const auto& p) { return p.first == window; });
  if (last == d.lastPresenters.end()) last = d.lastPresenters.insert(last, {window, nullptr});
  last->second = &s;
  if (s.hasPresentParts && lastWasOurs && !RepaintsEverything()) {
    // Every row's span is empty but for the rows the last present named.
    if (s.changed.size() != s.height) s.changed.assign(s.height, PictureRowSpan{});
    for (LONG y = s.changedFirst; y < s.changedEnd; ++y) s.changed[static_cast<size_t>(y)] = PictureRowSpan{};
    LONG first = static_cast<LONG>(s.height), end = 0;
    for (const RECT& r : s.presentParts) {
      if (r.left >= r.right || r.top >= r.bottom) continue;
      for (LONG y = r.top; y < r.bottom; ++y) {
        PictureRowSpan& span = s.changed[static_cast<size_t>(y)];
        span.first = span.first < span.end ? std::min<int>(span.first, r.left) : r.left;
        span.end = std::max<int>(span.end, r.right);
      }
      first = std::min(first, r.top);
      end = std::max(end, r.bottom);
    }
    view.changed = s.changed.data();
    s.changedFirst = first < end ? first : 0;
    s.changedEnd = first < end ? end : 0;
    view.changedFirst = static_cast<int>(s.changedFirst);
    view.changedEnd = static_cast<int>(s.changedEnd);
  }
  s.hasPresentParts = false;
  if (!d.present(window, view)) {
    s.presentedTo = nullptr;
    return DDERR_SURFACELOST;
  }
  s.presentedTo = window;
  return DD_OK;
}

namespace {

// Blocks from this size on go by string moves where those are fast.
constexpr size_t kStringMoveBytes = 64 * 1024;

// Copies n bytes between buffers that do not overlap. The short copies of
// tile rows and key runs go inline, in moves that may overlap one another
// inside the n bytes; long ones go to memcpy.
inline void CopyBytes(uint8_t* d, const uint8_t* s, size_t n) {
#if defined(__SSE2__)
  auto move = [&](size_t at) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
  };
  if (n > 32) {
    if (n > 256) {
      std::memcpy(d, s, n);
      return;
    }
    if (n <= 64) {
      move(0);
      move(16);
      move(n - 32);
      move(n - 16);
      return;
    }
    for (size_t i = 0; i + 16 < n; i += 16) move(i);
    move(n - 16);
    return;
  }
  if (n >= 16) {
    move(0);
    move(n - 16);
    return;
  }
#else
  if (n >= 16) {
    std::memcpy(d, s, n);
    return;
  }
#endif
  if (n >= 8) {
    uint64_t first, last;
    std::memcpy(&first, s, 8);
    std::memcpy(&last, s + n - 8, 8);
    std::memcpy(d, &first, 8);
    std::memcpy(d + n - 8, &last, 8);
  } else if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, s, 4);
    std::memcpy(&last, s + n - 4, 4);
    std::memcpy(d, &first, 4);
    std::memcpy(d + n - 4, &last, 4);
  } else if (n >= 2) {
    uint16_t first, last;
    std::memcpy(&first, s, 2);
    std::memcpy(&last, s + n - 2, 2);
    std::memcpy(d, &first, 2);
    std::memcpy(d + n - 2, &last, 2);
  } else if (n == 1) {
    d[0] = s[0];
  }
}

// Whether the processor's string moves are fast for long and short copies
// alike (ERMS and FSRM), which makes `rep movsb` faster than memcpy's vector
// loops for a whole frame.
bool HasFastStringMoves() {
#if defined(__x86_64__)
  static const bool fast = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & (1u << 9)) != 0 && (d & (1u << 4)) != 0;
  }();
  return fast;
#else
  return false;
#endif
}

// Copies the n bytes of whole rows that lie back to back in both surfaces.
// Some processors with fast string moves (AMD's family 19h) move a block
// some ten times slower when the destination lies 1 to 31 bytes past the
// source's place in a 64-byte line: memcpy takes those.
void CopyBlock(uint8_t* d, const uint8_t* s, size_t n) {
#if defined(__x86_64__)
  const uintptr_t apart = (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s)) & 63u;
  if (n >= kStringMoveBytes && (apart == 0 || apart >= 32) && HasFastStringMoves()) {
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return;
  }
#endif
  std::memcpy(d, s, n);
}

// Rows of `row` bytes from s to d.
void CopyRows(uint8_t* d, std::ptrdiff_t dpitch, const uint8_t* s, std::ptrdiff_t spitch, size_t row,
              LONG rows) {
  if (row > 256) {
    for (LONG y = 0; y < rows; ++y, d += dpitch, s += spitch) std::memcpy(d, s, row);
    return;
  }
  for (LONG y = 0; y < rows; ++y, d += dpitch, s += spitch) CopyBytes(d, s, row);
}

#if TILVARAN_KEYED_WIDE
// A keyed copy of 16- or 32-bit pixels (kBytes) in 64-byte lanes: each pixel
// of a row's step compared with the key's range, the others stored under a
// mask; the last step of a row loads and stores only the row's pixels.
template <int kBytes>
__attribute__((target("avx512f,avx512bw"))) void KeyedRows512(uint8_t* d, std::ptrdiff_t dpitch,
                                                              const uint8_t* s, std::ptrdiff_t spitch,
                                                              LONG width, LONG rows, uint32_t keyLow,
                                                              uint32_t keyHigh, uint32_t keyMask) {
  constexpr LONG kStep = 64 / kBytes;
  const LONG whole = width - width % kStep;
  const LONG rest = width - whole;
  if constexpr (kBytes == 4) {
    const __m512i mask = _mm512_set1_epi32(static_cast<int>(keyMask));
    const __m512i low = _mm512_set1_epi32(static_cast<int>(keyLow));
    const __m512i high = _mm512_set1_epi32(static_cast<int>(keyHigh));
    const __mmask16 last = static_cast<__mmask16>((1u << rest) - 1u);
    auto step = [&](uint8_t* to, const uint8_t* from,
                    __mmask16 lanes) __attribute__((target("avx512f"))) {
      const __m512i v = _mm512_maskz_loadu_epi32(lanes, from);
      const __m512i k = _mm512_and_si512(v, mask);
      const __mmask16 copy =
          _mm512_mask_cmplt_epu32_mask(lanes, k, low) | _mm512_mask_cmpgt_epu32_mask(lanes, k, high);
      _mm512_mask_storeu_epi32(to, copy, v);
    };
    for (LONG y = 0; y < rows; ++y, d += dpitch, s += spitch) {
      for (LONG x = 0; x < whole; x += kStep) step(d + x * 4, s + x * 4, 0xFFFF);
      if (rest != 0) step(d + whole * 4, s + whole * 4, last);
    }
  } else {
    const __m512i mask = _mm512_set1_epi16(static_cast<short>(keyMask));
    const __m512i low = _mm512_set1_epi16(static_cast<short>(keyLow));
    const __m512i high = _mm512_set1_epi16(static_cast<short>(keyHigh));
    const __mmask32 last = static_cast<__mmask32>((uint64_t{1} << rest) - 1u);
    auto step = [&](uint8_t* to, const uint8_t* from,
                    __mmask32 lanes) __attribute__((target("avx512f,avx512bw"))) {
      const __m512i v = _mm512_maskz_loadu_epi16(lanes, from);
      const __m512i k = _mm512_and_si512(v, mask);
      const __mmask32 copy =
          _mm512_mask_cmplt_epu16_mask(lanes, k, low) | _mm512_mask_cmpgt_epu16_mask(lanes, k, high);
      _mm512_mask_storeu_epi16(to, copy, v);
    };
    for (LONG y = 0; y < rows; ++y, d += dpitch, s += spitch) {
      for (LONG x = 0; x < whole; x += kStep) step(d + x * 2, s + x * 2, 0xFFFFFFFFu);
      if (rest != 0) step(d + whole * 2, s + whole * 2, last);
    }
  }
}

// The same for 32-bit pixels in 32-byte lanes, for a processor without
// AVX-512: each step compares its eight pixels with the key's range
// (unsigned, through the sign bit) and blends the others over the
// destination's. A row's last step ends at its last pixel, over pixels of
// the step before where the row is not a whole number of steps: those take
// the same values again. Rows of less than a step go pixel by pixel.
// (16-bit pixels keep to their runs there, which copy the tiles' short runs
// faster than these lanes blend their rows.)
__attribute__((target("avx2"))) void KeyedRows256(uint8_t* d, std::ptrdiff_t dpitch, const uint8_t* s,
                                                  std::ptrdiff_t spitch, LONG width, LONG rows,
                                                  uint32_t keyLow, uint32_t keyHigh, uint32_t keyMask) {
  constexpr LONG kStep = 8;
  if (width < kStep) {
    for (LONG y = 0; y < rows; ++y, d += dpitch, s += spitch)
      for (LONG x = 0; x < width; ++x) {
        const uint32_t v = ReadPixel(s + x * 4, 4);
        const uint32_t k = v & keyMask;
        if (k < keyLow || k > keyHigh) WritePixel(d + x * 4, 4, v);
      }
    return;
  }
  const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i mask = _mm256_set1_epi32(static_cast<int>(keyMask));
  const __m256i low = _mm256_set1_epi32(static_cast<int>(keyLow ^ 0x80000000u));
  const __m256i high = _mm256_set1_epi32(static_cast<int>(keyHigh ^ 0x80000000u));
  auto step = [&](uint8_t* to, const uint8_t* from) __attribute__((target("avx2"))) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i k = _mm256_xor_si256(_mm256_and_si256(v, mask), sign);
    const __m256i copy = _mm256_or_si256(_mm256_cmpgt_epi32(low, k), _mm256_cmpgt_epi32(k, high));
    const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(under, v, copy));
  };
  const LONG last = width - kStep;
  for (LONG y = 0; y < rows; ++y, d += dpitch, s += spitch) {
    for (LONG x = 0; x < last; x += kStep) step(d + x * 4, s + x * 4);
    step(d + last * 4, s + last * 4);
  }
}
#endif

// Where keyed copies take 32-byte lanes, a source keeps its runs only where
// they average at least this many pixels with their gaps: the lanes copy
// shorter runs as fast, and the runs of such art would take more memory.
constexpr size_t kLaneRunPixels = 32;

// The run-length form of a keyed source (KeyRuns), made when it pays: for a
// source that is not being written and is not dithered art (nor, with
// `lanes`, art of short runs). Such art keeps an empty form (no rows), so
// that its keyed blits do not try again until its pixels or the key change.
const KeyRuns* KeyRunsFor(IDirectDrawSurface7::Impl& src, uint32_t keyLow, uint32_t keyHigh,
                          uint32_t keyMask, bool lanes) {
  if (src.writeLocked || src.dc != nullptr || src.width > UINT16_MAX || src.height == 0) return nullptr;
  const KeyRuns* held = src.keyRuns.get();
  if (held != nullptr && held->content == src.content && held->keyLow == keyLow && held->keyHigh == keyHigh)
    return held->rowStart.empty() ? nullptr : held;
  if (src.keyRunsAsked != src.content) {
    src.keyRunsAsked = src.content;
    return nullptr;
  }
  auto runs = std::make_unique<KeyRuns>();
  runs->content = src.content;
  runs->keyLow = keyLow;
  runs->keyHigh = keyHigh;
  const int bytes = BytesPerPixel(src.format);
  const LONG width = static_cast<LONG>(src.width);
  auto isKey = [&](const uint8_t* row, LONG x) {
    uint32_t v;
    if (bytes == 4) {
      std::memcpy(&v, row + x * 4, 4);
    } else if (bytes == 2) {
      uint16_t w;
      std::memcpy(&w, row + x * 2, 2);
      v = w;
    } else {
      v = ReadPixel(row + x * bytes, bytes);
    }
    const uint32_t k = v & keyMask;
    return k >= keyLow && k <= keyHigh;
  };
  runs->rowStart.reserve(src.height + 1);
  runs->clearRows.assign(src.height + 1, 0);
  for (DWORD y = 0; y < src.height; ++y) {
    runs->rowStart.push_back(static_cast<uint32_t>(runs->runs.size()));
    const uint8_t* row = PixelAt(src, 0, static_cast<LONG>(y));
    for (LONG x = 0; x < width;) {
      while (x < width && isKey(row, x)) ++x;
      const LONG from = x;
      while (x < width && !isKey(row, x)) ++x;
      if (x > from)
        runs->runs.push_back({static_cast<uint16_t>(from), static_cast<uint16_t>(x - from)});
    }
  }
  runs->rowStart.push_back(static_cast<uint32_t>(runs->runs.size()));
  for (DWORD y = src.height; y-- > 0;) {
    const KeyRuns::Run* r = runs->runs.data() + runs->rowStart[y];
    const bool clear = runs->rowStart[y + 1] == runs->rowStart[y] + 1 && r->start == 0 && r->length == width;
    runs->clearRows[y] = clear ? runs->clearRows[y + 1] + 1 : 0;
  }
  ++State().keyRunsMade;
  // Dithered art, more than two runs a row and at most two pixels a run with
  // its gap on average: the pixel-by-pixel copy is faster.
  const size_t count = runs->runs.size();
  const size_t pixels = static_cast<size_t>(width) * src.height;
  const bool dithered = count > 2 * static_cast<size_t>(src.height) && 2 * count >= pixels;
  if (dithered || (lanes && count * kLaneRunPixels > pixels)) {
    runs->rowStart.clear();
    runs->runs.clear();
    runs->runs.shrink_to_fit();
    runs->clearRows.clear();
    runs->clearRows.shrink_to_fit();
  }
  src.keyRuns = std::move(runs);
  return src.keyRuns->rowStart.empty() ? nullptr : src.keyRuns.get();
}

// A keyed copy by the source's runs: the copied runs of the source rectangle
// sr go to dr (of the same size) in another surface; rows without a key
// pixel go whole, and together where they lie back to back in both.
template <int kBytes>
void CopyByRunsOf(const KeyRuns& runs, IDirectDrawSurface7::Impl& dst, const RECT& dr,
                  const IDirectDrawSurface7::Impl& src, const RECT& sr, int bytes) {
  if (kBytes != 0) bytes = kBytes;
  const LONG left = sr.left, right = sr.right;
  const bool wholeRows = left == 0 && right == static_cast<LONG>(src.width);
  const size_t rowBytes = static_cast<size_t>(right - left) * static_cast<size_t>(bytes);
  const bool backToBack = rowBytes == static_cast<size_t>(dst.pitch) && dst.pitch == src.pitch;
  uint8_t* drow = PixelAt(dst, dr.left, dr.top);
  const uint8_t* srow = PixelAt(src, left, sr.top);
  const KeyRuns::Run* const all = runs.runs.data();
  for (LONG y = sr.top; y < sr.bottom;) {
    if (const LONG clear = std::min<LONG>(static_cast<LONG>(runs.clearRows[static_cast<size_t>(y)]),
                                          sr.bottom - y);
        clear > 0) {
      if (backToBack)
        CopyBlock(drow, srow, rowBytes * static_cast<size_t>(clear));
      else
        CopyRows(drow, dst.pitch, srow, src.pitch, rowBytes, clear);
      y += clear;
      drow += static_cast<std::ptrdiff_t>(clear) * dst.pitch;
      srow += static_cast<std::ptrdiff_t>(clear) * src.pitch;
      continue;
    }
    const KeyRuns::Run* r = all + runs.rowStart[static_cast<size_t>(y)];
    const KeyRuns::Run* const end = all + runs.rowStart[static_cast<size_t>(y) + 1];
    if (wholeRows) {
      for (; r != end; ++r) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(r->start) * bytes;
        CopyBytes(drow + at, srow + at, static_cast<size_t>(r->length) * static_cast<size_t>(bytes));
      }
    } else {
      for (; r != end; ++r) {
        LONG a = r->start;
        LONG b = a + r->length;
        if (b <= left) continue;
        if (a >= right) break;
        if (a < left) a = left;
        if (b > right) b = right;
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(a - left) * bytes;
        CopyBytes(drow + at, srow + at, static_cast<size_t>(b - a) * static_cast<size_t>(bytes));
      }
    }
    ++y;
    drow += dst.pitch;
    srow += src.pitch;
  }
}

void CopyByRuns(const KeyRuns& runs, IDirectDrawSurface7::Impl& dst, const RECT& dr,
                const IDirectDrawSurface7::Impl& src, const RECT& sr) {
  const int bytes = BytesPerPixel(src.format);
  if (bytes == 4) CopyByRunsOf<4>(runs, dst, dr, src, sr, bytes);
  else if (bytes == 2) CopyByRunsOf<2>(runs, dst, dr, src, sr, bytes);
  else CopyByRunsOf<0>(runs, dst, dr, src, sr, bytes);
}

}  // namespace

void CopyRect(IDirectDrawSurface7::Impl& dst, const RECT& dr, IDirectDrawSurface7::Impl& src,
              const RECT& sr, bool keyed, uint32_t keyLow, uint32_t keyHigh) {
  int bytes = BytesPerPixel(dst.format);
  LONG dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  auto& d = State();
  bool sameSize = dw == sw && dh == sh;
  d.copiedPixels += int64_t{dw} * dh;
  Renumber(dst);
  const uint32_t keyMask = KeyMask(src.format);
  if (keyed && sameSize && &dst != &src) {
    // The 64-byte lanes, which store a row's pixels under a mask, are faster
    // than copying its runs. Else a source blitted again with the same
    // pixels and key goes by its runs, and the 32-byte lanes, which blend the
    // pixels over the destination's, take only art of short runs.
    const int lane = KeyedLaneFor(bytes);
    const KeyRuns* runs = lane == 64 ? nullptr : KeyRunsFor(src, keyLow, keyHigh, keyMask, lane != 0);
    if (runs != nullptr) {
      CopyByRuns(*runs, dst, dr, src, sr);
      return;
    }
#if TILVARAN_KEYED_WIDE
    if (lane != 0) {
      uint8_t* const to = PixelAt(dst, dr.left, dr.top);
      const uint8_t* const from = PixelAt(src, sr.left, sr.top);
      if (lane == 64)
        (bytes == 4 ? KeyedRows512<4> : KeyedRows512<2>)(to, dst.pitch, from, src.pitch, dw, dh, keyLow,
                                                         keyHigh, keyMask);
      else
        KeyedRows256(to, dst.pitch, from, src.pitch, dw, dh, keyLow, keyHigh, keyMask);
      return;
    }
#endif
  }
  // A copy within one surface goes through a scratch copy of the source.
  std::vector<uint8_t> scratch;
  const uint8_t* sbase;
  std::ptrdiff_t spitch;
  if (&dst == &src) {
    spitch = static_cast<std::ptrdiff_t>(sw) * bytes;
    scratch.resize(static_cast<size_t>(spitch) * sh);
    for (LONG y = 0; y < sh; ++y)
      std::memcpy(scratch.data() + y * spitch, PixelAt(src, sr.left, sr.top + y),
                  static_cast<size_t>(spitch));
    sbase = scratch.data();
  } else {
    sbase = PixelAt(src, sr.left, sr.top);
    spitch = src.pitch;
  }
  uint8_t* const dtop = PixelAt(dst, dr.left, dr.top);
  if (sameSize && !keyed) {
    // Whole rows of equal pitch lie back to back: one copy for all of them.
    const size_t row = static_cast<size_t>(dw) * bytes;
    if (spitch == dst.pitch && row == static_cast<size_t>(dst.pitch) && &dst != &src)
      CopyBlock(dtop, sbase, row * static_cast<size_t>(dh));
    else
      CopyRows(dtop, dst.pitch, sbase, spitch, row, dh);
    return;
  }
  for (LONG y = 0; y < dh; ++y) {
    LONG sy = sameSize ? y : static_cast<LONG>(static_cast<int64_t>(y) * sh / dh);
    const uint8_t* srow = sbase + sy * spitch;
    uint8_t* drow = dtop + static_cast<std::ptrdiff_t>(y) * dst.pitch;
    if (sameSize && bytes == 4) {
      const uint32_t* s4 = reinterpret_cast<const uint32_t*>(srow);
      uint32_t* d4 = reinterpret_cast<uint32_t*>(drow);
      LONG x = 0;
#if defined(__SSE2__)
      if (keyLow == keyHigh) {
        const __m128i mask = _mm_set1_epi32(static_cast<int>(keyMask));
        const __m128i key = _mm_set1_epi32(static_cast<int>(keyLow));
        for (; x + 3 < dw; x += 4) {
          __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s4 + x));
          __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d4 + x));
          __m128i hit = _mm_cmpeq_epi32(_mm_and_si128(v, mask), key);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d4 + x),
                           _mm_or_si128(_mm_and_si128(hit, d), _mm_andnot_si128(hit, v)));
        }
      }
#endif
      for (; x < dw; ++x) {
        uint32_t v = s4[x];
        uint32_t k = v & keyMask;
        d4[x] = (k >= keyLow && k <= keyHigh) ? d4[x] : v;
      }
      continue;
    }
    if (sameSize && bytes == 2) {
      const uint16_t* s2 = reinterpret_cast<const uint16_t*>(srow);
      uint16_t* d2 = reinterpret_cast<uint16_t*>(drow);
      LONG x = 0;
#if defined(__SSE2__)
      if (keyLow == keyHigh) {
        const __m128i mask = _mm_set1_epi16(static_cast<short>(keyMask));
        const __m128i key = _mm_set1_epi16(static_cast<short>(keyLow));
        for (; x + 7 < dw; x += 8) {
          __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + x));
          __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d2 + x));
          __m128i hit = _mm_cmpeq_epi16(_mm_and_si128(v, mask), key);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d2 + x),
                           _mm_or_si128(_mm_and_si128(hit, d), _mm_andnot_si128(hit, v)));
        }
      }
#endif
      for (; x < dw; ++x) {
        uint16_t v = s2[x];
        uint32_t k = v & keyMask;
        d2[x] = (k >= keyLow && k <= keyHigh) ? d2[x] : v;
      }
      continue;
    }
    for (LONG x = 0; x < dw; ++x) {
      LONG sx = sameSize ? x : static_cast<LONG>(static_cast<int64_t>(x) * sw / dw);
      uint32_t v = ReadPixel(srow + sx * bytes, bytes);
      if (keyed) {
        uint32_t k = v & keyMask;
        if (k >= keyLow && k <= keyHigh) continue;
      }
      WritePixel(drow + x * bytes, bytes, v);
    }
  }
}

void Settle(IDirectDrawSurface7::Impl& s) {
  IDirectDrawSurface7::Impl* primary = s.shows != nullptr ? &s : s.shownBy;
  if (primary == nullptr) return;
  IDirectDrawSurface7::Impl& source = *primary->shows;
  primary->shows = nullptr;
  source.shownBy = nullptr;
  ++State().deferredCopies;
  CopyRect(*primary, WholeRect(*primary), source, WholeRect(source), false, 0, 0);
}

void SettleBeforeWrite(IDirectDrawSurface7::Impl& s, const RECT& r, bool replacesAll) {
  IDirectDrawSurface7::Impl* primary = s.shownBy;
  if (primary != nullptr && replacesAll && Covers(r, s) && primary->pitch == s.pitch) {
    primary->shows = nullptr;
    s.shownBy = nullptr;
    std::swap(primary->pixels, s.pixels);
    Renumber(*primary);
    Renumber(s);
    return;
  }
  Settle(s);
}

bool MayShowInPlace(const IDirectDrawSurface7::Impl& dst, const RECT& dr,
                    const IDirectDrawSurface7::Impl& src, const RECT& sr, bool keyed) {
  const DDPIXELFORMAT& a = dst.format;
  const DDPIXELFORMAT& b = src.format;
  return dst.primary && !src.primary && &dst != &src && !keyed && dst.locks == 0 &&
         src.locks == 0 && dst.width == src.width && dst.height == src.height && Covers(dr, dst) &&
         Covers(sr, src) && a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
         a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
         a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

void Renumber(IDirectDrawSurface7::Impl& s) {
  s.content = NewContentNumber();
  ++s.writes;
  s.keyRuns.reset();
}

void FillRectPixels(IDirectDrawSurface7::Impl& s, const RECT& r, uint32_t value) {
  Renumber(s);
  int bytes = BytesPerPixel(s.format);
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t* row = PixelAt(s, r.left, y);
    LONG n = r.right - r.left;
    if (bytes == 4) {
      std::fill_n(reinterpret_cast<uint32_t*>(row), n, value);
    } else if (bytes == 2) {
      std::fill_n(reinterpret_cast<uint16_t*>(row), n, static_cast<uint16_t>(value));
    } else if (bytes == 1) {
      std::memset(row, static_cast<int>(value & 0xFF), static_cast<size_t>(n));
    } else {
      for (LONG x = 0; x < n; ++x) WritePixel(row + x * bytes, bytes, value);
    }
  }
}

// Every field is written one by one: clearing the record whole first costs
// more than the rest of a small blit's lock.
void FillDesc(const IDirectDrawSurface7::Impl& s, DDSURFACEDESC2* desc) {
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT |
                  (s.hasKey ? DDSD_CKSRCBLT : 0);
  desc->dwHeight = s.height;
  desc->dwWidth = s.width;
  desc->lPitch = s.pitch;
  desc->dwBackBufferCount = 0;
  desc->dwMipMapCount = 0;
  desc->dwAlphaBitDepth = 0;
  desc->dwReserved = 0;
  desc->lpSurface = nullptr;
  desc->ddckCKDestOverlay = DDCOLORKEY();
  desc->ddckCKDestBlt = DDCOLORKEY();
  desc->ddckCKSrcOverlay = DDCOLORKEY();
  desc->ddckCKSrcBlt = s.hasKey ? s.key : DDCOLORKEY();
  desc->ddpfPixelFormat = s.format;
  desc->ddsCaps = DDSCAPS2();
  desc->ddsCaps.dwCaps = s.caps;
  desc->dwTextureStage = 0;
}

}  // namespace ddraw_detail
}  // namespace platform
