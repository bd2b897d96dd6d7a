// ArcadeGame: its machine, scoring, countdown, levels and the end.
#include "game/play/ArcadeGame.h"

#include "game/board/CountedRef.h"
#include "game/persist/GameSettings.h"
#include "game/play/GameEvents.h"
#include "platform/Timer.h"

ArcadeGame::ArcadeGame(ArcadeGameInfo* info) : Game(info) {
  timer_ = new CountdownTimer();
  timer_->AddRef();
  arcadeMachine_ = new StateMachine<ArcadeGame>(20, this, GAMESTATE_IDLE, 20);
  machine_ = arcadeMachine_;
  StateMachine<ArcadeGame>& m = *arcadeMachine_;
  m.SetName("ARCADEGAME");
  m.AddState(GAMESTATE_IDLE, nullptr, "Idle");
  m.AddState(GAMESTATE_PREPLAY, &ArcadeGame::BuildFrame, "PrePlay");
  m.AddState(GAMESTATE_PLAY, &ArcadeGame::PlayFrame, "Play");
  m.AddState(GAMESTATE_SHOWPAUZE, nullptr, "ShowPauze");
  m.AddState(GAMESTATE_PAUZE, nullptr, "Pauze");
  m.AddState(GAMESTATE_HIDEPAUZE, nullptr, "HidePauze");
  m.AddState(GAMESTATE_SHUFFLEOUT, &ArcadeGame::ShuffleOutFrame, "ShuffleOut");
  m.AddState(GAMESTATE_SHUFFLEIN, &ArcadeGame::ShuffleInFrame, "ShuffleIn");
  m.AddState(GAMESTATE_SHOWDIALOG, nullptr, "ShowDialog");
  m.AddState(GAMESTATE_DIALOG, nullptr, "Dialog");
  m.AddState(GAMESTATE_HIDEDIALOG, nullptr, "HideDialog");
  m.AddState(GAMESTATE_EXIT, nullptr, "Exit");
  m.AddState(GAMESTATE_NEXTLEVEL, nullptr, "NextLevel");
  m.AddState(GAMESTATE_GAMEOVER, nullptr, "GameOver");
  const char* events[] = {"StartGame", "Done", "Pauze", "Dialog", "TilesRemoved", "Shuffle",
                          "Hint",      "",     "Exit",  "Timeout", "StackDeadlock"};
  for (int32_t e = 0; e <= GAMEMACHINE_STACKDEADLOCK; ++e) m.GetEventName(e) = events[e];
  using A = ArcadeGame;
  m.AddTransition(GAMESTATE_IDLE, GAMESTATE_PREPLAY, GAMEMACHINE_STARTGAME, &A::TrIdlePreplay, "TR_Idle_Preplay");
  m.AddTransition(GAMESTATE_PREPLAY, GAMESTATE_PLAY, GAMEMACHINE_DONE, &A::TrPreplayPlay, "TR_Preplay_Play");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_SHUFFLEOUT, GAMEMACHINE_SHUFFLE, &A::TrShuffle, "TR_Shuffle");
  m.AddTransition(GAMESTATE_SHUFFLEOUT, GAMESTATE_SHUFFLEIN, GAMEMACHINE_DONE, nullptr, "*");
  m.AddTransition(GAMESTATE_SHUFFLEIN, GAMESTATE_PLAY, GAMEMACHINE_DONE, &A::TrCountdownStart, "TR_Shuffle_Play");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_PLAY, GAMEMACHINE_HINT, &A::TrHint, "TR_Hint");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_NEXTLEVEL, GAMEMACHINE_TILESREMOVED, &A::TrPlayNextLevel, "TR_Play_NextLevel");
  m.AddTransition(GAMESTATE_NEXTLEVEL, GAMESTATE_IDLE, GAMEMACHINE_DONE, &A::TrNextLevelIdle, "TR_NextLevel_Idle");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_GAMEOVER, GAMEMACHINE_TIMEOUT, &A::TrPlayGameOver, "TR_Play_GameOver");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_GAMEOVER, GAMEMACHINE_STACKDEADLOCK, &A::TrPlayGameOver, "TR_Play_GameOver");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_SHOWPAUZE, GAMEMACHINE_PAUZE, &A::TrNothing, "TR_Play_ShowPauze");
  m.AddTransition(GAMESTATE_SHOWPAUZE, GAMESTATE_PAUZE, GAMEMACHINE_DONE, &A::TrNothing, "TR_ShowPauze_Pauze");
  m.AddTransition(GAMESTATE_PAUZE, GAMESTATE_HIDEPAUZE, GAMEMACHINE_PAUZE, &A::TrPauzeHidePauze, "TR_Pauze_HidePauze");
  m.AddTransition(GAMESTATE_HIDEPAUZE, GAMESTATE_PLAY, GAMEMACHINE_DONE, &A::TrHidePauzePlay, "TR_HidePauze_Play");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_SHOWDIALOG, GAMEMACHINE_DIALOG, &A::TrCountdownStop, "TR_Play_Dialog");
  m.AddTransition(GAMESTATE_SHOWDIALOG, GAMESTATE_DIALOG, GAMEMACHINE_DONE, nullptr, "*");
  m.AddTransition(GAMESTATE_DIALOG, GAMESTATE_HIDEDIALOG, GAMEMACHINE_DIALOG, nullptr, "*");
  m.AddTransition(GAMESTATE_HIDEDIALOG, GAMESTATE_PLAY, GAMEMACHINE_DONE, &A::TrCountdownStart, "TR_Dialog_Play");
  for (int32_t from : {GAMESTATE_PLAY, GAMESTATE_GAMEOVER, GAMESTATE_DIALOG, GAMESTATE_SHOWDIALOG}) {
    m.AddTransition(from, GAMESTATE_EXIT, GAMEMACHINE_EXIT, &A::TrPlayExit, "TR_Play_Exit");
  }
  m.AddTransition(GAMESTATE_SHOWDIALOG, GAMESTATE_HIDEDIALOG, GAMEMACHINE_DIALOG, nullptr, "*");
}

