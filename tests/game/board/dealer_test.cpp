// The dealer: the face set, the simulation's choices (deepest tile, window
// bounds, nearest ties), undealable counts, the stuck case, reshuffles and the
// proximity order of the build animation.
#include "game/board/Dealer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/game/board/BoardFixtures.h"
#include "tests/game/board/Solver.h"

namespace {

int g_unsolvableCalls = 0;
void CountUnsolvable() { ++g_unsolvableCalls; }

class DealerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_unsolvableCalls = 0;
    previous_ = SetUnsolvableDealHandler(CountUnsolvable);
  }
  void TearDown() override { SetUnsolvableDealHandler(previous_); }
  UnsolvableDealHandler previous_ = nullptr;
};

SetupParameters Wide(int strategy) { return SetupParameters{0.0f, 1000.0f, 0.0f, 1000.0f, strategy}; }

// 144 tiles: a 12 x 12 block of one layer.
std::vector<TilePos> Block144() {
  std::vector<TilePos> tiles;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) tiles.push_back({2 * x, 2 * y, 0});
  }
  return tiles;
}

// Tiles at column 0, rows 0, 4, 8, ...: all free, neighbours 3.0 apart.
std::vector<TilePos> Column(int count) {
  std::vector<TilePos> tiles;
  for (int i = 0; i < count; ++i) tiles.push_back({0, 4 * i, 0});
  return tiles;
}

int MatchClass(const Tile* t) {
  if (t->GetKind() == KIND_GROUP_A) return 100;
  if (t->GetKind() == KIND_GROUP_B) return 101;
  return t->GetFace();
}

}  // namespace

TEST_F(DealerTest, FullSetUsesEveryPair) {
  for (int strategy : {0, 1}) {
    Held<Layout> layout(MakeLayout(24, 24, 1, Block144()));
    SetupParameters parameters = Wide(strategy);
    Random random(7 + strategy);
    DealLayout(layout.get(), &parameters, random);
    std::map<int, int> faces;
    TileIterator it(*layout);
    while (it.HasNext()) {
      const Tile* t = it.Next();
      EXPECT_GE(t->GetKind(), KIND_REGULAR);
      EXPECT_LE(t->GetKind(), KIND_GROUP_B);
      faces[t->GetFace()]++;
    }
    for (int f : REGULAR_FACES) EXPECT_EQ(faces[f], 4) << "face " << f;
    for (int f : GROUP_A_FACES) EXPECT_EQ(faces[f], 1) << "face " << f;
    for (int f : GROUP_B_FACES) EXPECT_EQ(faces[f], 1) << "face " << f;
    EXPECT_EQ(faces.size(), 42u);
  }
  EXPECT_EQ(g_unsolvableCalls, 0);
}

TEST_F(DealerTest, FourInARowPairsTheEnds) {
  for (int seed = 0; seed < 200; ++seed) {
    Held<Layout> layout(MakeLayout(8, 2, 1, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}}));
    SetupParameters parameters = Wide(seed % 2);
    Random random(seed);
    DealLayout(layout.get(), &parameters, random);
    const Tile* a = layout->GetTileAt(0, 0, 0);
    const Tile* b = layout->GetTileAt(2, 0, 0);
    const Tile* c = layout->GetTileAt(4, 0, 0);
    const Tile* d = layout->GetTileAt(6, 0, 0);
    EXPECT_EQ(MatchClass(a), MatchClass(d)) << "seed " << seed;
    EXPECT_EQ(MatchClass(b), MatchClass(c)) << "seed " << seed;
    if (a->GetKind() == KIND_REGULAR) {
      EXPECT_EQ(a->GetFace(), d->GetFace());
    }
  }
  EXPECT_EQ(g_unsolvableCalls, 0);
}

TEST_F(DealerTest, CountsThatCannotBeDealtStayUndealt) {
  for (int count : {6, 2, 148}) {
    std::vector<TilePos> tiles;
    for (int i = 0; i < count; ++i) tiles.push_back({2 * (i % 20), 2 * (i / 20), 0});
    Held<Layout> layout(MakeLayout(40, 20, 1, tiles));
    ASSERT_EQ(layout->GetTileCount(), count);
    SetupParameters parameters = Wide(0);
    Random random(3);
    DealLayout(layout.get(), &parameters, random);
    TileIterator it(*layout);
    while (it.HasNext()) {
      const Tile* t = it.Next();
      EXPECT_EQ(t->GetFace(), 0);
      EXPECT_EQ(t->GetKind(), KIND_REMOVED);
    }
  }
  Held<Layout> empty(new Layout());
  DealLayout(empty.get(), nullptr);  // an empty grid: nothing to do
  EXPECT_EQ(empty->GetTileCount(), 0);
}

