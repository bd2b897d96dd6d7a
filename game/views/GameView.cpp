// GameView: layers, tile effects, labels, button and dialog handling and the
// face-fading view machine.
#include "game/views/GameView.h"

#include <typeinfo>

#include "engine/app/FrameInfo.h"
#include "engine/audio/SoundSystem.h"
#include "engine/base/Random.h"
#include "engine/base/Truncate.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/Fills.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Effect.h"
#include "engine/gui/InputContainer.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/Tile.h"
#include "game/board/TileSet.h"
#include "game/dialogs/Tooltips.h"
#include "game/dialogs/WriteFailureDialog.h"
#include "game/persist/GameSettings.h"
#include "game/play/GameEvents.h"
#include "game/play/Timer.h"
#include "game/views/ClockView.h"
#include "game/views/GameEffects.h"
#include "game/views/GameViewDialogs.h"
#include "game/views/Music.h"
#include "game/views/StartMenu.h"
#include "game/views/ViewSupport.h"
#include "platform/Window.h"

namespace {

template <class T>
void Assign(T*& slot, T* value) {
  if (value != nullptr) value->AddRef();
  T* old = slot;
  slot = value;
  if (old != nullptr) old->Release();
}

Component* NewLayer() {
  auto* layer = new Component();
  layer->AddRef();
  return layer;
}

}  // namespace

bool GameView::EffectsOn() {
  GameSettings* settings = GetGameSettings();
  UserProfile* profile = settings != nullptr ? settings->GetCurrentProfile() : nullptr;
  return profile == nullptr || profile->effects != 0;
}

GameView::GameView(int32_t mode, Timer& timer) : timer_(&timer), pulse_(0.0f, 1.0f, 1.0f), mode_(mode) {
  timer_->AddRef();
  pulse_.SetRange(0.6f, 1.2f);
  hintLayer_ = NewLayer();
  cursorLayer_ = NewLayer();
  effectLayer_ = NewLayer();
  particleLayer_ = NewLayer();
  labelLayer_ = NewLayer();
  AddChild(hintLayer_);
  AddChild(cursorLayer_);
  AddChild(effectLayer_);
  AddChild(particleLayer_);
  AddChild(labelLayer_);
  machine_ = new StateMachine<GameView>(20, this, VIEWSTATE_PLAY, 20);
  machine_->SetName("VIEW");
  PropertyManager& p = GetViewProperties();
  layoutFadeMultiplier_ = static_cast<float>(p.GetDouble("DOUBLE_LAYOUT_FADE_MULTIPLIER"));
  guiSpeed_ = static_cast<float>(p.GetDouble("DOUBLE_GAME_GUI_SPEED"));
  BuildStateMachine();
  GetGameEventManager()->AddListener(this);
  // The bar's tooltips stand above the bar, the game menu's beside the menu.
  Assign(buttonTooltips_, GetGameViewDialogs()->CreateTooltip());
  SetTooltipOffset(buttonTooltips_, "POINT_TOOLTIP_OFFSET_GAME_BAR");
  Assign(menuTooltips_, GetGameViewDialogs()->CreateTooltip());
  SetTooltipOffset(menuTooltips_, "POINT_TOOLTIP_OFFSET_GAME_MENU");
  auto* clockTip = new Tooltip(GetFont("FONT_CLOCK"));
  clockTip->SetBackgroundColor(static_cast<uint32_t>(p.GetInteger("COLOR_TOOLTIP_BG")));
  clockTip->SetBorderColor(static_cast<uint32_t>(p.GetInteger("COLOR_TOOLTIP_BORDER")));
  clockTip->SetFontColor(static_cast<uint32_t>(p.GetInteger("COLOR_TOOLTIP_FONT")));
  clockTip->SetAlpha(static_cast<uint8_t>(p.GetInteger("INT_TOOLTIP_ALPHA")));
  Assign(clockTooltips_, new TooltipManager(clockTip));
}

