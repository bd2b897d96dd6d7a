// The program's entry: creates the game's application object and hands over
// to the engine's start-up.
#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/app/TestDriver.h"
#include "game/scenes/GameApplication.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
  // Before the game exists: a fixed-step run seeds the game's random numbers
  // from the same clock value every time.
  TestDriver::StartFixedStepFromEnvironment();
  // Presented pictures are kept only for a test script's captures.
  const char* script = std::getenv("TILVARAN_SCRIPT");
  platform::SetKeepPresentedPictures(script != nullptr && *script != '\0');
  SetApplication(CreateGameApplication());
  return ProgramMain(argc, argv);
}
