// Pictures of the dialog tests: the stage's draw target as a PNG in the
// folder named by TILVARAN_KEEP_CAPTURES (nothing when it is unset).
#pragma once

#include <string>

class Graphic;

namespace dialog_capture {

// Writes the picture as NAME.png; true when it was written.
bool KeepCapture(Graphic* target, const std::string& name);

}  // namespace dialog_capture
