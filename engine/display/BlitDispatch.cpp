// Blit dispatch: choice of blitter, clipping, restore handling and the
// DirectDraw error names.
#include "engine/display/BlitDispatch.h"

#include <algorithm>
#include <cstdint>

#include "engine/app/Application.h"
#include "engine/base/SystemInfo.h"
#include "engine/display/Blitters.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"

using namespace platform;

// Bit 23 of the processor's feature word: the vector integer instructions.
bool mmxAvailable = ((GetCpuFeatureFlags() >> 23) & 1) != 0;

namespace {
bool g_directDrawError = false;
bool (*g_mismatchTest)() = nullptr;

// After a blit: restore on a lost surface or changed format, raise the flag
// on any failure.
HRESULT AfterBlit(HRESULT hr, Restorable& source, Restorable* restoreOverride, Bitmap& dest) {
  if (hr >= 0) return hr;
  if (IsDisplayFormatMismatch()) {
    RecordDirectDrawError(hr);
    return hr;
  }
  if (hr == DDERR_SURFACELOST || hr == DDERR_INVALIDPIXELFORMAT) {
    (restoreOverride != nullptr ? *restoreOverride : source).CheckRestore();
    dest.CheckRestore();
  }
  RecordDirectDrawError(hr);
  return hr;
}
}  // namespace

bool GetDirectDrawError() { return g_directDrawError; }
void ClearDirectDrawError() { g_directDrawError = false; }

void RecordDirectDrawError(HRESULT code) {
  if (code < 0) g_directDrawError = true;
}

bool IsDisplayFormatMismatch() {
  if (g_mismatchTest != nullptr) return g_mismatchTest();
  Application* app = GetApplication();
  DisplayWindow* display = app ? app->GetDisplay() : nullptr;
  return display != nullptr && display->IsFormatMismatch();
}
void SetDisplayFormatMismatchTest(bool (*test)()) { g_mismatchTest = test; }

// ---------------------------------------------------------------------------
// Building blocks.