GameView::~GameView() {
  timer_->Release();
  UnregisterControls();
  Assign<Component>(statusLayer_, nullptr);
  GetGameEventManager()->RemoveListener(this);
  if (buttonTooltips_ != nullptr) buttonTooltips_->RemoveAllRegions();
  if (menuTooltips_ != nullptr) menuTooltips_->RemoveAllRegions();
  if (clockTooltips_ != nullptr) clockTooltips_->RemoveAllRegions();
  UnregisterControls();
  Assign<BoxLabel>(noCombinationsLabel_, nullptr);
  Assign<StartMenu>(startMenu_, nullptr);
  Assign<InputContainer>(buttonBar_, nullptr);
  Assign<BoardView>(boardView_, nullptr);
  Assign<Component>(hintLayer_, nullptr);
  Assign<Component>(cursorLayer_, nullptr);
  Assign<Component>(effectLayer_, nullptr);
  Assign<Component>(particleLayer_, nullptr);
  Assign<Component>(labelLayer_, nullptr);
  Assign<TooltipManager>(buttonTooltips_, nullptr);
  Assign<TooltipManager>(menuTooltips_, nullptr);
  Assign<TooltipManager>(clockTooltips_, nullptr);
  delete machine_;
  machine_ = nullptr;
}

void GameView::UnregisterControls() {
  if (buttonBar_ != nullptr) buttonBar_->UnregisterInput();
  if (startMenu_ != nullptr) startMenu_->UnregisterInput();
}

Component* GameView::NewStatusLayer() {
  auto* layer = new Component();
  Assign(statusLayer_, layer);
  return layer;
}

void GameView::BuildStateMachine() {
  machine_->AddState(VIEWSTATE_IDLE, &GameView::OnIdle, "Idle");
  machine_->AddState(VIEWSTATE_PLAY, &GameView::OnPlay, "Play");
  machine_->AddState(VIEWSTATE_SHOWLEVEL, &GameView::OnShowLevel, "ShowLevel");
  machine_->AddState(VIEWSTATE_HIDELEVEL, &GameView::OnHideLevel, "HideLevel");
  machine_->GetEventName(VIEWEVENT_DONE) = "Done";
  machine_->GetEventName(VIEWEVENT_SHOWLEVEL) = "ShowLevel";
  machine_->GetEventName(VIEWEVENT_HIDELEVEL) = "HideLevel";
  machine_->GetEventName(VIEWEVENT_IDLE) = "Idle";
  machine_->AddTransition(VIEWSTATE_IDLE, VIEWSTATE_SHOWLEVEL, VIEWEVENT_SHOWLEVEL,
                          &GameView::BeginShowLevel, "*");
  machine_->AddTransition(VIEWSTATE_SHOWLEVEL, VIEWSTATE_PLAY, VIEWEVENT_DONE,
                          &GameView::EndShowLevel, "*");
  machine_->AddTransition(VIEWSTATE_PLAY, VIEWSTATE_HIDELEVEL, VIEWEVENT_HIDELEVEL,
                          &GameView::BeginHideLevel, "*");
  machine_->AddTransition(VIEWSTATE_HIDELEVEL, VIEWSTATE_IDLE, VIEWEVENT_DONE,
                          &GameView::EndHideLevel, "*");
  machine_->AddTransition(VIEWSTATE_PLAY, VIEWSTATE_IDLE, VIEWEVENT_IDLE, nullptr, "*");
  machine_->AddTransition(VIEWSTATE_IDLE, VIEWSTATE_PLAY, VIEWEVENT_DONE, nullptr, "*");
  machine_->AddTransition(VIEWSTATE_HIDELEVEL, VIEWSTATE_SHOWLEVEL, VIEWEVENT_SHOWLEVEL, nullptr,
                          "*");
}

void GameView::BeginShowLevel(int32_t, int32_t, int32_t) { faceFade_ = 0.0f; }

void GameView::EndShowLevel(int32_t, int32_t, int32_t) {
  hintLayer_->SetVisible(1);
  cursorLayer_->SetVisible(1);
  PostGameEvent(GAMEEVENT_CONTROLS_ON, this);
  PostGameEvent(GAMEEVENT_VIEW_DONE, this);
}

void GameView::BeginHideLevel(int32_t, int32_t, int32_t) {
  hintLayer_->SetVisible(0);
  cursorLayer_->SetVisible(0);
  faceFade_ = 1.0f;
  PostGameEvent(GAMEEVENT_CONTROLS_OFF, this);
}

void GameView::EndHideLevel(int32_t, int32_t, int32_t) { PostGameEvent(GAMEEVENT_VIEW_DONE, this); }

void GameView::OnShowLevel() {
  const bool effects = EffectsOn();
  if (effects) faceFade_ += 2.0f * frameSeconds_;
  bool done = false;
  if (!effects || faceFade_ >= 1.0f) {
    faceFade_ = 1.0f;
    done = true;
  }
  if (boardView_ != nullptr) {
    boardView_->SetFaceAlpha(static_cast<uint8_t>(TruncateToInt(faceFade_ * 255.0f)));
  }
  if (done) machine_->PostEvent(VIEWEVENT_DONE);
}

