// The program's entry: creates the game's application object and hands over
// to the engine's start-up.
#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "game/scenes/GameApplication.h"

int main(int argc, char** argv) {
  SetApplication(CreateGameApplication());
  return ProgramMain(argc, argv);
}
