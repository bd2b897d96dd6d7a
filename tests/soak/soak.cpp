// The soak run of the games (tools/soak.sh): the bot plays game after game
// of both modes on every layout of the game, headless, with random hints,
// shuffles, undos, restarts, pauses and dialogs, and saves at random moments
// in every state a player can save from (the window closed while the game
// is the save target, the board's build, shuffles, dialogs, pauses and the
// Arcade level-cleared message included; the exit question answered "yes,
// save"). After every save the file is read back as the profile continuing
// it and compared with the running game; the game then goes on from the
// file and must reach its end. At random moments the game is also killed
// (dropped without a save): the file on disk must be the last save, byte
// for byte, and the game goes on from it. A game that ends leaves no save.
// Prints the games played, the saves made, the kills and the faults found;
// exits 1 when there was a fault.
//
//   tilvaran_soak [--seconds N] [--games N] [--seed N]
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/FileExists.h"
#include "game/board/CountedRef.h"
#include "game/persist/GameSettings.h"
#include "game/play/ArcadeGame.h"
#include "game/play/ClassicGame.h"
#include "tests/game/play/Bot.h"
#include "tests/game/play/GameLayouts.h"
#include "tests/game/play/PlayFixtures.h"

namespace {

const char kPlayer[] = "Soak";

struct Totals {
  int games = 0, classic = 0, arcade = 0, saves = 0, kills = 0, levels = 0, faults = 0;
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<int32_t> Keys(const DynamicArray<Tile*>& tiles) {
  std::vector<int32_t> keys;
  for (const Tile* t : tiles) keys.push_back(t->GetKey() * 64 + t->GetFace());
  return keys;
}

// The board a save holds: during the shuffle-out the re-dealt tiles waiting
// in the build list, during the build and the shuffle-in the board and the
// tiles still waiting, else the board.
std::vector<int32_t> LogicalBoard(const Game& game) {
  const Layout* board = game.GetBoard();
  CountedRef<Layout> logical(new Layout());
  logical->Resize(board->GetWidth(), board->GetHeight(), board->GetDepth());
  if (game.GetState() != GAMESTATE_SHUFFLEOUT) {
    TileIterator it(*board);
    while (it.HasNext()) {
      Tile* copy = new Tile(*it.Next());
      if (!logical->AddTile(copy)) delete copy;
    }
  }
  for (Tile* t : game.GetBuildList()) {
    Tile* copy = new Tile(*t);
    if (!logical->AddTile(copy)) delete copy;
  }
  return BoardContents(*logical);
}

class Soak {
 public:
  Soak(CountedDynamicArray<Layout*>& layouts, Totals& totals) : layouts_(layouts), totals_(totals) {
    for (Layout* layout : layouts_) env_.AddLayout(layout);
    previous_ = SetGameEnvironment(&env_);
  }
  ~Soak() {
    End();
    SetGameEnvironment(previous_);
  }

  // One game of the mode on the layout, to its end.
  void Play(int32_t mode, const Layout& source, int64_t seed) {
    mode_ = mode;
    what_ = std::string(mode == 0 ? "Classic" : "Arcade") + " on " + source.GetName() + ", seed " +
            std::to_string(seed);
    random_.SetSeed(seed);
    GetGlobalRandom()->SetSeed(seed);
    GameInfo* info = Deal(source, seed);
    total_ = info->GetBoard()->GetTileCount();
    // A new game replaces an older save of its mode.
    DeleteSaveGame(GetSaveGameFileName(kPlayer, mode_), kPlayer);
    lastSave_.clear();
    Begin(info);
    int32_t lastLevel = 0;
    for (int step = 0; game_ != nullptr; ++step) {
      if (step > 400000) {
        Fault("the game did not reach its end");
        break;
      }
      if (mode_ == 1 && static_cast<ArcadeGame*>(game_)->GetInfo()->levelIndex != lastLevel) {
        lastLevel = static_cast<ArcadeGame*>(game_)->GetInfo()->levelIndex;
        ++totals_.levels;
      }
      env_.sounds.clear();
      view_.pointPopups.clear();
      view_.comboPopups.clear();
      if (!Step()) break;
    }
    if (game_ != nullptr && game_->GetState() == GAMESTATE_EXIT &&
        FileExists(GetSaveGameFileName(kPlayer, mode_))) {
      Fault("the ended game left its save game");
    }
    End();
    ++totals_.games;
    ++(mode == 0 ? totals_.classic : totals_.arcade);
  }