void GameView::OnHideLevel() {
  const bool effects = EffectsOn();
  if (effects) faceFade_ -= 2.0f * frameSeconds_;
  bool done = false;
  if (!effects || faceFade_ <= 0.0f) {
    faceFade_ = 0.0f;
    done = true;
  }
  if (boardView_ != nullptr) {
    boardView_->SetFaceAlpha(static_cast<uint8_t>(TruncateToInt(faceFade_ * 255.0f)));
  }
  if (done) machine_->PostEvent(VIEWEVENT_DONE);
}

void GameView::UpdateSelf(Graphic* target, const FrameInfo& frameInfo) {
  if (boardView_ != nullptr) boardView_->Update(target, frameInfo);
  pulse_.Update(frameInfo.timeStep);
  if (CountedDynamicArray<Component*>* hints = hintLayer_->GetChildren()) {
    for (uint32_t i = 0; i < hints->Size(); ++i) {
      if (auto* layer = dynamic_cast<GameLayer*>(hints->ElementAt(i))) {
        layer->SetIntensity(pulse_.value);
      }
    }
  }
  frameSeconds_ = frameInfo.timeStep;
  machine_->Update();
}

void GameView::DrawSelf(Graphic* target, const FrameInfo& frameInfo) {
  if (boardView_ != nullptr) boardView_->Draw(target, frameInfo);
}

void GameView::RestoreSelf() {
  if (boardView_ != nullptr) boardView_->Restore();
}

bool GameView::GetAppearance(Appearance&) const { return true; }

Component* GameView::GetDrawnComponent(uint32_t index) const { return index == 0 ? boardView_ : nullptr; }

void GameView::BuildGui(const GameInfo& /*info*/) {
  PropertyManager& p = GetViewProperties();
  auto* label = new BoxLabel(GetFont(p.GetString("STRING_LABEL_NOCOMBINATIONS")), 2, nullptr);
  label->SetAlignH(1);
  label->SetAlignV(1);
  label->SetBoxColor(0);
  label->SetBorderColor(0xFFFFFF);
  label->SetFitBoxToText(1);
  label->SetPadding(20);
  label->SetBoxAlpha(150);
  label->SetFontColor(static_cast<uint32_t>(p.GetInteger("COLOR_LABEL_NOCOMBINATIONS")));
  label->SetName("NOCOMBINATIONSLABEL");
  label->SetFontBlitStyle(1);
  Assign(noCombinationsLabel_, static_cast<BoxLabel*>(label));
}

void GameView::SetBoardView(BoardView* view) { Assign(boardView_, view); }

void GameView::ShowBoardStatus(const GameInfo& /*info*/) {}

Tile* GameView::HitTest(int32_t x, int32_t y) {
  // The bar, the game menu and the dialogs lie above the board: a point on
  // one of them is on that control, not on the tile below it.
  if (boardView_ == nullptr || IsOnShownControl(this, x, y)) return nullptr;
  return boardView_->HitTest(x, y);
}

void GameView::RelayoutBoard() {
  if (boardView_ != nullptr) boardView_->Relayout();
}

void GameView::SetBoardChanged() {
  if (boardView_ != nullptr) boardView_->SetChanged(1);
}

bool GameView::SetButtonEnabled(const std::string& name, int32_t enabled) {
  auto* button = dynamic_cast<Button*>(FindComponentByName(this, name));
  if (button == nullptr) return false;
  button->SetButtonEnabled(enabled);
  return true;
}

Button* GameView::MakeGameButton(const std::string& image, const std::string& widthKey,
                                 const std::string& heightKey, int32_t id,
                                 const std::string& tooltipKey, bool clickSound) {
  PropertyManager& p = GetViewProperties();
  auto* button =
      new Button(GetImage(image), 0, 0, p.GetInteger(widthKey), p.GetInteger(heightKey), 0);
  button->SetID(id);
  button->SetTooltipText(p.GetString(tooltipKey));
  if (buttonTooltips_ != nullptr) buttonTooltips_->AddRegion(button);
  if (clickSound) button->SetButtonSound("SOUND_BUTTON_CLICK");
  return button;
}

