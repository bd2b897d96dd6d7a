// The display window on the fake backend: window or full screen, presenting,
// switching, restoring and the creation fallbacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/GameException.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Fills.h"
#include "platform/DirectDrawDC.h"
#include "platform/DirectDrawDevice.h"
#include "platform/FakeBackend.h"
#include "platform/Window.h"

using namespace platform;

namespace {

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class DisplayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &FakeBackend::Install();
    ddraw::ResetDevice();
    ddraw::SetDesktopFormat(ddraw::Format::Xrgb8888);
  }
  void TearDown() override {
    ddraw::ResetDevice();
    ResetWindowSystem();
  }
  HRESULT Open(DisplayWindow& display, int windowed = 1) {
    return display.Init(GetModuleHandleA(nullptr), Procedure, "Tilvaran test", 640, 480, windowed);
  }
  FakeBackend* fake = nullptr;
};

}  // namespace

TEST_F(DisplayWindowTest, WindowedPresentShowsTheBackBuffer) {
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  EXPECT_TRUE(display.IsWindowed());
  EXPECT_TRUE(display.CanToggle());
  ASSERT_NE(display.GetHwnd(), nullptr);
  Bitmap* back = display.GetBackBuffer()->GetSurface();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), "BackBuffer");
  EXPECT_EQ(display.GetPrimary()->GetSurface()->GetName(), "PrimaryBuffer");
  EXPECT_EQ(back->GetWidth(), 640u);
  EXPECT_EQ(back->GetDescription().pixelFormat.kind, Bits32);
  FillRect(*back, 10, 20, 30, 40, 0x00FF8000u);
  ASSERT_EQ(display.Present(), 0);
  const Picture& picture = GetPresentedPicture();
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.pixels[25 * 640 + 15], 0x00FF8000u);
  EXPECT_EQ(picture.pixels[0], 0u);
  EXPECT_FALSE(display.IsFormatMismatch());
}

namespace {

using Pixels = std::vector<uint32_t>;

// A 640 x 480 XRGB8888 surface's pixels, row after row.
Pixels ReadRows(const uint8_t* base, LONG pitch) {
  Pixels out(640 * 480);
  for (int y = 0; y < 480; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * 640], base + y * pitch, 640 * 4);
  return out;
}

Pixels ReadByLock(IDirectDrawSurface7* surface) {
  DDSURFACEDESC2 desc;
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return {};
  Pixels out = ReadRows(static_cast<const uint8_t*>(desc.lpSurface), desc.lPitch);
  surface->Unlock(nullptr);
  return out;
}

// A 640 x 480 system-memory surface of the display's format.
IDirectDrawSurface7* MakeOffscreen(DisplayWindow& display) {
  DDSURFACEDESC2 request;
  request.dwSize = kDdSurfaceDescSize;
  request.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  request.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  request.dwWidth = 640;
  request.dwHeight = 480;
  IDirectDrawSurface7* surface = nullptr;
  if (display.GetDirectDraw()->CreateSurface(&request, &surface, nullptr) != DD_OK) return nullptr;
  return surface;
}

void FillWhole(IDirectDrawSurface7* surface, uint32_t colour) {
  DDBLTFX fx;
  fx.dwFillColor = colour;
  surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// The window's surfaces after one present of a two-colour back buffer, and a
// third surface of another colour.
struct Presented {
  DisplayWindow display{1};
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
  IDirectDrawSurface7* other = nullptr;
  Pixels shown;  // the back buffer's pixels at the present
  ~Presented() {
    if (other != nullptr) other->Release();
  }
};

constexpr uint32_t kOther = 0x00CC0000u;
constexpr RECT kPart{100, 50, 300, 90};

bool Present(Presented& p) {
  if (p.display.Init(GetModuleHandleA(nullptr), Procedure, "Tilvaran test", 640, 480, 1) != 0)
    return false;
  p.primary = p.display.GetPrimary()->GetSurface()->GetDirectDrawSurface();
  p.back = p.display.GetBackBuffer()->GetSurface()->GetDirectDrawSurface();
  p.other = MakeOffscreen(p.display);
  if (p.other == nullptr) return false;
  FillWhole(p.other, kOther);
  Bitmap* back = p.display.GetBackBuffer()->GetSurface();
  FillRect(*back, 0, 0, 640, 480, 0x00336699u);
  FillRect(*back, 10, 20, 30, 40, 0x00FF8000u);
  p.shown = ReadByLock(p.back);
  return p.display.Present() == 0 && GetPresentedPicture().pixels == p.shown;
}

// The shown pixels with the part covered by the third surface's colour.
Pixels WithPart(Pixels pixels) {
  for (LONG y = kPart.top; y < kPart.bottom; ++y)
    for (LONG x = kPart.left; x < kPart.right; ++x) pixels[static_cast<size_t>(y) * 640 + x] = kOther;
  return pixels;
}

}  // namespace

