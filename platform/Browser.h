// Opening a web page or a local page in the desktop's browser: Chromium as
// an app window of a given size when it is available, else the desktop's
// opener (xdg-open). Programs are started with posix_spawn and an argument
// vector (never a shell), detached, and not waited for.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The argument vector that opens `url`: $TILVARAN_BROWSER or chromium
// (when on PATH) with --app=URL (a window without bars) when `appWindow`,
// else with the URL as a page, and for a size above 0 --window-size=W,H;
// without either, xdg-open URL. Empty when the URL starts with '-' or holds
// control bytes.
std::vector<std::string> BrowserCommand(const std::string& url, int width, int height,
                                        bool appWindow = true);

// Starts the program (looked up on PATH) detached. False when it could not
// be started. A program named by $TILVARAN_BROWSER is always started; any
// other only when a display is present (DISPLAY or WAYLAND_DISPLAY) and the
// video driver is not a headless one.
bool SpawnBrowser(const std::vector<std::string>& argv);

// True when a program of that name is found on PATH (or is an executable
// path itself).
bool FindOnPath(const std::string& program, std::string* fullPath = nullptr);

}  // namespace platform
