// Game: the shared rules of play and the shared animation mechanics.
#include "game/play/Game.h"

#include <cmath>

#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/base/Random.h"
#include "engine/base/StringUtils.h"
#include "engine/gui/ScreenChanges.h"
#include "game/board/CountedRef.h"
#include "game/board/Dealer.h"
#include "game/persist/GameSettings.h"
#include "game/play/GameEvents.h"

std::string FormatGameText(const std::string& format, const std::vector<std::string>& arguments) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char kind = format[i + 1];
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (kind == 's' || kind == 'd') {
        if (next < arguments.size()) out += arguments[next];
        ++next;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

Game::Game(GameInfo* info) : info_(info != nullptr ? info : new ClassicGameInfo()) {
  GetGameEventManager()->AddListener(this);
  // A continued game's record has the tile set's key only; its high-score
  // entry needs the display name.
  if (info_->tileSetLabel.empty()) info_->tileSetLabel = GetGameEnvironment()->GetTileSetLabel(info_->tileSetKey);
}

Game::~Game() {
  GetGameEventManager()->RemoveListener(this);
  RegisterSaveTarget(false);
  SetView(nullptr);
  selection_.RemoveAllElements();
  freeTiles_.RemoveAllElements();
  hintCandidates_.RemoveAllElements();
  buildList_.RemoveAllElements();
  delete info_;
}

void Game::UpdateSelf(Graphic* target, const FrameInfo& frameInfo) {
  // The game and its views move on with time in ways of their own (its
  // clock and machine, the board's animations, the hints' pulse): every
  // frame of a game is walked.
  ScreenChanges::NoteChange();
  timeStep_ = frameInfo.timeStep;
  if (machine_ != nullptr) machine_->Update();
  if (view_ != nullptr) view_->GetViewComponent()->Update(target, frameInfo);
}

bool Game::GetAppearance(Appearance&) const { return true; }

Component* Game::GetDrawnComponent(uint32_t index) const {
  return index == 0 && view_ != nullptr ? view_->GetViewComponent() : nullptr;
}

void Game::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  if (view_ != nullptr) view_->GetViewComponent()->Draw(target, frameInfo);
}

void Game::SetView(GameViewInterface* view) {
  if (view != nullptr) view->GetViewComponent()->AddRef();
  GameViewInterface* old = view_;
  view_ = view;
  if (old != nullptr) old->GetViewComponent()->Release();
}

void Game::SetBoard(Layout* layout) {
  info_->SetBoard(layout);
  AnalyseBoard();
}

void Game::PostMachineEvent(int32_t event) {
  if (machine_ != nullptr) machine_->PostEvent(event);
}

void Game::Play(const char* sound) { GetGameEnvironment()->PlaySound(sound); }

void Game::RegisterSaveTarget(bool on) {
  GameEnvironment* env = GetGameEnvironment();
  if (on) {
    env->SetSaveTarget(this);
  } else if (env->GetSaveTarget() == this) {
    env->SetSaveTarget(nullptr);
  }
}

bool Game::TilesMatch(const Tile* a, const Tile* b) const {
  if (a == nullptr || b == nullptr) return false;
  if (a->GetKind() == KIND_REGULAR && b->GetKind() == KIND_REGULAR) return a->GetFace() == b->GetFace();
  if (a->GetFace() == b->GetFace()) return false;
  return (a->GetKind() == KIND_GROUP_A && b->GetKind() == KIND_GROUP_A) ||
         (a->GetKind() == KIND_GROUP_B && b->GetKind() == KIND_GROUP_B);
}

bool Game::IsSelected(const Tile* tile) const { return tile != nullptr && IsSelectedKey(tile->GetKey()); }

bool Game::IsSelectedKey(int32_t key) const {
  for (const Tile* t : selection_) {
    if (t->GetKey() == key) return true;
  }
  return false;
}

