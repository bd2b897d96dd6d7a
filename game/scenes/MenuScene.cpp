// The main menu scene.
#include "game/scenes/MenuScene.h"

#include <vector>

#include "engine/app/Application.h"
#include "engine/base/StringUtils.h"
#include "engine/gui/Button.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/Image.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/Tooltip.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptContainer.h"
#include "game/views/GameResources.h"
#include "game/views/Music.h"
#include "game/persist/GameSettings.h"
#include "game/play/Game.h"
#include "game/scenes/MenuDialogs.h"
#include "game/scenes/PlayScene.h"

namespace {

const char* const kMenuButtons[] = {"CHANGENAME_BUTTON", "BUTTON_CLASSIC",  "BUTTON_ARCADE",
                                    "BUTTON_HIGHSCORES", "BUTTON_HELP",     "BUTTON_SETTINGS",
                                    "BUTTON_QUIT"};

PropertyManager* Props() { return GetApplication()->GetProperties(); }

UserProfile* CurrentProfile() {
  GameSettings* settings = GetGameSettings();
  return settings != nullptr ? settings->GetCurrentProfile() : nullptr;
}

// Entry index of a sign table, "" when the table or the entry is missing.
std::string TableEntry(const ArrayString* table, int32_t index) {
  if (table == nullptr || index < 0 || static_cast<uint32_t>(index) >= table->Size()) return "";
  const std::string* entry = table->ElementAt(static_cast<uint32_t>(index));
  return entry != nullptr ? *entry : "";
}

GameResources* Resources() { return GetGameResources(); }

// The player's choices of the mode and whether a saved game exists; without a
// player, a new profile's defaults.
GameSetup Summary(int32_t mode) {
  GameSetup setup;
  GameSettings* settings = GetGameSettings();
  if (settings != nullptr && settings->SavedGameSummary(mode, setup)) return setup;
  const UserProfile defaults("", 0, 0, 0);
  setup.mode = mode;
  setup.difficulty = mode == 0 ? defaults.classicDifficulty : defaults.arcadeDifficulty;
  setup.layoutName = mode == 0 ? defaults.classicLayout : defaults.arcadeLayout;
  setup.tileSetKey = mode == 0 ? defaults.classicTileSet : defaults.arcadeTileSet;
  setup.continueSaved = 0;
  return setup;
}

std::vector<std::string> LayoutNames() {
  std::vector<std::string> names;
  if (GameResources* resources = Resources()) {
    for (Layout* layout : resources->GetLayouts()) names.push_back(layout->GetName());
  }
  return names;
}

std::string FirstTileSetName() {
  GameResources* resources = Resources();
  if (resources == nullptr || resources->GetTileSets().Size() == 0) return "";
  return resources->GetTileSets().ElementAt(0)->GetDisplayName();
}

std::vector<std::string> HighScoreNames() {
  std::vector<std::string> names;
  const ArrayString* array = Props()->GetArrayString("ARRAY_HIGHSCORE_NAMES");
  if (array != nullptr) {
    for (uint32_t i = 0; i < array->Size(); ++i) names.push_back(*array->ElementAt(i));
  }
  return names;
}

}  // namespace

void SetButtonEnabledByName(Component* root, const std::string& name, int32_t flag) {
  Button* button = dynamic_cast<Button*>(FindComponentByName(root, name));
  if (button != nullptr) button->SetButtonEnabled(flag);
}

MenuScene::MenuScene(Application* owner) : TransitionScene(owner, "SCENE_MENU") {}

MenuScene::~MenuScene() {
  if (tooltips_ != nullptr) tooltips_->Release();
  tooltips_ = nullptr;
}

bool MenuScene::GetAppearance(Appearance& out) const {
  if (IsTransitionActive()) return false;
  Graphic* background = background_.Get();
  out.area = Rect(0, 0, gui_display::Width(background), gui_display::Height(background));
  out.Add(background);
  return true;
}

void MenuScene::DrawSelf(Graphic* target, const FrameInfo&) {
  gui_display::BlitBuffer(background_.Get(), target, 0, 0);
}

