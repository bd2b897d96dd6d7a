// The program's entry: creates the game's application object and hands over
// to the engine's start-up.
#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/app/TestDriver.h"
#include "game/scenes/GameApplication.h"
#include "platform/Backend.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
  // Before the game exists: a fixed-step run seeds the game's random numbers
  // from the same clock value every time.
  TestDriver::StartFixedStepFromEnvironment();
  // Presented pictures are kept only for the frames a test script captures
  // (the test driver asks for them).
  platform::SetKeepPresentedPictures(false);
  SetApplication(CreateGameApplication());
  const int code = ProgramMain(argc, argv);
  // SDL is let go here, before the exit handlers (which never touch it).
  platform::InstallBackend(nullptr);
  return code;
}