void Game::Deselect(Tile* tile) {
  if (tile == nullptr) return;
  for (uint32_t i = 0; i < selection_.Size(); ++i) {
    Tile* selected = selection_.ElementAt(i);
    if (selected->GetKey() != tile->GetKey()) continue;
    selected->AddRef();
    selection_.RemoveElementAt(i);
    if (view_ != nullptr) view_->RemoveHintTile(selected);
    selected->Release();
    return;
  }
}

void Game::DeselectAll() {
  while (selection_.Size() != 0) Deselect(selection_.ElementAt(0));
}

void Game::Select(Tile* tile) {
  if (tile == nullptr || IsSelected(tile)) return;
  selection_.AddElement(tile);
  if (view_ != nullptr) view_->AddHintTile(tile);
}

void Game::RemoveTileWithAnimation(Tile* tile, int32_t flash, int32_t dust) {
  if (tile == nullptr) return;
  tile->AddRef();  // the view's effect may take its own; this keeps it alive meanwhile
  Deselect(tile);
  if (view_ != nullptr) view_->ShowTileRemoval(tile, flash, dust);
  GetBoard()->RemoveTile(tile);
  tile->Release();
}

void Game::OnPairRemoved(Tile* a, Tile* b) {
  RemoveTileWithAnimation(a, 1, 1);
  RemoveTileWithAnimation(b, 1, 1);
  info_->removedTiles += 2;
}

void Game::OnTileClicked(Tile* tile) {
  if (tile == nullptr) return;
  Layout* board = GetBoard();
  // Only a tile on the board counts: one taken off (still held by the undo
  // list or an effect) would look free on its empty cells.
  if (board->GetTileAt(tile->GetX(), tile->GetY(), tile->GetLayer()) != tile) return;
  if (!board->IsTileFree(tile)) {
    Play("SOUND_TILE_DESELECT");
    DeselectAll();
    return;
  }
  if (selection_.Size() == 0) {
    Play("SOUND_TILE_SELECT");
    Select(tile);
    return;
  }
  CountedRef<Tile> held(tile);
  if (selection_.Size() == 1) {
    Tile* s = selection_.ElementAt(0);
    if (s->GetKey() == tile->GetKey()) {
      Play("SOUND_TILE_DESELECT");
      Deselect(tile);
    } else if (TilesMatch(s, tile)) {
      Play("SOUND_TILE_COMBINATION");
      CountedRef<Tile> first(s);
      RecordUndo(s, tile);
      OnPairRemoved(s, tile);
      UpdateHover();
      AnalyseBoard();
      if (view_ != nullptr) view_->ShowBoardStatus(*info_);
    } else {
      Play("SOUND_TILE_SELECT");
      Deselect(s);
      Select(tile);
    }
    return;
  }
  Tile* s0 = selection_.ElementAt(0);
  Tile* s1 = selection_.ElementAt(1);
  if (s0->GetKey() != tile->GetKey() && s1->GetKey() != tile->GetKey()) {
    Deselect(s0);
    Deselect(s1);
    Play("SOUND_TILE_SELECT");
    Select(tile);
    return;
  }
  CountedRef<Tile> first(s0), second(s1);
  RecordUndo(s0, s1);
  Play("SOUND_TILE_COMBINATION");
  OnPairRemoved(s0, s1);
  UpdateHover();
  AnalyseBoard();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
}

void Game::CollectFreeTiles() {
  freeTiles_.RemoveAllElements();
  Layout* board = GetBoard();
  if (board != nullptr) board->CollectFreeTiles(freeTiles_);
}