ArcadeGame::~ArcadeGame() {
  RegisterSaveTarget(false);
  if (firstDeal_ != nullptr) firstDeal_->Release();
  if (nextBoard_ != nullptr) nextBoard_->Release();
  timer_->Release();
  timer_ = nullptr;
  machine_ = nullptr;
  delete arcadeMachine_;
}

void ArcadeGame::Start() {
  if (firstDeal_ == nullptr && GetBoard() != nullptr) {
    firstDeal_ = new Layout(*GetBoard());
    firstDeal_->AddRef();
  }
  Game::Start();
  PostMachineEvent(GAMEMACHINE_STARTGAME);
}

int32_t ArcadeGame::HandleGameEvent(const GameEvent* event) {
  switch (event->type) {
    case GAMEEVENT_EXIT_GAME: LeaveGame(event->arg2 != 0); break;
    case GAMEEVENT_HINT_REQUEST: PostMachineEvent(GAMEMACHINE_HINT); break;
    case GAMEEVENT_SHUFFLE_REQUEST: PostMachineEvent(GAMEMACHINE_SHUFFLE); break;
    case GAMEEVENT_VIEW_DONE: PostMachineEvent(GAMEMACHINE_DONE); break;
    case GAMEEVENT_DIALOG_OPENED:
    case GAMEEVENT_DIALOG_CLOSED: PostMachineEvent(GAMEMACHINE_DIALOG); break;
    default: break;
  }
  return 0;
}

void ArcadeGame::StorePlayedSeconds() {
  int32_t played = timer_->GetStartValue() - timer_->GetMilliseconds();
  info_->playedSeconds = played > 0 ? static_cast<uint32_t>(played) / 1000u : 0u;
}

bool ArcadeGame::SaveGame() { return WriteGame(); }

void ArcadeGame::AddScore(int32_t points) {
  SetScore(GetInfo()->score + static_cast<uint32_t>(points));
}

void ArcadeGame::SetScore(uint32_t score) {
  GetInfo()->score = score;
  if (view_ != nullptr) view_->ShowScore(score);
}

void ArcadeGame::AddTime(int32_t milliseconds) { GetCountdown()->AddCapped(milliseconds); }

void ArcadeGame::SubtractTime(int32_t milliseconds) { GetCountdown()->Subtract(milliseconds); }

void ArcadeGame::OnPairRemoved(Tile* a, Tile* b) {
  CountedRef<Tile> keepA(a), keepB(b);
  uint32_t now = platform::timeGetTime();
  uint32_t elapsed = now - lastPairTime_;
  lastPairTime_ = now;
  GameEnvironment* env = GetGameEnvironment();
  int32_t comboTime = env->GetInteger("INT_ARCADE_COMBO_TIME");
  int32_t maxMultiplier = env->GetInteger("INT_ARCADE_MAX_COMBO_MULTIPLIER");
  if (!chainStarted_ || elapsed > static_cast<uint32_t>(comboTime < 0 ? 0 : comboTime)) {
    multiplier_ = 1;
  } else {
    ++multiplier_;
    if (multiplier_ >= maxMultiplier) multiplier_ = maxMultiplier;
  }
  chainStarted_ = true;
  int32_t tilePoints = multiplier_ * GetInfo()->pointsPerTile;
  int32_t pairPoints = 2 * tilePoints;
  AddScore(pairPoints);
  if (view_ != nullptr) {
    view_->ShowPointsPopup(a, tilePoints);
    view_->ShowPointsPopup(b, tilePoints);
    view_->ShowComboPopup(pairPoints, multiplier_);
  }
  Game::OnPairRemoved(a, b);
  ArcadeLevel* level = GetInfo()->CurrentLevel();
  if (level != nullptr) AddTime(level->bonus);
}

