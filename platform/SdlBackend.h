// The SDL2 backend: native windows, input, presenting through a streaming
// texture, message boxes and cursors. Video is initialised on the first
// window; until then message boxes fall back to their default answer (SDL can
// block forever showing a box without initialised video).
#pragma once

#include <memory>

#include "platform/Backend.h"

namespace platform {

std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace platform