void Game::AnalyseBoard() {
  CollectFreeTiles();
  hintCandidates_.RemoveAllElements();
  Layout* board = GetBoard();
  info_->tilesLeft = board != nullptr ? board->GetTileCount() : 0;
  info_->freeTiles = static_cast<int32_t>(freeTiles_.Size());
  info_->possiblePairs = 0;
  if (info_->tilesLeft == 0) {
    PostMachineEvent(GAMEMACHINE_TILESREMOVED);
    return;
  }
  if (freeTiles_.Size() == 1) {
    PostMachineEvent(GAMEMACHINE_STACKDEADLOCK);
    return;
  }
  for (uint32_t i = 0; i < freeTiles_.Size(); ++i) {
    for (uint32_t j = i + 1; j < freeTiles_.Size(); ++j) {
      Tile* a = freeTiles_.ElementAt(i);
      Tile* b = freeTiles_.ElementAt(j);
      if (!TilesMatch(a, b)) continue;
      if (!hintCandidates_.Contains(a)) hintCandidates_.AddElement(a);
      if (!hintCandidates_.Contains(b)) hintCandidates_.AddElement(b);
      ++info_->possiblePairs;
    }
  }
}

bool Game::FindHintPair(Tile*& first, Tile*& second) {
  if (hintCandidates_.Size() == 0) return false;
  Random& random = *GetGlobalRandom();
  if (first == nullptr) {
    first = hintCandidates_.ElementAt(static_cast<uint32_t>(random.NextInt(hintCandidates_.Size())));
  }
  DynamicArray<Tile*> partners;
  for (Tile* t : hintCandidates_) {
    if (t->GetKey() != first->GetKey() && TilesMatch(first, t)) partners.AddElement(t);
  }
  if (partners.Size() == 0) return false;
  second = partners.ElementAt(static_cast<uint32_t>(random.NextInt(partners.Size())));
  return true;
}

void Game::Hint() {
  DeselectAll();
  Tile* first = nullptr;
  Tile* second = nullptr;
  if (FindHintPair(first, second)) {
    Play("SOUND_HINT");
    Select(first);
    Select(second);
  } else {
    Play("SOUND_NO_MOVES");
  }
}

void Game::Shuffle() {
  CountedRef<Layout> copy(new Layout(*GetBoard()));
  Reshuffle(copy.get(), &info_->setup);
  OrderFreeTilesByProximity(buildList_, copy.get());
  Play("SOUND_SHUFFLE");
  DeselectAll();
  previousPickX_ = previousPickY_ = previousPickLayer_ = -1;
  ++info_->shuffles;
}

void Game::RecordUndo(Tile* a, Tile* b) {
  info_->undoList.AddElement(a);
  info_->undoList.AddElement(b);
  ++info_->moves;
}

void Game::Undo() {
  CountedDynamicArray<Tile*>& undo = info_->undoList;
  if (undo.Size() < 2) return;
  DeselectAll();
  CountedRef<Tile> a(undo.LastElement());
  undo.RemoveLast();
  CountedRef<Tile> b(undo.LastElement());
  undo.RemoveLast();
  --info_->moves;
  GetBoard()->AddTile(a.get());
  GetBoard()->AddTile(b.get());
  if (view_ != nullptr) {
    view_->ShowTileEffect(a.get(), 3.0f, 0);
    view_->ShowTileEffect(b.get(), 3.0f, 0);
  }
  Select(a.get());
  Select(b.get());
  AnalyseBoard();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
  info_->removedTiles -= 2;
  if (view_ != nullptr) view_->ShowTileCursor(nullptr, 1);
}

void Game::UpdateHover() {
  if (view_ == nullptr) return;
  int32_t x = 0, y = 0;
  GetGameEnvironment()->GetMousePosition(x, y);
  Tile* tile = view_->HitTest(x, y);
  Layout* board = GetBoard();
  if (tile != nullptr && board->IsTileFree(tile)) {
    view_->ShowTileCursor(tile, 1);
  } else if (tile != nullptr && board->IsNotFullyCovered(tile)) {
    view_->ShowTileCursor(tile, 0);
  } else {
    view_->ShowTileCursor(nullptr, 1);
  }
}

void Game::Start() {
  // From the board's build on, closing the window saves the game.
  RegisterSaveTarget(true);
  AnalyseBoard();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
}

void Game::ExitToMenu(int32_t highScoreFlag) {
  RegisterSaveTarget(false);
  GetGameEnvironment()->ExitToMenu(highScoreFlag);
}