// A whole present of the back buffer shows its pixels in the window without
// copying them onto the primary surface until one of the two is touched:
// whatever then reads or writes either sees what an immediate copy gives.
TEST_F(DisplayWindowTest, PresentedPicturesStayThePrimarysWhateverTouchesEitherSurface) {
  // Ways of changing a surface after the present.
  struct Change {
    const char* name;
    std::function<void(Presented&)> change;
    bool onPrimary;  // the change covers kPart of the primary with the third colour
  };
  const Change changes[] = {
      {"lock of the back buffer",
       [](Presented& p) {
         DDSURFACEDESC2 desc;
         ASSERT_EQ(p.back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
         std::memset(desc.lpSurface, 0x5A, 64);
         p.back->Unlock(nullptr);
       },
       false},
      {"drawing context of the back buffer",
       [](Presented& p) {
         HDC dc = nullptr;
         ASSERT_EQ(p.back->GetDC(&dc), DD_OK);
         SetTextColor(dc, RGB(255, 255, 255));
         ExtTextOutA(dc, 0, 0, 0, nullptr, "Tilvaran", 8, nullptr);
         p.back->ReleaseDC(dc);
       },
       false},
      {"blit onto the back buffer",
       [](Presented& p) {
         p.back->Blt(nullptr, p.other, nullptr, DDBLT_WAIT, nullptr);
         EXPECT_TRUE(ReadByLock(p.back) == Pixels(640 * 480, kOther));
       },
       false},
      {"fast blit onto the back buffer",
       [](Presented& p) {
         p.back->BltFast(0, 0, p.other, nullptr, 0);
         EXPECT_TRUE(ReadByLock(p.back) == Pixels(640 * 480, kOther));
       },
       false},
      {"fast blit onto part of the back buffer",
       [](Presented& p) {
         RECT part = kPart;
         p.back->BltFast(kPart.left, kPart.top, p.other, &part, 0);
         EXPECT_TRUE(ReadByLock(p.back) == WithPart(p.shown));
       },
       false},
      {"colour fill of the back buffer",
       [](Presented& p) {
         FillWhole(p.back, kOther);
         EXPECT_TRUE(ReadByLock(p.back) == Pixels(640 * 480, kOther));
       },
       false},
      {"whole blit from the primary onto the back buffer",
       [](Presented& p) {
         p.back->Blt(nullptr, p.primary, nullptr, DDBLT_WAIT, nullptr);
         EXPECT_TRUE(ReadByLock(p.back) == p.shown);
       },
       false},
      {"display loss and restore",
       [](Presented& p) {
         ddraw::LoseSurfaces();
         ASSERT_EQ(p.primary->Restore(), DD_OK);
         p.back->Restore();
         FillWhole(p.back, 0x00FFFFFFu);
       },
       false},
      {"blit onto part of the primary",
       [](Presented& p) {
         RECT part = kPart;
         p.primary->Blt(&part, p.other, &part, DDBLT_WAIT, nullptr);
       },
       true},
      {"fast blit onto part of the primary",
       [](Presented& p) {
         RECT part = kPart;
         p.primary->BltFast(kPart.left, kPart.top, p.other, &part, 0);
       },
       true},
      {"colour fill of part of the primary",
       [](Presented& p) {
         RECT part = kPart;
         DDBLTFX fx;
         fx.dwFillColor = kOther;
         p.primary->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
       },
       true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Presented p;
    ASSERT_TRUE(Present(p));
    c.change(p);
    Pixels expected = c.onPrimary ? WithPart(p.shown) : p.shown;
    EXPECT_TRUE(ReadByLock(p.primary) == expected);
    if (c.onPrimary) {
      EXPECT_TRUE(GetPresentedPicture().pixels == expected);
      EXPECT_TRUE(ReadByLock(p.back) == p.shown);
    }
  }

  // Ways of reading the primary (and the back buffer) right after the present.
  struct Read {
    const char* name;
    std::function<Pixels(Presented&)> read;
  };
  const Read reads[] = {
      {"lock of the primary", [](Presented& p) { return ReadByLock(p.primary); }},
      {"lock of the back buffer", [](Presented& p) { return ReadByLock(p.back); }},
      {"drawing context of the primary",
       [](Presented& p) {
         HDC dc = nullptr;
         if (p.primary->GetDC(&dc) != DD_OK) return Pixels();
         Pixels out = ReadRows(dc->pixels, dc->pitch);
         p.primary->ReleaseDC(dc);
         return out;
       }},
      {"blit from the primary",
       [](Presented& p) {
         p.other->Blt(nullptr, p.primary, nullptr, DDBLT_WAIT, nullptr);
         return ReadByLock(p.other);
       }},
      {"fast blit from the primary",
       [](Presented& p) {
         p.other->BltFast(0, 0, p.primary, nullptr, 0);
         return ReadByLock(p.other);
       }},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.name);
    Presented p;
    ASSERT_TRUE(Present(p));
    EXPECT_TRUE(r.read(p) == p.shown);
  }

  // The presented surface goes away: the primary takes its picture first
  // (counted, so that a build without the address checks sees it too).
  {
    Presented p;
    ASSERT_TRUE(Present(p));
    ASSERT_EQ(p.primary->Blt(nullptr, p.other, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(GetPresentedPicture().pixels == Pixels(640 * 480, kOther));
    const int copies = ddraw::DeferredCopyCount();
    p.other->Release();
    p.other = nullptr;
    ASSERT_EQ(ddraw::DeferredCopyCount(), copies + 1);
    EXPECT_TRUE(ReadByLock(p.primary) == Pixels(640 * 480, kOther));
  }

  // A back buffer about to be written whole is discarded: the primary takes
  // its memory and keeps the picture, no copy made; whatever is written then
  // stays the back buffer's own.
  {
    Presented p;
    ASSERT_TRUE(Present(p));
    const int copies = ddraw::DeferredCopyCount();
    ASSERT_EQ(p.back->Discard(), DD_OK);
    RECT part = kPart;
    ASSERT_EQ(p.back->BltFast(kPart.left, kPart.top, p.other, &part, 0), DD_OK);
    EXPECT_EQ(ddraw::DeferredCopyCount(), copies);
    EXPECT_TRUE(ReadByLock(p.primary) == p.shown);
    EXPECT_TRUE(GetPresentedPicture().pixels == p.shown);
    const Pixels back = ReadByLock(p.back);
    EXPECT_EQ(back[static_cast<size_t>(kPart.top) * 640 + kPart.left], kOther);
    // The next present shows the new picture.
    ASSERT_EQ(p.display.Present(), DD_OK);
    EXPECT_TRUE(GetPresentedPicture().pixels == back);
    EXPECT_EQ(ddraw::DeferredCopyCount(), copies);
  }
}

// A whole blit onto a flipping primary and a flip: the last buffer of the
// chain then holds what the primary showed.
TEST_F(DisplayWindowTest, FlipAfterAWholeBlitOntoThePrimaryHandsItsPictureBack) {
  DisplayWindow display(0);
  ASSERT_EQ(Open(display, 0), 0);
  ASSERT_FALSE(display.HasSeparateBackBuffer());
  IDirectDrawSurface7* primary = display.GetPrimary()->GetSurface()->GetDirectDrawSurface();
  IDirectDrawSurface7* back = display.GetBackBuffer()->GetSurface()->GetDirectDrawSurface();
  DDSCAPS2 caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* last = nullptr;  // the chain has two back buffers
  ASSERT_EQ(back->GetAttachedSurface(&caps, &last), DD_OK);
  IDirectDrawSurface7* other = MakeOffscreen(display);
  ASSERT_NE(other, nullptr);
  FillWhole(other, 0x1234u);
  ASSERT_EQ(primary->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  DDSURFACEDESC2 desc;
  ASSERT_EQ(last->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  const auto* row = static_cast<const uint16_t*>(desc.lpSurface);
  EXPECT_EQ(row[0], 0x1234u);
  EXPECT_EQ(row[639], 0x1234u);
  last->Unlock(nullptr);
  last->Release();
  other->Release();
}

TEST_F(DisplayWindowTest, WindowIsCentredAtOneThird) {
  fake->desktopWidth = 1024;
  fake->desktopHeight = 768;
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  RECT r;
  GetWindowRect(display.GetHwnd(), &r);
  EXPECT_EQ(r.left, (1024 - 640) / 2);
  EXPECT_EQ(r.top, (768 - 480) / 3);
  EXPECT_EQ(r.right - r.left, 640);
}

TEST_F(DisplayWindowTest, SmallScreenOr24BitDesktopForcesFullScreen) {
  fake->desktopWidth = 640;
  fake->desktopHeight = 480;
  {
    DisplayWindow display(1);
    ASSERT_EQ(Open(display), 0);
    EXPECT_FALSE(display.IsWindowed());
    EXPECT_FALSE(display.CanToggle());
    EXPECT_EQ(display.ToggleFullscreen(), 0);
    EXPECT_FALSE(display.IsWindowed());
    // Full screen runs at 16 bits.
    EXPECT_EQ(display.GetBackBuffer()->GetSurface()->GetDescription().pixelFormat.kind, Rgb565);
  }
  fake->desktopWidth = 1920;
  fake->desktopHeight = 1080;
  ddraw::SetDesktopFormat(ddraw::Format::Bgr888_24);
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  EXPECT_FALSE(display.IsWindowed());
  EXPECT_FALSE(display.CanToggle());
}

TEST_F(DisplayWindowTest, ToggleAndBackRestoresThePosition) {
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  MoveWindow(display.GetHwnd(), 100, 50, 640, 480, 0);
  Graphic* back = display.GetBackBuffer();
  ASSERT_EQ(display.ToggleFullscreen(), 0);
  EXPECT_FALSE(display.IsWindowed());
  EXPECT_EQ(display.GetBackBuffer(), back);  // the same Graphic, new surfaces
  EXPECT_EQ(back->GetSurface()->GetDescription().pixelFormat.bitsPerPixel, 16);
  ASSERT_EQ(display.Present(), 0);
  ASSERT_EQ(display.ToggleFullscreen(), 0);
  EXPECT_TRUE(display.IsWindowed());
  RECT r;
  GetWindowRect(display.GetHwnd(), &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(back->GetSurface()->GetDescription().pixelFormat.bitsPerPixel, 32);
}

// The window a switch makes is handed no picture while the surfaces of the
// mode it leaves are still there (they are remade after the switch): its own
// surface, as large as the screen in full screen, comes with the first
// frame's present.
TEST_F(DisplayWindowTest, ASwitchPresentsNothingBeforeTheFirstFrame) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "to full screen" : "to a window");
    DisplayWindow display(1);
    ASSERT_EQ(Open(display, way == 0 ? 1 : 0), 0);
    ASSERT_EQ(display.Present(), 0);
    ASSERT_EQ(display.ToggleFullscreen(), 0);
    EXPECT_EQ(display.IsWindowed(), way == 1);
    const int window = fake->LastWindow();
    EXPECT_EQ(fake->windows[window].presents, 0);
    ASSERT_EQ(display.Present(), 0);
    EXPECT_EQ(fake->windows[window].presents, 1);
  }
}

TEST_F(DisplayWindowTest, RestoreWhileAnotherProgramHoldsTheDisplay) {
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  HWND window = display.GetHwnd();
  Bitmap* back = display.GetBackBuffer()->GetSurface();
  ddraw::InjectFault(ddraw::Call::TestCooperativeLevel, DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(display.RestoreDisplay(), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(display.GetHwnd(), window);
  EXPECT_EQ(display.GetBackBuffer()->GetSurface(), back);
  // Later the display comes back: everything is made anew.
  ASSERT_EQ(display.RestoreDisplay(), 0);
  EXPECT_EQ(display.Present(), 0);
}

TEST_F(DisplayWindowTest, PrimaryWithoutVideoMemoryFallsBack) {
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 1, DDSCAPS_PRIMARYSURFACE);
  DisplayWindow display(0);
  ASSERT_EQ(Open(display), 0);
  EXPECT_TRUE(display.HasSeparateBackBuffer());
  EXPECT_EQ(display.Present(), 0);
}

// Frames of whole pictures through a flip chain: a back buffer takes the
// pixels (and what is known of them) of the buffer behind it at each flip,
// so drawing the same picture again into it is not taken for done.
TEST_F(DisplayWindowTest, AFlipChainShowsEveryFramesPicture) {
  DisplayWindow display(0);
  ASSERT_EQ(Open(display, 0), 0);
  ASSERT_FALSE(display.HasSeparateBackBuffer());
  IDirectDrawSurface7* back = display.GetBackBuffer()->GetSurface()->GetDirectDrawSurface();
  IDirectDrawSurface7* pictures[2] = {MakeOffscreen(display), MakeOffscreen(display)};
  ASSERT_NE(pictures[0], nullptr);
  ASSERT_NE(pictures[1], nullptr);
  FillWhole(pictures[0], 0x1234u);
  FillWhole(pictures[1], 0xF81Fu);
  uint32_t shown[2] = {0, 0};  // each picture's colour as the window got it
  for (int which : {0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1}) {
    SCOPED_TRACE(which);
    ASSERT_EQ(back->BltFast(0, 0, pictures[which], nullptr, DDBLTFAST_WAIT), DD_OK);
    ASSERT_EQ(display.Present(), 0);
    const Picture& picture = GetPresentedPicture();
    if (shown[which] == 0) shown[which] = picture.pixels[0];
    EXPECT_NE(shown[which], 0u);
    EXPECT_TRUE(picture.pixels == Pixels(640 * 480, shown[which]));
  }
  EXPECT_NE(shown[0], shown[1]);
  for (IDirectDrawSurface7* picture : pictures) picture->Release();
}

// A blit from or onto a locked surface is refused, as the display hardware
// refuses it; what is written through a lock reaches the next copy whole,
// also where the same copy was made before the lock.
TEST_F(DisplayWindowTest, LockedSurfacesAreNotBlitted) {
  Presented p;
  ASSERT_TRUE(Present(p));
  IDirectDrawSurface7* target = MakeOffscreen(p.display);
  ASSERT_NE(target, nullptr);
  RECT part = kPart;
  DDBLTFX fx;
  fx.dwFillColor = 0x00112233u;
  const auto blits = [&](IDirectDrawSurface7* to, IDirectDrawSurface7* from) {
    return std::vector<HRESULT>{to->Blt(nullptr, from, nullptr, DDBLT_WAIT, nullptr),
                                to->Blt(&part, from, &part, DDBLT_WAIT | DDBLT_KEYSRC, nullptr),
                                to->BltFast(0, 0, from, nullptr, DDBLTFAST_WAIT),
                                to->BltFast(10, 10, from, &part, DDBLTFAST_SRCCOLORKEY)};
  };
  const std::vector<HRESULT> busy(4, DDERR_SURFACEBUSY);
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only lock" : "lock");
    FillWhole(target, 0x00445566u);
    const Pixels before = ReadByLock(target);
    DDSURFACEDESC2 desc;
    // A locked source: nothing is copied.
    ASSERT_EQ(p.other->Lock(nullptr, &desc, DDLOCK_WAIT | (readOnly ? DDLOCK_READONLY : 0), nullptr),
              DD_OK);
    EXPECT_EQ(blits(target, p.other), busy);
    EXPECT_EQ(blits(p.back, p.other), busy);
    p.other->Unlock(nullptr);
    EXPECT_TRUE(ReadByLock(target) == before);
    // A locked target: neither copies nor fills.
    ASSERT_EQ(target->Lock(&part, &desc, DDLOCK_WAIT | (readOnly ? DDLOCK_READONLY : 0), nullptr),
              DD_OK);
    EXPECT_EQ(blits(target, p.other), busy);
    EXPECT_EQ(target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx),
              DDERR_SURFACEBUSY);
    target->Unlock(&part);
    EXPECT_TRUE(ReadByLock(target) == before);
    // Unlocked, they are made.
    EXPECT_EQ(blits(target, p.other), std::vector<HRESULT>(4, DD_OK));
  }

  // The copy made onto the back buffer (which keeps the origins of its
  // pixels), the source written through a lock, the copy made again.
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(p.back->BltFast(0, 0, p.other, nullptr, DDBLTFAST_WAIT), DD_OK);
    ASSERT_EQ(p.display.Present(), 0);
    EXPECT_TRUE(GetPresentedPicture().pixels == Pixels(640 * 480, kOther));
  }
  DDSURFACEDESC2 desc;
  ASSERT_EQ(p.other->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  for (LONG y = 0; y < kPart.bottom - kPart.top; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
    for (LONG x = 0; x < kPart.right - kPart.left; ++x) row[x] = kOther;  // the same colour
    row[0] = 0x00FFFFFFu;
  }
  p.other->Unlock(&part);
  ASSERT_EQ(p.back->BltFast(0, 0, p.other, nullptr, DDBLTFAST_WAIT), DD_OK);
  Pixels expected(640 * 480, kOther);
  for (LONG y = kPart.top; y < kPart.bottom; ++y) expected[static_cast<size_t>(y) * 640 + kPart.left] = 0x00FFFFFFu;
  EXPECT_TRUE(ReadByLock(p.back) == expected);
  ASSERT_EQ(p.display.Present(), 0);
  EXPECT_TRUE(GetPresentedPicture().pixels == expected);
  target->Release();
}

TEST_F(DisplayWindowTest, FullScreenFlipChain) {
  DisplayWindow display(0);
  ASSERT_EQ(Open(display, 0), 0);
  EXPECT_FALSE(display.HasSeparateBackBuffer());
  FillRect(*display.GetBackBuffer()->GetSurface(), 0, 0, 640, 480, 0x00FFFFFFu);
  ASSERT_EQ(display.Present(), 0);
  EXPECT_EQ(GetPresentedPicture().pixels[1000], 0x00FFFFFFu);
}

// Without flipping hardware, or without video memory for the attached back
// buffer, full screen falls back to a system-memory back buffer and blits.
TEST_F(DisplayWindowTest, FullScreenFallbacks) {
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_NOFLIPHW, 1, DDSCAPS_FLIP);
  DisplayWindow noFlip(0);
  ASSERT_EQ(Open(noFlip, 0), 0);
  EXPECT_TRUE(noFlip.HasSeparateBackBuffer());
  EXPECT_EQ(noFlip.Present(), 0);
  noFlip.Destroy();
  ddraw::InjectFault(ddraw::Call::GetAttachedSurface, DDERR_OUTOFVIDEOMEMORY);
  DisplayWindow noAttached(0);
  ASSERT_EQ(Open(noAttached, 0), 0);
  EXPECT_TRUE(noAttached.HasSeparateBackBuffer());
  EXPECT_EQ(noAttached.Present(), 0);
  // Another program holds the display exclusively: the code is returned.
  noAttached.Destroy();
  ddraw::InjectFault(ddraw::Call::SetCooperativeLevel, DDERR_EXCLUSIVEMODEALREADYSET);
  DisplayWindow refused(1);
  EXPECT_EQ(Open(refused, 0), DDERR_EXCLUSIVEMODEALREADYSET);
}

TEST_F(DisplayWindowTest, CreationFailures) {
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_INVALIDCAPS, 1, DDSCAPS_PRIMARYSURFACE);
  DisplayWindow display(1);
  try {
    Open(display);
    FAIL() << "no exception";
  } catch (const GameTextException& e) {
    std::string expected = "ERROR - Could not initialize DirectDraw: Error code: " +
                           std::to_string(DDERR_INVALIDCAPS) +
                           "\nError message: DDERR_INVALIDCAPS\n\n";
    EXPECT_EQ(e.GetMessage(), expected);
  }
  ddraw::InjectFault(ddraw::Call::CreateSurface, DDERR_OUTOFMEMORY, -1);
  DisplayWindow other(1);
  try {
    Open(other);
    FAIL() << "no exception";
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "ERROR - There is not enough memory to continue the game!\n");
  }
  ddraw::ClearFaults();
  // No display object at all: the code is returned.
  ddraw::InjectFault(ddraw::Call::DirectDrawCreate, DDERR_NODIRECTDRAWHW);
  DisplayWindow third(1);
  EXPECT_EQ(Open(third), DDERR_NODIRECTDRAWHW);
}