void MenuScene::OnEnter() {
  PlayMenuMusic();
  page_ = new ScriptContainer();
  AddChild(page_);
  page_->ExecuteScript("SCRIPT_MENU", 0, 0);
  page_->AddListener(this);
  RebuildSignButtons();
  GameSettings* settings = GetGameSettings();
  // Back from a game: what its settings writes could not write (the result
  // of a finished game, the start's choices) is tried again.
  if (settings != nullptr) settings->WriteUnsaved();
  if (settings == nullptr || settings->GetProfiles().Size() == 0) {
    if (!ShowFirstNameDialog()) EnableMenu();
  } else {
    EnableMenu();
  }
  if (tooltips_ != nullptr) tooltips_->Release();
  tooltips_ = menu_dialogs::CreateMenuTooltips();
  UpdateProfileDisplay();
  if (tooltips_ != nullptr) {
    menu_dialogs::SetTooltip(tooltips_, this, "CHANGENAME_BUTTON",
                             Props()->GetString("TOOLTIP_CHANGE_NAME"));
    AddChild(tooltips_);
  }
  StartTransition(new FadeTransition(this, 0.5f));
}

void MenuScene::OnLeave() {
  if (page_ != nullptr) {
    page_->RemoveListener(this);
    page_->UnregisterInput();
  }
  DisposeChildren();
  page_ = nullptr;
}

void MenuScene::OnTransitionFinished() {
  TransitionScene::OnTransitionFinished();
  if (showHighScores_) {
    showHighScores_ = 0;
    UserProfile* profile = CurrentProfile();
    ShowDialog(menu_dialogs::OpenHighScoreDialog(profile != nullptr ? profile->lastMode : 0), "");
  }
}

bool MenuScene::ShowFirstNameDialog() {
  Component* dialog = menu_dialogs::OpenFirstNameDialog();
  if (dialog == nullptr || page_ == nullptr) return false;
  // The menu stays as it is behind the dialog; only its input waits.
  page_->UnregisterInput();
  dialog->SetName("INPUT_DIALOG_FIRST_NAME");
  dialog->SetNotifying(1);
  dialog->AddListener(this);
  if (Container* container = dynamic_cast<Container*>(dialog)) {
    page_->LayoutContainer::Add(container);
    container->SetRelative(0);
  } else {
    page_->AddChild(dialog);
  }
  return true;
}

void MenuScene::GoToPlay() { GetApplication()->SetNextSceneByName("SCENE_PLAY"); }

void MenuScene::ShowDialog(Component* dialog, const std::string& name) {
  if (dialog == nullptr) return;
  dialog->SetNotifying(1);
  dialog->AddListener(this);
  if (!name.empty()) dialog->SetName(name);
  AddChild(dialog);
  SetMenuButtonsEnabled(0);
  if (page_ != nullptr) page_->UnregisterInput();
}

void MenuScene::EnableMenu() {
  if (page_ != nullptr) page_->RegisterInput();
  SetMenuButtonsEnabled(1);
}

int32_t MenuScene::StartPlay(const GameSetup& setup) {
  PlayScene* play = dynamic_cast<PlayScene*>(GetApplication()->FindScene("SCENE_PLAY"));
  if (play == nullptr) return 0;
  return play->PlayGame(setup);
}

void MenuScene::SetMenuButtonsEnabled(int32_t flag) {
  for (const char* name : kMenuButtons) SetButtonEnabledByName(this, name, flag);
}