HRESULT HardwareBlit(Bitmap& source, const Rect& sourceRect, Bitmap& dest, int32_t dx,
                     int32_t dy) {
  IDirectDrawSurface7* dsurf = dest.GetDirectDrawSurface();
  IDirectDrawSurface7* ssurf = source.GetDirectDrawSurface();
  if (dsurf == nullptr || ssurf == nullptr) return E_FAIL;
  const SurfaceDescription& sd = source.GetDescription();
  const SurfaceDescription& dd = dest.GetDescription();
  if (sd.pixelFormat.bitsPerPixel != dd.pixelFormat.bitsPerPixel) return DDERR_INVALIDPIXELFORMAT;
  int32_t sx = sourceRect.x, sy = sourceRect.y, w = sourceRect.width, h = sourceRect.height;
  if (w <= 0 || h <= 0) return 0;
  if (ClipBlit(dx, dy, w, h, sx, sy, dest.DrawBounds())) return 0;
  if (ClipBlitSource(sx, sy, w, h, dx, dy, static_cast<int32_t>(sd.width),
                     static_cast<int32_t>(sd.height)))
    return 0;
  RECT r{sx, sy, sx + w, sy + h};
  DWORD flags = DDBLTFAST_WAIT | (sd.HasColorKey() ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
  HRESULT hr;
  do {
    hr = dsurf->BltFast(static_cast<DWORD>(dx), static_cast<DWORD>(dy), ssurf, &r, flags);
  } while (hr == DDERR_WASSTILLDRAWING);
  return hr;
}

HRESULT BlitWholeSurface(Bitmap& source, Bitmap& dest, int32_t x, int32_t y) {
  return HardwareBlit(source,
                      Rect(0, 0, static_cast<int32_t>(source.GetWidth()),
                           static_cast<int32_t>(source.GetHeight())),
                      dest, x, y);
}

HRESULT AlphaBlit(Bitmap& source, const Rect& r, Bitmap& dest, int32_t dx, int32_t dy,
                  uint8_t alpha) {
  bool keyed = source.GetDescription().HasColorKey();
  if (mmxAvailable)
    return keyed ? BlitConstantAlphaKeyedVector(source, r.x, r.y, r.width, r.height, dest, dx, dy, alpha)
                 : BlitConstantAlphaVector(source, r.x, r.y, r.width, r.height, dest, dx, dy, alpha);
  return keyed ? BlitConstantAlphaKeyed(source, r.x, r.y, r.width, r.height, dest, dx, dy, alpha)
               : BlitConstantAlpha(source, r.x, r.y, r.width, r.height, dest, dx, dy, alpha);
}

HRESULT AlphaBlitWhole(Bitmap& source, Bitmap& dest, int32_t x, int32_t y, uint8_t alpha) {
  return AlphaBlit(source,
                   Rect(0, 0, static_cast<int32_t>(source.GetWidth()),
                        static_cast<int32_t>(source.GetHeight())),
                   dest, x, y, alpha);
}

// ---------------------------------------------------------------------------
// Dispatchers.

HRESULT BlitImage(Graphic& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                  Bitmap& dest, int32_t dx, int32_t dy, Restorable* restoreOverride) {
  Bitmap* surface = source.GetSurface();
  uint32_t flags = source.GetBlitOptions()->flags;
  Mask* mask = source.GetMask();
  HRESULT hr;
  if (surface == nullptr || ((flags & kBlitMaskAlpha) && mask == nullptr)) {
    // Nothing to draw from: refused, and the frame knows.
    RecordDirectDrawError(E_FAIL);
    return E_FAIL;
  }
  uint8_t alpha = source.GetBlitOptions()->alpha;
  if ((flags & kBlitMaskAlpha) && (flags & kBlitConstantAlpha)) {
    hr = BlitMaskConstantAlpha(*surface, sx, sy, width, height, dest, dx, dy, *mask, alpha);
  } else if (flags & kBlitConstantAlpha) {
    hr = AlphaBlit(*surface, Rect(sx, sy, width, height), dest, dx, dy, alpha);
  } else if (flags & kBlitMaskAlpha) {
    hr = mmxAvailable ? BlitMaskAlphaVector(*surface, sx, sy, width, height, dest, dx, dy, *mask)
                      : BlitMaskAlpha(*surface, sx, sy, width, height, dest, dx, dy, *mask);
  } else {
    hr = HardwareBlit(*surface, Rect(sx, sy, width, height), dest, dx, dy);
  }
  return AfterBlit(hr, source, restoreOverride, dest);
}

HRESULT BlitSurface(Bitmap& source, int32_t sx, int32_t sy, int32_t width, int32_t height,
                    Bitmap& dest, int32_t dx, int32_t dy, Mask* mask,
                    Restorable* restoreOverride) {
  HRESULT hr;
  if (mask != nullptr) {
    hr = mmxAvailable ? BlitMaskAlphaVector(source, sx, sy, width, height, dest, dx, dy, *mask)
                      : BlitMaskAlpha(source, sx, sy, width, height, dest, dx, dy, *mask);
  } else {
    hr = HardwareBlit(source, Rect(sx, sy, width, height), dest, dx, dy);
  }
  return AfterBlit(hr, source, restoreOverride, dest);
}

HRESULT BlitSurfaceAlpha(Bitmap& source, const Rect& r, Bitmap& dest, int32_t dx, int32_t dy,
                         uint8_t alpha, Mask* mask, Restorable* restoreOverride) {
  HRESULT hr = mask != nullptr
                   ? BlitMaskConstantAlpha(source, r.x, r.y, r.width, r.height, dest, dx, dy, *mask, alpha)
                   : AlphaBlit(source, r, dest, dx, dy, alpha);
  return AfterBlit(hr, source, restoreOverride, dest);
}

HRESULT BlitSurfaceConstantAlpha(Bitmap& source, const Rect& r, Bitmap& dest, int32_t dx,
                                 int32_t dy, uint8_t alpha, Restorable* restoreOverride) {
  return AfterBlit(AlphaBlit(source, r, dest, dx, dy, alpha), source, restoreOverride, dest);
}

// ---------------------------------------------------------------------------
// Wrappers.

HRESULT BlitImageAt(Graphic& source, Bitmap& dest, int32_t x, int32_t y,
                    Restorable* restoreOverride) {
  return BlitImage(source, 0, 0, source.GetWidth(), source.GetHeight(), dest, x, y,
                   restoreOverride);
}

HRESULT BlitImageToGraphic(Graphic& source, const Rect& r, Graphic& dest, int32_t x, int32_t y,
                           Restorable* restoreOverride) {
  Bitmap* target = dest.GetSurface();
  if (target == nullptr) {
    RecordDirectDrawError(E_FAIL);
    return E_FAIL;
  }
  return BlitImage(source, r.x, r.y, r.width, r.height, *target, x, y, restoreOverride);
}

void BlitImageClipped(Graphic& source, int32_t sx, int32_t sy, Graphic& dest, int32_t dx,
                      int32_t dy, int32_t width, int32_t height, const Rect& clip,
                      Restorable* restoreOverride) {
  // In 64 bits: positions and sizes near the ends of the range do not overflow.
  int64_t left = std::max<int64_t>(dx, clip.x);
  int64_t top = std::max<int64_t>(dy, clip.y);
  int64_t right = std::min<int64_t>(int64_t{dx} + width, int64_t{clip.x} + clip.width);
  int64_t bottom = std::min<int64_t>(int64_t{dy} + height, int64_t{clip.y} + clip.height);
  if (right - left <= 0 || bottom - top <= 0) return;
  int64_t fromX = sx + left - dx, fromY = sy + top - dy;
  if (fromX < INT32_MIN || fromX > INT32_MAX || fromY < INT32_MIN || fromY > INT32_MAX) return;
  BlitImageToGraphic(source,
                     Rect(static_cast<int32_t>(fromX), static_cast<int32_t>(fromY),
                          static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)),
                     dest, static_cast<int32_t>(left), static_cast<int32_t>(top), restoreOverride);
}