InputContainer* GameView::BuildButtonBar(Button* menuButton, const std::vector<Button*>& others) {
  PropertyManager& p = GetViewProperties();
  auto* bar = new InputContainer();
  Assign(buttonBar_, bar);
  bar->AddAt(menuButton, 1);
  const int32_t offset = p.GetInteger("INT_GAMEBUTTON_OFFSET");
  for (Button* button : others) {
    bar->SetCursor(bar->GetCursorX() + static_cast<float>(offset),
                   static_cast<float>(menuButton->GetHeight()), 0.0f, 0.0f);
    bar->AddAt(button, 4);
  }
  AddChild(bar);
  bar->FitComponents();
  bar->SetY(480.0f);
  bar->SetX(static_cast<float>(p.GetInteger("INT_GAMEBUTTONS_X")));
  bar->RegisterInput();
  bar->AddListener(this);
  return bar;
}

void GameView::BuildControls(const std::vector<BarButton>& bar, bool offerRestart, int32_t headerY,
                             int32_t entriesY) {
  const char* const w = "INT_GAME_BUTTONS_WIDTH";
  const char* const h = "INT_GAME_BUTTONS_HEIGHT";
  Button* menu = MakeGameButton("IMAGE_MAIN_MENU", w, h, GAMEBUTTON_MENU, "TOOLTIP_START_BUTTON", false);
  std::vector<Button*> row;
  for (const BarButton& spec : bar) {
    Button* button = MakeGameButton(spec.image, w, h, spec.id, spec.tooltipKey, true);
    if (spec.name != nullptr) button->SetName(spec.name);
    row.push_back(button);
  }
  BuildButtonBar(menu, row);

  const char* const mw = "INT_GAME_MENU_BUTTONS_WIDTH";
  const char* const mh = "INT_GAME_MENU_BUTTONS_HEIGHT";
  std::vector<Button*> entries = {
      MakeGameButton("IMAGE_GAME_MENU_SETTINGS", mw, mh, GAMEBUTTON_SETTINGS, "TOOLTIP_SETTINGS_BUTTON", true),
      MakeGameButton("IMAGE_GAME_MENU_HIGHSCORE", mw, mh, GAMEBUTTON_HIGHSCORES, "TOOLTIP_HIGHSCORE_BUTTON", true),
      MakeGameButton("IMAGE_GAME_MENU_HELP", mw, mh, GAMEBUTTON_HELP, "TOOLTIP_HELP_BUTTON", true),
      MakeGameButton("IMAGE_GAME_MENU_NEWGAME", mw, mh, GAMEBUTTON_NEWGAME, "TOOLTIP_NEWGAME_BUTTON", true),
  };
  if (offerRestart) {
    entries.push_back(
        MakeGameButton("IMAGE_GAME_MENU_RESTART", mw, mh, GAMEBUTTON_RESTART, "TOOLTIP_RESTART_BUTTON", true));
  }
  entries.push_back(MakeGameButton("IMAGE_GAME_MENU_PAUSE", mw, mh, GAMEBUTTON_PAUSE, "TOOLTIP_PAUZE_BUTTON", true));
  entries.push_back(MakeGameButton("IMAGE_GAME_MENU_EXIT", mw, mh, GAMEBUTTON_EXIT, "TOOLTIP_EXIT_BUTTON", true));
  BuildStartMenu(menu, -10, headerY, entriesY, entries);
}

