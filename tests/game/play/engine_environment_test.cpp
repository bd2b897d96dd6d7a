// The engine-backed environment without an application: quiet, and unknown
// properties are reported as the property store would.
#include "game/play/EngineGameEnvironment.h"

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/app/GameException.h"

TEST(EngineGameEnvironment, WithoutAnApplicationNothingBreaks) {
  ASSERT_EQ(GetApplication(), nullptr);
  EngineGameEnvironment env;
  env.PlaySound("SOUND_HINT");
  env.SetMusicVolume(0);
  env.StopMusic();
  env.ExitToMenu(1);
  int32_t x = 0, y = 0;
  env.GetMousePosition(x, y);
  EXPECT_EQ(x, -1);
  try {
    env.GetString("KEY_PAUZE");
    ADD_FAILURE() << "no exception";
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "ID not found: KEY_PAUZE\n");
  }
}
