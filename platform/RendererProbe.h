// Whether a window should draw through an SDL renderer or straight into its
// own surface. A renderer pays only where it draws on a graphics card: SDL's
// software renderer, or OpenGL on one of Mesa's software rasterisers (what an
// X server without a card offers), costs more than copying into the window's
// surface, and loading OpenGL at all maps the driver and its compiler (tens
// of megabytes) for the rest of the run. So the choice is made before any
// renderer exists: from SDL's hints, video driver and render drivers, from
// whether a graphics device can be opened at all and, only then, from the
// renderer name a short-lived child copy of the program reports: the
// libraries it loads leave with it.
#pragma once

#include <string>

namespace platform {

// Decides for the running video driver (SDL video must be up). The answer
// does not change while the program runs; callers keep it.
bool RendererDrawsOnHardware();

// The GL_RENDERER of a hidden OpenGL window that a child copy of the program
// makes on the video driver's display; empty when it gave none within a few
// seconds.
std::string AskGlRenderer(const char* videoDriver);

// Whether an OpenGL renderer name (GL_RENDERER) is a software rasteriser.
bool IsSoftwareGlRenderer(const std::string& name);

}  // namespace platform