TEST_F(DealerTest, DeepestTileGoesFirstWhenItHoldsHalfTheBoard) {
  // A tile on another (depth 2) and two single tiles: 2 x 2 >= 4 remaining.
  for (int seed = 0; seed < 100; ++seed) {
    Held<Layout> layout(MakeLayout(6, 2, 2, {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {4, 0, 0}}));
    DynamicArray<Tile*> order;
    Random random(seed);
    ASSERT_TRUE(PlaceSolvable(layout.get(), order, random, Wide(seed % 2)));
    EXPECT_EQ(order.ElementAt(0), layout->GetTileAt(2, 0, 1)) << "seed " << seed;
  }
  // Two more single tiles: 2 x 2 < 6, so the top tile is not always first.
  std::set<Tile*> firsts;
  Held<Layout> wider(
      MakeLayout(10, 2, 2, {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {4, 0, 0}, {6, 0, 1}, {6, 0, 0}}));
  for (int seed = 0; seed < 50; ++seed) {
    DynamicArray<Tile*> order;
    Random random(seed);
    PlaceSolvable(wider.get(), order, random, Wide(0));
    firsts.insert(order.ElementAt(0));
  }
  EXPECT_GT(firsts.size(), 1u);
}

TEST_F(DealerTest, WindowBoundsAreInclusive) {
  // Neighbours in the column are exactly 3.0 apart; a window of [3, 3] must
  // take them, or the random fallback would also pick tiles 6 or 9 away.
  SetupParameters exact{3.0f, 3.0f, 3.0f, 3.0f, 0};
  for (int seed = 0; seed < 200; ++seed) {
    Held<Layout> layout(MakeLayout(2, 24, 1, Column(6)));
    DynamicArray<Tile*> order;
    Random random(seed);
    ASSERT_TRUE(PlaceSolvable(layout.get(), order, random, exact));
    const Tile* first = order.ElementAt(0);
    EXPECT_DOUBLE_EQ(TileDistance(first, order.ElementAt(1)), 3.0) << "seed " << seed;
    // The next first tile (4 remain, so the deepest rule stays out) lies in
    // [3, 3] of the previous first one when a remaining tile does.
    bool someAtThree = false;
    for (uint32_t i = 2; i < order.Size(); ++i) {
      if (TileDistance(first, order.ElementAt(i)) == 3.0) someAtThree = true;
    }
    if (someAtThree) {
      EXPECT_DOUBLE_EQ(TileDistance(first, order.ElementAt(2)), 3.0) << "seed " << seed;
    }
  }
}

TEST_F(DealerTest, NearestTieGoesToTheEarlierRemainingTile) {
  // Strategy 1 on a column of three tiles: when the middle one is taken first,
  // both others are 3.0 away; the one earlier in the shuffled list wins.
  int middleFirst = 0;
  for (int seed = 0; seed < 200; ++seed) {
    Held<Layout> layout(MakeLayout(2, 12, 1, Column(3)));
    // The same permutation the simulation draws: TileIterator order shuffled
    // with the same random source.
    Random replay(seed);
    DynamicArray<Tile*> all;
    TileIterator it(*layout);
    while (it.HasNext()) all.AddElement(it.Next());
    DynamicArray<Tile*> remaining;
    all.ShuffleInto(replay, remaining);

    DynamicArray<Tile*> order;
    Random random(seed);
    PlaceSolvable(layout.get(), order, random, Wide(1));
    Tile* middle = layout->GetTileAt(0, 4, 0);
    if (order.ElementAt(0) != middle) continue;
    ++middleFirst;
    Tile* earlier = nullptr;
    for (Tile* t : remaining) {
      if (t != middle) {
        earlier = t;
        break;
      }
    }
    EXPECT_EQ(order.ElementAt(1), earlier) << "seed " << seed;
  }
  EXPECT_GT(middleFirst, 20);  // the first tile of a deal is still drawn at random
}

TEST_F(DealerTest, StrategyOneTakesTheNearestSecondTile) {
  for (int seed = 0; seed < 100; ++seed) {
    Held<Layout> layout(MakeLayout(2, 32, 1, Column(8)));
    DynamicArray<Tile*> order;
    Random random(seed);
    ASSERT_TRUE(PlaceSolvable(layout.get(), order, random, Wide(1)));
    EXPECT_DOUBLE_EQ(TileDistance(order.ElementAt(0), order.ElementAt(1)), 3.0) << "seed " << seed;
  }
}

