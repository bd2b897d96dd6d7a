// Steps and checks the end-to-end tests share.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/app/Application.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/SimpleLabel.h"
#include "game/board/Layout.h"
#include "game/persist/GameSettings.h"
#include "game/play/Game.h"
#include "game/scenes/GameLoadingScene.h"
#include "game/scenes/PlayScene.h"

namespace e2e {

// The run folder's player folder as a tmpfs of 1 MiB for the scope's life
// (root only: Mounted() is false where none can be mounted), with the
// steps that fill it up and give the room back.
class SmallPlayerFolder {
 public:
  explicit SmallPlayerFolder(const RunFolder& folder) : path_(folder.PlayerFolder()) {
    std::filesystem::create_directories(path_);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallPlayerFolder() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallPlayerFolder(const SmallPlayerFolder&) = delete;
  SmallPlayerFolder& operator=(const SmallPlayerFolder&) = delete;

  bool Mounted() const { return mounted_; }
  // Appends to a filler file until the folder is full (again after a failed
  // write, which can give back a page).
  Step Fill() const {
    return Do([filler = Filler()](Player&) {
      std::ofstream out(filler, std::ios::binary | std::ios::app);
      const std::string block(4096, 'x');
      for (int i = 0; i < 1024 && out; ++i) out.write(block.data(), block.size());
    });
  }
  Step MakeRoom() const {
    return Do([filler = Filler()](Player&) { std::remove(filler.c_str()); });
  }

 private:
  std::string Filler() const { return path_ + "/filler"; }
  std::string path_;
  bool mounted_ = false;
};

// A settings file with one current player, written into the run folder.
inline void WritePlayer(const RunFolder& folder, const std::string& name) {
  GameSettings* settings = CreateGameSettings(folder.File("tilvaran.cfg"));
  settings->AddProfile(new UserProfile(name, 3, 5, 0));
  settings->SelectProfile(name);
  ASSERT_TRUE(settings->WriteSettings());
  DeleteGameSettings();
}

inline std::string LabelText(Player& p, const std::string& name) {
  SimpleLabel* label = dynamic_cast<SimpleLabel*>(p.Find(name));
  return label != nullptr ? label->GetText() : "<missing " + name + ">";
}

inline GameLoadingScene* LoadingScene(Player& p) {
  return dynamic_cast<GameLoadingScene*>(p.App()->FindScene("SCENE_LOAD"));
}

// Loading to the end, then the click that opens the menu.
inline std::vector<Step> LoadToMenu() {
  return {
      WaitForScene("SCENE_LOAD", 10),
      WaitUntil("loading done",
                [](Player& p) { return LoadingScene(p) && LoadingScene(p)->IsLoadingDone(); }),
      ClickAt(320, 240),
      WaitForScene("SCENE_MENU", 10),
      // The fade-in.
      WaitFrames(40),
  };
}

inline std::string Report(const RunFolder& folder) { return folder.Read("report.txt"); }


// Stands in for the start dialog: hands the play scene a setup.
inline Step StartGame(int32_t mode, const std::string& layout, int32_t continueSaved = 0) {
  return Do([=](Player& p) {
    GameSetup setup;
    setup.mode = mode;
    setup.difficulty = 0;
    setup.layoutName = layout;
    setup.tileSetKey = "TILESET_CLASSIC";
    setup.tileSetLabel = "Classic tiles";
    setup.continueSaved = continueSaved;
    PlayScene* play = dynamic_cast<PlayScene*>(p.App()->FindScene("SCENE_PLAY"));
    if (play == nullptr || play->PlayGame(setup) != 1) p.Fail("PlayGame");
  });
}

// From the menu: a new game of the mode on the layout, dealt and in play.
inline Step StartPlaying(int32_t mode, const std::string& layout) {
  return InOrder({StartGame(mode, layout), WaitForScene("SCENE_PLAY", 5), WaitForGameState(GAMESTATE_PLAY)});
}

// From the menu: the player's saved game of the mode, dealt and in play.
inline Step ContinuePlaying(int32_t mode, const std::string& layout) {
  return InOrder({StartGame(mode, layout, 1), WaitForScene("SCENE_PLAY", 5), WaitForGameState(GAMESTATE_PLAY)});
}

inline std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}


// Waits until cond holds, clicking the "BUTTON_OK" of whatever message
// dialog the game shows meanwhile (level cleared, game over, finished).
inline Step ConfirmDialogsUntil(const std::string& what, std::function<bool(Player&)> cond,
                                uint32_t maxFrames = 30000) {
  struct State {
    uint32_t frames = 0;
    uint32_t cooldown = 0;
    std::shared_ptr<Step> click;
  };
  auto s = std::make_shared<State>();
  return [=](Player& p) {
    if (s->click) {
      if ((*s->click)(p)) s->click.reset();
      return false;
    }
    if (cond(p)) return true;
    if (++s->frames > maxFrames) {
      p.Fail("timed out waiting for " + what + " (scene " + p.SceneName() + ")");
      return true;
    }
    if (s->cooldown > 0) {
      --s->cooldown;
      return false;
    }
    Button* ok = dynamic_cast<Button*>(p.Find("BUTTON_OK"));
    if (ok != nullptr && ok->IsButtonEnabled()) {
      s->click = std::make_shared<Step>(ClickOn("BUTTON_OK"));
      s->cooldown = 30;
    }
    return false;
  };
}

inline bool InPlay(Player& p) {
  return p.RunningGame() != nullptr && p.RunningGame()->GetState() == GAMESTATE_PLAY;
}

inline int32_t TilesLeft(Player& p) {
  return p.RunningGame() != nullptr ? p.RunningGame()->GetBoard()->GetTileCount() : -1;
}


}  // namespace e2e
