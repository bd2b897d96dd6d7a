// The play scene.
#include "game/scenes/PlayScene.h"

#include "engine/app/Application.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/input/InputManager.h"
#include "game/persist/GameSettings.h"
#include "game/play/Game.h"
#include "game/play/GameInputListener.h"
#include "game/scenes/GameStart.h"

namespace {

// A settings write that fails as the game starts is reported once the game
// is in the scene, so that its notice lies over the board.
std::string g_startFailure;
void DeferFailure(const std::string& message) { g_startFailure = message; }

}  // namespace

PlayScene::PlayScene(Application* owner) : TransitionScene(owner, "SCENE_PLAY") {}

bool PlayScene::GetAppearance(Appearance&) const { return !IsTransitionActive(); }

PlayScene::~PlayScene() { DropGame(); }

void PlayScene::OnEnter() {
  StartGame();
  StartTransition(new FadeTransition(this, 0.5f));
}

void PlayScene::OnLeave() {
  DisposeChildren();
  DropGame();
}

void PlayScene::HandleAppEvent(AppEvent* event) {
  if (game_ == nullptr || event == nullptr) return;
  if (event->code == APP_EVENT_DEACTIVATED) {
    game_->Deactivate();
  } else if (event->code == APP_EVENT_ACTIVATED) {
    game_->Activate();
  }
}

void PlayScene::StartGame() {
  GameSettings* settings = GetGameSettings();
  UserProfile* profile = settings != nullptr ? settings->GetCurrentProfile() : nullptr;
  if (setup_.mode != 0 && setup_.mode != 1) return;
  if (profile != nullptr) {
    if (setup_.mode == 0) {
      profile->classicLayout = setup_.layoutName;
      profile->classicTileSet = setup_.tileSetKey;
      profile->classicDifficulty = setup_.difficulty;
    } else {
      profile->arcadeLayout = setup_.layoutName;
      profile->arcadeTileSet = setup_.tileSetKey;
      profile->arcadeDifficulty = setup_.difficulty;
    }
    profile->lastMode = setup_.mode;
    const WriteFailureReporter reporter = SetWriteFailureReporter(&DeferFailure);
    settings->WriteSettings();
    SetWriteFailureReporter(reporter);
  }
  if (setup_.mode == 0) {
    StartClassicGame(this, setup_.continueSaved);
  } else {
    StartArcadeGame(this, setup_.continueSaved);
  }
  if (!g_startFailure.empty()) {
    const std::string message = g_startFailure;
    g_startFailure.clear();
    ReportWriteFailure(message);
  }
}

void PlayScene::DropGame() {
  if (game_ == nullptr) return;
  Game* game = game_;
  game_ = nullptr;
  if (GetChildren() != nullptr && IndexOfChild(game) >= 0) RemoveChild(game);
  delete gameInput_;  // unregisters itself from the input manager
  gameInput_ = nullptr;
  game->Release();
}

void PlayScene::InstallGame(Game* game) {
  DropGame();
  if (game == nullptr) return;
  game_ = game;
  game_->AddRef();
  gameInput_ = new GameInputListener(game_);
  gameInput_->RegisterInput();
  AddChild(game_);
}

void PlayScene::RestoreSelf() {
  if (game_ != nullptr && game_->GetView() != nullptr) game_->GetView()->GetViewComponent()->Restore();
}

int32_t PlayScene::PlayGame(const GameSetup& setup) {
  SetSetup(setup);
  GetApplication()->SetNextSceneByName("SCENE_PLAY");
  return 1;
}