void ArcadeGame::Hint() {
  Game::Hint();
  SubtractTime(hintCost_);
}

void ArcadeGame::Shuffle() {
  Game::Shuffle();
  SubtractTime(shuffleCost_);
}

void ArcadeGame::RecordUndo(Tile*, Tile*) {}

void ArcadeGame::Undo() {}

void ArcadeGame::UpdateButton(const char* name, int32_t cost, int32_t remaining, int32_t& enabled) {
  if (view_ == nullptr) return;
  if (remaining <= cost && enabled != 0) {
    if (view_->SetButtonEnabled(name, 0)) enabled = 0;
  } else if (remaining > cost && enabled == 0) {
    if (view_->SetButtonEnabled(name, 1)) enabled = 1;
  }
}

void ArcadeGame::PlayFrame() {
  int32_t r = timer_->GetMilliseconds();
  UpdateButton("HINT_BUTTON", hintCost_, r, hintButtonEnabled_);
  UpdateButton("SHUFFLE_BUTTON", shuffleCost_, r, shuffleButtonEnabled_);
  uint32_t interval = 0;
  if (r < 1000) {
    interval = 125;
  } else if (r < 3000) {
    interval = 250;
  } else if (r < 5000) {
    interval = 500;
  } else if (r < 10000) {
    interval = 1000;
  }
  if (interval != 0 && lastTick_ - static_cast<uint32_t>(r) >= interval) {
    lastTick_ = static_cast<uint32_t>(r);
    Play("SOUND_TIME_TICK");
  }
  if (r == 0) PostMachineEvent(GAMEMACHINE_TIMEOUT);
}

void ArcadeGame::TrIdlePreplay(int32_t, int32_t, int32_t) {
  ArcadeGameInfo* info = GetInfo();
  ArcadeLevel* level = info->CurrentLevel();
  timer_->Stop();
  timer_->SetMilliseconds(level != nullptr ? static_cast<int32_t>(level->time * 1000u) : 0);
  GetCountdown()->Subtract(static_cast<int32_t>(info->playedSeconds * 1000u));
  PostGameEvent(GAMEEVENT_ARCADE_START_MESSAGE, this);
  accumulator_ = 0.0f;
  AnalyseBoard();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
  OrderFreeTilesByProximity(buildList_, GetBoard());
  SetScore(info->score);
  GameEnvironment* env = GetGameEnvironment();
  std::string label = FormatGameText(env->GetString("MESSAGE_ARCADE_START_OF_GAME"),
                                     {std::to_string(info->levelIndex + 1), GetBoard()->GetTitle()});
  if (view_ != nullptr) view_->ShowStartLabel(label);
  env->StopMusic();
  Play("SOUND_BUILD_LEVEL");
}

void ArcadeGame::TrPreplayPlay(int32_t, int32_t, int32_t) {
  AnalyseBoard();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
  PostGameEvent(GAMEEVENT_SHOW_BOARD, this);
  PostGameEvent(GAMEEVENT_CONTROLS_ON, this);
  if (view_ != nullptr) view_->HideStartLabel();
  lastPairTime_ = 0;
  chainStarted_ = false;
  lastTick_ = 0;
  multiplier_ = 1;
  GameEnvironment* env = GetGameEnvironment();
  hintCost_ = env->GetInteger("INT_ARCADE_HINT_COST");
  shuffleCost_ = env->GetInteger("INT_ARCADE_SHUFFLE_COST");
  hintButtonEnabled_ = 1;
  shuffleButtonEnabled_ = 1;
  env->PlayGameMusic();
  timer_->Start();
}

void ArcadeGame::TrShuffle(int32_t, int32_t, int32_t) {
  timer_->Stop();
  accumulator_ = 0.0f;
  if (view_ != nullptr) view_->SetControlsEnabled(0);
  Shuffle();
}

void ArcadeGame::TrCountdownStart(int32_t, int32_t, int32_t) { timer_->Start(); }

void ArcadeGame::TrCountdownStop(int32_t, int32_t, int32_t) { timer_->Stop(); }

void ArcadeGame::TrHint(int32_t, int32_t, int32_t) { Hint(); }

void ArcadeGame::TrNothing(int32_t, int32_t, int32_t) {}

void ArcadeGame::TrPauzeHidePauze(int32_t, int32_t, int32_t) {
  PostGameEvent(GAMEEVENT_PAUSE_ENDED, this);
}

void ArcadeGame::TrHidePauzePlay(int32_t, int32_t, int32_t) {
  timer_->Start();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
}