// After a failed re-creation there is no display object: presenting, the
// format test and a later restore still work.
TEST_F(DisplayWindowTest, LivesOnWithoutADisplayObject) {
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  ddraw::InjectFault(ddraw::Call::DirectDrawCreate, DDERR_GENERIC, 2);
  EXPECT_EQ(display.RestoreDisplay(), DDERR_GENERIC);
  EXPECT_EQ(display.GetDirectDraw(), nullptr);
  EXPECT_EQ(display.Present(), DDERR_SURFACELOST);
  EXPECT_FALSE(display.IsFormatMismatch());
  EXPECT_EQ(display.RestoreDisplay(), DDERR_GENERIC);
  EXPECT_EQ(display.RestoreDisplay(), 0);
  EXPECT_EQ(display.Present(), 0);
}

TEST_F(DisplayWindowTest, GdiTextIsYellow) {
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  display.DrawGdiText(0, 0, "FPS 60", 0xFFFF00, 0x0000FF, 0);
  ASSERT_EQ(display.Present(), 0);
  const Picture& p = GetPresentedPicture();
  bool yellow = false, blue = false;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 48; ++x) {
      yellow |= p.pixels[y * 640 + x] == 0x00FFFF00u;
      blue |= p.pixels[y * 640 + x] == 0x000000FFu;
    }
  EXPECT_TRUE(yellow);
  EXPECT_TRUE(blue);
}

