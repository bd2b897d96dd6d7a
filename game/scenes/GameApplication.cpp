// The game's application object.
#include "game/scenes/GameApplication.h"

#include "engine/app/FrameInfo.h"
#include "engine/base/Random.h"
#include "engine/input/InputManager.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/GameResources.h"
#include "game/dialogs/WriteFailureDialog.h"
#include "game/persist/GameInfo.h"
#include "game/persist/GameSettings.h"
#include "game/play/Game.h"
#include "game/play/GameEnvironment.h"
#include "game/scenes/SceneGameEnvironment.h"
#include "game/scenes/GameLoadingScene.h"
#include "game/scenes/PlayScene.h"
#include "game/views/GameViewDialogs.h"
#include "platform/Timer.h"

void GameKeyListener::OnKeyDown(int32_t key) { owner_->OnKeyDown(key); }

GameApplication::GameApplication()
    : Application(1, "Tilvaran Vessara", "1.1.0", "Tilvaran Vessara", 60, 2000),
      keyListener_(this) {
  GetGlobalRandom()->SetSeed(static_cast<int64_t>(platform::timeGetTime()));
}

GameApplication::~GameApplication() {
  if (GetSceneGameEnvironment()->GetOwner() == this) {
    GetSceneGameEnvironment()->SetApplication(nullptr);
  }
}

void GameApplication::CreateResources() {
  new GameResources();
  // The one-instance lock is held: a temporary file of our own writes is
  // what an interrupted run left.
  RecoverInterruptedSaveGames();
  GameSettings* settings = CreateGameSettings("tilvaran.cfg");
  settings->RecoverInterruptedWrites();
  settings->ReadSettings();
  // The saves of games whose results the file already holds.
  settings->SettleFinishedSaves();
}

namespace {

// A new game chosen in the play screen's start dialog: the play scene takes
// the setup and is left and entered again at the end of the frame. The
// running game is left without saving, so its older save goes.
void StartNewGame(const GameSetup& setup) {
  Application* app = GetApplication();
  PlayScene* play = app != nullptr ? dynamic_cast<PlayScene*>(app->FindScene("SCENE_PLAY")) : nullptr;
  if (play == nullptr) return;
  if (Game* running = play->GetGame()) running->DiscardSaveGame();
  play->PlayGame(setup);
}

}  // namespace

platform::HRESULT GameApplication::Start() {
  GetSceneGameEnvironment()->SetApplication(this);
  SetGameEnvironment(GetSceneGameEnvironment());
  // The play screen's dialogs (pause, level cleared, game over, leaving,
  // restart, settings, help, high scores, new game).
  static GameDialogs dialogs;
  SetGameViewDialogs(&dialogs);
  SetNewGameHandler(&StartNewGame);
  // A settings file or save game that cannot be written is shown to the player.
  InstallWriteFailureDialog();
  if (GetInput() != nullptr) GetInput()->AddListener(&keyListener_);
  AddScene(new GameLoadingScene(this));
  SetSceneByName("SCENE_LOAD");
  fullscreenKey_ = GetProperties()->GetInteger("KEYCODE_FULLSCREEN");
  return 0;
}

int32_t GameApplication::OnShutdown() {
  // The running game goes first, while settings and environment still exist.
  SetScene(nullptr);
  saveTarget_ = nullptr;
  if (GetInput() != nullptr) GetInput()->RemoveListener(&keyListener_);
  // The last chance for what a failed settings write left unwritten.
  if (GameSettings* settings = GetGameSettings()) settings->WriteUnsaved();
  DeleteGameSettings();
  return 0;
}

bool GameApplication::OnCloseRequest() {
  if (saveTarget_ == nullptr) return true;
  if (saveTarget_->SaveGame()) {
    saveTarget_ = nullptr;
    closeRefused_ = false;
    return true;
  }
  // A save that fails keeps the window and the game, and the notice says
  // why. The next close tries again; when that fails too, the window goes
  // and the last save on disk stays as it was.
  if (closeRefused_) {
    saveTarget_ = nullptr;
    return true;
  }
  closeRefused_ = true;
  return false;
}

void GameApplication::OnWindowDestroyed() {
  if (saveTarget_ != nullptr) {
    SaveTarget* target = saveTarget_;
    saveTarget_ = nullptr;
    target->SaveGame();
  }
  Quit();
}

void GameApplication::OnKeyDown(int32_t key) {
  if (key == fullscreenKey_) PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
}

Application* CreateGameApplication() { return new GameApplication(); }