void ArcadeGame::TrPlayNextLevel(int32_t, int32_t, int32_t) {
  GetCountdown()->SetRemaining(0);
  timer_->Stop();
  PrepareNextLevel();
  message_ = GetGameEnvironment()->GetString("MESSAGE_ARCADE_NEXT_LEVEL");
  PostGameEvent(GAMEEVENT_ARCADE_LEVEL_CLEARED, this, reinterpret_cast<intptr_t>(message_.c_str()));
  Play("SOUND_ARCADE_LEVEL_CLEARED");
}

void ArcadeGame::PrepareNextLevel() {
  ArcadeGameInfo* info = GetInfo();
  GameEnvironment* env = GetGameEnvironment();
  nextLayoutName_ = info->layoutName;
  if (info->randomLayout != 0) {
    // Another layout only when there is one: index 0 is "RANDOM".
    std::vector<std::string> names = env->GetLayoutNames();
    if (names.size() == 2) {
      nextLayoutName_ = names[1];
    } else if (names.size() > 2) {
      while (nextLayoutName_ == info->layoutName) {
        int32_t count = static_cast<int32_t>(names.size()) - 1;
        nextLayoutName_ = names[static_cast<size_t>(1 + GetGlobalRandom()->NextInt(count))];
      }
    }
  }
  Layout* fresh = env->CreateLevel(nextLayoutName_, &info->setup);
  if (fresh == nullptr && firstDeal_ != nullptr) {
    fresh = new Layout(*firstDeal_);
    DealLayout(fresh, &info->setup);
  }
  if (fresh != nullptr) fresh->AddRef();
  if (nextBoard_ != nullptr) nextBoard_->Release();
  nextBoard_ = fresh;
}

bool ArcadeGame::WriteRecord(std::string* error) {
  if (nextBoard_ == nullptr) return Game::WriteRecord(error);
  // Between two levels the file holds the next level as it will be built,
  // with the score earned so far: it continues where the player goes on.
  ArcadeGameInfo* info = GetInfo();
  CountedRef<Layout> cleared(info->GetBoard());
  const std::string layoutName = info->layoutName;
  ++info->levelIndex;
  info->layoutName = nextLayoutName_;
  info->playedSeconds = 0;
  info->SetBoard(nextBoard_);
  const bool ok = WriteSaveGame(*info, error);
  info->SetBoard(cleared.get());
  info->layoutName = layoutName;
  --info->levelIndex;
  return ok;
}

void ArcadeGame::TrNextLevelIdle(int32_t, int32_t, int32_t) {
  ArcadeGameInfo* info = GetInfo();
  info->undoList.RemoveAllElements();
  ++info->levelIndex;
  info->playedSeconds = 0;
  info->layoutName = nextLayoutName_;
  if (nextBoard_ != nullptr) {
    GetBoard()->Assign(*nextBoard_);
    nextBoard_->Release();
    nextBoard_ = nullptr;
  }
  if (view_ != nullptr) view_->RelayoutBoard();
  Start();
}

void ArcadeGame::TrPlayGameOver(int32_t, int32_t, int32_t) {
  RegisterSaveTarget(false);
  timer_->Stop();
  ArcadeGameInfo* info = GetInfo();
  std::string layout = info->randomLayout != 0 ? std::string("RANDOM") : info->layoutName;
  GameSettings* settings = GetGameSettings();
  // The result reaches the settings file before the save goes, and with it
  // which save this game ended.
  NoteFinishedSaveGame();
  highScoreFlag_ = settings != nullptr
                       ? settings->AddArcadeHighScore(layout, info->levelIndex + 1, info->player,
                                                      info->score, info->difficulty,
                                                      info->tileSetLabel)
                       : 0;
  RemoveFinishedSaveGame();
  Play(highScoreFlag_ != 0 ? "SOUND_GAME_OVER_HI" : "SOUND_GAME_OVER_NOHI");
  const char* id;
  if (info_->freeTiles == 1) {
    id = highScoreFlag_ != 0 ? "MESSAGE_ARCADE_GAMEOVER_DEADLOCK_HIGHSCORE"
                             : "MESSAGE_ARCADE_GAMEOVER_DEADLOCK_NOHIGHSCORE";
  } else {
    id = highScoreFlag_ != 0 ? "MESSAGE_ARCADE_GAMEOVER_TIMEOUT_HIGHSCORE"
                             : "MESSAGE_ARCADE_GAMEOVER_TIMEOUT_NOHIGHSCORE";
  }
  message_ = GetGameEnvironment()->GetString(id);
  PostGameEvent(GAMEEVENT_GAME_OVER_MESSAGE, this, reinterpret_cast<intptr_t>(message_.c_str()));
}

void ArcadeGame::TrPlayExit(int32_t, int32_t, int32_t) {
  timer_->Stop();
  ExitToMenu(highScoreFlag_);
}