TEST_F(DealerTest, HopelessLayoutIsReportedAndStillFullyDealt) {
  // A tower of four: only its top is ever free.
  Held<Layout> layout(MakeLayout(2, 2, 4, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}));
  SetupParameters parameters = Wide(0);
  Random random(11);
  DealLayout(layout.get(), &parameters, random);
  EXPECT_EQ(g_unsolvableCalls, 1);
  TileIterator it(*layout);
  while (it.HasNext()) {
    const Tile* t = it.Next();
    EXPECT_GE(t->GetKind(), KIND_REGULAR);
    EXPECT_LE(t->GetKind(), KIND_GROUP_B);
  }
}

TEST_F(DealerTest, StuckFirstAttemptsAreRetried) {
  // Eight scattered tiles on four layers whose simulation gets stuck in
  // about three runs of ten.
  std::vector<TilePos> tiles = {{10, 0, 2}, {7, 2, 0}, {4, 2, 2}, {6, 1, 2},
                                {3, 3, 0},  {6, 0, 0}, {6, 4, 2}, {5, 1, 1}};
  int stuckFirst = 0;
  for (int seed = 0; seed < 100; ++seed) {
    Held<Layout> layout(MakeLayout(12, 6, 4, tiles));
    DynamicArray<Tile*> order;
    Random probe(seed);
    if (!PlaceSolvable(layout.get(), order, probe, Wide(0))) ++stuckFirst;
    SetupParameters parameters = Wide(0);
    Random random(seed);
    DealLayout(layout.get(), &parameters, random);
    EXPECT_TRUE(SolveBoard(*layout).solved) << "seed " << seed;
  }
  EXPECT_GT(stuckFirst, 0);
  EXPECT_EQ(g_unsolvableCalls, 0);
}

TEST_F(DealerTest, RandomDealGivesFacesWithoutTheSimulation) {
  Held<Layout> layout(MakeLayout(24, 24, 1, Block144()));
  Random random(5);
  DealLayout(layout.get(), nullptr, random);
  std::map<int, int> faces;
  TileIterator it(*layout);
  while (it.HasNext()) faces[it.Next()->GetFace()]++;
  EXPECT_EQ(faces.size(), 42u);
  EXPECT_EQ(g_unsolvableCalls, 0);
}

TEST_F(DealerTest, ReshuffleKeepsTheFacesAndStaysSolvable) {
  Held<Layout> layout(MakeLayout(24, 24, 1, Block144()));
  SetupParameters parameters = Wide(0);
  Random random(21);
  DealLayout(layout.get(), &parameters, random);
  // Take off eight pairs of a solution, then reshuffle the rest.
  SolveResult solution = SolveBoard(*layout);
  ASSERT_TRUE(solution.solved);
  std::vector<Tile*> byIndex;
  TileIterator it(*layout);
  while (it.HasNext()) byIndex.push_back(it.Next());
  for (int m = 0; m < 8; ++m) {
    layout->RemoveTile(byIndex[solution.moves[m].first]);
    layout->RemoveTile(byIndex[solution.moves[m].second]);
  }
  auto census = [&]() {
    std::map<int, int> faces;
    TileIterator walk(*layout);
    while (walk.HasNext()) faces[MatchClass(walk.Next())]++;
    return faces;
  };
  std::map<int, int> before = census();
  EXPECT_TRUE(Reshuffle(layout.get(), &parameters, random));
  EXPECT_EQ(census(), before);
  EXPECT_TRUE(SolveBoard(*layout).solved);
  EXPECT_FALSE(Reshuffle(layout.get(), nullptr, random));  // at random: no promise
  EXPECT_EQ(census(), before);
}

TEST_F(DealerTest, ProximityOrderTakesFreeTilesAndEmptiesTheLayout) {
  std::vector<TilePos> pyramid;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) pyramid.push_back({2 * x, 2 * y, 0});
  }
  pyramid.push_back({1, 1, 1});
  pyramid.push_back({3, 1, 1});
  pyramid.push_back({5, 1, 1});
  pyramid.push_back({3, 2, 2});
  for (const auto& tiles : {Block144(), pyramid}) {
    Held<Layout> layout(MakeLayout(24, 24, 3, tiles));
    GiveFaces(*layout);
    Held<Layout> replay(new Layout(*layout));
    CountedDynamicArray<Tile*> out;
    OrderFreeTilesByProximity(out, layout.get());
    EXPECT_EQ(layout->GetTileCount(), 0);
    ASSERT_EQ(out.Size(), tiles.size());
    for (Tile* t : out) {
      Tile* same = replay->GetTileAt(t->GetX(), t->GetY(), t->GetLayer());
      ASSERT_NE(same, nullptr);
      EXPECT_TRUE(replay->IsTileFree(same));
      replay->RemoveTile(same);
    }
  }
}
