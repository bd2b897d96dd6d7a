// The dealer: the time of a complete deal (with its retries) of a 144-tile,
// five-layer layout per difficulty, the share of first simulations that get
// stuck per layout and difficulty, and the tests' exact solver per deal.
// Goal: a complete deal under 2 ms on one core for every layout.
//
// The game's layouts come from the run folder's layout list (../run/layouts.dat
// beside the bench folder) when it has been built.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "game/board/Dealer.h"
#include "game/board/LayoutList.h"
#include "tests/game/board/TestLayouts.h"
// The solver lives with the tests; the benchmark compiles it in.
#include "tests/game/board/Solver.cpp"

namespace {

struct Difficulty {
  const char* name;
  SetupParameters parameters;
};

// The Classic values of the property files; Arcade's are alike.
const Difficulty kDifficulties[] = {
    {"EASY", {0.0f, 3.0f, 0.0f, 2.5f, 1}},
    {"NORMAL", {0.0f, 6.0f, 1.0f, 6.0f, 0}},
    {"HARD", {3.0f, 20.0f, 4.0f, 20.0f, 0}},
};

void IgnoreUnsolvable() {}

std::string RunFolderList() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<size_t>(n));
  std::string folder = exe.substr(0, exe.rfind('/'));
  return folder.substr(0, folder.rfind('/')) + "/run/layouts.dat";
}

// Every layout the benchmark measures: the test shapes and the game's own.
std::vector<Layout*>& Layouts() {
  static std::vector<Layout*> layouts = [] {
    std::vector<Layout*> all;
    for (const TestLayout& t : AllTestLayouts()) {
      Layout* layout = BuildTestLayout(t);
      layout->Normalize();
      layout->AddRef();
      all.push_back(layout);
    }
    CountedDynamicArray<Layout*> game;
    try {
      ReadLayoutList(RunFolderList(), game);
    } catch (...) {
      // No layout list built yet: the test shapes alone.
    }
    for (Layout* layout : game) {
      layout->AddRef();
      all.push_back(layout);
    }
    return all;
  }();
  return layouts;
}

void BM_DealLayout(benchmark::State& state, const Layout* source, SetupParameters parameters) {
  SetUnsolvableDealHandler(IgnoreUnsolvable);
  Held<Layout> layout(new Layout(*source));
  Random random(1);
  for (auto _ : state) {
    DealLayout(layout.get(), &parameters, random);
    benchmark::DoNotOptimize(layout->GetTileAt(0, 0, 0));
  }
}

// Not a time: the share of first simulations that get stuck, as a counter.
void BM_StuckShare(benchmark::State& state, const Layout* source, SetupParameters parameters) {
  Held<Layout> layout(new Layout(*source));
  Random random(2);
  int64_t runs = 0, stuck = 0;
  for (auto _ : state) {
    DynamicArray<Tile*> order;
    if (!PlaceSolvable(layout.get(), order, random, parameters)) ++stuck;
    ++runs;
  }
  state.counters["stuck_share"] = runs > 0 ? static_cast<double>(stuck) / runs : 0.0;
}

void BM_SolveDeal(benchmark::State& state, const Layout* source, SetupParameters parameters) {
  SetUnsolvableDealHandler(IgnoreUnsolvable);
  Held<Layout> layout(new Layout(*source));
  Random random(3);
  int64_t unsolved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DynamicArray<Tile*> order;
    DealLayout(layout.get(), &parameters, random, &order);
    std::vector<std::pair<const Tile*, const Tile*>> guess;
    for (uint32_t i = 0; i + 1 < order.Size(); i += 2) {
      guess.push_back({order.ElementAt(i), order.ElementAt(i + 1)});
    }
    state.ResumeTiming();
    if (!SolveBoard(*layout, 2000000, guess).solved) ++unsolved;
  }
  state.counters["unsolved"] = static_cast<double>(unsolved);
}

const int kRegistered = [] {
  for (const Layout* layout : Layouts()) {
    for (const Difficulty& d : kDifficulties) {
      std::string suffix = "/" + layout->GetName() + "/" + d.name;
      benchmark::RegisterBenchmark(("BM_DealLayout" + suffix).c_str(), BM_DealLayout, layout,
                                   d.parameters)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("BM_StuckShare" + suffix).c_str(), BM_StuckShare, layout,
                                   d.parameters)
          ->Iterations(2000)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (const Difficulty& d : kDifficulties) {
    benchmark::RegisterBenchmark((std::string("BM_SolveDeal/PYRAMID144/") + d.name).c_str(),
                                 BM_SolveDeal, Layouts()[0], d.parameters)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

}  // namespace
