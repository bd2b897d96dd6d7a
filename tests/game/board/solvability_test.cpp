// Every deal can be solved: the dealer's deals and reshuffles on the game's
// own layouts and on shapes that are hard on its simulation, for every mode
// and difficulty's parameters and for extreme ones, checked by the solver in
// this folder (which shares no code with the dealer).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/board/Dealer.h"
#include "game/board/LayoutList.h"
#include "tests/game/board/LayoutFiles.h"
#include "tests/game/board/Solver.h"
#include "tests/game/board/TestLayouts.h"

namespace {

std::atomic<int> g_unsolvable{0};
void CountUnsolvable() { ++g_unsolvable; }

// The sanitizer build runs a fifth of the deals; the release build all.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDealDivisor = 5;
#else
constexpr int kDealDivisor = 1;
#endif

struct NamedParameters {
  std::string name;
  SetupParameters parameters;
  int deals;
};

// Per mode and difficulty the values of the game's property files (read from
// the content folder, these as the fallback), and extremes around them.
std::vector<NamedParameters> ParameterSets();

std::vector<std::pair<const Tile*, const Tile*>> Pairs(const DynamicArray<Tile*>& order) {
  std::vector<std::pair<const Tile*, const Tile*>> pairs;
  for (uint32_t i = 0; i + 1 < order.Size(); i += 2) {
    pairs.push_back({order.ElementAt(i), order.ElementAt(i + 1)});
  }
  return pairs;
}

// Tiles of the layout in TileIterator order (the solver's move indexes).
std::vector<Tile*> TilesInOrder(const Layout& layout) {
  std::vector<Tile*> tiles;
  TileIterator it(layout);
  while (it.HasNext()) tiles.push_back(it.Next());
  return tiles;
}

// Deals the layout again and again and proves each deal, then plays part of a
// solution, shuffles the rest and proves that too, a few times over.
void ProveLayout(const Layout& source) {
  UnsolvableDealHandler previous = SetUnsolvableDealHandler(CountUnsolvable);
  g_unsolvable = 0;
  int seed = 1;
  for (const NamedParameters& set : ParameterSets()) {
    for (int deal = 0; deal < std::max(1, set.deals / kDealDivisor); ++deal, ++seed) {
      Held<Layout> layout(new Layout(source));
      Random random(seed * 7919);
      DynamicArray<Tile*> order;
      DealLayout(layout.get(), &set.parameters, random, &order);
      SolveResult result = SolveBoard(*layout, 2000000, Pairs(order));
      ASSERT_FALSE(result.gaveUp) << source.GetName() << " " << set.name << " deal " << deal;
      ASSERT_TRUE(result.solved) << source.GetName() << " " << set.name << " deal " << deal;
      if (deal % 10 != 0) continue;
      // Several shuffles, each after a quarter of the pairs was played.
      for (int shuffle = 0; shuffle < 3 && layout->GetTileCount() > 4; ++shuffle) {
        std::vector<Tile*> tiles = TilesInOrder(*layout);
        size_t play = std::max<size_t>(1, result.moves.size() / 4);
        for (size_t m = 0; m < play; ++m) {
          ASSERT_TRUE(layout->IsTileFree(tiles[result.moves[m].first]));
          ASSERT_TRUE(layout->IsTileFree(tiles[result.moves[m].second]));
          layout->RemoveTile(tiles[result.moves[m].first]);
          layout->RemoveTile(tiles[result.moves[m].second]);
        }
        if (layout->GetTileCount() == 0) break;
        EXPECT_TRUE(Reshuffle(layout.get(), &set.parameters, random, &order))
            << source.GetName() << " " << set.name << " deal " << deal << " shuffle " << shuffle;
        result = SolveBoard(*layout, 2000000, Pairs(order));
        ASSERT_FALSE(result.gaveUp);
        ASSERT_TRUE(result.solved) << source.GetName() << " " << set.name << " deal " << deal
                                   << " shuffle " << shuffle;
      }
    }
  }
  EXPECT_EQ(g_unsolvable, 0);
  SetUnsolvableDealHandler(previous);
}

class TestLayoutSolvability : public ::testing::TestWithParam<TestLayout> {};

}  // namespace

TEST_P(TestLayoutSolvability, EveryDealAndShuffleIsSolvable) {
  Held<Layout> layout(BuildTestLayout(GetParam()));
  layout->Normalize();
  ASSERT_EQ(layout->GetTileCount() % 4, 0);
  ProveLayout(*layout);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TestLayoutSolvability, ::testing::ValuesIn(AllTestLayouts()),
                         [](const ::testing::TestParamInfo<TestLayout>& info) {
                           return info.param.name;
                         });

