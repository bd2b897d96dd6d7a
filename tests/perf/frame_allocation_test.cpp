// The frames of a running game allocate nothing: the real game application
// plays a Classic and an Arcade game on the full 144-tile, 5-layer
// "TRADITIONAL" board with effects running (the hint highlights pulsing, the
// tile cursor under the mouse, the clock or the timer bar moving), and the
// count of operator new calls must not change over a run of steady frames.
// The peak resident memory of the game at that point is written to the test's
// output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "AllocationCounter.h"
#include "engine/base/DynamicArray.h"
#include "game/board/Layout.h"
#include "game/e2e/GameHarness.h"
#include "game/e2e/GameSteps.h"
#include "game/play/Game.h"
#include "game/views/GameView.h"

using namespace e2e;

namespace {

constexpr uint32_t kSteadyFrames = 300;

std::string PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return line;
  }
  return "VmHWM: unknown";
}

// The report's value after "KEY ", or -1.
long long ReportValue(const std::string& report, const std::string& key) {
  const size_t at = report.find(key + " ");
  if (at == std::string::npos) return -1;
  return std::stoll(report.substr(at + key.size() + 1));
}

// Moves the mouse over the first free tile (the tile cursor follows it).
bool PointAtFreeTile(Player& p) {
  DynamicArray<Tile*> free;
  p.RunningGame()->GetBoard()->CollectFreeTiles(free);
  int32_t x = 0, y = 0;
  if (free.Size() == 0 || !p.TileScreenPosition(free.ElementAt(0), x, y)) return false;
  p.Move(x, y);
  return true;
}

std::string PlaySteadyFrames(int32_t mode) {
  RunFolder folder;
  WritePlayer(folder, "Mira");
  auto start = std::make_shared<uint64_t>(0);
  std::vector<Step> steps = Join({
      LoadToMenu(),
      {
          StartPlaying(mode, "TRADITIONAL"),
          // The scene's fade-in and the view's own entry are over.
          WaitFrames(90),
          Do([](Player& p) {
            Layout* board = p.RunningGame()->GetBoard();
            p.Note("TILES " + std::to_string(board->GetTileCount()));
            p.Note("LAYERS " + std::to_string(board->GetDepth()));
            if (!PointAtFreeTile(p)) p.Fail("no free tile to point at");
          }),
          ClickOnId(GAMEBUTTON_HINT),
          Do([](Player& p) {
            // The click on the hint button moved the mouse: back over a tile.
            PointAtFreeTile(p);
          }),
          // Whatever the hint and the cursor build once is built.
          WaitFrames(30),
          Do([start](Player& p) {
            if (p.RunningGame()->GetSelection().Size() != 2) p.Fail("the hint selected no pair");
            p.Note("BEFORE " + std::to_string(AllocationCount()));
            *start = AllocationCount();
          }),
          WaitFrames(kSteadyFrames),
          Do([start](Player& p) {
            const uint64_t made = AllocationCount() - *start;
            p.Note("ALLOCATIONS " + std::to_string(made));
            p.Note("STATE " + std::to_string(p.RunningGame()->GetState()));
            p.Note(PeakResident());
          }),
      },
  });
  EXPECT_EQ(RunGame(folder, steps), 0) << folder.Read("game.log");
  return Report(folder);
}

}  // namespace

TEST(FrameAllocation, ClassicFramesOnAFullBoardAllocateNothing) {
  const std::string report = PlaySteadyFrames(0);
  std::printf("%s", report.c_str());
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_EQ(ReportValue(report, "TILES"), 144) << report;
  EXPECT_EQ(ReportValue(report, "LAYERS"), 5) << report;
  EXPECT_EQ(ReportValue(report, "STATE"), GAMESTATE_PLAY) << report;
  EXPECT_EQ(ReportValue(report, "ALLOCATIONS"), 0) << report;
}

TEST(FrameAllocation, ArcadeFramesOnAFullBoardAllocateNothing) {
  const std::string report = PlaySteadyFrames(1);
  std::printf("%s", report.c_str());
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_EQ(ReportValue(report, "TILES"), 144) << report;
  EXPECT_EQ(ReportValue(report, "LAYERS"), 5) << report;
  EXPECT_EQ(ReportValue(report, "STATE"), GAMESTATE_PLAY) << report;
  EXPECT_EQ(ReportValue(report, "ALLOCATIONS"), 0) << report;
}
