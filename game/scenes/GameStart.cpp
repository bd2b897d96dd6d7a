// The game start of both modes (placeholder until the play views exist).
#include "game/scenes/GameStart.h"

#include "engine/app/Logger.h"

void StartClassicGame(PlayScene*, int32_t) { GetLogger()->Log("Classic game start not available yet.\n"); }
void StartArcadeGame(PlayScene*, int32_t) { GetLogger()->Log("Arcade game start not available yet.\n"); }
