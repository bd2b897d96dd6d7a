// The dealer: gives the tiles of a layout their faces so that the deal can be
// solved. It simulates a complete game on the empty layout (taking off two
// tiles that are free at the same moment, steered by four radii and a
// strategy), records that removal order and hands out matching pairs of faces
// along it. The same machinery re-deals the tiles left on a board (Reshuffle)
// and orders a board's tiles for the build animation.
//
// A simulation can get stuck (fewer than two free tiles while tiles remain).
// The dealer then runs it again with a fresh permutation from the same random
// source, up to kMaxDealAttempts times; a simulation that succeeds at the
// first attempt gives exactly the deal of a single run. Only when every
// attempt got stuck does DealLayout report it (the unsolvable-deal handler)
// and deal along the last order, which may not be solvable.
#pragma once

#include <cstdint>

#include "engine/base/DynamicArray.h"
#include "engine/base/Random.h"
#include "game/board/Layout.h"

// How the simulation pairs free tiles; kept in the saved-game record.
struct SetupParameters {
  float radius1 = 0.0f;  // smallest distance from the previous pair's first tile to a first tile
  float radius2 = 0.0f;  // largest such distance
  float radius3 = 0.0f;  // smallest distance from this pair's first tile to a second tile
  float radius4 = 0.0f;  // largest such distance
  int32_t strategy = 0;  // 1: nearest candidate; any other value: a random candidate
};

// The most tiles a deal can give faces: 72 pairs.
constexpr int32_t kMaxDealtTiles = 144;
// Simulations tried before a deal or a shuffle is given up as stuck.
constexpr int32_t kMaxDealAttempts = 200;

// Distance between two anchor cells: columns count half, rows three quarters.
double TileDistance(const Tile* a, const Tile* b);

// A new layout (no holders yet): a copy of source dealt with DealLayout;
// parameters null deal at random (the layout previews).
Layout* CreateLevel(const Layout& source, const SetupParameters* parameters);

// Gives every tile of the layout a face, seeding its own Random from the
// millisecond clock. Nothing happens for an empty grid; a tile count that is
// not a multiple of 4 (or above 144) leaves the layout undealt.
void DealLayout(Layout* layout, const SetupParameters* parameters);
// The same with a given random source (tests and benchmarks). When order is
// given it receives the simulation's removal order: (order[0], order[1]) is
// the first pair, and so on.
void DealLayout(Layout* layout, const SetupParameters* parameters, Random& random,
                DynamicArray<Tile*>* order = nullptr);

// One simulation: true when it emptied the board, false when it got stuck (the
// rest is then placed at random). Fills order with every tile; leaves every
// tile of kind KIND_REMOVED.
bool PlaceSolvable(Layout* layout, DynamicArray<Tile*>& order, Random& random,
                   const SetupParameters& parameters);
// Every tile in random order; returns true. Sets every tile KIND_UNDEALT.
bool PlaceRandom(Layout* layout, DynamicArray<Tile*>& order, Random& random);

// Re-deals the faces on the layout among its tiles (seeded from the clock).
// Returns whether a simulation emptied the board (false when dealing at
// random). Shows nothing when it fails.
bool Reshuffle(Layout* layout, const SetupParameters* parameters);
bool Reshuffle(Layout* layout, const SetupParameters* parameters, Random& random,
               DynamicArray<Tile*>* order = nullptr);

// Empties the layout into out in an order in which each tile is free when it
// is taken and lies near the one taken before (process-wide Random).
void OrderFreeTilesByProximity(CountedDynamicArray<Tile*>& out, Layout* layout);

// Called when every simulation of a deal got stuck. The default shows the
// message box; tests install their own. Returns the previous handler.
using UnsolvableDealHandler = void (*)();
UnsolvableDealHandler SetUnsolvableDealHandler(UnsolvableDealHandler handler);
