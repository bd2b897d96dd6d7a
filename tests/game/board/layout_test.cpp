// The board model: faces and kinds, placing and removing tiles, the free rule,
// covering, stack height, depth count, normalisation and the iterators.
#include "game/board/Layout.h"

#include <gtest/gtest.h>

#include "tests/game/board/BoardFixtures.h"

TEST(Tile, FaceTablesGiveKinds) {
  struct Case {
    int face;
    TileKind kind;
  } cases[] = {{0, KIND_REGULAR},  {26, KIND_REGULAR}, {27, KIND_GROUP_A}, {30, KIND_GROUP_A},
               {31, KIND_REGULAR}, {34, KIND_REGULAR}, {35, KIND_REMOVED}, {36, KIND_GROUP_B},
               {39, KIND_GROUP_B}, {40, KIND_REGULAR}, {42, KIND_REGULAR}, {43, KIND_REMOVED},
               {-1, KIND_REMOVED}};
  for (const Case& c : cases) {
    Tile tile;
    SetTileFace(&tile, c.face);
    EXPECT_EQ(tile.GetFace(), c.face);
    EXPECT_EQ(tile.GetKind(), c.kind) << "face " << c.face;
  }
}

TEST(Tile, CopyTakesPositionAndFaceButNoHolders) {
  Held<Layout> layout(MakeLayout(10, 10, 3, {{3, 4, 2}}));
  Tile* placed = layout->GetTileAt(3, 4, 2);
  SetTileFace(placed, 28);
  placed->SetVisited(1);
  Tile copy(*placed);
  EXPECT_EQ(copy.GetX(), 3);
  EXPECT_EQ(copy.GetY(), 4);
  EXPECT_EQ(copy.GetLayer(), 2);
  EXPECT_EQ(copy.GetKey(), (3 << 16) | (4 << 8) | 2);
  EXPECT_EQ(copy.GetFace(), 28);
  EXPECT_EQ(copy.GetKind(), KIND_GROUP_A);
  EXPECT_EQ(copy.GetVisited(), 0);
  EXPECT_EQ(copy.GetRefCount(), 0);
  EXPECT_EQ(placed->GetRefCount(), 4);  // one per cell
}

TEST(Layout, TileOccupiesFourCellsAndIsFoundOnlyAtItsAnchor) {
  Held<Layout> layout(MakeLayout(6, 6, 1, {{1, 2, 0}}));
  Tile* tile = layout->GetTileAt(1, 2, 0);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(layout->GetTileAt(2, 2, 0), tile);
  EXPECT_EQ(layout->GetTileAt(1, 3, 0), tile);
  EXPECT_EQ(layout->GetTileAt(2, 3, 0), tile);
  EXPECT_EQ(layout->GetTileAt(3, 2, 0), nullptr);
  EXPECT_EQ(layout->GetTileAt(-1, 2, 0), nullptr);
  EXPECT_EQ(layout->GetTileAt(1, 2, 1), nullptr);
  EXPECT_EQ(layout->GetTileAt(6, 2, 0), nullptr);
  TileIterator it(*layout);
  int seen = 0;
  while (it.HasNext()) {
    EXPECT_EQ(it.Next(), tile);
    ++seen;
  }
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(it.Next(), nullptr);
}

TEST(Layout, OverlappingAddReplacesTheOldTileWhole) {
  Held<Layout> layout(MakeLayout(8, 8, 1, {{2, 2, 0}}));
  Held<Tile> old(layout->GetTileAt(2, 2, 0));
  Tile* fresh = new Tile();
  ASSERT_TRUE(layout->AddTileAt(3, 3, 0, fresh));  // overlaps one cell of the old tile
  EXPECT_EQ(layout->GetTileCount(), 1);
  EXPECT_EQ(old->GetRefCount(), 1);  // only our holder: every cell let go
  for (int y = 2; y <= 3; ++y) {
    for (int x = 2; x <= 3; ++x) {
      if (x == 3 && y == 3) continue;
      EXPECT_EQ(layout->GetTileAt(x, y, 0), nullptr) << x << "," << y;
    }
  }
  EXPECT_EQ(layout->GetTileAt(3, 3, 0), fresh);
  EXPECT_EQ(layout->GetTileAt(4, 4, 0), fresh);
}

