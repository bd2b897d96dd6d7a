// The controls of the simulated display device (platform/DirectDrawDevice.h):
// fault injection and call counts, the desktop and full-screen formats, pitch
// padding, video memory, the present and mode sinks, and the reset between
// tests.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/DirectDrawInternal.h"

namespace platform {
namespace ddraw_detail {

Format FormatFromEnvironment() {
  const char* depth = std::getenv("TILVARAN_DEPTH");
  if (depth != nullptr) {
    if (std::strcmp(depth, "16") == 0) return Format::Rgb565;
    if (std::strcmp(depth, "15") == 0) return Format::Rgb555;
  }
  return Format::Xrgb8888;
}

HRESULT InjectedResult(Device& d, Call call, DWORD caps) {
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

}  // namespace ddraw_detail

uint64_t LastContentNumber() { return ddraw_detail::State().contents; }
uint64_t NewContentNumber() { return ++ddraw_detail::State().contents; }

namespace ddraw {

using namespace ddraw_detail;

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
int64_t CopiedPixelCount() { return State().copiedPixels; }
int KeyRunsMadeCount() { return State().keyRunsMade; }
bool HasKeyRuns(IDirectDrawSurface7* surface) {
  for (const IDirectDrawSurface7::Impl* s : State().surfaces)
    if (s->face == surface) return s->keyRuns != nullptr && !s->keyRuns->rowStart.empty();
  return false;
}

void SetWidestKeyedLane(int bytes) { State().widestKeyedLane = bytes; }
int KeyedLaneInUse(int pixelBytes) { return ddraw_detail::KeyedLaneFor(pixelBytes); }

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
  d.copiedPixels = 0;
  d.keyRunsMade = 0;
  d.widestKeyedLane = 64;
}

}  // namespace ddraw

}  // namespace platform
