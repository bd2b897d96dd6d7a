// The process command line as one text, as the engine's argument splitter
// expects it: arguments separated by blanks, arguments containing a blank in
// double quotes.
#pragma once

namespace platform {

// Builds the text from main's arguments (argument 0 first). Until it is
// called, the text is "tilvaran".
void SetCommandLine(int argc, const char* const* argv);
const char* GetCommandLineA();

}  // namespace platform