// A small test scene drawn with every kind of blit: opaque, mask, constant
// alpha and both, in a 32-bit or (TILVARAN_DEPTH=16) RGB565 back buffer.
void DrawTestScene(DisplayWindow& display) {
  Bitmap& back = *display.GetBackBuffer()->GetSurface();
  IDirectDraw7* dd = display.GetDirectDraw();
  FillRect(back, 0, 0, 640, 480, 0x00204060u);
  for (int i = 0; i < 16; ++i) FillRectAlpha(back, i * 40, 0, 40, 480, 0x00FFFFFFu, static_cast<uint8_t>(i * 8));
  Graphic tile;
  tile.CreateSurface(dd, SurfaceDescription(40, 50, PixelFormat(), kPlacementVideo));
  FillRect(*tile.GetSurface(), 0, 0, 40, 50, 0x00E0D0A0u);
  DrawRectOutline(*tile.GetSurface(), 0, 0, 40, 50, 0x00402000u);
  tile.CreateCheckerMask();
  for (int i = 0; i < 12; ++i) {
    tile.GetBlitOptions()->flags = static_cast<uint32_t>((i % 4) * 4);
    tile.GetBlitOptions()->alpha = 160;
    BlitImageAt(tile, back, 20 + i * 50, 200 + (i % 3) * 20);
  }
  display.DrawGdiText(8, 8, "Tilvaran display test", 0xFFFFFF, 0, 1);
}