void Game::Deactivate() {
  GetGameEnvironment()->SetMusicVolume(0);
  if (GetState() == GAMESTATE_PLAY) PostGameEvent(GAMEEVENT_PAUSE_REQUEST, this);
}

void Game::Activate() {
  GameEnvironment* env = GetGameEnvironment();
  env->SetMusicVolume(env->GetStoredMusicVolume());
}

void Game::OnChar(int32_t character) {
  int32_t state = GetState();
  if (state == GAMESTATE_PAUZE) {
    PostMachineEvent(GAMEMACHINE_PAUZE);
    return;
  }
  if (state != GAMESTATE_PLAY) return;
  std::string typed(1, static_cast<char>(character));
  GameEnvironment* env = GetGameEnvironment();
  if (StringEquals(typed, env->GetString("KEY_PAUZE"), 0)) {
    PostGameEvent(GAMEEVENT_PAUSE_REQUEST, this);
  } else if (StringEquals(typed, env->GetString("KEY_QUIT"), 0)) {
    PostGameEvent(GAMEEVENT_QUIT_REQUEST, this);
  } else if (HandlesRestartKey() && StringEquals(typed, env->GetString("KEY_RESTART"), 0)) {
    PostGameEvent(GAMEEVENT_RESTART_REQUEST, this);
  }
}

void Game::OnMouseMove(int32_t, int32_t) {
  if (GetState() == GAMESTATE_PLAY) UpdateHover();
}

void Game::OnLeftButtonDown(int32_t, int32_t) {
  if (GetState() != GAMESTATE_PLAY || view_ == nullptr) return;
  int32_t x = 0, y = 0;
  GetGameEnvironment()->GetMousePosition(x, y);
  OnTileClicked(view_->HitTest(x, y));
  UpdateHover();
}

void Game::OnLeftButtonUp(int32_t, int32_t) {
  if (GetState() == GAMESTATE_PAUZE) PostMachineEvent(GAMEMACHINE_PAUZE);
}

void Game::OnRightButtonUp(int32_t, int32_t) {
  if (GetState() == GAMESTATE_PLAY) DeselectAll();
}

void Game::PlaceBatch(int32_t dust) {
  int32_t placed = 0;
  while (buildList_.Size() != 0) {
    Tile* tile = buildList_.LastElement();
    GetBoard()->AddTile(tile);
    buildList_.RemoveLast();  // the board holds the tile now
    if (view_ != nullptr) view_->ShowTileEffect(tile, 6.0f, dust);
    ++placed;
    if (!(placed < 7 && static_cast<uint32_t>(placed) < buildList_.Size())) break;
  }
}

void Game::BuildStep(int32_t dust) {
  accumulator_ += timeStep_;
  if (getReadyPending_ != 0 && accumulator_ > 0.4f) {
    Play("SOUND_GET_READY");
    getReadyPending_ = 0;
  }
  if (accumulator_ > 0.55f) {
    if (buildList_.Size() != 0) {
      accumulator_ -= 0.05f;
      PlaceBatch(dust);
    } else if (accumulator_ > 1.5f) {
      PostMachineEvent(GAMEMACHINE_DONE);
    }
  }
}

void Game::ShuffleOutStep() {
  accumulator_ += timeStep_;
  if (!(accumulator_ > 0.05f)) return;
  accumulator_ -= 0.05f;
  Layout* board = GetBoard();
  if (board->GetTileCount() == 0) {
    PostMachineEvent(GAMEMACHINE_DONE);
    return;
  }
  for (int32_t taken = 0; taken < 7 && board->GetTileCount() > 0; ++taken) {
    CountedDynamicArray<Tile*> free;
    board->CollectFreeTiles(free);
    if (free.Size() == 0) break;
    Tile* pick = nullptr;
    if (previousPickX_ == -1 && previousPickY_ == -1) {
      pick = free.ElementAt(static_cast<uint32_t>(GetGlobalRandom()->NextInt(free.Size())));
    } else {
      double best = 0.0;
      for (uint32_t i = free.Size(); i-- > 0;) {
        Tile* t = free.ElementAt(i);
        double dx = t->GetX() - previousPickX_;
        double dy = t->GetY() - previousPickY_;
        double d = std::sqrt(dx * dx + dy * dy);
        if (pick == nullptr || d < best) {
          best = d;
          pick = t;
        }
      }
    }
    previousPickX_ = pick->GetX();
    previousPickY_ = pick->GetY();
    previousPickLayer_ = pick->GetLayer();
    RemoveTileWithAnimation(pick, 0, 1);
  }
}