StartMenu* GameView::BuildStartMenu(Button* menuButton, int32_t headerX, int32_t headerY,
                                    int32_t extraY, const std::vector<Button*>& buttons) {
  PropertyManager& p = GetViewProperties();
  auto* menu = new StartMenu(menuButton);
  Assign(startMenu_, menu);
  auto* background = new Image(GetImage("IMAGE_GAME_MENU_BACKGROUND"), 0, 0,
                               p.GetInteger("IMAGE_GAME_MENU_BACKGROUND_WIDTH"),
                               p.GetInteger("IMAGE_GAME_MENU_BACKGROUND_HEIGHT"), 1,
                               IMAGESTRIP_DIRECTION_VERT);
  background->SetID(GAMEIMAGE_MENU);
  menu->AddImage(background);
  auto* header = new Image(GetImage("IMAGE_GAME_MENU_HEADER"), 0, 0,
                           p.GetInteger("IMAGE_GAME_MENU_HEADER_WIDTH"),
                           p.GetInteger("IMAGE_GAME_MENU_HEADER_HEIGHT"), 1,
                           IMAGESTRIP_DIRECTION_VERT);
  header->SetID(GAMEIMAGE_MENU);
  menu->SetCursor(static_cast<float>(headerX), static_cast<float>(headerY), 0.0f, 0.0f);
  menu->AddImage(header);
  const int32_t pitch = p.GetInteger("INT_GAMEMENUBUTTON_OFFSET");
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i == 0) {
      menu->SetCursor(static_cast<float>(p.GetInteger("INT_STARTMENU_BUTTONS_OFFSET_X")),
                      static_cast<float>(ClampToInt(int64_t{p.GetInteger("INT_STARTMENU_BUTTONS_OFFSET_Y")} + extraY)),
                      0.0f, 0.0f);
    } else {
      menu->SetCursor(menu->GetCursorX(), menu->GetCursorY() + static_cast<float>(pitch), 0.0f,
                      0.0f);
    }
    menu->AddButton(buttons[i]);
    if (buttonTooltips_ != nullptr) buttonTooltips_->RemoveRegion(buttons[i]);
    if (menuTooltips_ != nullptr) menuTooltips_->AddRegion(buttons[i]);
  }
  menu->FitComponents();
  AddChild(menu);
  if (menuTooltips_ != nullptr) AddChild(menuTooltips_);
  menu->SetX(static_cast<float>(p.GetInteger("INT_STARTMENU_OFFSET_X")));
  menu->SetY(static_cast<float>(-menu->GetHeight()));
  menu->RegisterInput();
  menu->AddListener(this);
  menu->Hide(0);
  return menu;
}

// ---------------------------------------------------------------------------
// Labels and controls.

void GameView::ShowNoCombinationsLabel(const std::string& text) {
  if (noCombinationsShown_ != 0 || noCombinationsLabel_ == nullptr) return;
  noCombinationsShown_ = 1;
  PropertyManager& p = GetViewProperties();
  const Point& point = p.GetPoint("POINT_LABEL_NOCOMBINATIONS");
  BoxLabel* label = noCombinationsLabel_;
  label->SetText(text);
  label->SetSize(p.GetInteger("INT_LABEL_NOCOMBINATIONS_WIDTH"), 100);
  label->FitHeightToText();
  label->SetPosition(static_cast<float>(point.x), static_cast<float>(-50 - label->GetHeight()));
  label->SetAnchor(1, 1);
  label->RemoveAllChildren();
  new MoveEffect(label, static_cast<float>(point.x), static_cast<float>(point.y),
                 static_cast<float>(p.GetInteger("INT_LABEL_NOCOMBINATIONS_SPEED")), 2, 1);
  if (label->GetParent() == nullptr) labelLayer_->AddChild(label);
}

void GameView::HideNoCombinationsLabel() {
  if (noCombinationsShown_ == 0 || noCombinationsLabel_ == nullptr) return;
  noCombinationsShown_ = 0;
  PropertyManager& p = GetViewProperties();
  const Point& point = p.GetPoint("POINT_LABEL_NOCOMBINATIONS");
  BoxLabel* label = noCombinationsLabel_;
  label->RemoveAllChildren();
  new MoveEffect(label, static_cast<float>(point.x), static_cast<float>(-50 - label->GetHeight()),
                 static_cast<float>(p.GetInteger("INT_LABEL_NOCOMBINATIONS_SPEED")), 1, 1);
}

void GameView::ShowStartLabel(const std::string& text) {
  PropertyManager& p = GetViewProperties();
  const Point& point = p.GetPoint("POINT_LABEL_GETREADY");
  auto* label = new BoxLabel(GetFont(p.GetString("STRING_LABEL_GETREADY_CRACK")), 0, nullptr);
  label->SetText(text);
  label->FitToText();
  label->SetPosition(static_cast<float>(point.x), static_cast<float>(-75 - label->GetHeight()));
  label->SetAlignH(1);
  label->SetAlignV(1);
  label->SetFontColor(static_cast<uint32_t>(p.GetInteger("COLOR_LABEL_GETREADY")));
  label->SetAnchor(1, 1);
  label->SetName("STARTLABEL");
  label->GetShadow().color = static_cast<uint32_t>(p.GetInteger("COLOR_LABEL_GETREADY_SHADOW"));
  label->SetFontBlitStyle(1);
  label->SetBoxColor(0);
  label->SetBorderColor(0xFFFFFF);
  label->SetFitBoxToText(1);
  label->SetPadding(20);
  label->SetBoxAlpha(150);
  new MoveEffect(label, static_cast<float>(point.x), static_cast<float>(point.y),
                 static_cast<float>(p.GetInteger("INT_LABEL_GETREADY_SPEED")), 2, 1);
  labelLayer_->AddChild(label);
}

