// Every deal can be solved: the dealer's deals and reshuffles on the game's
// own layouts and on shapes that are hard on its simulation, for every mode
// and difficulty's parameters and for extreme ones, checked by the solver in
// this folder (which shares no code with the dealer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/board/Dealer.h"
#include "tests/game/board/Solver.h"
#include "tests/game/board/TestLayouts.h"

namespace {

int g_unsolvable = 0;
void CountUnsolvable() { ++g_unsolvable; }

struct NamedParameters {
  const char* name;
  SetupParameters parameters;
  int deals;
};

// The values of the game's property files, per mode and difficulty, and
// extremes around them.
const NamedParameters kParameterSets[] = {
    {"CLASSIC_EASY", {0.0f, 4.0f, 0.0f, 3.0f, 1}, 200},
    {"CLASSIC_NORMAL", {0.0f, 8.0f, 0.0f, 6.0f, 0}, 200},
    {"CLASSIC_HARD", {3.0f, 40.0f, 4.0f, 40.0f, 0}, 200},
    {"ARCADE_EASY", {0.0f, 4.0f, 0.0f, 3.0f, 1}, 200},
    {"ARCADE_NORMAL", {0.0f, 6.0f, 0.0f, 5.0f, 0}, 200},
    {"ARCADE_HARD", {2.0f, 40.0f, 3.0f, 40.0f, 0}, 200},
    {"NEAREST_EMPTY_WINDOWS", {0.0f, 0.0f, 0.0f, 0.0f, 1}, 40},
    {"FAR_WINDOWS", {100.0f, 200.0f, 100.0f, 200.0f, 0}, 40},
    {"EVERYTHING", {0.0f, 1000.0f, 0.0f, 1000.0f, 0}, 40},
    {"NEAREST_FAR", {20.0f, 1000.0f, 20.0f, 1000.0f, 1}, 40},
};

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
  for (const NamedParameters& set : kParameterSets) {
    for (int deal = 0; deal < set.deals; ++deal, ++seed) {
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
