// Surfaces: descriptions, Bitmaps over display-layer surfaces and Masks.
#include "engine/display/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Fills.h"
#include "engine/display/MaskRuns.h"
#include "platform/ContentBudget.h"

using namespace platform;

const char* const kOutOfMemoryText = "ERROR - There is not enough memory to continue the game!\n";

// ---------------------------------------------------------------------------
// SurfaceDescription

SurfaceDescription::SurfaceDescription(const SurfaceDescription& other) { *this = other; }

SurfaceDescription& SurfaceDescription::operator=(const SurfaceDescription& other) {
  if (this == &other) return *this;
  width = other.width;
  height = other.height;
  pixelFormat = other.pixelFormat;
  pitch = other.pitch;
  placement = other.placement;
  kind = other.kind;
  colorKey = other.colorKey;
  colorKeyPixel = colorKey ? ColorToPixel(*colorKey, pixelFormat) : 0;
  return *this;
}

void SurfaceDescription::SetColorKey(const uint32_t* key) {
  if (key == nullptr) {
    colorKey.reset();
    colorKeyPixel = 0;
    return;
  }
  colorKey = *key;
  colorKeyPixel = ColorToPixel(*key, pixelFormat);
}

void SurfaceDescription::SetColorKey(uint32_t key) { SetColorKey(&key); }

void SurfaceDescription::Reset() {
  width = 0;
  height = 0;
  pitch = 0;
  placement = kPlacementUnset;
  kind = kSurfaceKindUnset;
  colorKey.reset();
  colorKeyPixel = 0;
  pixelFormat.Set(0, 0, 0, 0, 0);
}

HRESULT SurfaceDescription::ComputePitch() {
  int32_t bits = pixelFormat.bitsPerPixel;
  if (width == 0 || height == 0 || (bits != 16 && bits != 32)) return E_FAIL;
  pitch = static_cast<int32_t>(width * static_cast<uint32_t>(bits / 8));
  return S_OK;
}

