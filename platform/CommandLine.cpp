// The process command line text.
#include "platform/CommandLine.h"

#include <string>

namespace platform {
namespace {
std::string& Text() {
  static std::string text = "tilvaran";
  return text;
}
}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (i) text += ' ';
    const bool quote = arg.empty() || arg.find(' ') != std::string::npos;
    text += quote ? "\"" + arg + "\"" : arg;
  }
  Text() = text;
}

const char* GetCommandLineA() { return Text().c_str(); }

}  // namespace platform
