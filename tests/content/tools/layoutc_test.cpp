// The layout compiler: text layouts compiled into a layout list that the game
// reads back, and the compiler's refusals.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/base/DynamicArray.h"
#include "game/board/LayoutList.h"

namespace {

const std::string kCompiler = "../tools/tilvaran_layoutc";

std::string SourceDir() {
  const char* dir = std::getenv("TILVARAN_SOURCE_DIR");
  return dir != nullptr ? dir : ".";
}

class LayoutCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/layoutc_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Runs the compiler; returns its exit status, with its messages in errors.
  int Compile(const std::string& arguments, std::string* errors = nullptr) {
    std::string log = dir_ + "/errors.txt";
    std::string command = kCompiler + " " + arguments + " 2> '" + log + "'";
    int status = std::system(command.c_str());
    if (errors != nullptr) {
      std::ifstream in(log);
      errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string dir_;
};

}  // namespace

TEST_F(LayoutCompilerTest, EveryShippedLayoutPassesTheChecks) {
  const std::string folder = SourceDir() + "/content/layouts";
  std::ifstream order(folder + "/ORDER");
  ASSERT_TRUE(order.good()) << folder;
  std::string files;
  int count = 0;
  for (std::string name; std::getline(order, name);) {
    if (name.empty() || name[0] == '#') continue;
    files += " '" + folder + "/" + name + ".layout'";
    ++count;
  }
  ASSERT_GT(count, 10);
  std::string errors;
  EXPECT_EQ(Compile("--check" + files, &errors), 0) << errors;
  EXPECT_EQ(errors, "");
}

TEST_F(LayoutCompilerTest, CompiledLayoutsReadBackIntoTheGame) {
  std::string out = dir_ + "/layouts.dat";
  ASSERT_EQ(Compile("-o '" + out + "' '" + SourceDir() + "/tests/content/tools/data/sample.layout'"), 0);
  CountedDynamicArray<Layout*> layouts;
  ReadLayoutList(out, layouts);
  ASSERT_EQ(layouts.Size(), 2u);
  Layout* steps = layouts.ElementAt(0);
  EXPECT_EQ(steps->GetName(), "SAMPLE_STEPS");
  EXPECT_EQ(steps->GetTitle(), "Steps");
  EXPECT_EQ(steps->GetTileCount(), 12);
  EXPECT_EQ(steps->GetDepth(), 3);
  EXPECT_NE(steps->GetTileAt(6, 2, 0), nullptr);
  EXPECT_NE(steps->GetTileAt(1, 0, 1), nullptr);
  EXPECT_NE(steps->GetTileAt(3, 0, 1), nullptr);
  EXPECT_NE(steps->GetTileAt(2, 0, 2), nullptr);
  Layout* row = layouts.ElementAt(1);
  EXPECT_EQ(row->GetTitle(), "");
  EXPECT_EQ(row->GetTileCount(), 4);
  EXPECT_EQ(row->GetDepth(), 1);  // layer 3 normalised to 0
  EXPECT_EQ(row->GetWidth(), 8);
}

TEST_F(LayoutCompilerTest, FaultsAreReportedWithTheirLineAndNothingIsWritten) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"layout A\nlayer 0\nXX.X\nX.X.\n", ":3: tile at column 1"},
      {"layout A\nlayer 0\nX.X.X\n", "has 3 tiles"},
      {"layout A\nlayer 0\nX.X.\nX.X.\n", "overlaps"},
      {"layout A\nlayer 0\nX.Y.X.X\n", ":3: unexpected character 'Y'"},
      {"layout a-b\ntile 0 0 0\ntile 2 0 0\ntile 4 0 0\ntile 6 0 0\n", "must be A-Z"},
      {"title T\n", ":1: title before the first layout line"},
      {"layout A\ntile 0 0\n", ":2: tile needs three numbers"},
      {"layout A\nlayer 0\nX.X.X.X\nlayer 0\n", ":4: layer 0 given twice"},
      {"layout A\nlayers 0\n", ":2: expected layout"},
  };
  std::string out = dir_ + "/layouts.dat";
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(Compile("-o '" + out + "' '" + WriteText("bad.layout", c.text) + "'", &errors), 1) << c.text;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.text << "\ngot: " << errors;
    EXPECT_NE(errors.find("bad.layout"), std::string::npos) << errors;
    std::ifstream written(out);
    EXPECT_FALSE(written.good()) << c.text;
  }
  // A tile under a higher one with an empty layer between them in a cell
  // they share would count as free while hidden.
  {
    std::string errors;
    EXPECT_EQ(
        Compile("-o '" + out + "' '" + SourceDir() + "/tests/content/tools/data/hidden.layout'",
                &errors),
        1);
    EXPECT_NE(
        errors.find("hidden.layout:8: tile at column 2, row 0, layer 0 lies under the tile at "
                    "column 3, row 1, layer 2 (line 12) with nothing on layer 1 between them"),
        std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("column 0, row 0, layer 0 lies under"), std::string::npos) << errors;
    std::ifstream written(out);
    EXPECT_FALSE(written.good());
  }
  std::string twice = "layout A\nlayer 0\nX.X.X.X\n";
  std::string errors;
  EXPECT_EQ(Compile("--check '" + WriteText("one.layout", twice) + "' '" +
                        WriteText("two.layout", twice) + "'",
                    &errors),
            1);
  EXPECT_NE(errors.find("used twice"), std::string::npos) << errors;
}
