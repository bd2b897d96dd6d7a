// The end-to-end harness and the exact solver it plays with, linked into the
// frame checks so that they run the real game application.
#include "../game/e2e/GameHarness.cpp"
#include "../game/board/Solver.cpp"
