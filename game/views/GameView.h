// GameView: the base of the two play screens. It holds the board view of the
// running game and five layers for tile effects and labels, turns the
// player's button clicks into game events, opens and answers the in-game
// dialogs, and runs its own small machine that fades the tile faces out while
// a dialog is open and back in afterwards. It never changes the board: the
// games decide and call it through GameViewInterface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EventSource.h"
#include "engine/gui/Component.h"
#include "engine/gui/Oscillator.h"
#include "game/play/GameViewInterface.h"
#include "game/play/StateMachine.h"

class BoardView;
class Button;
class BoxLabel;
class GameInfo;
class InputContainer;
class StartMenu;
class Timer;
class TooltipManager;

// Component IDs of the game buttons and labels.
enum GameButtonId : int32_t {
  GAMEBUTTON_MENU = 1,
  GAMEBUTTON_HINT = 2,
  GAMEBUTTON_UNDO = 3,
  GAMEBUTTON_SHUFFLE = 4,
  GAMELABEL_COUNTER = 5,
  GAMELABEL_SCORE = 6,
  GAMELABEL_LEVEL = 7,
  GAMEBUTTON_EXIT = 8,
  GAMEBUTTON_SETTINGS = 9,
  GAMEBUTTON_HELP = 10,
  GAMEBUTTON_NEWGAME = 11,
  GAMEBUTTON_PAUSE = 12,
  GAMEBUTTON_HIGHSCORES = 13,
  GAMEBUTTON_RESTART = 14,
  GAMEIMAGE_MENU = 15,
};

// The view machine.
enum ViewState : int32_t { VIEWSTATE_IDLE = 0, VIEWSTATE_PLAY = 1, VIEWSTATE_SHOWLEVEL = 2, VIEWSTATE_HIDELEVEL = 3 };
enum ViewEvent : int32_t { VIEWEVENT_DONE = 0, VIEWEVENT_SHOWLEVEL = 1, VIEWEVENT_HIDELEVEL = 2, VIEWEVENT_IDLE = 3 };

class GameView : public Component, public GameViewInterface, public GameEventListener {
 public:
  // The screen of one mode (0 Classic, 1 Arcade) showing the game's timer;
  // holds a reference on the timer.
  GameView(int32_t mode, Timer& timer);
  ~GameView() override;

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // It draws its board and nothing else itself.
  bool GetAppearance(Appearance& out) const override;
  Component* GetDrawnComponent(uint32_t index) const override;

  virtual void BuildGui(const GameInfo& info);
  virtual BoardView* GetBoardView() const { return boardView_; }
  virtual void SetBoardView(BoardView* view);
  void ShowTileCursor(Tile* tile, int32_t valid) override;
  void AddHintTile(Tile* tile) override;
  void RemoveHintTile(Tile* tile) override;
  void ShowTileRemoval(Tile* tile, int32_t flash, int32_t dust) override;
  void ShowTileEffect(Tile* tile, float speed, int32_t dust) override;
  void ShowBoardStatus(const GameInfo& info) override;
  virtual void ShowStartMenu(int32_t show);
  virtual void SetControlsVisible(int32_t on);
  virtual int32_t AreControlsEnabled() const { return controlsEnabled_; }
  void SetControlsEnabled(int32_t enabled) override { controlsEnabled_ = enabled; }
  virtual void ShowNoCombinationsLabel(const std::string& text);
  virtual void HideNoCombinationsLabel();
  void ShowStartLabel(const std::string& text) override;
  void HideStartLabel() override;
  virtual void SpawnDust(int32_t x, int32_t y);
  // A picture of the tile fading out at `speed` over the board, with dust
  // when asked; (x, y) is where the tile stands on the screen.
  void FadeTileOut(Tile* tile, float speed, int32_t dust, int32_t& x, int32_t& y);
  virtual StateMachine<GameView>* GetStateMachine() const { return machine_; }
  virtual void BuildStateMachine();
  virtual void OnIdle() {}
  virtual void OnPlay() {}
  virtual void OnShowLevel();
  virtual void OnHideLevel();
  virtual void BeginShowLevel(int32_t from, int32_t to, int32_t event);
  virtual void EndShowLevel(int32_t from, int32_t to, int32_t event);
  virtual void BeginHideLevel(int32_t from, int32_t to, int32_t event);
  virtual void EndHideLevel(int32_t from, int32_t to, int32_t event);

  int32_t HandleComponentEvent(ComponentEvent* event) override;
  int32_t HandleGameEvent(const GameEvent* event) override;

  // GameViewInterface.
  Component* GetViewComponent() override { return this; }
  Tile* HitTest(int32_t x, int32_t y) override;
  void RelayoutBoard() override;
  void SetBoardChanged() override;
  bool SetButtonEnabled(const std::string& name, int32_t enabled) override;

