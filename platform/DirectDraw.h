// Our own software display layer: a display object, primary surface, back
// buffers and off-screen surfaces in "video" or "system" memory, with the
// calls, flags and result codes that the engine's display code is written
// against. Surfaces are plain memory with a row pitch that may be larger than
// the row; the primary surface shows its picture in the window it is bound to
// (through its clipper, or the window of the exclusive cooperative level)
// whenever something is blitted onto it or it is flipped.
//
// Every call can be made to fail from tests with a chosen result
// (platform/DirectDrawDevice.h); the device also tracks lost surfaces, the
// display mode and video memory, so that display loss, depth changes and the
// creation fallbacks run for real.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace platform {

using ULONG = uint32_t;

// ---------------------------------------------------------------------------
// Result codes. The display codes are 0x88760000 | number; five share their
// values with the generic COM codes.
constexpr HRESULT MakeDdResult(uint32_t number) {
  return static_cast<HRESULT>(0x88760000u | number);
}

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_ALREADYINITIALIZED = MakeDdResult(5);
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDdResult(10);
constexpr HRESULT DDERR_CANNOTDETACHSURFACE = MakeDdResult(20);
constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = MakeDdResult(40);
constexpr HRESULT DDERR_EXCEPTION = MakeDdResult(55);
constexpr HRESULT DDERR_HEIGHTALIGN = MakeDdResult(90);
constexpr HRESULT DDERR_INCOMPATIBLEPRIMARY = MakeDdResult(95);
constexpr HRESULT DDERR_INVALIDCAPS = MakeDdResult(100);
constexpr HRESULT DDERR_INVALIDCLIPLIST = MakeDdResult(110);
constexpr HRESULT DDERR_INVALIDMODE = MakeDdResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDdResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDdResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDdResult(150);
constexpr HRESULT DDERR_LOCKEDSURFACES = MakeDdResult(160);
constexpr HRESULT DDERR_NO3D = MakeDdResult(170);
constexpr HRESULT DDERR_NOALPHAHW = MakeDdResult(180);
constexpr HRESULT DDERR_NOSTEREOHARDWARE = MakeDdResult(181);
constexpr HRESULT DDERR_NOSURFACELEFT = MakeDdResult(182);
constexpr HRESULT DDERR_NOCLIPLIST = MakeDdResult(205);
constexpr HRESULT DDERR_NOCOLORCONVHW = MakeDdResult(210);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDdResult(212);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDdResult(215);
constexpr HRESULT DDERR_NOCOLORKEYHW = MakeDdResult(220);
constexpr HRESULT DDERR_NODIRECTDRAWSUPPORT = MakeDdResult(222);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDdResult(225);
constexpr HRESULT DDERR_NOFLIPHW = MakeDdResult(230);
constexpr HRESULT DDERR_NOGDI = MakeDdResult(240);
constexpr HRESULT DDERR_NOMIRRORHW = MakeDdResult(250);
constexpr HRESULT DDERR_NOTFOUND = MakeDdResult(255);
constexpr HRESULT DDERR_NOOVERLAYHW = MakeDdResult(260);
constexpr HRESULT DDERR_OVERLAPPINGRECTS = MakeDdResult(270);
constexpr HRESULT DDERR_NORASTEROPHW = MakeDdResult(280);
constexpr HRESULT DDERR_NOROTATIONHW = MakeDdResult(290);
constexpr HRESULT DDERR_NOSTRETCHHW = MakeDdResult(310);
constexpr HRESULT DDERR_NOT4BITCOLOR = MakeDdResult(316);
constexpr HRESULT DDERR_NOT4BITCOLORINDEX = MakeDdResult(317);
constexpr HRESULT DDERR_NOT8BITCOLOR = MakeDdResult(320);
constexpr HRESULT DDERR_NOTEXTUREHW = MakeDdResult(330);
constexpr HRESULT DDERR_NOVSYNCHW = MakeDdResult(335);
constexpr HRESULT DDERR_NOZBUFFERHW = MakeDdResult(340);
constexpr HRESULT DDERR_NOZOVERLAYHW = MakeDdResult(350);
constexpr HRESULT DDERR_OUTOFCAPS = MakeDdResult(360);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDdResult(380);
constexpr HRESULT DDERR_OVERLAYCANTCLIP = MakeDdResult(382);
constexpr HRESULT DDERR_OVERLAYCOLORKEYONLYONEACTIVE = MakeDdResult(384);
constexpr HRESULT DDERR_PALETTEBUSY = MakeDdResult(387);
constexpr HRESULT DDERR_COLORKEYNOTSET = MakeDdResult(400);
constexpr HRESULT DDERR_SURFACEALREADYATTACHED = MakeDdResult(410);
constexpr HRESULT DDERR_SURFACEALREADYDEPENDENT = MakeDdResult(420);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDdResult(430);
constexpr HRESULT DDERR_CANTLOCKSURFACE = MakeDdResult(435);
constexpr HRESULT DDERR_SURFACEISOBSCURED = MakeDdResult(440);
constexpr HRESULT DDERR_SURFACELOST = MakeDdResult(450);
constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDdResult(460);
constexpr HRESULT DDERR_TOOBIGHEIGHT = MakeDdResult(470);
constexpr HRESULT DDERR_TOOBIGSIZE = MakeDdResult(480);
constexpr HRESULT DDERR_TOOBIGWIDTH = MakeDdResult(490);
constexpr HRESULT DDERR_UNSUPPORTEDFORMAT = MakeDdResult(510);
constexpr HRESULT DDERR_UNSUPPORTEDMASK = MakeDdResult(520);
constexpr HRESULT DDERR_INVALIDSTREAM = MakeDdResult(521);
constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = MakeDdResult(537);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDdResult(540);
constexpr HRESULT DDERR_XALIGN = MakeDdResult(560);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDdResult(561);
constexpr HRESULT DDERR_DIRECTDRAWALREADYCREATED = MakeDdResult(562);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDdResult(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDdResult(564);
constexpr HRESULT DDERR_NOEMULATION = MakeDdResult(565);
constexpr HRESULT DDERR_REGIONTOOSMALL = MakeDdResult(566);
constexpr HRESULT DDERR_CLIPPERISUSINGHWND = MakeDdResult(567);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDdResult(568);
constexpr HRESULT DDERR_NOHWND = MakeDdResult(569);
constexpr HRESULT DDERR_HWNDSUBCLASSED = MakeDdResult(570);
constexpr HRESULT DDERR_HWNDALREADYSET = MakeDdResult(571);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDdResult(572);
constexpr HRESULT DDERR_NOPALETTEHW = MakeDdResult(573);
constexpr HRESULT DDERR_BLTFASTCANTCLIP = MakeDdResult(574);
constexpr HRESULT DDERR_NOBLTHW = MakeDdResult(575);
constexpr HRESULT DDERR_NODDROPSHW = MakeDdResult(576);
constexpr HRESULT DDERR_OVERLAYNOTVISIBLE = MakeDdResult(577);
constexpr HRESULT DDERR_INVALIDPOSITION = MakeDdResult(579);
constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = MakeDdResult(580);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDdResult(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDdResult(582);
constexpr HRESULT DDERR_CANTDUPLICATE = MakeDdResult(583);
constexpr HRESULT DDERR_NOTLOCKED = MakeDdResult(584);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDdResult(585);
constexpr HRESULT DDERR_NODC = MakeDdResult(586);
constexpr HRESULT DDERR_WRONGMODE = MakeDdResult(587);
constexpr HRESULT DDERR_IMPLICITLYCREATED = MakeDdResult(588);
constexpr HRESULT DDERR_NOTPALETTIZED = MakeDdResult(589);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDdResult(590);
constexpr HRESULT DDERR_NOMIPMAPHW = MakeDdResult(591);
constexpr HRESULT DDERR_INVALIDSURFACETYPE = MakeDdResult(592);
constexpr HRESULT DDERR_NOOPTIMIZEHW = MakeDdResult(600);
constexpr HRESULT DDERR_NOTLOADED = MakeDdResult(601);
constexpr HRESULT DDERR_NOFOCUSWINDOW = MakeDdResult(602);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDdResult(620);
constexpr HRESULT DDERR_NONONLOCALVIDMEM = MakeDdResult(630);
constexpr HRESULT DDERR_CANTPAGELOCK = MakeDdResult(640);
constexpr HRESULT DDERR_CANTPAGEUNLOCK = MakeDdResult(660);
constexpr HRESULT DDERR_NOTPAGELOCKED = MakeDdResult(680);
constexpr HRESULT DDERR_MOREDATA = MakeDdResult(690);
constexpr HRESULT DDERR_EXPIRED = MakeDdResult(691);
constexpr HRESULT DDERR_VIDEONOTACTIVE = MakeDdResult(695);
constexpr HRESULT DDERR_DEVICEDOESNTOWNSURFACE = MakeDdResult(699);

// ---------------------------------------------------------------------------
// Flags.

// Surface description fields that are valid.
constexpr DWORD DDSD_CAPS = 0x00000001u;
constexpr DWORD DDSD_HEIGHT = 0x00000002u;
constexpr DWORD DDSD_WIDTH = 0x00000004u;
constexpr DWORD DDSD_PITCH = 0x00000008u;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020u;
constexpr DWORD DDSD_LPSURFACE = 0x00000800u;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000u;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000u;

// Surface capabilities.
constexpr DWORD DDSCAPS_ALPHA = 0x00000002u;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004u;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008u;
constexpr DWORD DDSCAPS_FLIP = 0x00000010u;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020u;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040u;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200u;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800u;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000u;

// Pixel format flags.
constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001u;
constexpr DWORD DDPF_RGB = 0x00000040u;

// Lock.
constexpr DWORD DDLOCK_WAIT = 0x00000001u;
constexpr DWORD DDLOCK_READONLY = 0x00000010u;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020u;

// Blt.
constexpr DWORD DDBLT_COLORFILL = 0x00000400u;
constexpr DWORD DDBLT_KEYSRC = 0x00008000u;
constexpr DWORD DDBLT_WAIT = 0x01000000u;

// BltFast.
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000u;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001u;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010u;

// Flip.
constexpr DWORD DDFLIP_WAIT = 0x00000001u;

// Colour keys.
constexpr DWORD DDCKEY_SRCBLT = 0x00000008u;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001u;
constexpr DWORD DDSCL_NORMAL = 0x00000008u;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010u;

// ---------------------------------------------------------------------------
// Records. The size fields are checked where the engine sets them.

constexpr DWORD kDdPixelFormatSize = 32;
constexpr DWORD kDdSurfaceDescSize = 124;
constexpr DWORD kDdBltFxSize = 100;

struct DDPIXELFORMAT {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0;
  DWORD dwGBitMask = 0;
  DWORD dwBBitMask = 0;
  DWORD dwRGBAlphaBitMask = 0;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue = 0;
  DWORD dwColorSpaceHighValue = 0;
};

struct DDSCAPS2 {
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCaps3 = 0;
  DWORD dwCaps4 = 0;
};

struct DDSURFACEDESC2 {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  DWORD dwMipMapCount = 0;
  DWORD dwAlphaBitDepth = 0;
  DWORD dwReserved = 0;
  void* lpSurface = nullptr;  // Lock: the first pixel of the locked rectangle
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage = 0;
};

struct DDBLTFX {
  DWORD dwSize = 0;
  DWORD dwFillColor = 0;  // a pixel value of the destination's format
};

// ---------------------------------------------------------------------------
// Objects. Reference counted like COM objects: created with one reference,
// deleted by the Release that reaches 0.

class IDirectDraw7;
class IDirectDrawSurface7;
struct DeviceContext;
using HDC = DeviceContext*;

class IDirectDrawClipper {
 public:
  ULONG AddRef();
  ULONG Release();
  HRESULT SetHWnd(DWORD flags, HWND window);
  HRESULT GetHWnd(HWND* window);

 private:
  friend class IDirectDraw7;
  IDirectDrawClipper() = default;
  ~IDirectDrawClipper() = default;
  ULONG refs_ = 1;
  HWND window_ = nullptr;
};

class IDirectDrawSurface7 {
 public:
  ULONG AddRef();
  ULONG Release();

  // Locks the whole surface (rect null) or one rectangle of it; desc receives
  // the size, pitch, format and the first pixel of the rectangle. Locks may be
  // nested (source and destination of one blit may be the same surface).
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event);
  HRESULT Unlock(RECT* rect);
  // Copies (scaling when the rectangles differ in size) or colour-fills.
  // Rectangles must lie inside their surfaces; null means the whole surface.
  HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags,
              DDBLTFX* fx);
  // Copies without scaling; DDBLTFAST_SRCCOLORKEY skips source pixels equal to
  // the source colour key. The rectangle must fit at (x, y).
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags);
  // The caller is about to write every pixel of the surface before anything
  // reads it: its present pixels need not be kept. A primary whose last
  // present shows this surface in place then keeps that picture without a
  // copy.
  HRESULT Discard();
  HRESULT Flip(IDirectDrawSurface7* target, DWORD flags);
  // A primary: copies the parts of the source (a surface of its size and
  // depth) onto it and presents it, telling its window that the picture
  // differs from the last one this primary handed it only there (any other
  // present hands the whole picture).
  HRESULT BltParts(IDirectDrawSurface7* source, const RECT* parts, int count);
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key);
  HRESULT IsLost();
  // A number that changes whenever the surface's pixels may have changed
  // (a write, a lock for writing, a restore) and is never given twice.
  uint64_t ContentNumber() const;
  // How many content numbers the surface has taken: with LastContentNumber,
  // whether anything else was written meanwhile.
  uint64_t ContentWrites() const;
  HRESULT Restore();
  // The display object that made the surface, with one added reference.
  HRESULT GetDDInterface(void** directDraw);
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface);
  HRESULT SetClipper(IDirectDrawClipper* clipper);
  // A drawing context on the surface's pixels (platform/DirectDrawDC.h).
  HRESULT GetDC(HDC* dc);
  HRESULT ReleaseDC(HDC dc);

  struct Impl;

 private:
  friend class IDirectDraw7;
  friend struct Impl;
  explicit IDirectDrawSurface7(Impl* impl) : impl_(impl) {}
  ~IDirectDrawSurface7();
  Impl* impl_;
};

