// The program's entry: hands over to the engine's start-up. The game's
// application object is created before this runs (by its static initializer).
#include "engine/app/Entry.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
