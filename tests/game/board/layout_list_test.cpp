// The layout list file: records read into normalised layouts, and damaged
// files rejected with the file's name and without touching the array.
#include "game/board/LayoutList.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/app/GameException.h"
#include "tests/game/board/BoardFixtures.h"

namespace {

// Builds the bytes of a layout list.
struct ListBytes {
  std::string bytes;
  ListBytes& Int(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
    return *this;
  }
  ListBytes& Str(const std::string& s) {
    Int(static_cast<int32_t>(s.size()));
    bytes += s;
    return *this;
  }
  ListBytes& TileAt(int x, int y, int layer) {
    bytes.push_back(static_cast<char>(x));
    bytes.push_back(static_cast<char>(y));
    bytes.push_back(static_cast<char>(layer));
    return *this;
  }
};

class LayoutListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/layoutlist_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    random_ = new Layout();
    random_->SetName("RANDOM");
    layouts_.AddElement(random_);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string Write(const std::string& bytes) {
    std::string path = dir_ + "/layouts.dat";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
  }
  Layout* At(uint32_t i) { return layouts_.ElementAt(i); }

  std::string dir_;
  Layout* random_ = nullptr;
  CountedDynamicArray<Layout*> layouts_;
};

}  // namespace

TEST_F(LayoutListTest, EmptyListLeavesOnlyRandom) {
  ReadLayoutList(Write(ListBytes().Int(0).bytes), layouts_);
  ASSERT_EQ(layouts_.Size(), 1u);
  EXPECT_EQ(At(0)->GetName(), "RANDOM");
}

TEST_F(LayoutListTest, RecordsAreReadInOrderAndNormalised) {
  ListBytes list;
  list.Int(2);
  list.Str("WIDE").Str("").Int(60).Int(10).Int(3).Int(3).TileAt(20, 4, 1).TileAt(40, 4, 1).TileAt(30, 6, 2);
  list.Str("TWICE").Str("Two \"tiles\"\n").Int(8).Int(8).Int(1).Int(3).TileAt(0, 0, 0).TileAt(0, 0, 0).TileAt(2, 0, 0);
  ReadLayoutList(Write(list.bytes), layouts_);
  ASSERT_EQ(layouts_.Size(), 3u);
  Layout* wide = At(1);
  EXPECT_EQ(wide->GetName(), "WIDE");
  EXPECT_EQ(wide->GetTitle(), "");
  EXPECT_EQ(wide->GetWidth(), 22);
  EXPECT_EQ(wide->GetHeight(), 4);
  EXPECT_EQ(wide->GetDepth(), 2);
  EXPECT_NE(wide->GetTileAt(0, 0, 0), nullptr);
  EXPECT_NE(wide->GetTileAt(10, 2, 1), nullptr);
  EXPECT_EQ(wide->GetTileAt(0, 0, 0)->GetKind(), KIND_REMOVED);  // not dealt yet
  Layout* twice = At(2);
  EXPECT_EQ(twice->GetTitle(), "Two \"tiles\"\n");  // byte for byte
  EXPECT_EQ(twice->GetTileCount(), 2);
}