class IDirectDraw7 {
 public:
  ULONG AddRef();
  ULONG Release();

  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer);
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer);
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                         DWORD flags);
  HRESULT RestoreDisplayMode();
  HRESULT TestCooperativeLevel();
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free);

  struct Impl;

 private:
  friend class IDirectDraw;
  friend class IDirectDrawSurface7;
  friend HRESULT DirectDrawCreate(void* guid, class IDirectDraw** directDraw, void* outer);
  IDirectDraw7();
  ~IDirectDraw7();
  ULONG refs_ = 1;
  Impl* impl_;
};

// The first interface of the display object; QueryInterface gives the
// seventh, which shares the object.
enum class InterfaceId { DirectDraw7 };

class IDirectDraw {
 public:
  ULONG AddRef();
  ULONG Release();
  HRESULT QueryInterface(InterfaceId id, void** object);

 private:
  friend HRESULT DirectDrawCreate(void* guid, IDirectDraw** directDraw, void* outer);
  IDirectDraw() = default;
  ~IDirectDraw() = default;
  ULONG refs_ = 1;
};

// Creates the display object (guid and outer must be null).
HRESULT DirectDrawCreate(void* guid, IDirectDraw** directDraw, void* outer);

// Content numbers come from one count for every surface: the newest number
// given so far (unchanged: no surface's pixels may have changed since it
// was read), and a new number for pixels kept elsewhere (a mask's bytes).
uint64_t LastContentNumber();
uint64_t NewContentNumber();

}  // namespace platform
