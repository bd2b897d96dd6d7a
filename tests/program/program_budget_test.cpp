// The real program over archives with content that costs far more than its
// size: the run's peak resident memory stays within the content budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "engine/script/ScriptContainer.h"
#include "platform/ContentBudget.h"
#include "tests/support/PrivateXServer.h"

using namespace program_run;
namespace fs = std::filesystem;

// Content that costs far more than its size, put in the archive with
// Info-ZIP's zip: a JPEG of 516 bytes that libjpeg would spend 300 MiB on, in
// eight of the backgrounds; a picture padded with zeros to 64 MiB (65 KB of
// zip); a menu script that makes labels with names and texts of 1 MiB. The
// start ends at the menu or with the budget's clear refusal, and the run's
// peak resident memory stays within the content budget and one page's cap
// above what the same start takes with the shipped content.
TEST(ProgramRun, ContentThatCostsFarMoreThanItsSizeStaysWithinTheBudget) {
  if (!OnPath("zip")) GTEST_SKIP() << "Info-ZIP's zip is not installed (Debian package zip)";
  const std::string pictures = SourceDir() + "/tests/platform/data/pictures/";
  const std::string bomb = ReadFile(pictures + "huge_cmyk_progressive.jpg");
  ASSERT_FALSE(bomb.empty());
  const std::string background = ReadFile(BuiltRunFolder() + "/images/ui/menu_bg.png");
  ASSERT_FALSE(background.empty());
  const std::string menu = ReadFile(BuiltRunFolder() + "/scripts/menu.lua");
  // Entries: a name, its bytes and the size they are padded to with zeros
  // on the disk (the test itself never holds them).
  struct Entry {
    std::string name;
    std::string bytes;
    uint64_t size;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool reachesMenu;
    const char* logged;
  };
  std::vector<Entry> bombs;
  for (const char* name : {"ui/menu_bg", "tiles/classic_classic_bg", "tiles/classic_arcade_bg",
                           "tiles/euro_classic_bg", "tiles/euro_arcade_bg",
                           "tiles/fancy_classic_bg", "tiles/fancy_arcade_bg",
                           "tiles/classic_small_bg"})
    bombs.push_back({std::string("images/") + name + ".png", bomb, 0});
  const std::vector<Case> cases = {
      {"the shipped content", {}, true, ""},
      {"eight JPEG bombs", bombs, false, "does not fit in the 512.0 MiB"},
      {"a picture padded to 64 MiB", {{"images/ui/menu_bg.png", background, 64u << 20}}, true, ""},
      {"labels keeping 1 MiB strings",
       {{"scripts/menu.lua",
         menu + "\nlocal s = 'x' for i = 1, 20 do s = s .. s end\n"
                "for i = 1, 100000 do CreateSimpleLabel(s .. i, 'FONT_TILVARAN_16', s, 1, 1, "
                "POS_CURSOR) end\n",
         0}},
       true, "Script error: not enough memory"},
  };
  long baselineKb = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    WritePlayer(folder.Player() + "/tilvaran.cfg");
    if (!c.entries.empty()) {
      const std::string archive = folder.Run() + "/tilvaran.dat";
      fs::remove(archive);
      fs::copy_file(BuiltRunFolder() + "/tilvaran.dat", archive);
      const std::string work = folder.Captures() + "/entries";
      for (const Entry& entry : c.entries) {
        const std::string path = work + "/" + entry.name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << entry.bytes;
        if (entry.size != 0) fs::resize_file(path, entry.size);
      }
      ASSERT_EQ(std::system(("cd '" + work + "' && zip -q -r '" + archive + "' .").c_str()), 0);
      fs::remove_all(work);
    }
    long peakKb = 0;
    const int status = ProgramFolder::Wait(folder.Spawn(DataScript("menu.script")), 60000, &peakKb);
    const std::string log = ReadFile(folder.Player() + "/game.log");
    if (c.reachesMenu) {
      EXPECT_EQ(status, 0) << log;
      EXPECT_EQ(Capture(folder, "menu").width, 640);
    } else {
      EXPECT_EQ(status, 1) << log;
    }
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (baselineKb == 0) baselineKb = peakKb;
    const long promiseKb = baselineKb + static_cast<long>(platform::ContentBudget::Limit() >> 10) +
                           static_cast<long>(ScriptContainer::kMemoryCap >> 10);
    std::printf("[ peak     ] %s: %ld MiB (the shipped content %ld MiB)\n", c.what, peakKb >> 10,
                baselineKb >> 10);
    // Room for the allocator and a busy machine's timing (the address
    // sanitizer's shadow and the blocks it keeps aside count too: not there).
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakKb, promiseKb + 48 * 1024) << c.what;
#else
    (void)promiseKb;
#endif
  }
}
