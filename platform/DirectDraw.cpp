// The software display layer: surfaces in plain memory, the primary surface
// that presents into its window, display modes and the simulated device with
// its fault injection (platform/DirectDraw.h, platform/DirectDrawDevice.h).
#include "platform/DirectDraw.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/DirectDrawDC.h"
#include "platform/DirectDrawDevice.h"

namespace platform {

// ---------------------------------------------------------------------------
// Device state.

struct IDirectDraw7::Impl {
  HWND window = nullptr;
  DWORD level = 0;
  bool exclusive = false;
  IDirectDrawSurface7::Impl* primary = nullptr;
};

struct IDirectDrawSurface7::Impl {
  IDirectDrawSurface7* face = nullptr;
  IDirectDraw7* owner = nullptr;  // one reference
  IDirectDraw7::Impl* ownerImpl = nullptr;
  ULONG refs = 1;
  DWORD caps = 0;
  DWORD width = 0;
  DWORD height = 0;
  DDPIXELFORMAT format;
  LONG pitch = 0;
  uint8_t* pixels = nullptr;
  uint64_t videoBytes = 0;  // video memory this surface takes
  bool lost = false;
  bool hasKey = false;
  DDCOLORKEY key;
  int locks = 0;
  bool primary = false;
  IDirectDrawClipper* clipper = nullptr;   // one reference
  IDirectDrawSurface7* attached = nullptr; // flip chain: the back buffer, one reference
  Impl* frontOf = nullptr;                 // a back buffer's primary (no reference)
  DeviceContext* dc = nullptr;
  // A primary whose last present was a whole copy of another surface shows
  // that surface's pixels until one of the two is touched; only then is the
  // copy made (Settle), or, when a write replaces all of the shown surface,
  // the two trade their memories (SettleBeforeWrite). `shows` and `shownBy`
  // link the pair.
  Impl* shows = nullptr;
  Impl* shownBy = nullptr;
};

namespace ddraw {
namespace {

struct Fault {
  Call call;
  HRESULT result;
  int count;
  DWORD capsMask;
};

Format FormatFromEnvironment() {
  const char* depth = std::getenv("TILVARAN_DEPTH");
  if (depth != nullptr) {
    if (std::strcmp(depth, "16") == 0) return Format::Rgb565;
    if (std::strcmp(depth, "15") == 0) return Format::Rgb555;
  }
  return Format::Xrgb8888;
}

struct Device {
  std::vector<Fault> faults;
  int counts[static_cast<int>(Call::Count)] = {};
  std::vector<IDirectDrawSurface7::Impl*> surfaces;
  Format desktop = FormatFromEnvironment();
  Format fullscreen16 = Format::Rgb565;
  // The display mode set by the exclusive owner, if any.
  IDirectDraw7::Impl* exclusiveOwner = nullptr;
  bool modeSet = false;
  Format mode = Format::Rgb565;
  DWORD modeWidth = 0;
  DWORD modeHeight = 0;
  int padding = 0;
  uint64_t videoTotal = 64ull << 20;
  uint64_t videoUsed = 0;
  int maxSide = 16384;
  PresentSink present;
  ModeSink modeSink;
  int presents = 0;
  int deferredCopies = 0;
  std::vector<uint32_t> picture;
};

Device& State() {
  static Device* device = new Device();  // lives for the process: surfaces may outlive statics
  return *device;
}

}  // namespace

// Counts the call and returns the injected result for it, or DD_OK.
static HRESULT Enter(Call call, DWORD caps = 0) {
  Device& d = State();
  ++d.counts[static_cast<int>(call)];
  for (size_t i = 0; i < d.faults.size(); ++i) {
    Fault& f = d.faults[i];
    if (f.call != call) continue;
    if (f.capsMask != 0 && (caps & f.capsMask) != f.capsMask) continue;
    HRESULT result = f.result;
    if (f.count > 0 && --f.count == 0) d.faults.erase(d.faults.begin() + static_cast<long>(i));
    return result;
  }
  return DD_OK;
}

void InjectFault(Call call, HRESULT result, int count, DWORD capsMask) {
  if (count == 0) return;
  State().faults.push_back({call, result, count, capsMask});
}

void ClearFaults() { State().faults.clear(); }

int CallCount(Call call) { return State().counts[static_cast<int>(call)]; }

void LoseSurfaces() {
  for (IDirectDrawSurface7::Impl* s : State().surfaces)
    if (s->primary || (s->caps & DDSCAPS_VIDEOMEMORY)) s->lost = true;
}

void SetDesktopFormat(Format format) { State().desktop = format; }
Format GetDesktopFormat() { return State().desktop; }
void SetFullscreen16Format(Format format) { State().fullscreen16 = format; }

DDPIXELFORMAT DescribeFormat(Format format) {
  DDPIXELFORMAT f;
  f.dwSize = kDdPixelFormatSize;
  f.dwFlags = DDPF_RGB;
  switch (format) {
    case Format::Xrgb8888:
      f.dwRGBBitCount = 32;
      f.dwRBitMask = 0x00FF0000u;
      f.dwGBitMask = 0x0000FF00u;
      f.dwBBitMask = 0x000000FFu;
      break;
    case Format::Rgb565:
      f.dwRGBBitCount = 16;
      f.dwRBitMask = 0xF800u;
      f.dwGBitMask = 0x07E0u;
      f.dwBBitMask = 0x001Fu;
      break;
    case Format::Rgb555:
      f.dwRGBBitCount = 16;
      f.dwRBitMask = 0x7C00u;
      f.dwGBitMask = 0x03E0u;
      f.dwBBitMask = 0x001Fu;
      break;
    case Format::Bgr888_24:
      f.dwRGBBitCount = 24;
      f.dwRBitMask = 0x000000FFu;
      f.dwGBitMask = 0x0000FF00u;
      f.dwBBitMask = 0x00FF0000u;
      break;
    case Format::Palette8:
      f.dwRGBBitCount = 8;
      break;
  }
  return f;
}

void SetPitchPadding(int bytes) { State().padding = std::max(0, bytes); }
void SetVideoMemory(uint64_t bytes) { State().videoTotal = bytes; }
void SetMaxSurfaceSide(int pixels) { State().maxSide = pixels; }
void SetPresentSink(PresentSink sink) { State().present = std::move(sink); }
void SetModeSink(ModeSink sink) { State().modeSink = std::move(sink); }
int PresentCount() { return State().presents; }

int DeferredCopyCount() { return State().deferredCopies; }

void ResetDevice() {
  Device& d = State();
  d.faults.clear();
  std::fill(std::begin(d.counts), std::end(d.counts), 0);
  d.desktop = FormatFromEnvironment();
  d.fullscreen16 = Format::Rgb565;
  d.padding = 0;
  d.videoTotal = 64ull << 20;
  d.maxSide = 16384;
  d.presents = 0;
  d.deferredCopies = 0;
}

}  // namespace ddraw

using ddraw::Call;
using ddraw::Enter;
using ddraw::State;

namespace {

DDPIXELFORMAT CurrentModeFormat() {
  auto& d = State();
  return ddraw::DescribeFormat(d.modeSet ? d.mode : d.desktop);
}

int BytesPerPixel(const DDPIXELFORMAT& f) { return static_cast<int>(f.dwRGBBitCount / 8); }

// The bits that make up a pixel's colour for key comparisons.
uint32_t KeyMask(const DDPIXELFORMAT& f) {
  uint32_t mask = f.dwRBitMask | f.dwGBitMask | f.dwBBitMask | f.dwRGBAlphaBitMask;
  if (mask == 0) mask = f.dwRGBBitCount >= 32 ? 0xFFFFFFFFu : ((1u << f.dwRGBBitCount) - 1u);
  return mask;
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

uint8_t* PixelAt(const IDirectDrawSurface7::Impl& s, LONG x, LONG y) {
  return s.pixels + static_cast<std::ptrdiff_t>(y) * s.pitch +
         static_cast<std::ptrdiff_t>(x) * BytesPerPixel(s.format);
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

// Hands the primary's picture to its window: the clipper's window, else the
// window of the cooperative level. XRGB8888, RGB565 and RGB555 pictures go
// as they lie in the surface; any other format is converted to XRGB8888.
HRESULT PresentPrimary(IDirectDrawSurface7::Impl& s) {
  auto& d = State();
  HWND window = nullptr;
  if (s.clipper != nullptr) s.clipper->GetHWnd(&window);
  if (window == nullptr && s.ownerImpl != nullptr) window = s.ownerImpl->window;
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
  return d.present(window, view) ? DD_OK : DDERR_SURFACELOST;
}

// Copies a rectangle between surfaces of the same depth (scaling by nearest
// pixel when the sizes differ), skipping source pixels equal to the key.
void CopyRect(IDirectDrawSurface7::Impl& dst, const RECT& dr, IDirectDrawSurface7::Impl& src,
              const RECT& sr, bool keyed, uint32_t keyLow, uint32_t keyHigh) {
  int bytes = BytesPerPixel(dst.format);
  LONG dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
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
  uint32_t keyMask = KeyMask(src.format);
  bool sameSize = dw == sw && dh == sh;
  for (LONG y = 0; y < dh; ++y) {
    LONG sy = sameSize ? y : static_cast<LONG>(static_cast<int64_t>(y) * sh / dh);
    const uint8_t* srow = sbase + sy * spitch;
    uint8_t* drow = PixelAt(dst, dr.left, dr.top + y);
    if (sameSize && !keyed) {
      // Whole rows of equal pitch lie back to back: one copy for all of them.
      size_t row = static_cast<size_t>(dw) * bytes;
      if (y == 0 && spitch == dst.pitch && row == static_cast<size_t>(dst.pitch) &&
          &dst != &src) {
        std::memcpy(drow, srow, row * static_cast<size_t>(dh));
        break;
      }
      std::memcpy(drow, srow, row);
      continue;
    }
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

// Makes the copy that a present deferred (see Impl::shows): the primary
// takes the pixels it shows into its own. Every call that reads or writes the
// pixels of either surface of the pair settles it first.
void Settle(IDirectDrawSurface7::Impl& s) {
  IDirectDrawSurface7::Impl* primary = s.shows != nullptr ? &s : s.shownBy;
  if (primary == nullptr) return;
  IDirectDrawSurface7::Impl& source = *primary->shows;
  primary->shows = nullptr;
  source.shownBy = nullptr;
  ++State().deferredCopies;
  CopyRect(*primary, WholeRect(*primary), source, WholeRect(source), false, 0, 0);
}

bool Covers(const RECT& r, const IDirectDrawSurface7::Impl& s) {
  return r.left == 0 && r.top == 0 && r.right == static_cast<LONG>(s.width) &&
         r.bottom == static_cast<LONG>(s.height);
}

// Settles a surface before a write into its rectangle r. When the write
// replaces every pixel of a surface that a primary shows, the primary takes
// that surface's pixel memory (the picture it shows) and leaves it its own
// to be written over: no copy at all.
void SettleBeforeWrite(IDirectDrawSurface7::Impl& s, const RECT& r, bool replacesAll) {
  IDirectDrawSurface7::Impl* primary = s.shownBy;
  if (primary != nullptr && replacesAll && Covers(r, s) && primary->pitch == s.pitch) {
    primary->shows = nullptr;
    s.shownBy = nullptr;
    std::swap(primary->pixels, s.pixels);
    return;
  }
  Settle(s);
}

// Whether a blit onto the primary may show the source in place of copying
// it: the whole of an unlocked surface of the primary's size and format onto
// the whole unlocked primary, unkeyed.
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

void FillRectPixels(IDirectDrawSurface7::Impl& s, const RECT& r, uint32_t value) {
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

void FillDesc(const IDirectDrawSurface7::Impl& s, DDSURFACEDESC2* desc) {
  DWORD size = desc->dwSize;
  *desc = DDSURFACEDESC2();
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = s.width;
  desc->dwHeight = s.height;
  desc->lPitch = s.pitch;
  desc->ddpfPixelFormat = s.format;
  desc->ddsCaps.dwCaps = s.caps;
  if (s.hasKey) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = s.key;
  }
}

// The cooperative level and display mode go back to the desktop.
void DropExclusive(IDirectDraw7::Impl& dd) {
  auto& d = State();
  dd.exclusive = false;
  if (d.exclusiveOwner != &dd) return;
  d.exclusiveOwner = nullptr;
  if (d.modeSet) {
    d.modeSet = false;
    for (IDirectDrawSurface7::Impl* s : d.surfaces)
      if (s->primary || (s->caps & DDSCAPS_VIDEOMEMORY)) s->lost = true;
    if (d.modeSink) d.modeSink(0, 0, 0, false);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Clipper.

ULONG IDirectDrawClipper::AddRef() { return ++refs_; }

ULONG IDirectDrawClipper::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND window) {
  if (HRESULT hr = Enter(Call::SetHWnd); hr != DD_OK) return hr;
  window_ = window;
  return DD_OK;
}

HRESULT IDirectDrawClipper::GetHWnd(HWND* window) {
  if (window == nullptr) return DDERR_INVALIDPARAMS;
  *window = window_;
  return DD_OK;
}

// ---------------------------------------------------------------------------
// Surface.

IDirectDrawSurface7::~IDirectDrawSurface7() {
  Impl* s = impl_;
  Settle(*s);
  auto& d = State();
  d.surfaces.erase(std::remove(d.surfaces.begin(), d.surfaces.end(), s), d.surfaces.end());
  if (s->dc != nullptr) delete s->dc;
  if (s->clipper != nullptr) s->clipper->Release();
  if (s->attached != nullptr) {
    s->attached->impl_->frontOf = nullptr;
    s->attached->Release();
  }
  if (s->ownerImpl != nullptr && s->ownerImpl->primary == s) s->ownerImpl->primary = nullptr;
  d.videoUsed -= s->videoBytes;
  std::free(s->pixels);
  IDirectDraw7* owner = s->owner;
  delete s;
  if (owner != nullptr) owner->Release();
}

ULONG IDirectDrawSurface7::AddRef() { return ++impl_->refs; }

ULONG IDirectDrawSurface7::Release() {
  ULONG left = --impl_->refs;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDrawSurface7::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) {
  if (HRESULT hr = Enter(Call::Lock); hr != DD_OK) return hr;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  Settle(*impl_);
  if (impl_->lost) return DDERR_SURFACELOST;
  RECT r = rect != nullptr ? *rect : WholeRect(*impl_);
  if (!RectInside(r, impl_->width, impl_->height)) return DDERR_INVALIDRECT;
  FillDesc(*impl_, desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = PixelAt(*impl_, r.left, r.top);
  ++impl_->locks;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Unlock(RECT*) {
  if (HRESULT hr = Enter(Call::Unlock); hr != DD_OK) return hr;
  if (impl_->locks == 0) return DDERR_NOTLOCKED;
  --impl_->locks;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect,
                                 DWORD flags, DDBLTFX* fx) {
  if (HRESULT hr = Enter(Call::Blt); hr != DD_OK) return hr;
  Impl& dst = *impl_;
  if (dst.lost) return DDERR_SURFACELOST;
  RECT dr = destRect != nullptr ? *destRect : WholeRect(dst);
  if (!RectInside(dr, dst.width, dst.height)) return DDERR_INVALIDRECT;
  if (flags & DDBLT_COLORFILL) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    SettleBeforeWrite(dst, dr, true);
    FillRectPixels(dst, dr, fx->dwFillColor);
  } else {
    if (source == nullptr) return DDERR_INVALIDPARAMS;
    Impl& src = *source->impl_;
    if (src.lost) return DDERR_SURFACELOST;
    RECT sr = sourceRect != nullptr ? *sourceRect : WholeRect(src);
    if (!RectInside(sr, src.width, src.height)) return DDERR_INVALIDRECT;
    if (src.format.dwRGBBitCount != dst.format.dwRGBBitCount) return DDERR_INVALIDPIXELFORMAT;
    bool keyed = (flags & DDBLT_KEYSRC) && src.hasKey;
    if (MayShowInPlace(dst, dr, src, sr, keyed)) {
      // The primary's old pixels are all replaced: it drops what it showed.
      if (dst.shows != nullptr) dst.shows->shownBy = nullptr;
      Settle(src);
      dst.shows = &src;
      src.shownBy = &dst;
      return PresentPrimary(dst);
    }
    const bool sameSize =
        dr.right - dr.left == sr.right - sr.left && dr.bottom - dr.top == sr.bottom - sr.top;
    SettleBeforeWrite(dst, dr, !keyed && &src != &dst && sameSize);
    Settle(src);
    CopyRect(dst, dr, src, sr, keyed, src.key.dwColorSpaceLowValue, src.key.dwColorSpaceHighValue);
  }
  if (dst.primary) return PresentPrimary(dst);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source,
                                     RECT* sourceRect, DWORD flags) {
  if (HRESULT hr = Enter(Call::BltFast); hr != DD_OK) return hr;
  if (source == nullptr) return DDERR_INVALIDPARAMS;
  Impl& dst = *impl_;
  Impl& src = *source->impl_;
  if (dst.lost || src.lost) return DDERR_SURFACELOST;
  RECT sr = sourceRect != nullptr ? *sourceRect : WholeRect(src);
  if (!RectInside(sr, src.width, src.height)) return DDERR_INVALIDRECT;
  RECT dr;
  dr.left = static_cast<LONG>(x);
  dr.top = static_cast<LONG>(y);
  dr.right = dr.left + (sr.right - sr.left);
  dr.bottom = dr.top + (sr.bottom - sr.top);
  if (x > dst.width || y > dst.height || !RectInside(dr, dst.width, dst.height))
    return DDERR_INVALIDRECT;
  if (src.format.dwRGBBitCount != dst.format.dwRGBBitCount) return DDERR_INVALIDPIXELFORMAT;
  bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src.hasKey;
  SettleBeforeWrite(dst, dr, !keyed && &src != &dst);
  Settle(src);
  CopyRect(dst, dr, src, sr, keyed, src.key.dwColorSpaceLowValue, src.key.dwColorSpaceHighValue);
  if (dst.primary) return PresentPrimary(dst);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Discard() {
  if (impl_->lost) return DDERR_SURFACELOST;
  if (impl_->locks != 0 || impl_->dc != nullptr) return DD_OK;
  SettleBeforeWrite(*impl_, WholeRect(*impl_), true);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Flip(IDirectDrawSurface7*, DWORD) {
  if (HRESULT hr = Enter(Call::Flip); hr != DD_OK) return hr;
  Impl& front = *impl_;
  if (!front.primary || front.attached == nullptr) return DDERR_NOTFLIPPABLE;
  if (front.lost) return DDERR_SURFACELOST;
  // Rotate the chain's pixels: front <- first back <- second back ... <- front.
  std::vector<Impl*> chain;
  for (Impl* s = &front; s != nullptr; s = s->attached ? s->attached->impl_ : nullptr) {
    Settle(*s);
    chain.push_back(s);
    if (chain.size() > 8) break;
  }
  uint8_t* first = chain[0]->pixels;
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->pixels = chain[i + 1]->pixels;
  chain.back()->pixels = first;
  return PresentPrimary(front);
}

HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (HRESULT hr = Enter(Call::GetSurfaceDesc); hr != DD_OK) return hr;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  FillDesc(*impl_, desc);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (HRESULT hr = Enter(Call::SetColorKey); hr != DD_OK) return hr;
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  if (key == nullptr) {
    impl_->hasKey = false;
    impl_->key = DDCOLORKEY();
  } else {
    impl_->hasKey = true;
    impl_->key = *key;
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (!(flags & DDCKEY_SRCBLT) || key == nullptr) return DDERR_INVALIDPARAMS;
  if (!impl_->hasKey) return DDERR_NOCOLORKEY;
  *key = impl_->key;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::IsLost() {
  if (HRESULT hr = Enter(Call::IsLost); hr != DD_OK) return hr;
  return impl_->lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT IDirectDrawSurface7::Restore() {
  if (HRESULT hr = Enter(Call::Restore); hr != DD_OK) return hr;
  Impl& s = *impl_;
  if (s.frontOf != nullptr) return DDERR_IMPLICITLYCREATED;
  // A display surface made for another display mode cannot come back.
  if ((s.primary || (s.caps & DDSCAPS_VIDEOMEMORY)) &&
      CurrentModeFormat().dwRGBBitCount != s.format.dwRGBBitCount)
    return DDERR_WRONGMODE;
  s.lost = false;
  if (s.attached != nullptr) s.attached->impl_->lost = false;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetDDInterface(void** directDraw) {
  if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
  impl_->owner->AddRef();
  *directDraw = impl_->owner;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) {
  if (HRESULT hr = Enter(Call::GetAttachedSurface); hr != DD_OK) return hr;
  if (caps == nullptr || surface == nullptr) return DDERR_INVALIDPARAMS;
  if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || impl_->attached == nullptr) return DDERR_NOTFOUND;
  impl_->attached->AddRef();
  *surface = impl_->attached;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetClipper(IDirectDrawClipper* clipper) {
  if (HRESULT hr = Enter(Call::SetClipper); hr != DD_OK) return hr;
  if (clipper != nullptr) clipper->AddRef();
  if (impl_->clipper != nullptr) impl_->clipper->Release();
  impl_->clipper = clipper;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetDC(HDC* dc) {
  if (HRESULT hr = Enter(Call::GetDC); hr != DD_OK) return hr;
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  if (impl_->dc != nullptr) return DDERR_DCALREADYCREATED;
  if (impl_->lost) return DDERR_SURFACELOST;
  Settle(*impl_);
  int bits = static_cast<int>(impl_->format.dwRGBBitCount);
  if (bits != 16 && bits != 32) return DDERR_CANTCREATEDC;
  auto* context = new DeviceContext();
  context->pixels = impl_->pixels;
  context->width = static_cast<int>(impl_->width);
  context->height = static_cast<int>(impl_->height);
  context->pitch = impl_->pitch;
  context->format = impl_->format;
  impl_->dc = context;
  ++impl_->locks;
  *dc = context;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::ReleaseDC(HDC dc) {
  if (dc == nullptr || dc != impl_->dc) return DDERR_NODC;
  delete impl_->dc;
  impl_->dc = nullptr;
  --impl_->locks;
  if (impl_->primary) return PresentPrimary(*impl_);
  return DD_OK;
}

// ---------------------------------------------------------------------------
// Display object.

IDirectDraw7::IDirectDraw7() : impl_(new Impl()) {}

IDirectDraw7::~IDirectDraw7() {
  DropExclusive(*impl_);
  delete impl_;
}

ULONG IDirectDraw7::AddRef() { return ++refs_; }

ULONG IDirectDraw7::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirectDraw7::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void*) {
  if (desc == nullptr || surface == nullptr) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
  if (HRESULT hr = Enter(Call::CreateSurface, caps); hr != DD_OK) return hr;
  if (desc->dwSize != kDdSurfaceDescSize || !(desc->dwFlags & DDSD_CAPS))
    return DDERR_INVALIDPARAMS;
  auto& d = State();
  bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
  bool flip = primary && (caps & DDSCAPS_FLIP);
  DWORD backBuffers = 0;
  if (flip) {
    if (!(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount == 0 ||
        !(caps & DDSCAPS_COMPLEX))
      return DDERR_INVALIDCAPS;
    backBuffers = std::min<DWORD>(desc->dwBackBufferCount, 3);
    if (impl_->level & DDSCL_NORMAL) return DDERR_NOEXCLUSIVEMODE;
  }
  if (primary && impl_->primary != nullptr) return DDERR_PRIMARYSURFACEALREADYEXISTS;
  if (primary && impl_->level == 0) return DDERR_NOCOOPERATIVELEVELSET;

  DWORD width, height;
  DDPIXELFORMAT format;
  if (primary) {
    // The primary covers the picture that the window shows.
    width = desc->dwWidth != 0 ? desc->dwWidth : (d.modeSet ? d.modeWidth : 640);
    height = desc->dwHeight != 0 ? desc->dwHeight : (d.modeSet ? d.modeHeight : 480);
    if (d.modeSet) {
      width = d.modeWidth;
      height = d.modeHeight;
    }
    format = CurrentModeFormat();
  } else {
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) ||
        desc->dwWidth == 0 || desc->dwHeight == 0)
      return DDERR_INVALIDPARAMS;
    width = desc->dwWidth;
    height = desc->dwHeight;
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
      format = desc->ddpfPixelFormat;
      DWORD bits = format.dwRGBBitCount;
      if (!(format.dwFlags & DDPF_RGB) || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return DDERR_INVALIDPIXELFORMAT;
      format.dwSize = kDdPixelFormatSize;
    } else {
      format = CurrentModeFormat();
    }
  }
  if (width > static_cast<DWORD>(d.maxSide)) return DDERR_TOOBIGWIDTH;
  if (height > static_cast<DWORD>(d.maxSide)) return DDERR_TOOBIGHEIGHT;

  int bytes = BytesPerPixel(format);
  uint64_t row = (static_cast<uint64_t>(width) * bytes + 3u) & ~uint64_t{3};
  uint64_t pitch = row + static_cast<uint64_t>(d.padding);
  uint64_t total = pitch * height;
  if (total > (1ull << 30)) return DDERR_OUTOFMEMORY;

  // Placement: video memory when asked (or when nothing is said and it fits).
  bool video;
  if (caps & DDSCAPS_SYSTEMMEMORY) {
    video = false;
  } else {
    bool fits = d.videoUsed + total * (1 + backBuffers) <= d.videoTotal;
    if ((caps & DDSCAPS_VIDEOMEMORY) && !fits) return DDERR_OUTOFVIDEOMEMORY;
    video = fits;
  }
  DWORD placed = caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);
  placed |= video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

  auto make = [&](DWORD surfaceCaps) -> IDirectDrawSurface7* {
    void* pixels = std::calloc(static_cast<size_t>(total), 1);
    if (pixels == nullptr) return nullptr;
    auto* s = new IDirectDrawSurface7::Impl();
    s->owner = this;
    AddRef();
    s->ownerImpl = impl_;
    s->caps = surfaceCaps;
    s->width = width;
    s->height = height;
    s->format = format;
    s->pitch = static_cast<LONG>(pitch);
    s->pixels = static_cast<uint8_t*>(pixels);
    if (video) {
      s->videoBytes = total;
      d.videoUsed += total;
    }
    auto* face = new IDirectDrawSurface7(s);
    s->face = face;
    d.surfaces.push_back(s);
    return face;
  };

  IDirectDrawSurface7* made = make(placed);
  if (made == nullptr) return DDERR_OUTOFMEMORY;
  Impl* dd = impl_;
  if (primary) {
    made->impl_->primary = true;
    made->impl_->caps |= DDSCAPS_FRONTBUFFER;
    dd->primary = made->impl_;
    IDirectDrawSurface7::Impl* last = made->impl_;
    for (DWORD i = 0; i < backBuffers; ++i) {
      DWORD bbCaps = (placed & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) |
                     (i == 0 ? DDSCAPS_BACKBUFFER : 0);
      IDirectDrawSurface7* back = make(bbCaps);
      if (back == nullptr) {
        made->Release();
        return DDERR_OUTOFMEMORY;
      }
      back->impl_->frontOf = made->impl_;
      last->attached = back;
      last = back->impl_;
    }
  }
  if (desc->dwFlags & DDSD_CKSRCBLT) {
    made->impl_->hasKey = true;
    made->impl_->key = desc->ddckCKSrcBlt;
  }
  *surface = made;
  return DD_OK;
}

HRESULT IDirectDraw7::CreateClipper(DWORD, IDirectDrawClipper** clipper, void*) {
  if (clipper == nullptr) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (HRESULT hr = Enter(Call::CreateClipper); hr != DD_OK) return hr;
  *clipper = new IDirectDrawClipper();
  return DD_OK;
}

HRESULT IDirectDraw7::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (HRESULT hr = Enter(Call::GetDisplayMode); hr != DD_OK) return hr;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  auto& d = State();
  DWORD size = desc->dwSize;
  *desc = DDSURFACEDESC2();
  desc->dwSize = size;
  desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = d.modeSet ? d.modeWidth : 0;
  desc->dwHeight = d.modeSet ? d.modeHeight : 0;
  desc->ddpfPixelFormat = CurrentModeFormat();
  desc->lPitch = static_cast<LONG>(desc->dwWidth * desc->ddpfPixelFormat.dwRGBBitCount / 8);
  return DD_OK;
}

HRESULT IDirectDraw7::SetCooperativeLevel(HWND window, DWORD flags) {
  if (HRESULT hr = Enter(Call::SetCooperativeLevel); hr != DD_OK) return hr;
  auto& d = State();
  if (flags & DDSCL_EXCLUSIVE) {
    if (!(flags & DDSCL_FULLSCREEN) || window == nullptr) return DDERR_INVALIDPARAMS;
    if (d.exclusiveOwner != nullptr && d.exclusiveOwner != impl_)
      return DDERR_EXCLUSIVEMODEALREADYSET;
    if (impl_->exclusive && impl_->window != window) return DDERR_HWNDALREADYSET;
    d.exclusiveOwner = impl_;
    impl_->exclusive = true;
  } else if (flags & DDSCL_NORMAL) {
    DropExclusive(*impl_);
  } else {
    return DDERR_INVALIDPARAMS;
  }
  impl_->window = window;
  impl_->level = flags;
  return DD_OK;
}

HRESULT IDirectDraw7::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD,
                                     DWORD) {
  if (HRESULT hr = Enter(Call::SetDisplayMode); hr != DD_OK) return hr;
  auto& d = State();
  if (!impl_->exclusive || d.exclusiveOwner != impl_) return DDERR_NOEXCLUSIVEMODE;
  if (width == 0 || height == 0) return DDERR_INVALIDMODE;
  ddraw::Format format;
  if (bitsPerPixel == 16) format = d.fullscreen16;
  else if (bitsPerPixel == 32) format = ddraw::Format::Xrgb8888;
  else return DDERR_INVALIDMODE;
  bool changed = !d.modeSet || d.mode != format || d.modeWidth != width || d.modeHeight != height;
  d.modeSet = true;
  d.mode = format;
  d.modeWidth = width;
  d.modeHeight = height;
  if (changed) {
    for (IDirectDrawSurface7::Impl* s : d.surfaces)
      if (s->primary || (s->caps & DDSCAPS_VIDEOMEMORY)) s->lost = true;
    if (d.modeSink)
      d.modeSink(static_cast<int>(width), static_cast<int>(height),
                 static_cast<int>(bitsPerPixel), true);
  }
  return DD_OK;
}

HRESULT IDirectDraw7::RestoreDisplayMode() {
  auto& d = State();
  if (d.exclusiveOwner != impl_ || !d.modeSet) return DD_OK;
  d.modeSet = false;
  for (IDirectDrawSurface7::Impl* s : d.surfaces)
    if (s->primary || (s->caps & DDSCAPS_VIDEOMEMORY)) s->lost = true;
  if (d.modeSink) d.modeSink(0, 0, 0, false);
  return DD_OK;
}

HRESULT IDirectDraw7::TestCooperativeLevel() {
  if (HRESULT hr = Enter(Call::TestCooperativeLevel); hr != DD_OK) return hr;
  auto& d = State();
  if (d.exclusiveOwner != nullptr && d.exclusiveOwner != impl_)
    return DDERR_EXCLUSIVEMODEALREADYSET;
  return DD_OK;
}

HRESULT IDirectDraw7::GetAvailableVidMem(DDSCAPS2*, DWORD* total, DWORD* free) {
  if (HRESULT hr = Enter(Call::GetAvailableVidMem); hr != DD_OK) return hr;
  auto& d = State();
  auto clamp = [](uint64_t v) { return static_cast<DWORD>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
  if (total != nullptr) *total = clamp(d.videoTotal);
  if (free != nullptr) *free = clamp(d.videoTotal - std::min(d.videoTotal, d.videoUsed));
  return DD_OK;
}

// ---------------------------------------------------------------------------
// Creation.

namespace {
// The seventh interface that each first interface hands out.
struct FirstInterfaceState {
  IDirectDraw* face;
  IDirectDraw7* seventh;
};
std::vector<FirstInterfaceState>& FirstInterfaces() {
  static auto* list = new std::vector<FirstInterfaceState>();
  return *list;
}
}  // namespace

ULONG IDirectDraw::AddRef() { return ++refs_; }

ULONG IDirectDraw::Release() {
  ULONG left = --refs_;
  if (left == 0) {
    auto& list = FirstInterfaces();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->face == this) {
        it->seventh->Release();
        list.erase(it);
        break;
      }
    }
    delete this;
  }
  return left;
}

HRESULT IDirectDraw::QueryInterface(InterfaceId id, void** object) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (HRESULT hr = Enter(Call::QueryInterface); hr != DD_OK) return hr;
  if (id != InterfaceId::DirectDraw7) return static_cast<HRESULT>(0x80004002u);  // no interface
  for (auto& entry : FirstInterfaces()) {
    if (entry.face == this) {
      entry.seventh->AddRef();
      *object = entry.seventh;
      return DD_OK;
    }
  }
  return DDERR_GENERIC;
}

HRESULT DirectDrawCreate(void* guid, IDirectDraw** directDraw, void* outer) {
  if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (HRESULT hr = Enter(Call::DirectDrawCreate); hr != DD_OK) return hr;
  if (guid != nullptr) return DDERR_INVALIDDIRECTDRAWGUID;
  if (outer != nullptr) return static_cast<HRESULT>(0x80040110u);  // no aggregation
  auto* face = new IDirectDraw();
  FirstInterfaces().push_back({face, new IDirectDraw7()});
  *directDraw = face;
  return DD_OK;
}

}  // namespace platform