// The scene presented and captured as PNG (kept at $TILVARAN_SCENE_PNG when
// that is set).
TEST_F(DisplayWindowTest, TestSceneIsCaptured) {
  ddraw::ResetDevice();  // the desktop format of TILVARAN_DEPTH, if set
  DisplayWindow display(1);
  ASSERT_EQ(Open(display), 0);
  DrawTestScene(display);
  ASSERT_EQ(display.Present(), 0);
  const char* keep = std::getenv("TILVARAN_SCENE_PNG");
  std::string path = keep ? keep : testing::TempDir() + "tilvaran_display_scene.png";
  std::string error;
  ASSERT_TRUE(CapturePicture(path, &error)) << error;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[8] = {};
  ASSERT_EQ(std::fread(magic, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  EXPECT_EQ(magic[3], 'G');
  if (!keep) std::remove(path.c_str());
}

// The same scene in a real SDL window for three seconds, run by hand with a
// display: TILVARAN_SHOW_SCENE names the SDL video driver (x11, wayland).
TEST(DisplayWindowReal, ShowsTheTestScene) {
  const char* driver = std::getenv("TILVARAN_SHOW_SCENE");
  if (driver == nullptr) GTEST_SKIP() << "TILVARAN_SHOW_SCENE not set";
  setenv("SDL_VIDEODRIVER", driver, 1);
  InstallBackend(nullptr);
  ASSERT_STRNE(GetBackend().Name(), "fake");
  DisplayWindow display(1);
  ASSERT_EQ(display.Init(GetModuleHandleA(nullptr), Procedure, "Tilvaran display test", 640, 480, 1), 0);
  uint32_t start = GetBackend().NowMs();
  uint32_t end = start + 3000;
  int toggles = 0;
  while (GetBackend().NowMs() < end) {
    // A second in, full screen (16 bits) for a second, then back.
    uint32_t elapsed = GetBackend().NowMs() - start;
    if ((elapsed > 1000 && toggles == 0) || (elapsed > 2000 && toggles == 1)) {
      ASSERT_EQ(display.ToggleFullscreen(), 0);
      ++toggles;
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    DrawTestScene(display);
    if (display.Present() < 0) display.RestoreDisplay();
    GetBackend().SleepMs(16);
  }
  EXPECT_EQ(GetPresentedPicture().width, 640);
  EXPECT_TRUE(display.IsWindowed());
  ResetWindowSystem();
}