void GameView::HideStartLabel() {
  auto* label = dynamic_cast<Container*>(FindComponentByName(labelLayer_, "STARTLABEL"));
  if (label == nullptr) return;
  PropertyManager& p = GetViewProperties();
  const Point& point = p.GetPoint("POINT_LABEL_GETREADY");
  auto* effect =
      new MoveEffect(label, static_cast<float>(point.x), static_cast<float>(-75 - label->GetHeight()),
                     static_cast<float>(p.GetInteger("INT_LABEL_GETREADY_SPEED")), 1, 1);
  effect->SetRemoveTarget(1);
}

void GameView::ShowStartMenu(int32_t show) {
  if (startMenu_ == nullptr) return;
  if (show != 0) {
    startMenu_->Show(1);
  } else {
    startMenu_->Hide(1);
  }
}

void GameView::SetControlsVisible(int32_t on) {
  if (buttonBar_ == nullptr) return;
  if (on != 0) {
    buttonBar_->SetPosition(buttonBar_->GetX(), static_cast<float>(480 - buttonBar_->GetHeight()));
    controlsEnabled_ = 1;
  } else {
    buttonBar_->SetPosition(buttonBar_->GetX(), 480.0f);
    controlsEnabled_ = 0;
    ShowStartMenu(0);
  }
}

// ---------------------------------------------------------------------------
// Buttons and dialogs.

void GameView::FadeMusic(float target, float seconds) {
  if (SoundSystem* sound = GetViewSound()) sound->FadeMusicTo(target, seconds);
}

void GameView::StopMusicNow() {
  if (SoundSystem* sound = GetViewSound()) sound->StopMusic();
}

void GameView::OpenDialog(Component* dialog, const std::string& name, bool postOpened) {
  if (dialog == nullptr) {
    if (postOpened) PostGameEvent(GAMEEVENT_DIALOG_OPENED, this);
    OnDialogClosed(nullptr, name, std::string());
    return;
  }
  if (!name.empty()) dialog->SetName(name);
  AttachViewDialog(this, dialog);
  if (auto* container = dynamic_cast<Container*>(dialog)) container->SetRelative(0);
  if (postOpened) PostGameEvent(GAMEEVENT_DIALOG_OPENED, this);
}

int32_t GameView::HandleComponentEvent(ComponentEvent* event) {
  if (event == nullptr) return 0;
  if (event->GetSourceType() == DIALOG_EVENT_TYPE) {
    if (event->GetCode() != DIALOG_CLOSED) return 0;
    Component* dialog = event->GetSource();
    if (dialog == nullptr) return 0;
    dialog->RemoveListener(this);
    OnDialogClosed(dialog, dialog->GetName(), GetGameViewDialogs()->GetAnswer(dialog));
    return 0;
  }
  if (controlsEnabled_ == 0 || event->GetCode() != GUI_EVENT_CLICK) return 0;
  GameViewDialogs* dialogs = GetGameViewDialogs();
  switch (event->GetSourceID()) {
    case GAMEBUTTON_MENU:
      ShowStartMenu(startMenu_ != nullptr ? startMenu_->IsHidden() : 0);
      break;
    case GAMEBUTTON_HINT:
      PostGameEvent(GAMEEVENT_HINT_REQUEST, this);
      break;
    case GAMEBUTTON_UNDO:
      PostGameEvent(GAMEEVENT_UNDO_REQUEST, this);
      break;
    case GAMEBUTTON_SHUFFLE:
      PostGameEvent(GAMEEVENT_SHUFFLE_REQUEST, this);
      break;
    case GAMEBUTTON_EXIT:
      ShowStartMenu(0);
      PostGameEvent(GAMEEVENT_QUIT_REQUEST, this);
      FadeMusic(0.5f, 0.5f);
      break;
    case GAMEBUTTON_SETTINGS:
      PostGameEvent(GAMEEVENT_DIALOG_OPENED, this);
      OpenDialog(dialogs->OpenSettingsDialog(1), "", false);
      FadeMusic(1.0f, 0.5f);
      break;
    case GAMEBUTTON_HELP:
      PostGameEvent(GAMEEVENT_DIALOG_OPENED, this);
      OpenDialog(dialogs->OpenHelpDialog(), "", false);
      FadeMusic(0.5f, 0.5f);
      break;
    case GAMEBUTTON_NEWGAME:
      ShowStartMenu(0);
      PostGameEvent(GAMEEVENT_NEW_GAME_REQUEST, this);
      FadeMusic(0.5f, 0.5f);
      break;
    case GAMEBUTTON_PAUSE:
      PostGameEvent(GAMEEVENT_PAUSE_REQUEST, this);
      FadeMusic(0.0f, 0.5f);
      break;
    case GAMEBUTTON_HIGHSCORES:
      PostGameEvent(GAMEEVENT_DIALOG_OPENED, this);
      OpenDialog(dialogs->OpenHighScoreDialog(mode_), "", false);
      FadeMusic(0.5f, 0.5f);
      break;
    case GAMEBUTTON_RESTART:
      ShowStartMenu(0);
      PostGameEvent(GAMEEVENT_RESTART_REQUEST, this);
      FadeMusic(0.5f, 0.5f);
      break;
    default:
      break;
  }
  return 0;
}