TEST(Layout, SameAnchorTwiceCountsOnce) {
  Held<Layout> layout(MakeLayout(8, 8, 1, {{2, 2, 0}, {2, 2, 0}}));
  EXPECT_EQ(layout->GetTileCount(), 1);
}

TEST(Layout, PositionsOutsideTheGridAreRefused) {
  Held<Layout> layout(MakeLayout(6, 4, 2, {}));
  const TilePos bad[] = {{-1, 0, 0}, {5, 0, 0}, {0, 3, 0}, {0, 0, 2}, {0, -1, 0}, {0, 0, -1}};
  for (const TilePos& p : bad) {
    Tile* tile = new Tile();
    EXPECT_FALSE(layout->AddTileAt(p.x, p.y, p.layer, tile)) << p.x << "," << p.y << "," << p.layer;
    EXPECT_EQ(tile->GetRefCount(), 0);
    delete tile;
  }
  EXPECT_EQ(layout->GetTileCount(), 0);
  Tile* edge = new Tile();
  EXPECT_TRUE(layout->AddTileAt(4, 2, 1, edge));
}

TEST(Layout, RemoveReleasesTheTileAndKeepsOthers) {
  Held<Layout> layout(MakeLayout(8, 4, 1, {{0, 0, 0}, {2, 0, 0}}));
  Held<Tile> kept(layout->GetTileAt(0, 0, 0));
  layout->RemoveTileAt(1, 1, 0);
  EXPECT_EQ(layout->GetTileCount(), 1);
  EXPECT_EQ(kept->GetRefCount(), 1);
  EXPECT_NE(layout->GetTileAt(2, 0, 0), nullptr);
  layout->RemoveTile(kept.get());  // no longer placed: nothing happens
  EXPECT_EQ(layout->GetTileCount(), 1);
  layout->RemoveTile(nullptr);
  EXPECT_EQ(layout->GetTileCount(), 1);
}

// The free rule on a tile T at (2, 2) of a 10 x 8 x 2 grid with one
// neighbour placed per case.
TEST(Layout, FreeRuleCases) {
  struct Case {
    const char* what;
    std::vector<TilePos> others;
    bool free;
  } cases[] = {
      {"alone", {}, true},
      {"left neighbour only", {{0, 2, 0}}, true},
      {"both sides", {{0, 2, 0}, {4, 2, 0}}, false},
      {"left one row lower, right beside", {{0, 3, 0}, {4, 2, 0}}, false},
      {"left one row higher, right one row lower", {{0, 1, 0}, {4, 3, 0}}, false},
      {"left two rows lower does not block", {{0, 4, 0}, {4, 2, 0}}, true},
      {"right neighbour two columns off", {{0, 2, 0}, {5, 2, 0}}, true},
      {"tile right above", {{2, 2, 1}}, false},
      {"one cell overlap above", {{3, 3, 1}}, false},
      {"above but beside", {{4, 2, 1}}, true},
  };
  for (const Case& c : cases) {
    std::vector<TilePos> all = {{2, 2, 0}};
    all.insert(all.end(), c.others.begin(), c.others.end());
    Held<Layout> layout(MakeLayout(10, 8, 2, all));
    GiveFaces(*layout);
    EXPECT_EQ(layout->IsTileFree(layout->GetTileAt(2, 2, 0)), c.free) << c.what;
  }
}

TEST(Layout, EdgeColumnsAndTopLayerAreAlwaysOpen) {
  // Column 0 and column width - 2 have an open side whatever lies beside.
  Held<Layout> row(MakeLayout(6, 2, 1, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}));
  GiveFaces(*row);
  EXPECT_TRUE(row->IsTileFree(row->GetTileAt(0, 0, 0)));
  EXPECT_FALSE(row->IsTileFree(row->GetTileAt(2, 0, 0)));
  EXPECT_TRUE(row->IsTileFree(row->GetTileAt(4, 0, 0)));
  Held<Layout> tower(MakeLayout(2, 2, 3, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));
  GiveFaces(*tower);
  EXPECT_TRUE(tower->IsTileFree(tower->GetTileAt(0, 0, 2)));
  EXPECT_FALSE(tower->IsTileFree(tower->GetTileAt(0, 0, 1)));
}

