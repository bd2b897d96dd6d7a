// The display object of the software display layer: surface and clipper
// creation, display modes, the cooperative level, video memory, and the first
// interface that hands out the seventh. Surfaces live in plain memory
// (DirectDrawSurface.cpp); the simulated device behind it all is controlled
// through platform/DirectDrawDevice.h (DirectDrawControl.cpp).
#include "platform/DirectDraw.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/DirectDrawInternal.h"

namespace platform {

using ddraw::Call;
using namespace ddraw_detail;

namespace {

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

  // Every surface's pixels count in the content budget; past it the
  // surface is not made (out of memory).
  auto make = [&](DWORD surfaceCaps) -> IDirectDrawSurface7* {
    ContentCharge charge;
    if (!charge.Hold(total)) return nullptr;
    void* pixels = std::calloc(static_cast<size_t>(total), 1);
    if (pixels == nullptr) return nullptr;
    auto* s = new IDirectDrawSurface7::Impl();
    s->charge = std::move(charge);
    s->owner = this;
    AddRef();
    s->ownerImpl = impl_;
    s->caps = surfaceCaps;
    s->width = width;
    s->height = height;
    s->format = format;
    s->pitch = static_cast<LONG>(pitch);
    s->pixels = static_cast<uint8_t*>(pixels);
    Renumber(*s);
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