void GameView::OnDialogClosed(Component* dialog, const std::string& name,
                              const std::string& answer) {
  if (name == "STOPGAME_DIALOG") {
    if (answer == "BUTTON_YES") {
      PostGameEvent(GAMEEVENT_EXIT_GAME, this, 1);
      StopMusicNow();
    } else if (answer == "BUTTON_NO") {
      PostGameEvent(GAMEEVENT_EXIT_GAME, this, 0);
      StopMusicNow();
    } else {
      PostGameEvent(GAMEEVENT_DIALOG_CLOSED, this);
      FadeMusic(1.0f, 0.5f);
    }
  } else if (name == "RESTARTGAME_DIALOG") {
    if (answer == "BUTTON_YES") {
      hintLayer_->RemoveAllChildren();
      cursorLayer_->RemoveAllChildren();
      effectLayer_->RemoveAllChildren();
      PostGameEvent(GAMEEVENT_RESTART_GAME, this);
    }
    PostGameEvent(GAMEEVENT_DIALOG_CLOSED, this);
    FadeMusic(1.0f, 0.5f);
  } else if (name == "LEVEL_CLEARED_CLASSIC_DIALOG" || name == "GAMEOVER_DIALOG") {
    PostGameEvent(GAMEEVENT_EXIT_GAME, this, 0);
    StopMusicNow();
  } else if (name == kWriteFailureNoticeName) {
    // Back in the game that could not be saved.
    PostGameEvent(GAMEEVENT_DIALOG_CLOSED, this);
    PlayGameMusic();
  } else if (name == "LEVEL_CLEARED_ARCADE_DIALOG") {
    PostGameEvent(GAMEEVENT_VIEW_DONE, this);
    PlayGameMusic();
  } else if ((name == "CLASSIC_DIALOG" || name == "ARCADE_DIALOG") && answer == "BUTTON_START") {
    FadeMusic(1.0f, 0.5f);
    // Last: the new game may replace this view.
    GameSetup setup;
    if (GetGameViewDialogs()->GetStartSetup(dialog, setup)) {
      if (NewGameHandler handler = GetNewGameHandler()) handler(setup);
    }
  } else {
    PostGameEvent(GAMEEVENT_DIALOG_CLOSED, this);
    FadeMusic(1.0f, 0.5f);
  }
}