TEST(Layout, RemovedNeighbourDoesNotBlockButCoversAndCounts) {
  Held<Layout> layout(MakeLayout(10, 6, 2, {{0, 2, 0}, {2, 2, 0}, {4, 2, 0}, {2, 2, 1}}));
  GiveFaces(*layout);
  Tile* middle = layout->GetTileAt(2, 2, 0);
  Tile* above = layout->GetTileAt(2, 2, 1);
  EXPECT_FALSE(layout->IsTileFree(middle));
  layout->GetTileAt(0, 2, 0)->SetKind(KIND_REMOVED);
  EXPECT_FALSE(layout->IsTileFree(middle));  // the top is still covered
  above->SetKind(KIND_REMOVED);
  EXPECT_TRUE(layout->IsTileFree(middle));
  EXPECT_FALSE(layout->IsNotFullyCovered(middle));  // a removed tile covers
  layout->ClearVisitFlags();
  EXPECT_EQ(layout->CountTilesBeneath(above), 1);  // and is counted
  EXPECT_EQ(layout->GetStackHeight(2, 2), 2);
}

TEST(Layout, CoveringAndStackHeight) {
  Held<Layout> layout(MakeLayout(6, 6, 3, {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}));
  Tile* corner = layout->GetTileAt(0, 0, 0);
  EXPECT_TRUE(layout->IsNotFullyCovered(corner));  // only one cell covered
  Held<Layout> full(MakeLayout(4, 4, 2, {{0, 0, 0}, {0, 0, 1}}));
  EXPECT_FALSE(full->IsNotFullyCovered(full->GetTileAt(0, 0, 0)));
  EXPECT_TRUE(full->IsNotFullyCovered(full->GetTileAt(0, 0, 1)));
  EXPECT_EQ(layout->GetStackHeight(1, 1), 2);
  EXPECT_EQ(layout->GetStackHeight(0, 0), 1);
  EXPECT_EQ(layout->GetStackHeight(5, 5), 0);
  EXPECT_EQ(layout->GetStackHeight(-3, 0), 0);
}

TEST(Layout, DepthCountOfTwoTilesOverOne) {
  Held<Layout> layout(MakeLayout(6, 4, 2, {{1, 0, 0}, {0, 0, 1}, {2, 0, 1}}));
  Tile* left = layout->GetTileAt(0, 0, 1);
  Tile* right = layout->GetTileAt(2, 0, 1);
  layout->ClearVisitFlags();
  EXPECT_EQ(layout->CountTilesBeneath(left), 1);
  layout->ClearVisitFlags();
  EXPECT_EQ(layout->CountTilesBeneath(right), 1);
  layout->ClearVisitFlags();
  EXPECT_EQ(layout->CountTilesBeneath(left), 1);
  EXPECT_EQ(layout->CountTilesBeneath(right), 0);  // the shared tile is visited
}

TEST(Layout, DepthCountOfAPyramidIsItsCone) {
  // Nine tiles on layer 0 (3 x 3 at steps of 2), four on layer 1 resting on
  // their corners, one on top of those.
  std::vector<TilePos> tiles;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) tiles.push_back({2 * x, 2 * y, 0});
  }
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) tiles.push_back({2 * x + 1, 2 * y + 1, 1});
  }
  tiles.push_back({2, 2, 2});
  Held<Layout> layout(MakeLayout(7, 7, 3, tiles));
  layout->ClearVisitFlags();
  EXPECT_EQ(layout->CountTilesBeneath(layout->GetTileAt(2, 2, 2)), 4 + 9);
  layout->ClearVisitFlags();
  EXPECT_EQ(layout->CountTilesBeneath(layout->GetTileAt(1, 1, 1)), 4);
  layout->ClearVisitFlags();
  EXPECT_EQ(layout->CountTilesBeneath(layout->GetTileAt(0, 0, 0)), 0);
}

