// High-score shell and pages.
#include "game/dialogs/HighScoreDialog.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/StringUtils.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Container.h"
#include "engine/gui/TextLayout.h"
#include "engine/resources/PropertyManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/dialogs/QuestionDialog.h"
#include "game/dialogs/StartDialog.h"
#include "game/persist/GameSettings.h"
#include "game/views/GameResources.h"
#include "game/views/ViewSupport.h"

namespace {

constexpr int32_t kResetRows = 20;

std::string RowName(const char* column, int32_t row) { return column + std::to_string(row); }

// "h:mm:ss" from one hour on, else "m:ss".
std::string FormatSeconds(uint32_t seconds) {
  const uint64_t ms = std::min<uint64_t>(static_cast<uint64_t>(seconds) * 1000u, UINT32_MAX);
  return FormatTime(static_cast<uint32_t>(ms), ms >= 3600000u ? "h:mm:ss" : "m:ss");
}

std::string DifficultyText(int32_t difficulty) {
  ArrayString* texts = GetViewProperties().GetArrayString("ARRAY_DIFFICULTY_SETTINGS");
  // A difficulty outside the array throws the array's exception.
  return *texts->ElementAt(static_cast<uint32_t>(difficulty));
}

}  // namespace

// ----------------------------------------------------------------- pages

HighScorePage::HighScorePage(int32_t mode, const std::string& layoutName)
    : Dialog(), mode_(mode) {
  RunDialogScript(mode_ == 1 ? "SCRIPT_HIGHSCOREDIALOG_ARCADE" : "SCRIPT_HIGHSCOREDIALOG_CLASSIC");
  if (mode_ == 1) {
    overlay_ = new Container(0.0f, 0.0f, 0, 0);
    Add(overlay_);
    overlay_->SetRelative(1);
    randomLabel_ = MakeRandomLayoutLabel("STRING_LABEL_RANDOM_LAYOUT_HIGHSCORE_FONT",
                                         "MESSAGE_LABEL_RANDOM_ARCADE_HIGHSCORE");
  }
  std::string name = layoutName;
  if (name.empty()) {
    GameSetup setup;
    setup.layoutName.clear();
    if (GameSettings* settings = GetGameSettings()) settings->SavedGameSummary(mode_, setup);
    name = setup.layoutName;
  }
  SelectLayoutByName(name);
  FillRows();
}

HighScorePage::~HighScorePage() {
  if (randomLabel_ != nullptr) randomLabel_->Release();
}

std::string HighScorePage::GetShownLayoutName() {
  BoardView* preview = FindLayoutPreview(this);
  if (preview == nullptr || preview->GetLayout() == nullptr) return std::string();
  return preview->GetLayout()->GetName();
}

void HighScorePage::NextLayout() {
  BoardView* preview = FindLayoutPreview(this);
  if (preview == nullptr) return;
  SelectLayout(StepLayoutIndex(FindLayoutIndex(GetShownLayoutName()), true, mode_ == 1));
}

void HighScorePage::PreviousLayout() {
  BoardView* preview = FindLayoutPreview(this);
  if (preview == nullptr) return;
  SelectLayout(StepLayoutIndex(FindLayoutIndex(GetShownLayoutName()), false, mode_ == 1));
}

void HighScorePage::SelectLayoutByName(const std::string& name) {
  GameResources* resources = GetGameResources();
  const int32_t index = FindLayoutIndex(name);
  if (resources == nullptr || index >= static_cast<int32_t>(resources->GetLayouts().Size())) return;
  SelectLayout(index);
}

void HighScorePage::SelectLayout(int32_t index) {
  ShowLayoutInPreview(this, index, randomLabel_, overlay_);
}

void HighScorePage::SetCellText(const std::string& name, const std::string& text) {
  if (auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(this, name))) {
    SetLabelText(name, text, label->GetAlignH());
  }
}

void HighScorePage::FillRows() {
  const char* const classicColumns[] = {"TIMELABEL", "DIFFICULTYLABEL", "DATELABEL"};
  const char* const arcadeColumns[] = {"SCORELABEL", "LEVELLABEL", "DIFFICULTYLABEL", "DATELABEL"};
  for (int32_t row = 0; row < kResetRows; ++row) {
    SetCellText(RowName("RANKINGLABEL", row), std::to_string(row + 1));
    SetCellText(RowName("NAMELABEL", row), "......");
    if (mode_ == 1) {
      for (const char* column : arcadeColumns) SetCellText(RowName(column, row), "...");
    } else {
      for (const char* column : classicColumns) SetCellText(RowName(column, row), "...");
    }
  }

  if (FindLayoutPreview(this) == nullptr) return;
  const std::string layout = GetShownLayoutName();
  GameSettings* settings = GetGameSettings();
  if (settings == nullptr) return;
  PropertyManager& properties = GetViewProperties();
  const uint32_t normal = static_cast<uint32_t>(properties.GetInteger("COLOR_LABEL_HIGHSCORE"));
  const uint32_t last = static_cast<uint32_t>(properties.GetInteger("COLOR_LABEL_HIGHSCORE_LAST"));

  int32_t row = 0;
  auto fill = [&](const char* column, const std::string& text, uint32_t colour) {
    const std::string name = RowName(column, row);
    SetCellText(name, text);
    SetLabelColor(name, colour);
  };
  if (mode_ == 1) {
    for (const ArcadeHighScore* e : settings->GetArcadeHighScores()) {
      if (e->layout != layout) continue;
      const uint32_t colour = e->id == settings->GetArcadeIdCounter() ? last : normal;
      fill("NAMELABEL", e->player, colour);
      fill("SCORELABEL", std::to_string(e->score), colour);
      fill("LEVELLABEL", IntToString(e->level), colour);
      fill("DIFFICULTYLABEL", DifficultyText(e->difficulty), colour);
      fill("DATELABEL", e->date, colour);
      ++row;
    }
  } else {
    for (const ClassicHighScore* e : settings->GetClassicHighScores()) {
      if (e->layout != layout) continue;
      const uint32_t colour = e->id == settings->GetClassicIdCounter() ? last : normal;
      fill("NAMELABEL", e->player, colour);
      fill("TIMELABEL", FormatSeconds(e->time), colour);
      fill("DIFFICULTYLABEL", DifficultyText(e->difficulty), colour);
      fill("DATELABEL", e->date, colour);
      ++row;
    }
  }
}