int32_t GameView::HandleGameEvent(const GameEvent* event) {
  if (event == nullptr) return 0;
  GameViewDialogs* dialogs = GetGameViewDialogs();
  auto messageOf = [event]() {
    const auto* text = reinterpret_cast<const char*>(event->arg2);
    return text != nullptr ? std::string(text) : std::string();
  };
  switch (event->type) {
    case GAMEEVENT_PAUSE_REQUEST: {
      PropertyManager& p = GetViewProperties();
      Component* dialog =
          dialogs->CreateGameStateDialog(p.GetString("MESSAGE_GAME_PAUZED"), 2, 0);
      // The dialog's show has begun at its script's place; it ends here.
      const float x = static_cast<float>(p.GetPoint("POINT_LABEL_PAUZE").x);
      if (auto* shown = dynamic_cast<Dialog*>(dialog)) {
        shown->PlaceWhileShowing(x, 0.0f);
      } else if (auto* c = dynamic_cast<Container*>(dialog)) {
        c->SetPosition(x, 0.0f);
      }
      OpenDialog(dialog, "PAUSE_DIALOG", true);
      FadeMusic(0.0f, 0.5f);
      break;
    }
    case GAMEEVENT_GAME_OVER_MESSAGE:
      SetControlsVisible(0);
      OpenDialog(dialogs->CreateGameStateDialog(messageOf(), 1, 1), "GAMEOVER_DIALOG", false);
      FadeMusic(0.0f, 0.5f);
      break;
    case GAMEEVENT_SHOW_BOARD:
    case GAMEEVENT_HIDE_BOARD: {
      const int32_t on = event->type == GAMEEVENT_SHOW_BOARD ? 1 : 0;
      if (boardView_ != nullptr) boardView_->SetVisible(on);
      hintLayer_->SetVisible(on);
      cursorLayer_->SetVisible(on);
      break;
    }
    case GAMEEVENT_CONTROLS_ON:
      SetControlsVisible(1);
      break;
    case GAMEEVENT_CONTROLS_OFF:
      SetControlsVisible(0);
      break;
    case GAMEEVENT_QUIT_REQUEST: {
      PropertyManager& p = GetViewProperties();
      Component* dialog =
          dialogs->CreateYesNoCancelDialog(p.GetString("MESSAGE_CLASSIC_STOP_GAME_QUESTION"), 1);
      if (dialog != nullptr) {
        TooltipManager* tips = dialogs->CreateTooltip();
        dialogs->SetTooltip(dialog, "BUTTON_YES", p.GetString("TOOLTIP_QUIT_GAME_YES"), tips);
        dialogs->SetTooltip(dialog, "BUTTON_NO", p.GetString("TOOLTIP_QUIT_GAME_NO"), tips);
        dialogs->SetTooltip(dialog, "BUTTON_CANCEL", p.GetString("TOOLTIP_QUIT_GAME_CANCEL"), tips);
        if (tips != nullptr) dialog->AddChild(tips);
      }
      OpenDialog(dialog, "STOPGAME_DIALOG", true);
      FadeMusic(0.5f, 0.5f);
      break;
    }
    case GAMEEVENT_DIALOG_OPENED:
      machine_->PostEvent(VIEWEVENT_HIDELEVEL);
      break;
    case GAMEEVENT_DIALOG_CLOSED:
      machine_->PostEvent(VIEWEVENT_SHOWLEVEL);
      break;
    case GAMEEVENT_NEW_GAME_REQUEST: {
      GameSetup setup;
      setup.mode = mode_;
      if (GameSettings* settings = GetGameSettings()) settings->SavedGameSummary(mode_, setup);
      Component* dialog = mode_ == 1 ? dialogs->OpenArcadeStartDialog(setup, 1)
                                     : dialogs->OpenClassicStartDialog(setup, 1);
      OpenDialog(dialog, mode_ == 1 ? "ARCADE_DIALOG" : "CLASSIC_DIALOG", true);
      FadeMusic(0.5f, 0.5f);
      break;
    }
    case GAMEEVENT_STATUS_CHANGED:
      if (auto* clock = dynamic_cast<ClockView*>(FindComponentByName(this, "CLOCK_VIEW"))) {
        clock->SyncToTimer();
      }
      break;
    case GAMEEVENT_SAVE_FAILED:
      // The leaving question was answered with save; the game stays (in its
      // dialog state) until the notice is closed.
      OpenDialog(dialogs->CreateWriteFailureNotice(), kWriteFailureNoticeName, false);
      break;
    case GAMEEVENT_CLASSIC_FINISHED:
    case GAMEEVENT_ARCADE_LEVEL_CLEARED:
      SetControlsVisible(0);
      OpenDialog(dialogs->CreateGameStateDialog(messageOf(), 0, 1),
                 event->type == GAMEEVENT_CLASSIC_FINISHED ? "LEVEL_CLEARED_CLASSIC_DIALOG"
                                                           : "LEVEL_CLEARED_ARCADE_DIALOG",
                 false);
      FadeMusic(0.0f, 0.5f);
      break;
    case GAMEEVENT_RESTART_REQUEST: {
      PropertyManager& p = GetViewProperties();
      OpenDialog(dialogs->CreateQuestionDialog(p.GetString("MESSAGE_CLASSIC_RESTART_GAME_QUESTION"),
                                               2, 1),
                 "RESTARTGAME_DIALOG", true);
      FadeMusic(0.5f, 0.5f);
      break;
    }
    default:
      break;
  }
  return 0;
}
