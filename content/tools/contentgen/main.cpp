// Content generator: writes every picture, mask, font strip, sound and music
// track of the game into the given run folder. Deterministic.
//
// usage: tilvaran_contentgen OUTPUT_DIR [FONT_DIR]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "Gen.h"

namespace gen {

std::string g_out;
std::string g_previewDir;
std::string g_fontDir = "/usr/share/fonts/truetype";

std::string Out(const std::string& rel) { return g_out + "/" + rel; }
std::string Sans() { return g_fontDir + "/dejavu/DejaVuSans.ttf"; }
std::string SansBold() { return g_fontDir + "/dejavu/DejaVuSans-Bold.ttf"; }
std::string Serif() { return g_fontDir + "/dejavu/DejaVuSerif.ttf"; }
std::string SerifBold() { return g_fontDir + "/dejavu/DejaVuSerif-Bold.ttf"; }
std::string Mono() { return g_fontDir + "/dejavu/DejaVuSansMono.ttf"; }
std::string MonoBold() { return g_fontDir + "/dejavu/DejaVuSansMono-Bold.ttf"; }
std::string Cjk() { return g_fontDir + "/arphic/ukai.ttc"; }

void SaveWithMask(const Canvas& c, const std::string& base) {
  c.SavePng(Out(base + ".png"));
  c.SaveMaskPng(Out(base + "_mask.png"));
}

}  // namespace gen

static void MakeDir(const std::string& path) { mkdir(path.c_str(), 0755); }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [FONT_DIR]\n", argv[0]);
    return 2;
  }
  gen::g_out = argv[1];
  if (argc > 2) gen::g_fontDir = argv[2];
  if (const char* p = std::getenv("TILVARAN_CONTENT_PREVIEW")) gen::g_previewDir = p;
  for (const char* d : {"", "/images", "/images/tiles", "/images/ui", "/images/fonts", "/images/signs", "/sounds",
                        "/music"})
    MakeDir(gen::g_out + d);
  try {
    gen::MakeTileSets();
    gen::MakeUi();
    gen::MakeFonts();
    gen::MakeSigns();
    gen::MakeSounds();
    gen::MakeMusic();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "content generator: %s\n", e.what());
    return 1;
  }
  return 0;
}
