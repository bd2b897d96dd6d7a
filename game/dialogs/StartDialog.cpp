// StartDialog: layout, tile set and difficulty of the next game, with the
// layout browsing shared with the high-score pages.
#include "game/dialogs/StartDialog.h"

#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/Button.h"
#include "engine/gui/Container.h"
#include "engine/gui/Image.h"
#include "engine/gui/TextLayout.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/TileSet.h"
#include "game/views/GameResources.h"
#include "game/views/ViewSupport.h"

namespace {

const char* const kDifficultyToggles[] = {"TOGGLE_EASY", "TOGGLE_NORMAL", "TOGGLE_HARD"};

CountedDynamicArray<Layout*>* Layouts() {
  GameResources* resources = GetGameResources();
  return resources != nullptr ? &resources->GetLayouts() : nullptr;
}

CountedDynamicArray<TileSet*>* TileSets() {
  GameResources* resources = GetGameResources();
  return resources != nullptr ? &resources->GetTileSets() : nullptr;
}

}  // namespace

int32_t FindLayoutIndex(const std::string& name) {
  CountedDynamicArray<Layout*>* layouts = Layouts();
  if (layouts == nullptr) return 0;
  const uint32_t count = layouts->Size();
  for (uint32_t i = 0; i < count; ++i) {
    if (layouts->ElementAt(i)->GetName() == name) return static_cast<int32_t>(i);
  }
  return static_cast<int32_t>(count);
}

int32_t StepLayoutIndex(int32_t index, bool forward, bool arcade) {
  CountedDynamicArray<Layout*>* layouts = Layouts();
  const int32_t count = layouts != nullptr ? static_cast<int32_t>(layouts->Size()) : 0;
  const int32_t first = arcade ? 0 : 1;
  if (forward) {
    const int32_t next = index + 1;
    return next < count ? next : first;
  }
  const int32_t previous = index - 1;
  return previous < first ? count - 1 : previous;
}

PulseLabel* MakeRandomLayoutLabel(const std::string& fontKey, const std::string& textKey) {
  PropertyManager& properties = GetViewProperties();
  LabelBufferOptions unbuffered(0, 0, 1);
  auto* label = new PulseLabel(GetFont(properties.GetString(fontKey)), 0, WRAPSTYLE_WORDWRAP,
                               &unbuffered);
  label->AddRef();
  label->SetRange(0.7f, 1.0f);
  label->SetSpeed(2.0f);
  label->SetText(properties.GetString(textKey));
  label->SetAlignH(ALIGNH_CENTER);
  label->SetAlignV(ALIGNV_CENTER);
  label->SetFontColor(static_cast<uint32_t>(properties.GetInteger("COLOR_LABEL_RANDOM_LAYOUT")));
  label->SetName("LABEL_LAYOUT_RANDOM");
  label->SetFontBlitStyle(FONTBLITSTYLE_COLOR);
  return label;
}

BoardView* FindLayoutPreview(Dialog* dialog) {
  return dynamic_cast<BoardView*>(dialog->FindCustomComponent("LAYOUT_PREVIEW"));
}

bool ShowLayoutInPreview(Dialog* dialog, int32_t index, PulseLabel* randomLabel,
                         Container* overlay) {
  BoardView* preview = FindLayoutPreview(dialog);
  CountedDynamicArray<Layout*>* layouts = Layouts();
  if (preview == nullptr || layouts == nullptr) return false;
  // An index outside the list throws the array's exception.
  Layout* entry = layouts->ElementAt(static_cast<uint32_t>(index));
  const std::string name = entry->GetName();
  const std::string title = entry->GetTitle();
  preview->SetLayout(CreateLevel(name, nullptr));
  preview->SetChanged(1);
  dialog->SetChanged(1);
  dialog->SetLabelText("LAYOUTNAMELABEL", title, ALIGNH_LEFT);
  if (randomLabel != nullptr && overlay != nullptr) {
    if (randomLabel->GetParent() == overlay) overlay->RemoveChild(randomLabel);
    if (name == "RANDOM") {
      randomLabel->SetBounds(preview->GetX(), preview->GetY(), preview->GetWidth(),
                             preview->GetHeight());
      overlay->AddChild(randomLabel);
      randomLabel->SetRelative(1);
    }
  }
  return true;
}