void Game::ShuffleInStep() {
  accumulator_ += timeStep_;
  if (!(accumulator_ > 0.55f)) return;
  accumulator_ -= 0.05f;
  if (buildList_.Size() != 0) {
    PlaceBatch(1);
    return;
  }
  AnalyseBoard();
  if (view_ != nullptr) view_->ShowBoardStatus(*info_);
  PostMachineEvent(GAMEMACHINE_DONE);
  if (view_ != nullptr) view_->SetControlsEnabled(1);
}

bool Game::WriteGame(bool report) {
  std::string error;
  const bool ok = WriteRecord(&error);
  if (!ok && report) ReportWriteFailure("ERROR: Could not save the game! " + error);
  return ok;
}

void Game::DiscardSaveGame() {
  const std::string fileName = GetSaveGameFileName(info_->player, info_->mode);
  // A finished game's save goes once its result is written, not before.
  GameSettings* settings = GetGameSettings();
  if (settings != nullptr && settings->IsFinishedSave(fileName)) return;
  try {
    DeleteSaveGame(fileName, info_->player);
  } catch (const GameTextException& e) {
    GetLogger()->Log(e.GetMessage());
  }
}

void Game::RemoveFinishedSaveGame() {
  GameSettings* settings = GetGameSettings();
  if (settings == nullptr) {
    DiscardSaveGame();
    return;
  }
  settings->RemoveSaveOnceWritten(GetSaveGameFileName(info_->player, info_->mode), info_->player);
}

void Game::NoteFinishedSaveGame() {
  if (GameSettings* settings = GetGameSettings())
    settings->NoteFinishedSave(GetSaveGameFileName(info_->player, info_->mode), info_->player);
}

void Game::LeaveGame(bool save) {
  if (!save) {
    DiscardSaveGame();
  } else if (!WriteGame(false)) {
    PostGameEvent(GAMEEVENT_SAVE_FAILED, this);
    return;
  }
  PostMachineEvent(GAMEMACHINE_EXIT);
}

bool Game::WriteRecord(std::string* error) {
  // Before the build starts the clock has not been set from the record.
  if (GetState() != GAMESTATE_IDLE) StorePlayedSeconds();
  // The logical board: during the shuffle-out only the re-dealt tiles of the
  // build list count; during the build and the shuffle-in the board and the
  // tiles still waiting.
  Layout* board = GetBoard();
  bool animating = buildList_.Size() != 0 || GetState() == GAMESTATE_SHUFFLEOUT;
  bool ok = false;
  if (!animating || board == nullptr) {
    ok = WriteSaveGame(*info_, error);
  } else {
    CountedRef<Layout> real(board);
    CountedRef<Layout> logical(new Layout());
    logical->Resize(board->GetWidth(), board->GetHeight(), board->GetDepth());
    logical->SetName(board->GetName());
    logical->SetTitle(board->GetTitle());
    if (GetState() != GAMESTATE_SHUFFLEOUT) {
      TileIterator it(*board);
      while (it.HasNext()) {
        Tile* copy = new Tile(*it.Next());
        if (!logical->AddTile(copy)) delete copy;
      }
    }
    for (Tile* t : buildList_) {
      Tile* copy = new Tile(*t);
      if (!logical->AddTile(copy)) delete copy;
    }
    info_->SetBoard(logical.get());
    ok = WriteSaveGame(*info_, error);
    info_->SetBoard(real.get());
  }
  return ok;
}