namespace {

constexpr int kShards = 8;

std::string SourceDir() {
  const char* dir = std::getenv("TILVARAN_SOURCE_DIR");
  return dir != nullptr ? dir : ".";
}

// The game's layouts: the text layouts of the content folder compiled with
// the layout compiler, and the layout list of the run folder when it has been
// built; each name once.
void LoadGameLayouts(CountedDynamicArray<Layout*>& layouts, std::string& problem) {
  const std::vector<std::string> files = GameLayoutFiles();
  if (!files.empty()) {
    problem = CompileLayoutFiles(files, layouts);
    if (!problem.empty()) return;
  }
  std::string built = "../run/layouts.dat";
  if (FILE* f = std::fopen(built.c_str(), "rb")) {
    std::fclose(f);
    CountedDynamicArray<Layout*> more;
    ReadLayoutList(built, more);
    std::set<std::string> names;
    for (Layout* l : layouts) names.insert(l->GetName());
    for (Layout* l : more) {
      if (names.insert(l->GetName()).second) layouts.AddElement(l);
    }
  }
}

class GameLayoutSolvability : public ::testing::TestWithParam<int> {};

}  // namespace

// The game's layouts in eight shards, so that they are proven in parallel.
TEST_P(GameLayoutSolvability, EveryDealAndShuffleIsSolvable) {
  CountedDynamicArray<Layout*> layouts;
  std::string problem;
  LoadGameLayouts(layouts, problem);
  ASSERT_TRUE(problem.empty()) << problem;
  if (layouts.Size() == 0) GTEST_SKIP() << "the game has no layouts yet";
  for (uint32_t i = static_cast<uint32_t>(GetParam()); i < layouts.Size(); i += kShards) {
    Layout* layout = layouts.ElementAt(i);
    SCOPED_TRACE(layout->GetName());
    EXPECT_EQ(layout->GetTileCount() % 4, 0);
    EXPECT_LE(layout->GetTileCount(), kMaxDealtTiles);
    ProveLayout(*layout);
  }
}

INSTANTIATE_TEST_SUITE_P(Game, GameLayoutSolvability, ::testing::Range(0, kShards));

namespace {

std::string ReadGameProperties() {
  std::string folder = SourceDir() + "/content/properties";
  std::string text;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() < 6 || name.compare(name.size() - 6, 6, ".uprop") != 0) continue;
      std::ifstream in(folder + "/" + name);
      std::ostringstream all;
      all << in.rdbuf();
      text += all.str();
    }
    closedir(dir);
  }
  return text;
}

// The number of the property, or the fallback when the file does not hold it.
double Property(const std::string& text, const std::string& id, double fallback) {
  std::string key = "id=\"" + id + "\">";
  size_t at = text.find(key);
  if (at == std::string::npos) return fallback;
  const char* start = text.c_str() + at + key.size();
  char* end = nullptr;
  double value = std::strtod(start, &end);
  return end == start ? fallback : value;
}

std::vector<NamedParameters> ParameterSets() {
  static const std::vector<NamedParameters> sets = [] {
    std::string text = ReadGameProperties();
    const SetupParameters fallback[3] = {{0.0f, 3.0f, 0.0f, 2.5f, 1},
                                         {0.0f, 6.0f, 1.0f, 6.0f, 0},
                                         {3.0f, 20.0f, 4.0f, 20.0f, 0}};
    const char* modes[] = {"CLASSIC", "ARCADE"};
    const char* difficulties[] = {"EASY", "NORMAL", "HARD"};
    std::vector<NamedParameters> all;
    for (const char* mode : modes) {
      for (int d = 0; d < 3; ++d) {
        std::string suffix = std::string("_") + difficulties[d];
        std::string radius = std::string("DOUBLE_") + mode + "_SETUPRADIUS_";
        SetupParameters p;
        p.radius1 = static_cast<float>(Property(text, radius + "1" + suffix, fallback[d].radius1));
        p.radius2 = static_cast<float>(Property(text, radius + "2" + suffix, fallback[d].radius2));
        p.radius3 = static_cast<float>(Property(text, radius + "3" + suffix, fallback[d].radius3));
        p.radius4 = static_cast<float>(Property(text, radius + "4" + suffix, fallback[d].radius4));
        p.strategy = static_cast<int>(Property(
            text, std::string("INT_") + mode + "_SETUPSTRATEGY" + suffix, fallback[d].strategy));
        all.push_back({std::string(mode) + suffix, p, 200});
      }
    }
    all.push_back({"NEAREST_EMPTY_WINDOWS", {0.0f, 0.0f, 0.0f, 0.0f, 1}, 40});
    all.push_back({"FAR_WINDOWS", {100.0f, 200.0f, 100.0f, 200.0f, 0}, 40});
    all.push_back({"EVERYTHING", {0.0f, 1000.0f, 0.0f, 1000.0f, 0}, 40});
    all.push_back({"NEAREST_FAR", {20.0f, 1000.0f, 20.0f, 1000.0f, 1}, 40});
    return all;
  }();
  return sets;
}

}  // namespace

TEST(GameParameters, AreReadFromTheGameProperties) {
  std::vector<NamedParameters> sets = ParameterSets();
  ASSERT_GE(sets.size(), 6u);
  EXPECT_EQ(sets[0].name, "CLASSIC_EASY");
  EXPECT_EQ(sets[5].name, "ARCADE_HARD");
}
