// ClassicGame: its machine, penalties, restart, finish and saving.
#include "game/play/ClassicGame.h"

#include <algorithm>

#include "engine/base/StringUtils.h"
#include "game/persist/GameSettings.h"
#include "game/play/GameEvents.h"

std::string FormatClassicTime(uint32_t milliseconds) {
  return FormatTime(milliseconds, milliseconds >= 3600000u ? "h:mm:ss" : "m:ss");
}

namespace {

// The clock stops at kMaxClassicSeconds, the longest a save holds, where
// a penalty would take it past and where it is saved.
constexpr int64_t kMaxClockMilliseconds = int64_t{kMaxClassicSeconds} * 1000;

}  // namespace

ClassicGame::ClassicGame(ClassicGameInfo* info) : Game(info) {
  timer_ = new Timer();
  timer_->AddRef();
  classicMachine_ = new StateMachine<ClassicGame>(20, this, GAMESTATE_IDLE, 20);
  machine_ = classicMachine_;
  StateMachine<ClassicGame>& m = *classicMachine_;
  m.SetName("CLASSICGAME");
  m.AddState(GAMESTATE_IDLE, nullptr, "Idle");
  m.AddState(GAMESTATE_PREPLAY, &ClassicGame::BuildFrame, "PrePlay");
  m.AddState(GAMESTATE_PLAY, nullptr, "Play");
  m.AddState(GAMESTATE_SHOWPAUZE, nullptr, "ShowPauze");
  m.AddState(GAMESTATE_PAUZE, nullptr, "Pauze");
  m.AddState(GAMESTATE_HIDEPAUZE, nullptr, "HidePauze");
  m.AddState(GAMESTATE_SHUFFLEOUT, &ClassicGame::ShuffleOutFrame, "ShuffleOut");
  m.AddState(GAMESTATE_SHUFFLEIN, &ClassicGame::ShuffleInFrame, "ShuffleIn");
  m.AddState(GAMESTATE_SHOWDIALOG, nullptr, "ShowDialog");
  m.AddState(GAMESTATE_DIALOG, nullptr, "Dialog");
  m.AddState(GAMESTATE_HIDEDIALOG, nullptr, "HideDialog");
  m.AddState(GAMESTATE_FINISHED, nullptr, "Finished");
  m.AddState(GAMESTATE_EXIT, nullptr, "Exit");
  const char* events[] = {"StartGame", "Done", "Pauze", "Dialog", "TilesRemoved", "Shuffle",
                          "Hint",      "Undo", "Exit",  "",       "StackDeadlock"};
  for (int32_t e = 0; e <= GAMEMACHINE_STACKDEADLOCK; ++e) m.GetEventName(e) = events[e];
  using C = ClassicGame;
  m.AddTransition(GAMESTATE_IDLE, GAMESTATE_PREPLAY, GAMEMACHINE_STARTGAME, &C::TrIdlePreplay, "TR_Idle_Preplay");
  m.AddTransition(GAMESTATE_PREPLAY, GAMESTATE_PLAY, GAMEMACHINE_DONE, &C::TrPreplayPlay, "TR_Preplay_Play");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_SHUFFLEOUT, GAMEMACHINE_SHUFFLE, &C::TrShuffle, "TR_Shuffle");
  m.AddTransition(GAMESTATE_SHUFFLEOUT, GAMESTATE_SHUFFLEIN, GAMEMACHINE_DONE, nullptr, "*");
  m.AddTransition(GAMESTATE_SHUFFLEIN, GAMESTATE_PLAY, GAMEMACHINE_DONE, nullptr, "*");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_PLAY, GAMEMACHINE_HINT, &C::TrHint, "TR_Hint");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_PLAY, GAMEMACHINE_UNDO, &C::TrUndo, "TR_Undo");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_PLAY, GAMEMACHINE_STACKDEADLOCK, nullptr, "*");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_SHOWPAUZE, GAMEMACHINE_PAUZE, &C::TrNothing, "TR_Play_ShowPauze");
  m.AddTransition(GAMESTATE_SHOWPAUZE, GAMESTATE_PAUZE, GAMEMACHINE_DONE, &C::TrNothing, "TR_ShowPauze_Pauze");
  m.AddTransition(GAMESTATE_PAUZE, GAMESTATE_HIDEPAUZE, GAMEMACHINE_PAUZE, &C::TrNothing, "TR_Pauze_HidePauze");
  m.AddTransition(GAMESTATE_HIDEPAUZE, GAMESTATE_PLAY, GAMEMACHINE_DONE, &C::TrHidePauzePlay, "TR_HidePauze_Play");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_SHOWDIALOG, GAMEMACHINE_DIALOG, &C::TrClockStop, "TR_Play_Dialog");
  m.AddTransition(GAMESTATE_SHOWDIALOG, GAMESTATE_DIALOG, GAMEMACHINE_DONE, nullptr, "*");
  m.AddTransition(GAMESTATE_DIALOG, GAMESTATE_HIDEDIALOG, GAMEMACHINE_DIALOG, nullptr, "*");
  m.AddTransition(GAMESTATE_SHOWDIALOG, GAMESTATE_HIDEDIALOG, GAMEMACHINE_DIALOG, nullptr, "*");
  m.AddTransition(GAMESTATE_HIDEDIALOG, GAMESTATE_PLAY, GAMEMACHINE_DONE, &C::TrClockStart, "TR_Dialog_Play");
  m.AddTransition(GAMESTATE_PLAY, GAMESTATE_FINISHED, GAMEMACHINE_TILESREMOVED, &C::TrPlayFinished, "TR_Play_Finished");
  for (int32_t from : {GAMESTATE_PLAY, GAMESTATE_DIALOG, GAMESTATE_SHOWDIALOG, GAMESTATE_FINISHED}) {
    m.AddTransition(from, GAMESTATE_EXIT, GAMEMACHINE_EXIT, &C::TrPlayExit, "TR_Play_Exit");
  }
}

