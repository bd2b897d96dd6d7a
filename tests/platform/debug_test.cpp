// Debugger output goes to standard error only when asked for; the tones are
// harmless without a sound device and are counted.
#include "platform/Debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Debug, OutputGoesToStandardErrorOnlyWhenEnabled) {
  unsetenv("TILVARAN_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  platform::OutputDebugStringA("hidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  setenv("TILVARAN_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  platform::OutputDebugStringA("shown as is");
  platform::OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown as is");
  unsetenv("TILVARAN_DEBUG_OUTPUT");
}

TEST(Debug, TonesWithoutADeviceDoNothingButCount) {
  uint32_t beeps = platform::GetBeepCount();
  uint32_t messageBeeps = platform::GetMessageBeepCount();
  EXPECT_FALSE(platform::Beep(1000, 500));
  EXPECT_FALSE(platform::MessageBeep(platform::MB_OK));
  EXPECT_EQ(platform::GetBeepCount(), beeps + 1);
  EXPECT_EQ(platform::GetMessageBeepCount(), messageBeeps + 1);
}

#include <SDL.h>
#include <SDL_mixer.h>

TEST(Debug, TonesPlayOnAnOpenDevice) {
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 512) != 0) {
    SDL_Quit();
    GTEST_SKIP() << "no audio device: " << Mix_GetError();
  }
  EXPECT_TRUE(platform::Beep(1000, 500));
  EXPECT_TRUE(platform::Beep(1000, 500));  // the cached tone
  EXPECT_TRUE(platform::MessageBeep(platform::MB_ICONHAND));
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_Quit();
  EXPECT_FALSE(platform::Beep(1000, 500));
}
