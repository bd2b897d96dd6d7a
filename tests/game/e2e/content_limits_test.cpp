// End to end with content that costs far more than it weighs or holds
// numbers at the ends of their range: each is logged or bounded, and the
// game goes on, or ends with a short named error.
#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "GameSteps.h"
#include "platform/ContentBudget.h"

using namespace e2e;

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces every occurrence of from in text; false when there is none.
bool ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  bool found = false;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    found = true;
  }
  return found;
}

// The run folder's content as loose files (the archive removed), its
// property and script folders copies of their own to change.
void LooseContent(const RunFolder& folder) {
  namespace fs = std::filesystem;
  folder.Remove("tilvaran.dat");
  for (const char* part : {"properties", "scripts"}) {
    const fs::path from = fs::canonical(folder.File(part));
    folder.Remove(part);
    for (const auto& entry : fs::directory_iterator(from))
      folder.Write(std::string(part) + "/" + entry.path().filename().string(),
                   ReadPath(entry.path()));
  }
}

// An archive of one entry: name, holding bytes followed by zeros up to size.
void WritePaddedArchive(const std::string& path, const std::string& name, const std::string& bytes,
                        size_t size) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_BEST_SPEED),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
  const std::vector<char> zeros(1 << 20, '\0');
  for (size_t done = bytes.size(); done < size;) {
    const size_t part = std::min(zeros.size(), size - done);
    ASSERT_EQ(zipWriteInFileInZip(zip, zeros.data(), static_cast<unsigned>(part)), ZIP_OK);
    done += part;
  }
  ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace

// One start with all of these, which the game goes through: a menu script
// that inserts 200,000 table keys that hash alike (one instruction each, a
// walk over all the keys before it), a font whose character spacing and the
// Classic board's rectangle whose x and width are -2147483648, and the
// menu's background padded with zeros to 64 MiB in the archive (65 KB of
// zip). The script ends at its time budget with its log line, the numbers
// are used without overflow (the sanitizer build checks) while the menu is
// drawn and a Classic board is dealt, and the padded entry costs one copy of
// its bytes.
TEST(ContentLimits, CostlyScriptsExtremeNumbersAndAPaddedEntryAndTheGameGoesOn) {
  RunFolder folder;
  LooseContent(folder);
  std::string menu = folder.Read("scripts/menu.lua");
  menu += "\nlocal t = {} local e = 2^-45 for k = 1, 200000 do t[1 + k * e] = k end\n";
  folder.Write("scripts/menu.lua", menu);
  std::string properties = folder.Read("properties/default.uprop");
  ASSERT_TRUE(ReplaceAll(properties, "<Font id=\"FONT_TILVARAN_16\" charspace=\"1\"",
                         "<Font id=\"FONT_TILVARAN_16\" charspace=\"-2147483648\""));
  ASSERT_TRUE(ReplaceAll(properties, "<x>0</x><y>16</y><width>574</width>",
                         "<x>-2147483648</x><y>16</y><width>-2147483648</width>"));
  folder.Write("properties/default.uprop", properties);
  const uint64_t padded = uint64_t(64) << 20;
  WritePaddedArchive(folder.File("tilvaran.dat"), "images/ui/menu_bg.png",
                     folder.Read("images/ui/menu_bg.png"), padded);

  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          // The board stands far off the screen: dealt and drawn, not played.
          StartPlaying(0, "CATERPILLAR"),
          WaitFrames(30),
          Do([](Player& p) {
            p.Note("BUDGET " + std::to_string(platform::ContentBudget::Peak()));
          }),
      },
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
  const std::string log = folder.Read("game.log");
  EXPECT_TRUE(Contains(log, "Script error: SCRIPT_MENU:")) << log;
  EXPECT_TRUE(Contains(log, "the script ran past its time budget")) << log;
  const size_t at = report.find("BUDGET ");
  ASSERT_NE(at, std::string::npos) << report;
  const uint64_t peak = std::stoull(report.substr(at + 7));
  std::cout << "content budget peak " << (peak >> 10) << " KiB" << std::endl;
  // The shipped content takes about 16 MiB at its peak.
  EXPECT_GE(peak, padded);
  EXPECT_LT(peak, padded + (uint64_t(32) << 20)) << report;
}

// A property string of 200,000 "\u" (no escape the reader knows) ends the
// start with the reader's error, which quotes a bounded part of the string,
// in game.log as in the error box.
TEST(ContentLimits, AnErrorQuotesABoundedPartOfItsInput) {
  RunFolder folder;
  LooseContent(folder);
  std::string properties = folder.Read("properties/default.uprop");
  std::string escapes;
  for (int i = 0; i < 200000; ++i) escapes += "\\u";
  const size_t close = properties.rfind("</Properties>");
  ASSERT_NE(close, std::string::npos);
  properties.insert(close, "<String id=\"STRING_ESCAPES\">" + escapes + "</String>\n");
  folder.Write("properties/default.uprop", properties);
  EXPECT_NE(RunGame(folder, LoadToMenu()), 0);
  const std::string log = folder.Read("game.log");
  const size_t at = log.find("Illegal escape character: \\u\\u");
  ASSERT_NE(at, std::string::npos) << log.substr(0, 2000);
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_LT(line.size(), 400u) << line;
  EXPECT_EQ(line.substr(line.size() - 3), "...") << line;
  EXPECT_LT(log.size(), 8000u);
}

// An Arcade game whose bottom bar stands at -2147483648 and whose game menu's
// entries start 2147483647 below their header: pairs are played (their points
// and combos pop up above the bar) without overflow (the sanitizer build
// checks), and the game goes on.
TEST(ContentLimits, AnArcadeGameOfExtremeIntegerPlacesPlays) {
  RunFolder folder;
  LooseContent(folder);
  std::string properties = folder.Read("properties/default.uprop");
  ASSERT_TRUE(ReplaceAll(properties, "\"INT_GAME_BAR_TOP\">436<", "\"INT_GAME_BAR_TOP\">-2147483648<"));
  ASSERT_TRUE(ReplaceAll(properties, "\"INT_STARTMENU_BUTTONS_OFFSET_Y\">18<",
                         "\"INT_STARTMENU_BUTTONS_OFFSET_Y\">2147483647<"));
  folder.Write("properties/default.uprop", properties);
  EXPECT_EQ(RunGame(folder, Join({LoadToMenu(), {StartPlaying(1, "CROWN"), PlayPairs(4)}})), 0)
      << folder.Read("game.log");
  const std::string report = Report(folder);
  EXPECT_FALSE(Contains(report, "FAIL")) << report;
}
