// The display window on the fake backend: window or full screen, presenting,
// switching, restoring and the creation fallbacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/GameException.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Fills.h"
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