 private:
  GameInfo* Deal(const Layout& source, int64_t seed) {
    GameInfo* info;
    SetupParameters parameters;
    if (mode_ == 0) {
      info = new ClassicGameInfo();
      parameters = SetupParameters{0.0f, 3.0f, 0.0f, 2.5f, 1};
    } else {
      auto* arcade = new ArcadeGameInfo();
      arcade->pointsPerTile = 10;
      arcade->randomLayout = random_.NextInt(2);
      arcade->SetLevels({120, 90, 60}, {400, 300, 200});
      info = arcade;
      parameters = SetupParameters{2.0f, 20.0f, 3.0f, 20.0f, 0};
    }
    info->player = kPlayer;
    info->layoutName = source.GetName();
    info->tileSetKey = "TILESET_FANCY";
    info->tileSetLabel = "Fancy";
    info->setup = parameters;
    CountedRef<Layout> board(new Layout(source));
    Random random(seed);
    DealLayout(board.get(), &parameters, random);
    info->SetBoard(board.get());
    if (mode_ == 0) static_cast<ClassicGameInfo*>(info)->CaptureInitialTiles();
    return info;
  }

  void Begin(GameInfo* info) {
    if (mode_ == 0) {
      game_ = new ClassicGame(static_cast<ClassicGameInfo*>(info));
    } else {
      game_ = new ArcadeGame(static_cast<ArcadeGameInfo*>(info));
    }
    game_->AddRef();
    game_->SetView(&view_);
    view_.game = game_;
    game_->Start();
  }

  void End() {
    if (game_ == nullptr) return;
    view_.game = nullptr;
    game_->Release();
    game_ = nullptr;
  }

  void Fault(const std::string& why) {
    ++totals_.faults;
    std::printf("FAULT (%s, state %d): %s\n", what_.c_str(), game_ != nullptr ? game_->GetState() : -1,
                why.c_str());
    std::fflush(stdout);
  }

  // One step of the player; false when the game is over.
  bool Step() {
    const int32_t state = game_->GetState();
    if (state == GAMESTATE_EXIT) return false;
    if (random_.NextInt(150) == 0 && SaveAtRandom()) return game_ != nullptr;
    if (random_.NextInt(400) == 0 && state != GAMESTATE_FINISHED && state != GAMESTATE_GAMEOVER) {
      Kill();
      return game_ != nullptr;
    }
    switch (state) {
      case GAMESTATE_PLAY:
        PlayStep();
        break;
      case GAMESTATE_SHOWPAUZE:
      case GAMESTATE_HIDEPAUZE:
      case GAMESTATE_SHOWDIALOG:
      case GAMESTATE_HIDEDIALOG:
        PostGameEvent(GAMEEVENT_VIEW_DONE, &view_);  // the view's animation is done
        break;
      case GAMESTATE_PAUZE:
        if (random_.NextInt(5) == 0) game_->OnChar('x');  // any key ends the pause
        BotFrame(*game_, 100);
        break;
      case GAMESTATE_DIALOG:
        if (random_.NextInt(3) == 0) PostGameEvent(GAMEEVENT_DIALOG_CLOSED, &view_);
        BotFrame(*game_, 100);
        break;
      case GAMESTATE_NEXTLEVEL:
        if (random_.NextInt(10) == 0) PostGameEvent(GAMEEVENT_VIEW_DONE, &view_);
        BotFrame(*game_);
        break;
      case GAMESTATE_FINISHED:
      case GAMESTATE_GAMEOVER:
        PostGameEvent(GAMEEVENT_EXIT_GAME, &view_, 0);
        break;
      default:
        BotFrame(*game_);  // the build and the shuffle animations
        break;
    }
    return true;
  }

