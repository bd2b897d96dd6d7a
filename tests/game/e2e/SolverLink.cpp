// The board tests' exact solver, linked into the end-to-end program so that
// the harness plays a pair that keeps the board solvable.
#include "../board/Solver.cpp"
