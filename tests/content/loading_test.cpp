// A whole loading run over the built data set with the engine's own registry,
// display stand-in and sound system: every resource loads, nothing stalls or
// logs an error, the fonts find one glyph per character, and both music
// streams open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/audio/SoundSystem.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "platform/DirectDrawDevice.h"

namespace {

platform::IDirectDraw7* g_dd = nullptr;

std::string RunFolder() {
  if (const char* d = std::getenv("TILVARAN_CONTENT_RUN_DIR")) return d;
  char buf[4096];
  return std::string(getcwd(buf, sizeof buf) ? buf : ".") + "/../run";
}

std::string SourceDir() {
  const char* s = std::getenv("TILVARAN_SOURCE_DIR");
  return s ? s : TILVARAN_TEST_SOURCE_DIR;
}

TEST(ContentLoading, EveryResourceLoadsAndEveryFontFindsItsGlyphs) {
  ASSERT_EQ(0, chdir(RunFolder().c_str()));
  platform::ddraw::ResetDevice();
  platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Xrgb8888);
  ASSERT_EQ(CreateDirectDraw7(&g_dd), 0);
  SetActiveDirectDrawSource([] { return g_dd; });
  // Mix into a file, so that samples and streams really decode.
  std::string mixFile = "/tmp/tilvaran-content-mix-" + std::to_string(getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", mixFile.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::string logBefore = GetLogger()->GetText();
  {
    SoundSystem sound(0, 44100, 32);
    EXPECT_TRUE(sound.IsAvailable());
    auto* resources = new ResourceManager;
    auto* archive = new Archive("tilvaran.dat");
    resources->SetArchive(archive);
    auto* props = new PropertyManager(resources);
    props->AddRef();
    ASSERT_TRUE(props->LoadPropertyFile(archive, "properties/default.uprop", false));
    int total = resources->GetTotal();
    ASSERT_GT(total, 150);
    int steps = 0;
    try {
      while (!resources->IsLoadingDone() && steps < 2 * total) {
        resources->LoadStep();
        ++steps;
      }
    } catch (const GameTextException& e) {
      FAIL() << "loading failed: " << e.GetMessage();
    }
    EXPECT_TRUE(resources->IsLoadingDone());
    EXPECT_EQ(steps, total) << "a resource stalled the run";

    std::ifstream in(SourceDir() + "/tests/content/data/required_ids.txt");
    std::string kind, id;
    while (in >> kind >> id) {
      SCOPED_TRACE(id);
      if (kind == "Surface") {
        Graphic* g = GetImage(id);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->GetWidth(), 0);
      } else if (kind == "Mask") {
        EXPECT_NE(GetMask(id), nullptr);
      } else if (kind == "Script") {
        EXPECT_NE(GetScript(id), nullptr);
      } else if (kind == "Sound") {
        EXPECT_GE(GetSoundIndex(id), 0);
      } else if (kind == "Font") {
        BitmapFont* font = GetFont(id);
        ASSERT_NE(font, nullptr);
        Graphic* image = GetImage("IMAGE_" + id);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(font->GetCharHeight(), image->GetHeight() - 1);
        // Every character of the font has a glyph of its own width.
        for (int c = 0x21; c <= 0xFF; ++c) {
          if (c == '<' || (c >= 0x7F && c <= 0xA0)) continue;
          EXPECT_GT(font->GetCharWidth(static_cast<uint8_t>(c)), 0) << "character " << c;
          EXPECT_LT(font->GetCharWidth(static_cast<uint8_t>(c)), image->GetHeight() * 2) << "character " << c;
        }
        int width = font->GetTextWidth("Tilvaran");
        EXPECT_GT(width, font->GetCharHeight() * 2);
        EXPECT_LT(width, font->GetCharHeight() * 8);
      }
    }
    for (const char* music : {"STRING_MENU_MUSIC_STREAM", "STRING_GAME_MUSIC_STREAM"}) {
      if (!sound.IsAvailable()) break;
      EXPECT_TRUE(sound.OpenMusicStream(props->GetString(music), 0)) << music;
      sound.StopMusic();
    }
    props->Release();
    delete resources;
  }
  std::string log = GetLogger()->GetText().substr(logBefore.size());
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::remove(mixFile.c_str());
  SetActiveDirectDrawSource(nullptr);
  g_dd->Release();
  platform::ddraw::ResetDevice();
}

}  // namespace