ClassicGame::~ClassicGame() {
  RegisterSaveTarget(false);
  timer_->Release();
  timer_ = nullptr;
  machine_ = nullptr;
  delete classicMachine_;
}

void ClassicGame::Start() {
  Game::Start();
  PostMachineEvent(GAMEMACHINE_STARTGAME);
}

int32_t ClassicGame::HandleGameEvent(const GameEvent* event) {
  switch (event->type) {
    case GAMEEVENT_EXIT_GAME: LeaveGame(event->arg2 != 0); break;
    case GAMEEVENT_HINT_REQUEST: PostMachineEvent(GAMEMACHINE_HINT); break;
    case GAMEEVENT_UNDO_REQUEST: PostMachineEvent(GAMEMACHINE_UNDO); break;
    case GAMEEVENT_SHUFFLE_REQUEST: PostMachineEvent(GAMEMACHINE_SHUFFLE); break;
    case GAMEEVENT_VIEW_DONE: PostMachineEvent(GAMEMACHINE_DONE); break;
    case GAMEEVENT_DIALOG_OPENED:
    case GAMEEVENT_DIALOG_CLOSED: PostMachineEvent(GAMEMACHINE_DIALOG); break;
    case GAMEEVENT_RESTART_GAME: RestartGame(); break;
    default: break;
  }
  return 0;
}

void ClassicGame::StorePlayedSeconds() {
  const int64_t played = std::clamp<int64_t>(timer_->GetMilliseconds(), 0, kMaxClockMilliseconds);
  info_->playedSeconds = static_cast<uint32_t>(played / 1000);
}

void ClassicGame::AddPenalty(int32_t seconds) {
  const int64_t clock = int64_t{timer_->GetMilliseconds()} + int64_t{seconds} * 1000;
  timer_->SetMilliseconds(static_cast<int32_t>(std::clamp<int64_t>(clock, 0, kMaxClockMilliseconds)));
}

bool ClassicGame::SaveGame() { return WriteGame(); }

void ClassicGame::RestartGame() {
  DeselectAll();
  Layout* board = GetBoard();
  board->RemoveAll();
  buildList_.RemoveAllElements();
  info_->undoList.RemoveAllElements();
  info_->moves = 0;
  info_->removedTiles = 0;
  info_->shuffles = 0;
  info_->playedSeconds = 0;
  for (Tile* t : GetInfo()->initialTiles) {
    Tile* copy = new Tile(*t);
    if (!board->AddTile(copy)) delete copy;
  }
  AnalyseBoard();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
  timer_->SetMilliseconds(0);
  if (view_ != nullptr) view_->SetBoardChanged();
  PostGameEvent(GAMEEVENT_STATUS_CHANGED, this);
}