TEST_F(LayoutListTest, DamagedFilesAreRejectedWithTheirName) {
  auto record = [](ListBytes& l, int w, int h, int d, int count) {
    l.Str("A").Str("A").Int(w).Int(h).Int(d).Int(count);
  };
  struct Case {
    const char* what;
    ListBytes bytes;
  };
  std::vector<Case> cases;
  {
    ListBytes l;
    l.Int(1);
    record(l, 4, 4, 1, 2);
    l.TileAt(0, 0, 0).bytes += "\x02";  // ends inside the second tile
    cases.push_back({"end inside a record", l});
  }
  {
    ListBytes l;
    l.Int(2);
    record(l, 4, 4, 1, 1);
    l.TileAt(0, 0, 0);
    cases.push_back({"fewer records than counted", l});
  }
  {
    ListBytes l;
    l.Int(1);
    record(l, 4, 4, 1, 1);
    l.TileAt(3, 0, 0);  // needs column 4 too
    cases.push_back({"tile outside the grid", l});
  }
  {
    ListBytes l;
    l.Int(1);
    record(l, 4, 4, 1, 1);
    l.TileAt(0, 0, 1);
    cases.push_back({"tile above the top layer", l});
  }
  {
    ListBytes l;
    l.Int(-1);
    cases.push_back({"negative layout count", l});
  }
  {
    ListBytes l;
    l.Int(0x7fffffff);
    record(l, 4, 4, 1, 0);
    cases.push_back({"huge layout count", l});
  }
  {
    ListBytes l;
    l.Int(1);
    record(l, 4, 4, 1, -4);
    cases.push_back({"negative tile count", l});
  }
  {
    ListBytes l;
    l.Int(1);
    record(l, 4, 4, 1, 148);
    cases.push_back({"more tiles than a deal", l});
  }
  {
    ListBytes l;
    l.Int(1);
    record(l, 100000, 100000, 100000, 0);
    cases.push_back({"oversized grid", l});
  }
  {
    ListBytes l;
    l.Int(1);
    record(l, -2, 4, 1, 0);
    cases.push_back({"negative width", l});
  }
  // Far past any board: many layouts, large grids, large grids together.
  const auto spread = [&](int count, int w, int h, int d) {
    ListBytes l;
    l.Int(count);
    for (int i = 0; i < count; ++i) {
      record(l, w, h, d, 2);
      l.TileAt(0, 0, 0).TileAt(w - 2, h - 2, d - 1);
    }
    return l;
  };
  cases.push_back({"2000 layouts of 257 x 257 x 63 cells", spread(2000, 257, 257, 63)});
  cases.push_back({"1001 small layouts", spread(1001, 4, 4, 1)});
  cases.push_back({"a grid of 257 x 257 x 63 cells", spread(1, 257, 257, 63)});
  cases.push_back({"a grid of 64 x 64 x 17 cells", spread(1, 64, 64, 17)});
  cases.push_back({"17 grids of 64 x 64 x 16 cells", spread(17, 64, 64, 16)});
  {
    ListBytes l;
    l.Int(1).Int(1000).bytes += "AB";
    cases.push_back({"name longer than the file", l});
  }
  for (const Case& c : cases) {
    std::string path = Write(c.bytes.bytes);
    try {
      ReadLayoutList(path, layouts_);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const GameTextException& e) {
      std::string message = e.GetMessage();
      EXPECT_NE(message.find(path), std::string::npos) << c.what << ": " << message;
      EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
    }
    EXPECT_EQ(layouts_.Size(), 1u) << c.what;
  }
}

TEST_F(LayoutListTest, ListsUpToTheBoundsAreRead) {
  // 15 grids of 65536 cells with tiles in opposite corners, then small
  // ones up to 1000 layouts (just under 2^20 cells together).
  ListBytes l;
  l.Int(1000);
  for (int i = 0; i < 1000; ++i) {
    const int w = i < 15 ? 64 : 4, d = i < 15 ? 16 : 1;
    l.Str("L" + std::to_string(i)).Str("").Int(w).Int(w).Int(d).Int(2);
    l.TileAt(0, 0, 0).TileAt(w - 2, w - 2, d - 1);
  }
  ReadLayoutList(Write(l.bytes), layouts_);
  ASSERT_EQ(layouts_.Size(), 1001u);
  EXPECT_EQ(At(1)->GetWidth(), 64);
  EXPECT_EQ(At(1)->GetDepth(), 16);
  EXPECT_EQ(At(1000)->GetName(), "L999");
}

TEST_F(LayoutListTest, MissingFileRaisesTheReadersError) {
  try {
    ReadLayoutList(dir_ + "/missing.dat", layouts_);
    ADD_FAILURE() << "no exception";
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "ERROR: Could not open file for reading.\n");
  }
}
