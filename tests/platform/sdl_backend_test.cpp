// The SDL backend under the dummy video driver: a window opens, takes a
// picture, answers a message box with its default and closes; pictures reach
// the window's surface (the dummy driver draws in software) where they
// belong.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Backend.h"
#include "platform/PictureView.h"
#include "platform/SdlBackend.h"
#include "platform/Window.h"

using namespace platform;

namespace {

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(SdlBackendTest, WindowPresentAndHeadlessBox) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  InstallBackend(CreateSdlBackend());
  WNDCLASSA cls;
  cls.lpfnWndProc = Proc;
  cls.lpszClassName = "sdl test";
  RegisterClassA(&cls);
  HWND window = CreateWindowExA(0, "sdl test", "sdl test", WS_CAPTION, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetScreenDepth() % 8, 0);
  std::vector<uint32_t> pixels(640 * 480, 0x00204060);
  EXPECT_TRUE(PresentPicture(window, pixels.data(), 640, 480, 640));
  EXPECT_EQ(MessageBoxA(nullptr, "headless", "test", MB_YESNO | MB_DEFBUTTON2), IDNO);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_TRUE(DestroyWindow(window));
  InstallBackend(nullptr);
}

// The window surface's pixel at (x, y) as 0x00RRGGBB.
uint32_t At(SDL_Surface* surface, int x, int y) {
  uint32_t v = 0;
  const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                  x * surface->format->BytesPerPixel;
  std::memcpy(&v, p, surface->format->BytesPerPixel);
  uint8_t r, g, b;
  SDL_GetRGB(v, surface->format, &r, &g, &b);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

TEST(SdlBackendTest, PicturesReachTheWindowSurfaceInTheirRectangle) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::unique_ptr<Backend> backend = CreateSdlBackend();
  struct Case {
    const char* name;
    bool fullscreen;
    PictureFormat format;
  };
  const Case cases[] = {{"window, XRGB8888", false, PictureFormat::Xrgb8888},
                        {"window, RGB565", false, PictureFormat::Rgb565},
                        {"full screen, RGB565", true, PictureFormat::Rgb565},
                        {"full screen, RGB555", true, PictureFormat::Rgb555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeWindowSpec spec;
    spec.title = "sdl test";
    spec.width = 640;
    spec.height = 480;
    spec.fullscreen = c.fullscreen;
    const int id = backend->CreateNativeWindow(spec);
    ASSERT_GT(id, 0);
    // Random pixels, 637 a row (not a whole number of vector steps), the
    // pitch larger than a row.
    const int bytes = c.format == PictureFormat::Xrgb8888 ? 4 : 2;
    const int width = 637, height = 480, pitch = width * bytes + 6;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height);
    uint32_t seed = 12345;
    for (uint8_t& p : pixels) {
      seed = seed * 1103515245u + 12345u;
      p = static_cast<uint8_t>(seed >> 16);
    }
    PictureView view;
    view.pixels = pixels.data();
    view.width = width;
    view.height = height;
    view.pitchBytes = pitch;
    view.format = c.format;
    // The second picture replaces the first; the third differs from it in
    // three pixels (the first, one inside a row, the last: a row's tail
    // after its vector steps); the fourth is the third again; a 16-bit fifth
    // is the same bytes read in the other 16-bit format.
    for (int round = 0; round < 5; ++round) {
      if (round == 1)
        for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = static_cast<uint8_t>(~pixels[i]);
      if (round == 2)
        for (const size_t at : {size_t{0}, static_cast<size_t>(240 * pitch + 321 * bytes),
                                static_cast<size_t>((height - 1) * pitch + (width - 1) * bytes)})
          pixels[at] = static_cast<uint8_t>(pixels[at] ^ 0x21);
      if (round == 4) {
        if (bytes == 4) break;
        view.format = c.format == PictureFormat::Rgb565 ? PictureFormat::Rgb555 : PictureFormat::Rgb565;
      }
      ASSERT_TRUE(backend->PresentPicture(id, view));
      SDL_Surface* screen = SDL_GetWindowSurface(SDL_GetWindowFromID(static_cast<Uint32>(id)));
      ASSERT_NE(screen, nullptr);
      // Centred at its own size (the screen holds no larger whole factor),
      // in the picture's own colours; the rest is black.
      const int left = (screen->w - width) / 2, top = (screen->h - height) / 2;
      ASSERT_GE(left, 0);
      ASSERT_GE(top, 0);
      int wrong = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          uint32_t v = 0;
          std::memcpy(&v, &pixels[static_cast<size_t>(y) * pitch + x * bytes], bytes);
          if (At(screen, left + x, top + y) != PicturePixelToRgb(view.format, v)) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(At(screen, left - 1, top), 0u);
      EXPECT_EQ(At(screen, left + width, top + height - 1), 0u);
      if (c.fullscreen) {
        EXPECT_EQ(At(screen, left, top - 1), 0u);
      }
    }
    backend->DestroyNativeWindow(id);
  }
}

// A picture that names where it differs from the last one is compared and
// written only there: a pixel changed outside the named spans stays as the
// window showed it until a picture names no spans.
TEST(SdlBackendTest, OnlyTheNamedSpansOfAPictureAreLookedAt) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::unique_ptr<Backend> backend = CreateSdlBackend();
  for (const PictureFormat format : {PictureFormat::Xrgb8888, PictureFormat::Rgb565}) {
    SCOPED_TRACE(format == PictureFormat::Xrgb8888 ? "XRGB8888" : "RGB565");
    NativeWindowSpec spec;
    spec.title = "sdl test";
    spec.width = 640;
    spec.height = 480;
    const int id = backend->CreateNativeWindow(spec);
    ASSERT_GT(id, 0);
    const int bytes = PictureBytesPerPixel(format), pitch = 640 * bytes;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 480, 0x40);
    PictureView view;
    view.pixels = pixels.data();
    view.width = 640;
    view.height = 480;
    view.pitchBytes = pitch;
    view.format = format;
    ASSERT_TRUE(backend->PresentPicture(id, view));
    SDL_Surface* screen = SDL_GetWindowSurface(SDL_GetWindowFromID(static_cast<Uint32>(id)));
    ASSERT_NE(screen, nullptr);
    const int left = (screen->w - 640) / 2, top = (screen->h - 480) / 2;
    const uint32_t before = At(screen, left + 300, top + 10);
    // Pixel (300, 10) lies in the named span of row 10, pixel (300, 20) in no
    // span.
    std::memset(&pixels[static_cast<size_t>(10) * pitch + 300 * bytes], 0xC3, static_cast<size_t>(bytes));
    std::memset(&pixels[static_cast<size_t>(20) * pitch + 300 * bytes], 0xC3, static_cast<size_t>(bytes));
    std::vector<PictureRowSpan> changed(480);
    changed[10] = PictureRowSpan{290, 310};
    view.changed = changed.data();
    ASSERT_TRUE(backend->PresentPicture(id, view));
    uint32_t shown = 0;
    std::memcpy(&shown, &pixels[static_cast<size_t>(10) * pitch + 300 * bytes], static_cast<size_t>(bytes));
    EXPECT_EQ(At(screen, left + 300, top + 10), PicturePixelToRgb(format, shown));
    EXPECT_EQ(At(screen, left + 300, top + 20), before);
    view.changed = nullptr;
    ASSERT_TRUE(backend->PresentPicture(id, view));
    EXPECT_EQ(At(screen, left + 300, top + 20), PicturePixelToRgb(format, shown));
    backend->DestroyNativeWindow(id);
  }
}

}  // namespace