TEST(Layout, NormalizeMovesTilesToTheOrigin) {
  Held<Layout> layout(MakeLayout(20, 20, 6, {{4, 2, 0}, {10, 8, 3}, {6, 4, 1}}));
  layout->SetName("N");
  layout->SetTitle("T");
  layout->Normalize();
  EXPECT_EQ(layout->GetWidth(), 8);
  EXPECT_EQ(layout->GetHeight(), 8);
  EXPECT_EQ(layout->GetDepth(), 4);
  EXPECT_EQ(layout->GetTileCount(), 3);
  EXPECT_NE(layout->GetTileAt(0, 0, 0), nullptr);
  EXPECT_EQ(layout->GetTileAt(0, 0, 0)->GetX(), 0);
  EXPECT_NE(layout->GetTileAt(6, 6, 3), nullptr);
  EXPECT_NE(layout->GetTileAt(2, 2, 1), nullptr);
  EXPECT_EQ(layout->GetName(), "N");
  EXPECT_EQ(layout->GetTitle(), "T");

  Held<Layout> wide(MakeLayout(60, 4, 1, {{20, 0, 0}, {40, 0, 0}}));
  wide->Normalize();
  EXPECT_EQ(wide->GetWidth(), 22);
  EXPECT_NE(wide->GetTileAt(0, 0, 0), nullptr);
}

TEST(Layout, NormalizeOfAnEmptyLayoutLeavesItEmptyAndUsable) {
  Held<Layout> layout(MakeLayout(10, 10, 2, {}));
  layout->Normalize();
  EXPECT_EQ(layout->GetTileCount(), 0);
  EXPECT_EQ(layout->GetTileAt(0, 0, 0), nullptr);
  TileIterator it(*layout);
  EXPECT_FALSE(it.HasNext());
}

TEST(Layout, IteratorsWalkLayersRowsColumns) {
  Held<Layout> layout(
      MakeLayout(8, 6, 2, {{4, 0, 1}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}, {1, 1, 1}, {0, 0, 0}}));
  std::vector<int> keys;
  TileIterator it(*layout);
  while (it.HasNext()) keys.push_back(it.Next()->GetKey());
  auto key = [](int x, int y, int l) { return (x << 16) | (y << 8) | l; };
  EXPECT_EQ(keys, (std::vector<int>{key(0, 0, 0), key(4, 0, 0), key(0, 2, 0), key(2, 2, 0),
                                    key(4, 0, 1), key(1, 1, 1)}));
  std::vector<int> top;
  LayerIterator layer(*layout, 1);
  while (layer.HasNext()) top.push_back(layer.Next()->GetKey());
  EXPECT_EQ(top, (std::vector<int>{key(4, 0, 1), key(1, 1, 1)}));
  LayerIterator none(*layout, 5);
  EXPECT_FALSE(none.HasNext());
  // Next without HasNext walks the same way.
  TileIterator plain(*layout);
  EXPECT_EQ(plain.Next()->GetKey(), key(0, 0, 0));
  EXPECT_EQ(plain.Next()->GetKey(), key(4, 0, 0));
}

TEST(Layout, CopyIsDeepAndCollectFreeTilesAppends) {
  Held<Layout> layout(MakeLayout(8, 2, 1, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}));
  layout->SetName("ROW");
  GiveFaces(*layout, 5);
  Held<Layout> copy(new Layout(*layout));
  EXPECT_EQ(copy->GetName(), "ROW");
  EXPECT_EQ(copy->GetTileCount(), 3);
  EXPECT_NE(copy->GetTileAt(0, 0, 0), layout->GetTileAt(0, 0, 0));
  EXPECT_EQ(copy->GetTileAt(0, 0, 0)->GetFace(), 5);
  CountedDynamicArray<Tile*> free;
  free.AddElement(copy->GetTileAt(2, 0, 0));
  copy->CollectFreeTiles(free);
  ASSERT_EQ(free.Size(), 3u);
  EXPECT_EQ(free.ElementAt(1), copy->GetTileAt(0, 0, 0));
  EXPECT_EQ(free.ElementAt(2), copy->GetTileAt(4, 0, 0));
}