void HighScorePage::OpenClearQuestion() {
  auto* question = new QuestionDialog(GetViewProperties().GetString("MESSAGE_CLEAR_HIGHSCORE"), 3, 0);
  question->SetNotifying(1);
  question->AddListener(this);
  Add(question);
  question->SetRelative(0);
  UnregisterInput();
}

int32_t HighScorePage::HandleComponentEvent(ComponentEvent* event) {
  Component* source = event->GetSource();
  const uint32_t code = event->GetCode();
  const uint32_t type = event->GetSourceType();
  const std::string name = source != nullptr ? source->GetName() : std::string();

  // A page that is closing takes no more clicks: it closes once, and the
  // answer it closes with stays the first one, whichever way it closes.
  if (code == GUI_EVENT_CLICK && GetClosing() == 2) return 0;
  // A page shown at once by a tab switch still slides out when it is closed.
  SetShownAtOnce(0);
  Dialog::HandleComponentEvent(event);
  if (source == nullptr || source == this) return 0;

  if (type == COMPONENT_TYPE_TOGGLEBUTTON && code == GUI_EVENT_CLICK) {
    if (name == (mode_ == 1 ? "BUTTON_HIGHSCORE_CLASSIC" : "BUTTON_HIGHSCORE_ARCADE")) HideNow();
  } else if (type == COMPONENT_TYPE_BUTTON && code == GUI_EVENT_CLICK) {
    if (name == "BUTTON_NEXT_LAYOUT") {
      NextLayout();
      FillRows();
    } else if (name == "BUTTON_PREV_LAYOUT") {
      PreviousLayout();
      FillRows();
    } else if (name == "BUTTON_CLEAR") {
      OpenClearQuestion();
    }
  } else if (type == DIALOG_EVENT_TYPE && code == DIALOG_CLOSED) {
    auto* question = dynamic_cast<Dialog*>(source);
    if (question != nullptr && question->GetAnswer() == "BUTTON_YES") {
      // Every table of both games goes, and with them the marks of the
      // entries added last.
      if (GameSettings* settings = GetGameSettings()) {
        settings->ClearHighScores();
        settings->WriteSettings();
      }
      FillRows();
    }
    RegisterInput();
  }
  return 0;
}

ClassicHighScoreDialog::ClassicHighScoreDialog(const std::string& layoutName)
    : HighScorePage(0, layoutName) {}

ArcadeHighScoreDialog::ArcadeHighScoreDialog(const std::string& layoutName)
    : HighScorePage(1, layoutName) {}

// ----------------------------------------------------------------- shell

HighScoreDialog::HighScoreDialog(int32_t mode, const std::string& layoutName)
    : Dialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
  ShowNow();
  SetName("HIGHSCORE_DIALOG");
  arcadePage_ = new ArcadeHighScoreDialog(layoutName);
  arcadePage_->AddRef();
  arcadePage_->SetNotifying(1);
  arcadePage_->AddListener(this);
  classicPage_ = new ClassicHighScoreDialog(layoutName);
  classicPage_->AddRef();
  classicPage_->SetNotifying(1);
  classicPage_->AddListener(this);
  if (mode == 0) {
    ShowPage(classicPage_, "BUTTON_HIGHSCORE_CLASSIC", true);
  } else if (mode == 1) {
    ShowPage(arcadePage_, "BUTTON_HIGHSCORE_ARCADE", true);
  }
}

HighScoreDialog::~HighScoreDialog() {
  for (HighScorePage* page : {static_cast<HighScorePage*>(arcadePage_),
                              static_cast<HighScorePage*>(classicPage_)}) {
    page->RemoveListener(this);
    page->Release();
  }
}

void HighScoreDialog::ShowPage(HighScorePage* page, const char* tab, bool animate) {
  Add(page);
  if (animate) {
    page->Show(0);
  } else {
    page->FillRows();
    page->ShowNow();
  }
  if (auto* toggle = dynamic_cast<ToggleButton*>(FindComponentByName(page, tab))) {
    toggle->SetToggleButtonOn(1);
  }
}

int32_t HighScoreDialog::HandleComponentEvent(ComponentEvent* event) {
  Dialog::HandleComponentEvent(event);
  Component* source = event->GetSource();
  if (event->GetSourceType() != DIALOG_EVENT_TYPE || event->GetCode() != DIALOG_CLOSED) return 0;
  if (source != arcadePage_ && source != classicPage_) return 0;
  const std::string answer = static_cast<HighScorePage*>(source)->GetAnswer();
  if (answer == "BUTTON_HIGHSCORE_CLASSIC") {
    ShowPage(classicPage_, "BUTTON_HIGHSCORE_CLASSIC", false);
  } else if (answer == "BUTTON_HIGHSCORE_ARCADE") {
    ShowPage(arcadePage_, "BUTTON_HIGHSCORE_ARCADE", false);
  } else if (answer == "BUTTON_OK") {
    HideNow();
  }
  return 0;
}
