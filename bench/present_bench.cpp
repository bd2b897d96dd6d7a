// Presenting one 640 x 480 frame: the display window's Present, the blit of
// the back buffer onto the primary surface, whose picture goes in its own
// format to the window. A whole blit of the back buffer shows the back
// buffer's pixels and leaves the copy onto the primary until either surface
// is touched again. "ours" runs on the fake backend, whose window takes the
// picture and does nothing with it: the cost on our side. "redrawn" copies a
// whole 640 x 480 background into the back buffer before each present, as
// the game's frames begin (that write takes the primary's memory in place of
// a copy); one pixel of the background changes before each copy, so that
// the copy writes every pixel (a copy onto pixels that hold what it copies
// already writes none). "sdl" runs on the SDL backend with SDL's dummy video driver: the
// same plus SDL's copy into the window's surface. Presented pictures are not
// kept (as in the program).
//
// Run on one core:  taskset -c 2 build/release/bench/present_bench
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/display/DisplayWindow.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "platform/DirectDrawDevice.h"
#include "platform/FakeBackend.h"
#include "platform/SdlBackend.h"
#include "platform/Window.h"

using namespace platform;

namespace {

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void Present(benchmark::State& state, ddraw::Format format, bool sdl, bool redrawn = false) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (sdl) {
    InstallBackend(CreateSdlBackend());
  } else {
    FakeBackend::Install();
  }
  ddraw::ResetDevice();
  ddraw::SetDesktopFormat(format);
  SetKeepPresentedPictures(false);
  {
    DisplayWindow display(1);
    if (display.Init(GetModuleHandleA(nullptr), Procedure, "Tilvaran present", 640, 480, 1) != 0) {
      state.SkipWithError("the display window did not open");
    } else {
      Bitmap* back = display.GetBackBuffer()->GetSurface();
      FillRect(*back, 0, 0, 640, 480, 0x00336699u);
      FillRect(*back, 100, 100, 200, 100, 0x00FFCC00u);
      DDSURFACEDESC2 request;
      request.dwSize = kDdSurfaceDescSize;
      request.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
      request.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
      request.dwWidth = 640;
      request.dwHeight = 480;
      IDirectDrawSurface7* background = nullptr;
      if (redrawn && display.GetDirectDraw()->CreateSurface(&request, &background, nullptr) != DD_OK)
        state.SkipWithError("no background surface");
      DDBLTFX fx;
      RECT pixel{0, 0, 1, 1};
      for (auto _ : state) {
        if (background != nullptr) {
          fx.dwFillColor = ~fx.dwFillColor;
          background->Blt(&pixel, nullptr, nullptr, DDBLT_COLORFILL, &fx);
          back->GetDirectDrawSurface()->BltFast(0, 0, background, nullptr, 0);
        }
        if (display.Present() != 0) {
          state.SkipWithError("present failed");
          break;
        }
      }
      if (background != nullptr) background->Release();
    }
  }
  ddraw::ResetDevice();
  ResetWindowSystem();
  InstallBackend(nullptr);
}

void BM_PresentOursXrgb8888(benchmark::State& s) { Present(s, ddraw::Format::Xrgb8888, false); }
void BM_PresentOursRgb565(benchmark::State& s) { Present(s, ddraw::Format::Rgb565, false); }
void BM_PresentOursRgb555(benchmark::State& s) { Present(s, ddraw::Format::Rgb555, false); }
void BM_PresentRedrawnXrgb8888(benchmark::State& s) {
  Present(s, ddraw::Format::Xrgb8888, false, true);
}
void BM_PresentRedrawnRgb565(benchmark::State& s) { Present(s, ddraw::Format::Rgb565, false, true); }
void BM_PresentSdlDummyXrgb8888(benchmark::State& s) { Present(s, ddraw::Format::Xrgb8888, true); }
void BM_PresentSdlDummyRgb565(benchmark::State& s) { Present(s, ddraw::Format::Rgb565, true); }

}  // namespace

BENCHMARK(BM_PresentOursXrgb8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentOursRgb565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentOursRgb555)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRedrawnXrgb8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRedrawnRgb565)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentSdlDummyXrgb8888)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentSdlDummyRgb565)->Unit(benchmark::kMicrosecond);