void MenuScene::UpdateProfileDisplay() {
  if (page_ == nullptr) return;
  UserProfile* profile = CurrentProfile();
  const std::string name = profile != nullptr ? profile->name : "";
  const struct {
    const char* label;
    const char* message;
  } lines[] = {{"WELCOME_LABEL_NAME", "MESSAGE_WELCOME_1"}, {"CHANGE_LABEL", "MESSAGE_CHANGE"}};
  for (const auto& line : lines) {
    SimpleLabel* label = dynamic_cast<SimpleLabel*>(FindComponentByName(page_, line.label));
    if (label == nullptr) continue;
    label->SetFontColor(static_cast<uint32_t>(Props()->GetInteger("COLOR_LABEL_MAINMENU")));
    // Without a player there is nobody to greet: the lines stay empty.
    label->SetText(profile != nullptr ? FormatGameText(Props()->GetString(line.message), {name}) : "");
  }
  const char* const icons[] = {"SAVEGAMEICON_CLASSIC", "SAVEGAMEICON_ARCADE"};
  const char* const points[] = {"POINT_SAVEGAME_ICON_CLASSIC", "POINT_SAVEGAME_ICON_ARCADE"};
  for (const char* icon : icons) {
    Widget* old = dynamic_cast<Widget*>(FindComponentByName(page_, icon));
    if (old == nullptr) continue;
    if (tooltips_ != nullptr) tooltips_->RemoveRegion(old);
    page_->Remove(old);
  }
  if (profile == nullptr) return;
  for (int32_t mode = 0; mode < 2; ++mode) {
    GameSetup setup = Summary(mode);
    if (!setup.continueSaved) continue;
    Image* image = new Image(GetImage("IMAGE_SAVEGAME_ICON"), 0, 0, 0, 0, 1, 0);
    image->SetPosition(Props()->GetPoint(points[mode]));
    image->SetName(icons[mode]);
    page_->Add(image);
    if (tooltips_ != nullptr) {
      menu_dialogs::SetTooltip(tooltips_, this, icons[mode], Props()->GetString("TOOLTIP_SAVEGAME"));
    }
  }
}

void MenuScene::RebuildSignButtons() {
  if (page_ == nullptr) return;
  Widget* euro = dynamic_cast<Widget*>(FindComponentByName(page_, "SHOW_EURO_SIGN_BUTTON"));
  Widget* china = dynamic_cast<Widget*>(FindComponentByName(page_, "SHOW_CHINA_SIGN_BUTTON"));
  if (euro != nullptr && china != nullptr) {
    page_->Remove(euro);
    page_->Remove(china);
  }
  // Without a player there is no birth date, so there are no signs to show.
  UserProfile* profile = CurrentProfile();
  if (profile == nullptr) return;
  GameResources* resources = Resources();
  const std::string euroImage =
      "BUTTON" + TableEntry(resources ? resources->euroSignImageNames : nullptr, profile->westernSign);
  const std::string chinaImage =
      "BUTTON" + TableEntry(resources ? resources->chinaSignImageNames : nullptr, profile->chineseSign);
  const struct {
    const std::string& image;
    const char* point;
    const char* name;
  } buttons[] = {{euroImage, "POINT_EURO_BUTTON", "SHOW_EURO_SIGN_BUTTON"},
                 {chinaImage, "POINT_CHINA_BUTTON", "SHOW_CHINA_SIGN_BUTTON"}};
  for (const auto& entry : buttons) {
    Button* button = new Button(GetImage(entry.image), 0, 0, 52, 60, 0);
    button->SetPosition(Props()->GetPoint(entry.point));
    button->SetName(entry.name);
    page_->Add(button);
  }
}

int32_t MenuScene::HandleComponentEvent(ComponentEvent* event) {
  if (event == nullptr || event->GetSource() == nullptr) return 0;
  if (event->GetSourceType() == COMPONENT_TYPE_BUTTON && event->GetCode() == GUI_EVENT_CLICK) {
    HandleClick(event->GetSource()->GetName());
  } else if (menu_dialogs::IsDialogClosed(*event)) {
    HandleDialogClosed(event->GetSource());
  }
  return 0;
}

