// Internals shared by the files of the software display layer
// (DirectDraw.cpp, DirectDrawControl.cpp, DirectDrawPixels.cpp,
// DirectDrawSurface.cpp): the state behind each interface, the simulated
// device and the pixel helpers. Private to platform/: include it from no
// other folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ContentBudget.h"
#include "platform/DirectDraw.h"
#include "platform/DirectDrawDC.h"
#include "platform/DirectDrawDevice.h"
#include "platform/PictureView.h"

namespace platform {

namespace ddraw_detail {
// The run-length form of a keyed source's pixels: the runs of pixels to
// copy (not equal to the key) of each row, from left to right, and which
// rows hold no key pixel at all. Made for one content number and one key.
struct KeyRuns {
  struct Run {
    uint16_t start;
    uint16_t length;
  };
  uint64_t content = 0;
  uint32_t keyLow = 0;
  uint32_t keyHigh = 0;
  std::vector<uint32_t> rowStart;  // per row, the index of its first run; one more at the end
  std::vector<Run> runs;
  // Per row, how many rows from it on hold no key pixel; one more at the end.
  std::vector<uint32_t> clearRows;
};
}  // namespace ddraw_detail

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
  ContentCharge charge;     // the pixels' share of the content budget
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
  // The number of the surface's content, new at every write and never given
  // twice, and how many numbers it has taken; `writeLocked`: a lock for
  // writing is held.
  uint64_t content = 0;
  uint64_t writes = 0;
  bool writeLocked = false;
  // The run-length form of the pixels for keyed blits, kept while the
  // content number stays (Renumber drops it); `keyRunsAsked`: the content
  // that a keyed blit last read. A form is made at the second keyed blit of
  // one content, so a source rewritten before each blit does not pay for it.
  std::unique_ptr<ddraw_detail::KeyRuns> keyRuns;
  uint64_t keyRunsAsked = 0;
  // A primary: the parts its next present changed (BltParts), the window
  // it last presented to, and where each row of the picture changed (in
  // rows changedFirst to changedEnd, the others empty).
  std::vector<RECT> presentParts;
  bool hasPresentParts = false;
  HWND presentedTo = nullptr;
  std::vector<PictureRowSpan> changed;
  LONG changedFirst = 0;
  LONG changedEnd = 0;
};

namespace ddraw_detail {

using ddraw::Call;
using ddraw::Format;
using ddraw::ModeSink;
using ddraw::PresentSink;

// ---------------------------------------------------------------------------
// The simulated device (DirectDrawControl.cpp).

struct Fault {
  Call call;
  HRESULT result;
  int count;
  DWORD capsMask;
};

// The desktop format that TILVARAN_DEPTH chooses.
Format FormatFromEnvironment();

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
  int64_t copiedPixels = 0;
  int keyRunsMade = 0;
  // The widest lanes, in bytes, that keyed copies of 16- and 32-bit pixels
  // may take where the processor has them (ddraw::SetWidestKeyedLane).
  int widestKeyedLane = 64;
  uint64_t contents = 0;  // the last content number given; never reset
  // The primary that handed each window its last picture.
  std::vector<std::pair<HWND, IDirectDrawSurface7::Impl*>> lastPresenters;
  std::vector<uint32_t> picture;
};

// Inline, with Enter, Settle, Renumber and RectInside: every lock, blit and
// unlock takes them, a small one several times.
inline Device& State() {
  static Device* device = new Device();  // lives for the process: surfaces may outlive statics
  return *device;
}

// The injected result for a call (the faults are not empty), or DD_OK.
HRESULT InjectedResult(Device& d, Call call, DWORD caps);

// Counts the call and returns the injected result for it, or DD_OK.
inline HRESULT Enter(Call call, DWORD caps = 0) {
  Device& d = State();
  ++d.counts[static_cast<int>(call)];
  return d.faults.empty() ? DD_OK : InjectedResult(d, call, caps);
}

// ---------------------------------------------------------------------------
// Pixels, presenting and copying (DirectDrawPixels.cpp).

DDPIXELFORMAT CurrentModeFormat();
inline int BytesPerPixel(const DDPIXELFORMAT& f) { return static_cast<int>(f.dwRGBBitCount / 8); }
inline bool RectInside(const RECT& r, DWORD width, DWORD height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
         static_cast<DWORD>(r.right) <= width && static_cast<DWORD>(r.bottom) <= height;
}
RECT WholeRect(const IDirectDrawSurface7::Impl& s);
inline uint8_t* PixelAt(const IDirectDrawSurface7::Impl& s, LONG x, LONG y) {
  return s.pixels + static_cast<std::ptrdiff_t>(y) * s.pitch +
         static_cast<std::ptrdiff_t>(x) * BytesPerPixel(s.format);
}

// Hands the primary's picture to its window: the clipper's window, else the
// window of the cooperative level. XRGB8888, RGB565 and RGB555 pictures go
// as they lie in the surface; any other format is converted to XRGB8888.
HRESULT PresentPrimary(IDirectDrawSurface7::Impl& s);
// Whether the primary's window shows the picture it last presented there:
// only then may a present name the parts that changed.
bool WindowShowsLastPresentOf(const IDirectDrawSurface7::Impl& s);

// The widest lanes of keyed copies the processor has: 64 bytes (AVX-512),
// 32 (AVX2) or none (0).
int WidestKeyedLane();
// The lanes' bytes that keyed copies of pixels of that many bytes take now
// (within ddraw::SetWidestKeyedLane), 0 where they keep to the runs.
int KeyedLaneFor(int pixelBytes);

// Copies a rectangle between surfaces of the same depth (scaling by nearest
// pixel when the sizes differ), skipping source pixels equal to the key.
void CopyRect(IDirectDrawSurface7::Impl& dst, const RECT& dr, IDirectDrawSurface7::Impl& src,
              const RECT& sr, bool keyed, uint32_t keyLow, uint32_t keyHigh);

// Makes the copy that a present deferred (see Impl::shows): the primary
// takes the pixels it shows into its own. Every call that reads or writes the
// pixels of either surface of the pair settles it first.
void SettleShown(IDirectDrawSurface7::Impl& s);  // one of the pair
inline void Settle(IDirectDrawSurface7::Impl& s) {
  if (s.shows != nullptr || s.shownBy != nullptr) SettleShown(s);
}

// Settles a surface before a write into its rectangle r. When the write
// replaces every pixel of a surface that a primary shows, the primary takes
// that surface's pixel memory (the picture it shows) and leaves it its own
// to be written over: no copy at all.
void SettleBeforeWrite(IDirectDrawSurface7::Impl& s, const RECT& r, bool replacesAll);

// Whether a blit onto the primary may show the source in place of copying
// it: the whole of an unlocked surface of the primary's size and format onto
// the whole unlocked primary, unkeyed.
bool MayShowInPlace(const IDirectDrawSurface7::Impl& dst, const RECT& dr,
                    const IDirectDrawSurface7::Impl& src, const RECT& sr, bool keyed);

void FillRectPixels(IDirectDrawSurface7::Impl& s, const RECT& r, uint32_t value);

// Gives the surface a new content number: its pixels have changed.
inline void Renumber(IDirectDrawSurface7::Impl& s) {
  s.content = ++State().contents;
  ++s.writes;
  s.keyRuns.reset();
}


void FillDesc(const IDirectDrawSurface7::Impl& s, DDSURFACEDESC2* desc);

}  // namespace ddraw_detail
}  // namespace platform