StartDialog::StartDialog(int32_t mode, const GameSetup* setup) : Dialog(), mode_(mode) {
  RunDialogScript(mode_ == 1 ? "SCRIPT_ARCADEDIALOG" : "SCRIPT_CLASSICDIALOG");

  overlay_ = new Container(0.0f, 0.0f, 0, 0);
  Add(overlay_);
  overlay_->SetRelative(1);

  if (mode_ == 1) {
    randomLabel_ = MakeRandomLayoutLabel("STRING_LABEL_RANDOM_LAYOUT_FONT",
                                         "MESSAGE_LABEL_RANDOM_ARCADE");
  }

  if (setup != nullptr) setup_ = *setup;
  SelectLayoutByName(setup_.layoutName);
  SelectTileSetByName(setup_.tileSetKey);

  if (setup_.difficulty >= 0 && setup_.difficulty <= 2) {
    if (auto* toggle = dynamic_cast<ToggleButton*>(
            FindComponentByName(this, kDifficultyToggles[setup_.difficulty]))) {
      toggle->SetToggleButtonOn(1);
    }
  }

  const int32_t x = (640 - GetWidth()) / 2;
  const int32_t y = (480 - GetHeight()) / 2 - 9;
  SetPosition(static_cast<float>(x), static_cast<float>(y));
  Show(0);
}

StartDialog::~StartDialog() {
  if (randomLabel_ != nullptr) randomLabel_->Release();
}

int32_t StartDialog::CurrentLayoutIndex() {
  BoardView* preview = FindLayoutPreview(this);
  if (preview == nullptr || preview->GetLayout() == nullptr) {
    CountedDynamicArray<Layout*>* layouts = Layouts();
    return layouts != nullptr ? static_cast<int32_t>(layouts->Size()) : 0;
  }
  return FindLayoutIndex(preview->GetLayout()->GetName());
}

void StartDialog::NextLayout() {
  if (FindLayoutPreview(this) == nullptr) return;
  SelectLayout(StepLayoutIndex(CurrentLayoutIndex(), true, mode_ == 1));
}

void StartDialog::PreviousLayout() {
  if (FindLayoutPreview(this) == nullptr) return;
  SelectLayout(StepLayoutIndex(CurrentLayoutIndex(), false, mode_ == 1));
}

void StartDialog::SelectLayoutByName(const std::string& name) {
  CountedDynamicArray<Layout*>* layouts = Layouts();
  const int32_t index = FindLayoutIndex(name);
  if (layouts == nullptr || index >= static_cast<int32_t>(layouts->Size())) return;
  SelectLayout(index);
}

void StartDialog::SelectLayout(int32_t index) {
  if (!ShowLayoutInPreview(this, index, randomLabel_, overlay_)) return;
  if (auto* start = dynamic_cast<Button*>(FindComponentByName(this, "BUTTON_START"))) {
    start->SetButtonEnabled(1);
  }
}

int32_t StartDialog::CurrentTileSetIndex() {
  CountedDynamicArray<TileSet*>* sets = TileSets();
  if (sets == nullptr) return 0;
  auto* preview = dynamic_cast<BoardView*>(FindCustomComponent("TILESET_PREVIEW"));
  const uint32_t count = sets->Size();
  if (preview == nullptr || preview->GetTileSet() == nullptr) return static_cast<int32_t>(count);
  const std::string& id = preview->GetTileSet()->GetId();
  for (uint32_t i = 0; i < count; ++i) {
    if (sets->ElementAt(i)->GetId() == id) return static_cast<int32_t>(i);
  }
  return static_cast<int32_t>(count);
}

