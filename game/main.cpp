// The program's entry: creates the game's application object and hands over
// to the engine's start-up.
#include <malloc.h>

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/app/TestDriver.h"
#include "game/scenes/GameApplication.h"
#include "platform/Backend.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
  // Pictures are blocks of hundreds of kilobytes, made while loading (some
  // by the worker that decodes ahead) and freed as their scenes go: with a
  // fixed threshold every such block is a mapping of its own that goes back
  // to the system when it is freed, where malloc's moving threshold would
  // keep freed blocks resident in the heap of the thread that made them.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
