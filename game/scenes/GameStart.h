// The game start: builds everything a running game consists of from the play
// scene's setup (the saved-game record with its board, new or read back, the
// game, its view and board view) and puts it into the play scene.
#pragma once

#include <cstdint>

class PlayScene;

void StartClassicGame(PlayScene* scene, int32_t continueSaved);
void StartArcadeGame(PlayScene* scene, int32_t continueSaved);
