// tilvaran_layoutc: builds the game's binary layout list from text layouts.
//
//   tilvaran_layoutc -o OUTPUT FILE...   compile the files' layouts, in order
//   tilvaran_layoutc --check FILE...     only parse and check
//
// Errors are printed as "file:line: message"; the output is written to a
// temporary name and renamed into place only when every layout is sound.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "LayoutText.h"

namespace {

int Usage() {
  std::cerr << "usage: tilvaran_layoutc -o OUTPUT FILE...\n"
               "       tilvaran_layoutc --check FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  bool checkOnly = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--check") {
      checkOnly = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.empty() || (output.empty() && !checkOnly)) return Usage();

  std::vector<TextLayout> layouts;
  std::vector<std::string> errors;
  for (const std::string& name : inputs) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      errors.push_back(name + ": cannot be read");
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    ParseLayoutText(text.str(), name, layouts, errors);
  }
  if (errors.empty()) CheckLayouts(layouts, errors);
  if (!errors.empty()) {
    for (const std::string& e : errors) std::cerr << e << "\n";
    return 1;
  }
  if (checkOnly) return 0;

  std::string bytes = CompileLayoutList(layouts);
  std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::cerr << temporary << ": cannot be written\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot be replaced\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