  int32_t GetMode() const { return mode_; }
  Component* GetCursorLayer() const { return cursorLayer_; }
  Component* GetHintLayer() const { return hintLayer_; }
  Component* GetEffectLayer() const { return effectLayer_; }
  Component* GetParticleLayer() const { return particleLayer_; }
  Component* GetLabelLayer() const { return labelLayer_; }
  InputContainer* GetButtonBar() const { return buttonBar_; }
  // The mode's status display (counters, clock or time bar).
  Component* GetStatusLayer() const { return statusLayer_; }
  StartMenu* GetStartMenu() const { return startMenu_; }
  BoxLabel* GetNoCombinationsLabel() const { return noCombinationsLabel_; }
  int32_t IsNoCombinationsShown() const { return noCombinationsShown_; }
  float GetFaceFade() const { return faceFade_; }
  TooltipManager* GetButtonTooltips() const { return buttonTooltips_; }
  TooltipManager* GetClockTooltips() const { return clockTooltips_; }
  const Oscillator& GetPulse() const { return pulse_; }

  // Whether the current profile wants effects (on without a profile).
  static bool EffectsOn();

 protected:
  void RestoreSelf() override;
  // A button of the bar after the menu button: its image, component ID,
  // tooltip and the name it is found by (none when null).
  struct BarButton {
    const char* image;
    int32_t id;
    const char* tooltipKey;
    const char* name;
  };

  Timer* GetTimer() const { return timer_; }
  // A new empty status layer in place of the previous one; the builder fills
  // it and adds it.
  Component* NewStatusLayer();
  // The screen's controls: the bar with the menu button and then the given
  // buttons in one row, and the game menu the menu button opens (settings,
  // high scores, help, new game, restart where offered, pause, exit), its
  // header at (-10, headerY) and its entries from
  // (INT_STARTMENU_BUTTONS_OFFSET_X, _Y + entriesY) down.
  void BuildControls(const std::vector<BarButton>& bar, bool offerRestart, int32_t headerY,
                     int32_t entriesY);

 private:
  // A game button from its image (frame from the two Integer properties),
  // with ID, tooltip (a region of the button tooltip manager) and, unless
  // silent, the click sound.
  Button* MakeGameButton(const std::string& image, const std::string& widthKey,
                         const std::string& heightKey, int32_t id, const std::string& tooltipKey,
                         bool clickSound);
  // The bar with the menu button and the further buttons in one row.
  InputContainer* BuildButtonBar(Button* menuButton, const std::vector<Button*>& others);
  // The start menu: background, header at (headerX, headerY), then the
  // buttons from (INT_STARTMENU_BUTTONS_OFFSET_X, _Y + extraY) down.
  StartMenu* BuildStartMenu(Button* menuButton, int32_t headerX, int32_t headerY, int32_t extraY,
                            const std::vector<Button*>& buttons);
  // Unregisters the input of the bar and the menu.
  void UnregisterControls();
  // Shows a dialog over the view: names it, attaches it as the view's child
  // with the view listening for its close (a container keeps its screen
  // position, not one relative to the view) and, with postOpened, tells the
  // game a dialog opened. A missing dialog counts as closed at once without
  // an answer.
  void OpenDialog(Component* dialog, const std::string& name, bool postOpened);
  void OnDialogClosed(Component* dialog, const std::string& name, const std::string& answer);
  void FadeMusic(float target, float seconds);
  void StopMusicNow();

  Timer* timer_;
  BoardView* boardView_ = nullptr;
  Component* statusLayer_ = nullptr;
  Component* cursorLayer_ = nullptr;
  Component* hintLayer_ = nullptr;
  Component* effectLayer_ = nullptr;
  Component* particleLayer_ = nullptr;
  Component* labelLayer_ = nullptr;
  Oscillator pulse_;
  InputContainer* buttonBar_ = nullptr;
  BoxLabel* noCombinationsLabel_ = nullptr;
  int32_t noCombinationsShown_ = 0;
  StartMenu* startMenu_ = nullptr;
  float faceFade_ = 0.0f;
  StateMachine<GameView>* machine_ = nullptr;
  int32_t controlsEnabled_ = 1;
  float layoutFadeMultiplier_ = 0.0f;
  float guiSpeed_ = 0.0f;
  int32_t mode_ = 0;
  TooltipManager* buttonTooltips_ = nullptr;
  TooltipManager* clockTooltips_ = nullptr;
  // The game menu's entries: their tooltips stand beside the menu
  // (BuildStartMenu moves them here from the button tooltips).
  TooltipManager* menuTooltips_ = nullptr;
  float frameSeconds_ = 0.0f;
};