  void PlayStep() {
    CheckBoard();
    const int r = random_.NextInt(200);
    if (r < 2) {
      game_->GetMachine()->PostEvent(GAMEMACHINE_PAUZE);  // as the view does on the pause key
    } else if (r < 4) {
      PostGameEvent(GAMEEVENT_DIALOG_OPENED, &view_);
    } else if (r < 8) {
      PostGameEvent(GAMEEVENT_SHUFFLE_REQUEST, &view_);
    } else if (r < 12) {
      PostGameEvent(GAMEEVENT_HINT_REQUEST, &view_);
    } else if (r < 18 && mode_ == 0) {
      PostGameEvent(GAMEEVENT_UNDO_REQUEST, &view_);
    } else if (r == 18 && mode_ == 0) {
      PostGameEvent(GAMEEVENT_RESTART_GAME, &view_);
    } else {
      platform::AdvanceFixedClock(static_cast<uint32_t>(mode_ == 0 ? 200 + random_.NextInt(3000)
                                                                   : 500 + random_.NextInt(1000)));
      if (!BotMove(*game_, &view_, random_, mode_ == 0) && mode_ == 0) {
        Fault("the bot cannot move on a Classic board");
        PostGameEvent(GAMEEVENT_EXIT_GAME, &view_, 0);
        return;
      }
    }
    if (game_->GetState() != GAMESTATE_EXIT) BotFrame(*game_);
  }

  // The invariants of a board in play: tiles on the board and those removed
  // add up (Classic), every match class is there an even number of times.
  void CheckBoard() {
    const GameInfo* info = game_->GetGameInfo();
    const Layout* board = game_->GetBoard();
    if (mode_ == 0 && board->GetTileCount() + info->removedTiles != total_) {
      Fault("tiles on the board and removed do not add up");
    }
    if (info->removedTiles % 2 != 0) Fault("an odd removed count");
    for (const auto& entry : ClassCensus(*board)) {
      if (entry.second % 2 != 0) Fault("an odd match class " + std::to_string(entry.first));
    }
  }

  // Saves where the player can: closing the window while the game is the
  // save target, or "yes, save" in the exit question (a dialog of play).
  // Returns whether a save was made.
  bool SaveAtRandom() {
    const int32_t state = game_->GetState();
    const bool closing = GetGameEnvironment()->GetSaveTarget() == game_;
    const bool question = state == GAMESTATE_DIALOG;
    if (!closing && !question) return false;
    if (question && (!closing || random_.NextInt(2) == 0)) {
      PostGameEvent(GAMEEVENT_EXIT_GAME, &view_, 1);
    } else {
      static_cast<SaveTarget*>(game_)->SaveGame();
    }
    ++totals_.saves;
    lastSave_ = FileBytes(GetSaveGameFileName(kPlayer, mode_));
    Continue();
    return true;
  }

  // The process ends without a save (kill -9): what is on disk is the last
  // save, and the game goes on from it. Before the game's first save there
  // is nothing to go on from: the game plays on, and no file may be there.
  void Kill() {
    const std::string file = GetSaveGameFileName(kPlayer, mode_);
    if (FileBytes(file) != lastSave_) {
      Fault("after a kill the save game is not the last save");
      End();
      return;
    }
    if (lastSave_.empty()) return;
    ++totals_.kills;
    End();
    std::string error;
    GameInfo* saved = ReadSaveGame(file, mode_, nullptr, &error, kPlayer);
    if (saved == nullptr) {
      Fault("after a kill the save game is not read back: " + error);
      return;
    }
    Begin(saved);
  }