void StartDialog::NextTileSet() {
  CountedDynamicArray<TileSet*>* sets = TileSets();
  if (sets == nullptr || FindCustomComponent("TILESET_PREVIEW") == nullptr) return;
  const int32_t next = CurrentTileSetIndex() + 1;
  SelectTileSet(next < static_cast<int32_t>(sets->Size()) ? next : 0);
}

void StartDialog::PreviousTileSet() {
  CountedDynamicArray<TileSet*>* sets = TileSets();
  if (sets == nullptr || FindCustomComponent("TILESET_PREVIEW") == nullptr) return;
  const int32_t previous = CurrentTileSetIndex() - 1;
  SelectTileSet(previous < 0 ? static_cast<int32_t>(sets->Size()) - 1 : previous);
}

void StartDialog::SelectTileSetByName(const std::string& id) {
  CountedDynamicArray<TileSet*>* sets = TileSets();
  if (sets == nullptr) return;
  for (uint32_t i = 0; i < sets->Size(); ++i) {
    if (sets->ElementAt(i)->GetId() == id) {
      SelectTileSet(static_cast<int32_t>(i));
      return;
    }
  }
}

void StartDialog::SelectTileSet(int32_t index) {
  auto* preview = dynamic_cast<BoardView*>(FindCustomComponent("TILESET_PREVIEW"));
  CountedDynamicArray<TileSet*>* sets = TileSets();
  if (preview == nullptr || sets == nullptr) return;
  TileSet* tileSet = sets->ElementAt(static_cast<uint32_t>(index));
  preview->SetTileSet(tileSet);
  preview->SetChanged(1);
  SetChanged(1);

  BoardView* layoutPreview = FindLayoutPreview(this);
  if (layoutPreview == nullptr) return;
  TileSet* small = GetGameResources()->GetSmallTileSet(tileSet->GetId());
  layoutPreview->SetTileSet(small);
  if (auto* background = dynamic_cast<Image*>(FindCustomComponent("LAYOUT_PREVIEW_BACKGROUND"))) {
    Graphic* picture = small != nullptr ? small->GetClassicBackground() : nullptr;
    if (picture != nullptr) {
      background->SetImage(picture, 0, 0, picture->GetWidth(), picture->GetHeight(), 1, 0);
    }
    background->SetChanged(1);
  }
  layoutPreview->SetChanged(1);
}

int32_t StartDialog::HandleComponentEvent(ComponentEvent* event) {
  Dialog::HandleComponentEvent(event);
  if (event->GetCode() == GUI_EVENT_CLICK && event->GetSourceType() == COMPONENT_TYPE_BUTTON &&
      event->GetSource() != nullptr) {
    const std::string& name = event->GetSource()->GetName();
    if (name == "BUTTON_NEXT_LAYOUT") {
      NextLayout();
    } else if (name == "BUTTON_PREV_LAYOUT") {
      PreviousLayout();
    } else if (name == "BUTTON_NEXT_TILESET") {
      NextTileSet();
    } else if (name == "BUTTON_PREV_TILESET") {
      PreviousTileSet();
    }
  }
  return 0;
}

void StartDialog::OnHidden() {
  if (BoardView* preview = FindLayoutPreview(this)) {
    if (preview->GetLayout() != nullptr) setup_.layoutName = preview->GetLayout()->GetName();
  }
  if (auto* preview = dynamic_cast<BoardView*>(FindCustomComponent("TILESET_PREVIEW"))) {
    if (TileSet* tileSet = preview->GetTileSet()) {
      setup_.tileSetKey = tileSet->GetId();
      setup_.tileSetLabel = tileSet->GetDisplayName();
    }
  }
  auto* easy = dynamic_cast<ToggleButton*>(FindComponentByName(this, "TOGGLE_EASY"));
  auto* normal = dynamic_cast<ToggleButton*>(FindComponentByName(this, "TOGGLE_NORMAL"));
  if (easy != nullptr && easy->IsToggleButtonOn()) {
    setup_.difficulty = 0;
  } else if (easy != nullptr && normal != nullptr) {
    setup_.difficulty = normal->IsToggleButtonOn() ? 1 : 2;
  }
  Dialog::OnHidden();
}