void MenuScene::HandleClick(const std::string& name) {
  UserProfile* profile = CurrentProfile();
  // Without a player (the first entry ended without a valid name) everything
  // that needs one asks for the name again.
  if (profile == nullptr && name != "BUTTON_HELP" && name != "BUTTON_SETTINGS" &&
      name != "BUTTON_QUIT" && name != "CHANGENAME_BUTTON" && ShowFirstNameDialog()) {
    return;
  }
  if (name == "BUTTON_CLASSIC" || name == "BUTTON_ARCADE") {
    const int32_t mode = name == "BUTTON_CLASSIC" ? 0 : 1;
    GameSetup setup = Summary(mode);
    if (setup.continueSaved) {
      ShowDialog(menu_dialogs::OpenResumeQuestion(Props()->GetString("MESSAGE_START_SAVED_GAME")),
                 mode == 0 ? "START_CLASSIC_SAVEGAME_DIALOG" : "START_ARCADE_SAVEGAME_DIALOG");
    } else {
      ShowDialog(mode == 0 ? menu_dialogs::OpenClassicStartDialog(setup)
                           : menu_dialogs::OpenArcadeStartDialog(setup),
                 "");
    }
  } else if (name == "BUTTON_HIGHSCORES") {
    ShowDialog(menu_dialogs::OpenHighScoreDialog(profile != nullptr ? profile->lastMode : 0), "");
  } else if (name == "BUTTON_HELP") {
    ShowDialog(menu_dialogs::OpenHelpDialog(), "");
  } else if (name == "BUTTON_SETTINGS") {
    ShowDialog(menu_dialogs::OpenSettingsDialog(0), "");
  } else if (name == "BUTTON_QUIT") {
    ShowDialog(menu_dialogs::OpenQuitQuestion(Props()->GetString("MESSAGE_QUIT_GAME_QUESTION")),
               "");
  } else if (name == "CHANGENAME_BUTTON") {
    ShowDialog(menu_dialogs::OpenNameSelectDialog(), "");
  } else if (name == "SHOW_CHINA_SIGN_BUTTON" || name == "SHOW_EURO_SIGN_BUTTON") {
    const int32_t western = profile != nullptr ? profile->westernSign : 0;
    const int32_t chinese = profile != nullptr ? profile->chineseSign : 0;
    ShowDialog(menu_dialogs::OpenSignDialog(western, chinese), "");
  }
}

void MenuScene::HandleDialogClosed(Component* dialog) {
  dialog->RemoveListener(this);
  const std::string name = dialog->GetName();
  const std::string answer = menu_dialogs::GetAnswer(dialog);
  if (name == "CLASSIC_DIALOG" || name == "ARCADE_DIALOG") {
    GameSetup setup;
    if (answer == "BUTTON_START" && menu_dialogs::GetStartSetup(dialog, setup)) StartPlay(setup);
    EnableMenu();
  } else if (name == "NAMESELECT_DIALOG") {
    UpdateProfileDisplay();
    RebuildSignButtons();
    EnableMenu();
  } else if (name == "QUIT_DIALOG") {
    if (answer == "BUTTON_YES") {
      GetApplication()->Close();
    } else {
      EnableMenu();
    }
  } else if (name == "START_CLASSIC_SAVEGAME_DIALOG" || name == "START_ARCADE_SAVEGAME_DIALOG") {
    const int32_t mode = name == "START_CLASSIC_SAVEGAME_DIALOG" ? 0 : 1;
    GameSetup setup = Summary(mode);
    if (answer == "BUTTON_YES") {
      setup.continueSaved = 1;
      if (StartPlay(setup) == 0) EnableMenu();
    } else {
      setup.continueSaved = 0;
      ShowDialog(mode == 0 ? menu_dialogs::OpenClassicStartDialog(setup)
                           : menu_dialogs::OpenArcadeStartDialog(setup),
                 "");
    }
  } else if (name == "INPUT_DIALOG_FIRST_NAME") {
    if (answer != "BUTTON_CHECK_OK") return;
    std::string player;
    int32_t western = -1, chinese = -1, extra = 0;
    if (menu_dialogs::GetFirstNameEntry(dialog, player, western, chinese, extra)) {
      TrimLeft(player);
      TrimRight(player);
      GameSettings* settings = GetGameSettings();
      if (!player.empty() && western != -1 && chinese != -1 && settings != nullptr) {
        settings->AddProfile(new UserProfile(player, western, chinese, extra));
        settings->SelectProfile(player);
        settings->ResetHighScores(LayoutNames(), FirstTileSetName(), HighScoreNames());
        settings->WriteSettings();
      }
    }
    UpdateProfileDisplay();
    RebuildSignButtons();
    EnableMenu();
  } else {
    EnableMenu();
  }
}