void ClassicGame::TrIdlePreplay(int32_t, int32_t, int32_t) {
  timer_->Stop();
  timer_->SetMilliseconds(static_cast<int32_t>(info_->playedSeconds * 1000u));
  PostGameEvent(GAMEEVENT_STATUS_CHANGED, this);
  accumulator_ = 0.0f;
  OrderFreeTilesByProximity(buildList_, GetBoard());
  GameEnvironment* env = GetGameEnvironment();
  std::string label =
      FormatGameText(env->GetString("MESSAGE_CLASSIC_START_OF_GAME"), {GetBoard()->GetTitle()});
  if (view_ != nullptr) view_->ShowStartLabel(label);
  env->StopMusic();
  Play("SOUND_BUILD_LEVEL");
}

void ClassicGame::TrPreplayPlay(int32_t, int32_t, int32_t) {
  PostGameEvent(GAMEEVENT_SHOW_BOARD, this);
  PostGameEvent(GAMEEVENT_CONTROLS_ON, this);
  if (view_ != nullptr) view_->HideStartLabel();
  GetGameEnvironment()->PlayGameMusic();
  timer_->Start();
}

void ClassicGame::TrShuffle(int32_t, int32_t, int32_t) {
  accumulator_ = 0.0f;
  if (view_ != nullptr) view_->SetControlsEnabled(0);
  Shuffle();
  PostGameEvent(GAMEEVENT_STATUS_CHANGED, this);
  AddPenalty(GetGameEnvironment()->GetInteger("INT_CLASSIC_SHUFFLE_COST"));
}

void ClassicGame::TrHint(int32_t, int32_t, int32_t) {
  Hint();
  PostGameEvent(GAMEEVENT_STATUS_CHANGED, this);
  AddPenalty(GetGameEnvironment()->GetInteger("INT_CLASSIC_HINT_COST"));
}

void ClassicGame::TrUndo(int32_t, int32_t, int32_t) { Undo(); }

void ClassicGame::TrNothing(int32_t, int32_t, int32_t) {}

void ClassicGame::TrClockStart(int32_t, int32_t, int32_t) { timer_->Start(); }

void ClassicGame::TrHidePauzePlay(int32_t, int32_t, int32_t) {
  timer_->Start();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
}

void ClassicGame::TrClockStop(int32_t, int32_t, int32_t) { timer_->Stop(); }

void ClassicGame::TrPlayFinished(int32_t, int32_t, int32_t) {
  RegisterSaveTarget(false);
  uint32_t t = static_cast<uint32_t>(timer_->GetMilliseconds());
  timer_->Stop();
  std::string timeText = FormatClassicTime(t);
  GameSettings* settings = GetGameSettings();
  // The result reaches the settings file before the save goes, and with it
  // which save this game ended.
  NoteFinishedSaveGame();
  highScoreFlag_ = settings != nullptr
                       ? settings->AddClassicHighScore(info_->layoutName, info_->player, t / 1000u,
                                                       info_->difficulty, info_->tileSetLabel)
                       : 0;
  RemoveFinishedSaveGame();
  GameEnvironment* env = GetGameEnvironment();
  if (highScoreFlag_ != 0) {
    message_ = FormatGameText(env->GetString("MESSAGE_CLASSIC_FINISHED_HIGHSCORE"), {timeText});
    Play("SOUND_CLASSIC_LEVEL_CLEARED_HI");
  } else {
    message_ = FormatGameText(env->GetString("MESSAGE_CLASSIC_FINISHED_NOHIGHSCORE"), {timeText});
    Play("SOUND_CLASSIC_LEVEL_CLEARED_NOHI");
  }
  PostGameEvent(GAMEEVENT_CLASSIC_FINISHED, this, reinterpret_cast<intptr_t>(message_.c_str()));
}

void ClassicGame::TrPlayExit(int32_t, int32_t, int32_t) {
  timer_->Stop();
  ExitToMenu(highScoreFlag_);
}
