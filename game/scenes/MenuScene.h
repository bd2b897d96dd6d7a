// MenuScene: the main menu, "SCENE_MENU". Each entry builds the page from
// "SCRIPT_MENU", starts the menu music, greets the current player, shows the
// player's zodiac sign buttons and an icon per saved game, and fades in. Its
// buttons open the start, high-score, help, settings, player and sign
// dialogs and the quit question; their answers start or continue a game,
// make the first player or end the program.
#pragma once

#include <cstdint>
#include <string>

#include "engine/gui/Transition.h"
#include "engine/resources/ResourceManager.h"
#include "game/persist/GameSetup.h"

class ScriptContainer;
class TooltipManager;

class MenuScene : public TransitionScene {
 public:
  explicit MenuScene(Application* owner);
  ~MenuScene() override;

  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Its background; not known while a transition runs.
  bool GetAppearance(Appearance& out) const override;
  void OnEnter() override;
  void OnLeave() override;

  virtual void GoToPlay();
  virtual void SetShowHighScores(int32_t flag) { showHighScores_ = flag; }
  // Shows a dialog over the menu (null is ignored) and disables the menu.
  virtual void ShowDialog(Component* dialog, const std::string& name);

  // Hands the setup to the play scene; 0 when there is none.
  int32_t StartPlay(const GameSetup& setup);
  void SetMenuButtonsEnabled(int32_t flag);
  void UpdateProfileDisplay();
  void RebuildSignButtons();
  int32_t HandleComponentEvent(ComponentEvent* event) override;
  void OnTransitionFinished() override;

  int32_t GetShowHighScores() const { return showHighScores_; }
  ScriptContainer* GetPage() const { return page_; }

 private:
  void EnableMenu();
  // The first player's name entry over the page; false when none can be made.
  bool ShowFirstNameDialog();
  void HandleClick(const std::string& name);
  void HandleDialogClosed(Component* dialog);

  NamedImage background_{"IMAGE_BACKGROUND_SELECT"};
  ScriptContainer* page_ = nullptr;
  TooltipManager* tooltips_ = nullptr;
  int32_t showHighScores_ = 0;
};

// Enables or disables the button of that name below root; a missing one is
// skipped.
void SetButtonEnabledByName(Component* root, const std::string& name, int32_t flag);