void BlitImageClippedWhole(Graphic& source, Graphic& dest, int32_t x, int32_t y,
                           const Rect& clip, Restorable* restoreOverride) {
  BlitImageClipped(source, 0, 0, dest, x, y, source.GetWidth(), source.GetHeight(), clip,
                   restoreOverride);
}

void InvertMask(Mask& mask) {
  InvertMaskRect(mask, 0, 0, static_cast<int32_t>(mask.GetWidth()),
                 static_cast<int32_t>(mask.GetHeight()));
}

// ---------------------------------------------------------------------------
// Error names.

namespace {
struct ErrorName {
  HRESULT code;
  const char* name;
};

#define TILVARAN_DD_NAME(n) {n, #n}
const ErrorName kErrorNames[] = {
    TILVARAN_DD_NAME(DDERR_UNSUPPORTED), TILVARAN_DD_NAME(DDERR_GENERIC),
    TILVARAN_DD_NAME(DDERR_NOTINITIALIZED), TILVARAN_DD_NAME(DDERR_OUTOFMEMORY),
    TILVARAN_DD_NAME(DDERR_INVALIDPARAMS), TILVARAN_DD_NAME(DDERR_ALREADYINITIALIZED),
    TILVARAN_DD_NAME(DDERR_CANNOTATTACHSURFACE), TILVARAN_DD_NAME(DDERR_CANNOTDETACHSURFACE),
    TILVARAN_DD_NAME(DDERR_CURRENTLYNOTAVAIL), TILVARAN_DD_NAME(DDERR_EXCEPTION),
    TILVARAN_DD_NAME(DDERR_HEIGHTALIGN), TILVARAN_DD_NAME(DDERR_INCOMPATIBLEPRIMARY),
    TILVARAN_DD_NAME(DDERR_INVALIDCAPS), TILVARAN_DD_NAME(DDERR_INVALIDCLIPLIST),
    TILVARAN_DD_NAME(DDERR_INVALIDMODE), TILVARAN_DD_NAME(DDERR_INVALIDOBJECT),
    TILVARAN_DD_NAME(DDERR_INVALIDPIXELFORMAT), TILVARAN_DD_NAME(DDERR_INVALIDRECT),
    TILVARAN_DD_NAME(DDERR_LOCKEDSURFACES), TILVARAN_DD_NAME(DDERR_NO3D),
    TILVARAN_DD_NAME(DDERR_NOALPHAHW), TILVARAN_DD_NAME(DDERR_NOSTEREOHARDWARE),
    TILVARAN_DD_NAME(DDERR_NOSURFACELEFT), TILVARAN_DD_NAME(DDERR_NOCLIPLIST),
    TILVARAN_DD_NAME(DDERR_NOCOLORCONVHW), TILVARAN_DD_NAME(DDERR_NOCOOPERATIVELEVELSET),
    TILVARAN_DD_NAME(DDERR_NOCOLORKEY), TILVARAN_DD_NAME(DDERR_NOCOLORKEYHW),
    TILVARAN_DD_NAME(DDERR_NODIRECTDRAWSUPPORT), TILVARAN_DD_NAME(DDERR_NOEXCLUSIVEMODE),
    TILVARAN_DD_NAME(DDERR_NOFLIPHW), TILVARAN_DD_NAME(DDERR_NOGDI),
    TILVARAN_DD_NAME(DDERR_NOMIRRORHW), TILVARAN_DD_NAME(DDERR_NOTFOUND),
    TILVARAN_DD_NAME(DDERR_NOOVERLAYHW), TILVARAN_DD_NAME(DDERR_OVERLAPPINGRECTS),
    TILVARAN_DD_NAME(DDERR_NORASTEROPHW), TILVARAN_DD_NAME(DDERR_NOROTATIONHW),
    TILVARAN_DD_NAME(DDERR_NOSTRETCHHW), TILVARAN_DD_NAME(DDERR_NOT4BITCOLOR),
    TILVARAN_DD_NAME(DDERR_NOT4BITCOLORINDEX), TILVARAN_DD_NAME(DDERR_NOT8BITCOLOR),
    TILVARAN_DD_NAME(DDERR_NOTEXTUREHW), TILVARAN_DD_NAME(DDERR_NOVSYNCHW),
    TILVARAN_DD_NAME(DDERR_NOZBUFFERHW), TILVARAN_DD_NAME(DDERR_NOZOVERLAYHW),
    TILVARAN_DD_NAME(DDERR_OUTOFCAPS), TILVARAN_DD_NAME(DDERR_OUTOFVIDEOMEMORY),
    TILVARAN_DD_NAME(DDERR_OVERLAYCANTCLIP), TILVARAN_DD_NAME(DDERR_OVERLAYCOLORKEYONLYONEACTIVE),
    TILVARAN_DD_NAME(DDERR_PALETTEBUSY), TILVARAN_DD_NAME(DDERR_COLORKEYNOTSET),
    TILVARAN_DD_NAME(DDERR_SURFACEALREADYATTACHED), TILVARAN_DD_NAME(DDERR_SURFACEALREADYDEPENDENT),
    TILVARAN_DD_NAME(DDERR_SURFACEBUSY), TILVARAN_DD_NAME(DDERR_CANTLOCKSURFACE),
    TILVARAN_DD_NAME(DDERR_SURFACEISOBSCURED), TILVARAN_DD_NAME(DDERR_SURFACELOST),
    TILVARAN_DD_NAME(DDERR_SURFACENOTATTACHED), TILVARAN_DD_NAME(DDERR_TOOBIGHEIGHT),
    TILVARAN_DD_NAME(DDERR_TOOBIGSIZE), TILVARAN_DD_NAME(DDERR_TOOBIGWIDTH),
    TILVARAN_DD_NAME(DDERR_UNSUPPORTEDFORMAT), TILVARAN_DD_NAME(DDERR_UNSUPPORTEDMASK),
    TILVARAN_DD_NAME(DDERR_INVALIDSTREAM), TILVARAN_DD_NAME(DDERR_VERTICALBLANKINPROGRESS),
    TILVARAN_DD_NAME(DDERR_WASSTILLDRAWING), TILVARAN_DD_NAME(DDERR_XALIGN),
    TILVARAN_DD_NAME(DDERR_INVALIDDIRECTDRAWGUID), TILVARAN_DD_NAME(DDERR_DIRECTDRAWALREADYCREATED),
    TILVARAN_DD_NAME(DDERR_NODIRECTDRAWHW), TILVARAN_DD_NAME(DDERR_PRIMARYSURFACEALREADYEXISTS),
    TILVARAN_DD_NAME(DDERR_NOEMULATION), TILVARAN_DD_NAME(DDERR_REGIONTOOSMALL),
    TILVARAN_DD_NAME(DDERR_CLIPPERISUSINGHWND), TILVARAN_DD_NAME(DDERR_NOCLIPPERATTACHED),
    TILVARAN_DD_NAME(DDERR_NOHWND), TILVARAN_DD_NAME(DDERR_HWNDSUBCLASSED),
    TILVARAN_DD_NAME(DDERR_HWNDALREADYSET), TILVARAN_DD_NAME(DDERR_NOPALETTEATTACHED),
    TILVARAN_DD_NAME(DDERR_NOPALETTEHW), TILVARAN_DD_NAME(DDERR_BLTFASTCANTCLIP),
    TILVARAN_DD_NAME(DDERR_NOBLTHW), TILVARAN_DD_NAME(DDERR_NODDROPSHW),
    TILVARAN_DD_NAME(DDERR_OVERLAYNOTVISIBLE), TILVARAN_DD_NAME(DDERR_INVALIDPOSITION),
    TILVARAN_DD_NAME(DDERR_NOTAOVERLAYSURFACE), TILVARAN_DD_NAME(DDERR_EXCLUSIVEMODEALREADYSET),
    TILVARAN_DD_NAME(DDERR_NOTFLIPPABLE), TILVARAN_DD_NAME(DDERR_CANTDUPLICATE),
    TILVARAN_DD_NAME(DDERR_NOTLOCKED), TILVARAN_DD_NAME(DDERR_CANTCREATEDC),
    TILVARAN_DD_NAME(DDERR_NODC), TILVARAN_DD_NAME(DDERR_WRONGMODE),
    TILVARAN_DD_NAME(DDERR_IMPLICITLYCREATED), TILVARAN_DD_NAME(DDERR_NOTPALETTIZED),
    TILVARAN_DD_NAME(DDERR_UNSUPPORTEDMODE), TILVARAN_DD_NAME(DDERR_NOMIPMAPHW),
    TILVARAN_DD_NAME(DDERR_INVALIDSURFACETYPE), TILVARAN_DD_NAME(DDERR_NOOPTIMIZEHW),
    TILVARAN_DD_NAME(DDERR_NOTLOADED), TILVARAN_DD_NAME(DDERR_NOFOCUSWINDOW),
    TILVARAN_DD_NAME(DDERR_DCALREADYCREATED), TILVARAN_DD_NAME(DDERR_NONONLOCALVIDMEM),
    TILVARAN_DD_NAME(DDERR_CANTPAGELOCK), TILVARAN_DD_NAME(DDERR_CANTPAGEUNLOCK),
    TILVARAN_DD_NAME(DDERR_NOTPAGELOCKED), TILVARAN_DD_NAME(DDERR_MOREDATA),
    TILVARAN_DD_NAME(DDERR_EXPIRED), TILVARAN_DD_NAME(DDERR_VIDEONOTACTIVE),
    TILVARAN_DD_NAME(DDERR_DEVICEDOESNTOWNSURFACE),
};
#undef TILVARAN_DD_NAME
}  // namespace

std::string DirectDrawErrorName(HRESULT code) {
  if (code == DD_OK) return "DD_OK";
  for (const ErrorName& e : kErrorNames)
    if (e.code == code) return e.name;
  return "UNSPECIFIED";
}

size_t DirectDrawErrorNameCount() { return sizeof(kErrorNames) / sizeof(kErrorNames[0]); }
