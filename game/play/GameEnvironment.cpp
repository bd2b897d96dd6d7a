// The default game environment: no sound, no properties, no scenes.
#include "game/play/GameEnvironment.h"

#include "engine/app/GameException.h"

namespace {

GameEnvironment g_default;
GameEnvironment* g_environment = &g_default;

}  // namespace

GameEnvironment::~GameEnvironment() = default;

void GameEnvironment::PlaySound(const std::string&) {}

std::string GameEnvironment::GetString(const std::string& id) {
  throw GameTextException(0, "ID not found: %s\n", id.c_str());
}

int32_t GameEnvironment::GetInteger(const std::string& id) {
  throw GameTextException(0, "ID not found: %s\n", id.c_str());
}

void GameEnvironment::GetMousePosition(int32_t& x, int32_t& y) { x = y = -1; }

void GameEnvironment::SetMusicVolume(int32_t) {}

int32_t GameEnvironment::GetStoredMusicVolume() { return 255; }

void GameEnvironment::StopMusic() {}

void GameEnvironment::PlayGameMusic() {}

void GameEnvironment::ExitToMenu(int32_t) {}

std::vector<std::string> GameEnvironment::GetLayoutNames() { return {}; }

Layout* GameEnvironment::CreateLevel(const std::string&, const SetupParameters*) { return nullptr; }

std::string GameEnvironment::GetTileSetLabel(const std::string&) { return std::string(); }

void GameEnvironment::SetSaveTarget(SaveTarget* target) { saveTarget_ = target; }

GameEnvironment* GetGameEnvironment() { return g_environment; }

GameEnvironment* SetGameEnvironment(GameEnvironment* environment) {
  GameEnvironment* previous = g_environment;
  g_environment = environment != nullptr ? environment : &g_default;
  return previous;
}
