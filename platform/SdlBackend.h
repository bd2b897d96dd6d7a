// The SDL2 backend: native windows, input, presenting through a streaming
// texture, message boxes and cursors. Video is initialised on the first
// window, desktop query or message box; a box is shown only with initialised
// video (SDL can wait forever for a box without it) and a real driver, and is
// otherwise answered with its default button. When the X server goes away,
// Xlib's I/O error handler hands over to DisplayConnectionLost.
#pragma once

#include <memory>

#include "platform/Backend.h"

namespace platform {

std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace platform
