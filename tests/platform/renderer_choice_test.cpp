// The renderer choice on an X server without a graphics card (a private
// Xvfb; skipped when Xvfb is missing): windows draw into their surfaces, and
// neither the choice nor the child copy's answer leaves OpenGL's driver or
// its compiler mapped in the program.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/PictureView.h"
#include "platform/RendererProbe.h"
#include "platform/SdlBackend.h"
#include "tests/support/PrivateXServer.h"

extern char** environ;

using namespace platform;

#if defined(__SANITIZE_ADDRESS__)
// On X, SDL's input method support loads the D-Bus library, which keeps
// allocations of its own to the end of the process (SDL never shuts it down).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

// The OpenGL libraries mapped in this process, one a line.
std::string MappedOpenGl() {
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  for (const char* name : {"libLLVM", "_dri.so", "libgallium", "libGLX_mesa", "libglapi"}) {
    maps.clear();
    maps.seekg(0);
    while (std::getline(maps, line)) {
      if (line.find(name) != std::string::npos) {
        found += line.substr(line.rfind(' ') + 1) + "\n";
        break;
      }
    }
  }
  return found;
}

TEST(RendererChoice, WindowsOnAnXServerWithoutACardLeaveNoOpenGlMapped) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (apt-get install xvfb)";
  PrivateXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const char* before = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = before ? before : "";
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  {
    std::unique_ptr<Backend> backend = CreateSdlBackend();
    std::vector<uint32_t> pixels(640 * 480, 0x00336699);
    PictureView view;
    view.pixels = pixels.data();
    view.width = 640;
    view.height = 480;
    view.pitchBytes = 640 * 4;
    view.format = PictureFormat::Xrgb8888;
    for (bool fullscreen : {false, true}) {
      SCOPED_TRACE(fullscreen ? "full screen" : "window");
      NativeWindowSpec spec;
      spec.title = "renderer choice";
      spec.width = 640;
      spec.height = 480;
      spec.fullscreen = fullscreen;
      std::string error;
      ASSERT_TRUE(backend->OpenDisplay(&error)) << error;
      const int id = backend->CreateNativeWindow(spec);
      ASSERT_GT(id, 0) << SDL_GetError();
      backend->ShowNativeWindow(id, true);
      EXPECT_TRUE(backend->PresentPicture(id, view));
      SDL_Window* window = SDL_GetWindowFromID(static_cast<Uint32>(id));
      EXPECT_EQ(SDL_GetRenderer(window), nullptr);
      backend->DestroyNativeWindow(id);
    }
    EXPECT_EQ(MappedOpenGl(), "");

    // Asked anyway, the child copy names the software rasteriser, and what
    // it loaded went with it.
    const std::string renderer = AskGlRenderer("x11");
    if (renderer.empty()) {
      std::printf("no OpenGL renderer on Xvfb here (libgl1-mesa-dri missing?)\n");
    } else {
      EXPECT_TRUE(IsSoftwareGlRenderer(renderer)) << renderer;
    }
    EXPECT_EQ(MappedOpenGl(), "");
  }
  if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  else unsetenv("DISPLAY");
}

TEST(RendererChoice, SoftwareRasterisersAreKnownByName) {
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                           "Mesa X11 swrast"})
    EXPECT_TRUE(IsSoftwareGlRenderer(name)) << name;
  for (const char* name :
       {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
        "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2", ""})
    EXPECT_FALSE(IsSoftwareGlRenderer(name)) << name;
}

}  // namespace
