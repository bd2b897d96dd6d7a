// Music: menu and game music switch streams, each start silent with a
// 4-second fade-in at the stored music volume; stopping twice is harmless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ViewFixtures.h"
#include "engine/audio/SoundSystem.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/Music.h"
#include "game/views/ViewSupport.h"
#include "platform/RegistryStore.h"
#include "platform/Sound.h"

using namespace view_test;

TEST(Music, MenuAndGameMusicRestartSilentAndFadeIn) {
  char buf[4096];
  const std::string here = getcwd(buf, sizeof buf) ? buf : ".";
  const std::string run = here + "/../run";
  char tmpl[] = "/tmp/tilvaran_music_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  platform::RegistryStore::Instance().Open(dir + "/registry");
  GetRegistrySettings()->SetKeyPath("Software\\Tilvaran test\\");
  platform::RegistryStore::Instance().SetDword(platform::RegistryRoot::CurrentUser,
                                               "Software\\Tilvaran test", "musicvolume", 200);
  // Mix into a file so that the streams really open.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  const std::string mix = dir + "/mix.raw";
  setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  PropertyManager* properties = MakeProperties(
      "<String id=\"STRING_MENU_MUSIC_STREAM\">music/menu.ogg</String>\n"
      "<String id=\"STRING_GAME_MUSIC_STREAM\">music/game.ogg</String>\n");
  SetViewProperties(properties);
  ASSERT_EQ(0, chdir(run.c_str()));
  {
    SoundSystem sound(0, 44100, 32);
    ASSERT_TRUE(sound.IsAvailable());
    SetViewSound(&sound);
    StopMusic();  // nothing open: nothing happens
    EXPECT_FALSE(sound.IsMusicOpen());
    PlayMenuMusic();
    ASSERT_TRUE(sound.IsMusicOpen());
    const int32_t channel = sound.GetStreamChannel();
    EXPECT_TRUE(platform::FSOUND_IsPlaying(channel));
    EXPECT_EQ(sound.GetMusicVolume(), 200);
    EXPECT_FLOAT_EQ(sound.GetFadeFactor(), 0.0f);
    EXPECT_FLOAT_EQ(sound.GetFadeTarget(), 1.0f);
    EXPECT_EQ(platform::FSOUND_GetVolume(channel), 0);  // starts silent
    sound.UpdateFade(2.0f);
    EXPECT_NEAR(sound.GetFadeFactor(), 0.5f, 1e-4);
    EXPECT_NEAR(platform::FSOUND_GetVolume(channel), 100, 2);
    // The game music replaces it, again from silence.
    PlayGameMusic();
    ASSERT_TRUE(sound.IsMusicOpen());
    EXPECT_TRUE(platform::FSOUND_IsPlaying(sound.GetStreamChannel()));
    EXPECT_FLOAT_EQ(sound.GetFadeFactor(), 0.0f);
    EXPECT_EQ(platform::FSOUND_GetVolume(sound.GetStreamChannel()), 0);
    StopMusic();
    EXPECT_FALSE(sound.IsMusicOpen());
    EXPECT_FALSE(platform::FSOUND_IsPlaying(channel));
    StopMusic();
    EXPECT_FALSE(sound.IsMusicOpen());
    SetViewSound(nullptr);
  }
  ASSERT_EQ(0, chdir(here.c_str()));
  SetViewProperties(nullptr);
  properties->Release();
  unsetenv("SDL_AUDIODRIVER");
  std::remove(mix.c_str());
  std::remove((dir + "/registry").c_str());
  rmdir(dir.c_str());
}