HRESULT SurfaceDescription::UpdateFromSurfaceDesc(const DDSURFACEDESC2& desc) {
  width = desc.dwWidth;
  height = desc.dwHeight;
  const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
  uint32_t bits = f.dwRGBBitCount;
  int32_t known = (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? static_cast<int32_t>(bits) : 0;
  pixelFormat.Set(f.dwRGBAlphaBitMask, f.dwRBitMask, f.dwGBitMask, f.dwBBitMask, known);
  pitch = desc.lPitch;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Surface

Surface::Surface(const SurfaceDescription& description) : description_(description) {
  description_.ComputePitch();
}

Surface::~Surface() = default;

void Surface::SetClip(const Rect* clip) {
  clipped_ = clip != nullptr;
  if (clip != nullptr) clip_ = *clip;
}

Rect Surface::DrawBounds() const {
  const int64_t width = description_.width, height = description_.height;
  if (!clipped_) return Rect(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
  const int64_t left = std::max<int64_t>(clip_.x, 0), top = std::max<int64_t>(clip_.y, 0);
  const int64_t right = std::min<int64_t>(int64_t{clip_.x} + clip_.width, width);
  const int64_t bottom = std::min<int64_t>(int64_t{clip_.y} + clip_.height, height);
  if (right <= left || bottom <= top) return Rect();
  return Rect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
              static_cast<int32_t>(bottom - top));
}

// ---------------------------------------------------------------------------
// Bitmap

Bitmap::Bitmap(IDirectDraw7* directDraw, const SurfaceDescription& description)
    : Surface(description) {
  createResult_ = CreateDirectDrawSurface(directDraw);
}

Bitmap::Bitmap(IDirectDrawSurface7* surface) {
  wrapped_ = true;
  description_.kind = kSurfaceKindBitmap;
  lockDesc_ = std::make_unique<DDSURFACEDESC2>();
  lockDesc_->dwSize = kDdSurfaceDescSize;
  surface_ = surface;
  if (surface_ != nullptr) {
    surface_->AddRef();
    if (surface_->GetSurfaceDesc(lockDesc_.get()) == DD_OK)
      description_.UpdateFromSurfaceDesc(*lockDesc_);
  }
}

Bitmap::~Bitmap() {
  if (surface_ != nullptr) surface_->Release();
}

HRESULT Bitmap::CreateDirectDrawSurface(IDirectDraw7* directDraw) {
  description_.kind = kSurfaceKindBitmap;
  lockDesc_ = std::make_unique<DDSURFACEDESC2>();
  lockDesc_->dwSize = kDdSurfaceDescSize;
  if (directDraw == nullptr) return E_FAIL;

  bool video = (description_.placement & kPlacementVideo) != 0;
  DDSURFACEDESC2 request;
  request.dwSize = kDdSurfaceDescSize;
  request.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  request.ddsCaps.dwCaps = video ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_OFFSCREENPLAIN)
                                 : (DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN);
  request.dwHeight = description_.height;
  request.dwWidth = description_.width;
  const PixelFormat& f = description_.pixelFormat;
  if (f.bitsPerPixel == 16 || f.bitsPerPixel == 32) {
    request.dwFlags |= DDSD_PITCH | DDSD_PIXELFORMAT;
    SurfaceDescription sized(description_);
    sized.ComputePitch();
    request.lPitch = sized.pitch;
    request.ddpfPixelFormat.dwSize = kDdPixelFormatSize;
    request.ddpfPixelFormat.dwFlags = DDPF_RGB;
    request.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(f.bitsPerPixel);
    request.ddpfPixelFormat.dwRBitMask = f.redMask;
    request.ddpfPixelFormat.dwGBitMask = f.greenMask;
    request.ddpfPixelFormat.dwBBitMask = f.blueMask;
    request.ddpfPixelFormat.dwRGBAlphaBitMask = f.alphaMask;
  }

  IDirectDrawSurface7* made = nullptr;
  HRESULT hr = directDraw->CreateSurface(&request, &made, nullptr);
  if (hr != DD_OK) {
    bool retry = false;
    if (hr == DDERR_OUTOFVIDEOMEMORY || hr == DDERR_NODIRECTDRAWHW) retry = true;
    if ((hr == DDERR_TOOBIGHEIGHT || hr == DDERR_TOOBIGWIDTH || hr == DDERR_TOOBIGSIZE) && video)
      retry = true;
    if (retry) {
      request.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
      hr = directDraw->CreateSurface(&request, &made, nullptr);
    }
  }
  if (hr != DD_OK) {
    if (hr == E_OUTOFMEMORY) {
      if (ContentBudget::LastTakeFailed()) {
        // Past the content budget: the log says so before the game ends.
        const int32_t bits = f.bitsPerPixel > 0 ? f.bitsPerPixel : GetDisplayDepth(directDraw);
        const uint32_t bytes = bits > 0 ? static_cast<uint32_t>(bits) / 8 : 4;
        GetLogger()->Log(ContentBudget::RefusalText(
            "A surface of " + std::to_string(description_.width) + " x " +
                std::to_string(description_.height) + " pixels",
            uint64_t(description_.width) * description_.height * bytes));
      }
      throw GameTextException(0, kOutOfMemoryText);
    }
    return hr;
  }
  surface_ = made;
  HRESULT result = surface_->GetSurfaceDesc(lockDesc_.get());
  if (result == DD_OK) description_.UpdateFromSurfaceDesc(*lockDesc_);
  if (description_.colorKey) {
    uint32_t key = *description_.colorKey;
    SetColorKey(&key);
  }
  return result;
}

void* Bitmap::GetBits() { return lockDesc_ ? lockDesc_->lpSurface : nullptr; }

HRESULT Bitmap::Lock() {
  if (surface_ == nullptr) return E_FAIL;
  HRESULT hr = surface_->Lock(nullptr, lockDesc_.get(), DDLOCK_WAIT, nullptr);
  if (hr == DD_OK) description_.UpdateFromSurfaceDesc(*lockDesc_);
  return hr;
}

HRESULT Bitmap::LockForReading() {
  if (surface_ == nullptr) return E_FAIL;
  HRESULT hr = surface_->Lock(nullptr, lockDesc_.get(), DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
  if (hr == DD_OK) description_.UpdateFromSurfaceDesc(*lockDesc_);
  return hr;
}

HRESULT Bitmap::Unlock() {
  if (surface_ == nullptr) return E_FAIL;
  return surface_->Unlock(nullptr);
}

HRESULT Bitmap::RestoreSurface() {
  if (surface_ == nullptr) return 0;
  return surface_->Restore();
}

HRESULT Bitmap::Recreate() {
  if (surface_ == nullptr) return E_FAIL;
  void* owner = nullptr;
  surface_->GetDDInterface(&owner);
  auto* directDraw = static_cast<IDirectDraw7*>(owner);
  surface_->Release();
  surface_ = nullptr;
  lockDesc_.reset();
  // The new surface takes the display's current format.
  description_.pixelFormat.Set(0, 0, 0, 0, 0);
  HRESULT hr;
  try {
    hr = CreateDirectDrawSurface(directDraw);
  } catch (...) {
    if (directDraw != nullptr) directDraw->Release();
    throw;
  }
  if (directDraw != nullptr) directDraw->Release();
  createResult_ = hr;
  return hr;
}

HRESULT Bitmap::Fill(uint32_t value) {
  if (surface_ == nullptr) return E_FAIL;
  DDBLTFX fx;
  fx.dwSize = kDdBltFxSize;
  fx.dwFillColor = value;
  // The fill's own result: a failed fill is not reported as success.
  return surface_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

void Bitmap::SetColorKey(const uint32_t* key) {
  description_.SetColorKey(key);
  if (surface_ == nullptr) return;
  if (key == nullptr) {
    surface_->SetColorKey(DDCKEY_SRCBLT, nullptr);
    return;
  }
  DDCOLORKEY ck;
  ck.dwColorSpaceLowValue = ColorToPixel(*key, description_.pixelFormat);
  ck.dwColorSpaceHighValue = ck.dwColorSpaceLowValue;
  surface_->SetColorKey(DDCKEY_SRCBLT, &ck);
}

void Bitmap::Restore() {
  if (surface_ != nullptr && surface_->IsLost() != DD_OK) {
    Recreate();
    return;
  }
  IDirectDraw7* display = GetActiveDirectDraw();
  if (display == nullptr) return;
  if (GetDisplayDepth(display) != description_.pixelFormat.bitsPerPixel) Recreate();
}

// ---------------------------------------------------------------------------
// Mask

Mask::Mask(const SurfaceDescription& description) : Surface(description) { Allocate(); }

Mask::Mask(uint32_t width, uint32_t height) : Surface(SurfaceDescription(width, height)) {
  Allocate();
}

void Mask::Allocate() {
  description_.kind = kSurfaceKindMask;
  description_.pixelFormat = PixelFormat::MaskFormat();
  description_.pitch = static_cast<int32_t>(description_.width);
  size_t size = static_cast<size_t>(description_.width) * description_.height;
  if (size == 0) return;
  if (!charge_.Hold(size)) {
    GetLogger()->Log(ContentBudget::RefusalText(
        "A mask of " + std::to_string(description_.width) + " x " +
            std::to_string(description_.height) + " pixels",
        size));
    throw GameTextException(0, kOutOfMemoryText);
  }
  bytes_ = static_cast<uint8_t*>(std::malloc(size));
  if (bytes_ == nullptr) throw GameTextException(0, kOutOfMemoryText);
}

Mask::~Mask() { std::free(bytes_); }

uint8_t* Mask::WritableBytes() {
  content_ = platform::NewContentNumber();
  return bytes_;
}

MaskRuns& Mask::Runs() const {
  if (runs_ == nullptr) runs_ = std::make_unique<MaskRuns>();
  return *runs_;
}

HRESULT Mask::Fill(uint32_t value) {
  return FillRect(*this, 0, 0, static_cast<int32_t>(description_.width),
                  static_cast<int32_t>(description_.height), value);
}

HRESULT Mask::FillColorThroughMaskWhole(Bitmap& dest, int32_t x, int32_t y, uint32_t color,
                                        uint8_t alpha) const {
  return FillColorThroughMask(dest, *this, 0, 0, static_cast<int32_t>(description_.width),
                              static_cast<int32_t>(description_.height), x, y, color, alpha);
}

// ---------------------------------------------------------------------------
// Display functions

Bitmap* CreateBitmap(IDirectDraw7* directDraw, uint32_t width, uint32_t height) {
  SurfaceDescription description(width, height, PixelFormat(), kPlacementSystem);
  return new Bitmap(directDraw, description);
}

HRESULT CreateDirectDraw7(IDirectDraw7** directDraw) {
  if (directDraw == nullptr) return E_INVALIDARG;
  *directDraw = nullptr;
  IDirectDraw* first = nullptr;
  HRESULT hr = DirectDrawCreate(nullptr, &first, nullptr);
  if (hr != DD_OK) return hr;
  void* seventh = nullptr;
  hr = first->QueryInterface(InterfaceId::DirectDraw7, &seventh);
  first->Release();
  if (hr != DD_OK) return hr;
  *directDraw = static_cast<IDirectDraw7*>(seventh);
  return S_OK;
}

int32_t GetDisplayDepth(IDirectDraw7* directDraw) {
  if (directDraw == nullptr) return 0;
  DDSURFACEDESC2 mode;
  mode.dwSize = kDdSurfaceDescSize;
  if (directDraw->GetDisplayMode(&mode) != DD_OK) return 0;
  return static_cast<int32_t>(mode.ddpfPixelFormat.dwRGBBitCount);
}

HRESULT GetDisplayPixelFormat(IDirectDraw7* directDraw, PixelFormat& format) {
  if (directDraw == nullptr) return E_FAIL;
  DDSURFACEDESC2 mode;
  mode.dwSize = kDdSurfaceDescSize;
  HRESULT hr = directDraw->GetDisplayMode(&mode);
  if (hr != DD_OK) return hr;
  format.SetFromDirectDraw(mode.ddpfPixelFormat);
  return S_OK;
}

std::string PixelFormatName(const PixelFormat& f) {
  struct Channel {
    char letter;
    int32_t shift;
    int32_t loss;
  };
  const Channel r{'R', f.redShift, f.redLoss};
  const Channel g{'G', f.greenShift, f.greenLoss};
  const Channel b{'B', f.blueShift, f.blueLoss};
  auto text = [](const Channel& c) { return std::string(1, c.letter) + std::to_string(8 - c.loss); };
  auto highest = [&]() -> std::string {
    if (r.shift > g.shift && r.shift > b.shift) return text(r);
    if (g.shift > r.shift && g.shift > b.shift) return text(g);
    if (b.shift > r.shift && b.shift > g.shift) return text(b);
    return "?";
  };
  auto between = [](const Channel& c, const Channel& p, const Channel& q) {
    return (p.shift < c.shift && c.shift < q.shift) || (q.shift < c.shift && c.shift < p.shift);
  };
  auto middle = [&]() -> std::string {
    if (between(r, g, b)) return text(r);
    if (between(g, r, b)) return text(g);
    if (between(b, r, g)) return text(b);
    return "?";
  };
  auto lowest = [&]() -> std::string {
    if (r.shift < g.shift && r.shift < b.shift) return text(r);
    if (g.shift < r.shift && g.shift < b.shift) return text(g);
    if (b.shift < r.shift && b.shift < g.shift) return text(b);
    return "?";
  };
  return highest() + middle() + lowest();
}

namespace {
IDirectDraw7* (*g_activeSource)() = nullptr;
}

IDirectDraw7* GetActiveDirectDraw() {
  if (g_activeSource != nullptr) return g_activeSource();
  Application* app = GetApplication();
  DisplayWindow* display = app ? app->GetDisplay() : nullptr;
  return display != nullptr ? display->GetDirectDraw() : nullptr;
}
void SetActiveDirectDrawSource(IDirectDraw7* (*source)()) { g_activeSource = source; }
