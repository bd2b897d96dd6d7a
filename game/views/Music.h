// Music: switching the background music between the menu and play. The files
// are named by String properties; every start begins the music from its
// start, silent, fading in over 4 seconds.
#pragma once

#include <cstdint>

// The stream mode of the music: looping, 16-bit signed mono.
constexpr uint32_t kMusicStreamMode = 0x132;

// Stops and closes the open music stream, if any.
void StopMusic();
// "STRING_MENU_MUSIC_STREAM" / "STRING_GAME_MUSIC_STREAM".
void PlayMenuMusic();
void PlayGameMusic();