  // Reads the file back as the profile, compares it with the game that wrote
  // it and goes on with a game made from it.
  void Continue() {
    const GameInfo& running = *game_->GetGameInfo();
    const std::string file = GetSaveGameFileName(kPlayer, mode_);
    std::string error;
    std::unique_ptr<GameInfo> saved(ReadSaveGame(file, mode_, nullptr, &error, kPlayer));
    if (saved == nullptr) {
      Fault("the save game is not read back: " + error);
      End();
      return;
    }
    std::ostringstream diff;
    auto same = [&](const char* field, int64_t a, int64_t b) {
      if (a != b) diff << " " << field << " " << b << " (game " << a << ")";
    };
    // Between two Arcade levels the file holds the next level, dealt whole,
    // with the score earned so far.
    const bool between = game_->GetState() == GAMESTATE_NEXTLEVEL;
    same("removed", running.removedTiles, saved->removedTiles);
    same("moves", running.moves, saved->moves);
    same("shuffles", running.shuffles, saved->shuffles);
    same("played", between ? 0 : running.playedSeconds, saved->playedSeconds);
    same("difficulty", running.difficulty, saved->difficulty);
    const bool newLayout = between && static_cast<const ArcadeGameInfo&>(running).randomLayout != 0;
    if (saved->layoutName != running.layoutName && !newLayout) {
      diff << " layout " << saved->layoutName;
    }
    if (Keys(saved->undoList) != Keys(running.undoList)) diff << " undo list";
    const std::vector<int32_t> board =
        between ? BoardContents(*saved->GetBoard()) : LogicalBoard(*game_);
    if (BoardContents(*saved->GetBoard()) != board) diff << " board";
    if (between && saved->GetBoard()->GetTileCount() == 0) diff << " no next level";
    if (mode_ == 0) {
      auto& a = static_cast<const ClassicGameInfo&>(running);
      auto& b = static_cast<const ClassicGameInfo&>(*saved);
      if (Keys(a.initialTiles) != Keys(b.initialTiles)) diff << " initial tiles";
    } else {
      auto& a = static_cast<const ArcadeGameInfo&>(running);
      auto& b = static_cast<const ArcadeGameInfo&>(*saved);
      same("score", a.score, b.score);
      same("level", a.levelIndex + (between ? 1 : 0), b.levelIndex);
      same("random layout", a.randomLayout, b.randomLayout);
      same("levels", a.levels.Size(), b.levels.Size());
    }
    if (!diff.str().empty()) Fault("the save game differs from the game:" + diff.str());
    // The continued game's file stays until it saves again or ends.
    End();
    Begin(saved.release());
    if (!BotRunUntil(*game_, GAMESTATE_PLAY, 20000) &&
        game_->GetState() != GAMESTATE_NEXTLEVEL && game_->GetState() != GAMESTATE_FINISHED) {
      Fault("the continued game does not come to play");
      return;
    }
    if (game_->GetState() == GAMESTATE_PLAY && BoardContents(*game_->GetBoard()) != board) {
      Fault("the continued game has another board");
    }
  }

  CountedDynamicArray<Layout*>& layouts_;
  Totals& totals_;
  RecordingEnvironment env_;
  GameEnvironment* previous_ = nullptr;
  RecordingView view_;
  Game* game_ = nullptr;
  Random random_{1};
  int32_t mode_ = 0;
  int32_t total_ = 0;
  std::string what_;
  std::string lastSave_;  // the bytes of the game's last save ("" before one)
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  long games = 0;
  int64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) {
      seconds = std::atof(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--games") == 0) {
      games = std::atol(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      seed = std::atoll(argv[i + 1]);
    } else {
      std::fprintf(stderr, "usage: %s [--seconds N] [--games N] [--seed N]\n", argv[0]);
      return 2;
    }
  }
  if (seconds <= 0 && games <= 0) seconds = 60;
  CountedDynamicArray<Layout*> layouts;
  if (!LoadGameLayouts(layouts) || layouts.Size() == 0) {
    std::fprintf(stderr, "soak: the game's layouts could not be loaded\n");
    return 2;
  }
  char folder[] = "/tmp/tilvaran_soak_XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::fprintf(stderr, "soak: no temporary folder\n");
    return 2;
  }
  platform::SetFixedStep(true);
  Totals totals;
  {
    auto soak = std::make_unique<Soak>(layouts, totals);
    CreateGameSettings("tilvaran.cfg");
    GetGameSettings()->AddProfile(new UserProfile(kPlayer, 0, 0, -1));
    GetGameSettings()->SelectProfile(kPlayer);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (long g = 0;; ++g) {
      if (games > 0 && g >= games) break;
      if (seconds > 0 && elapsed() >= seconds) break;
      const Layout& layout = *layouts.ElementAt(static_cast<uint32_t>((g / 2) % layouts.Size()));
      soak->Play(static_cast<int32_t>(g % 2), layout, seed + g);
    }
    std::printf("soak: %d games (%d Classic, %d Arcade, %d Arcade levels reached), %d saves "
                "continued, %d kills, %d faults, %.0f s\n",
                totals.games, totals.classic, totals.arcade, totals.levels, totals.saves,
                totals.kills, totals.faults, elapsed());
    DeleteGameSettings();
  }
  platform::SetFixedStep(false);
  if (std::system(("rm -rf '" + std::string(folder) + "'").c_str()) != 0) {
    std::fprintf(stderr, "soak: %s could not be removed\n", folder);
  }
  return totals.faults == 0 ? 0 : 1;
}
