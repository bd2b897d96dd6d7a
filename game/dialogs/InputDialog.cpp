// InputDialog: name and birth date of a new player, checked, with the signs.
#include "game/dialogs/InputDialog.h"

#include "engine/app/GameException.h"
#include "engine/base/StringUtils.h"
#include "engine/gui/Button.h"
#include "engine/gui/InputLabel.h"
#include "engine/gui/TextLayout.h"
#include "engine/resources/PropertyManager.h"
#include "game/dialogs/ErrorDialog.h"
#include "game/dialogs/YourSignDialog.h"
#include "game/dialogs/Zodiac.h"
#include "game/persist/GameSettings.h"
#include "game/views/GameResources.h"
#include "game/views/ViewSupport.h"

namespace {

const char* const kNameLabel = "INPUT_LABEL1";
const char* const kDateLabels[3] = {"INPUT_LABELDATE1", "INPUT_LABELDATE2", "INPUT_LABELDATE3"};
const int32_t kDateLengths[3] = {2, 2, 4};

// The leading decimal digits (at most nine of them); 0 without any.
int32_t LeadingNumber(const std::string& text) {
  int32_t value = 0;
  for (size_t i = 0; i < text.size() && i < 9; ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::string PropertyText(const std::string& id, const std::string& fallback) {
  try {
    PropertyManager& properties = GetViewProperties();
    if (properties.HasString(id)) return properties.GetString(id);
  } catch (const GameTextException&) {
  }
  return fallback;
}

std::string SignEntry(ArrayString* table, int32_t index) {
  if (table == nullptr || index < 0 || static_cast<uint32_t>(index) >= table->Size()) return "";
  const std::string* entry = table->ElementAt(static_cast<uint32_t>(index));
  return entry != nullptr ? *entry : std::string();
}

}  // namespace

InputDialog::InputDialog(const std::string& message, int32_t cancelable, int32_t okAlwaysEnabled,
                         int32_t animate)
    : message_(message), okAlwaysEnabled_(okAlwaysEnabled) {
  pattern_ = LocaleDatePattern(PropertyText("STRING_FORMAT", "MM/dd/yyyy"));
  RunDialogScript(cancelable != 0 ? "SCRIPT_INPUTDIALOG_CANCEL" : "SCRIPT_INPUTDIALOG");
  if (okAlwaysEnabled_ == 0) SetOkEnabled(0);
  SetDatePattern(pattern_);
  if (animate != 0) {
    Show(0);
  } else {
    ShowNow();
  }
}

InputDialog::~InputDialog() = default;

std::string InputDialog::GetCustomString(std::string /*key*/) { return message_; }

void InputDialog::SetDatePattern(const std::string& pattern) {
  pattern_ = pattern;
  const std::string month = PropertyText("STRING_DLG_DATE_FIRST", "Month");
  const std::string day = PropertyText("STRING_DLG_DATE_SECOND", "Day");
  const bool dayFirst = !pattern_.empty() && pattern_[0] == 'd';
  SetLabelText("INPUT_CAPTION_DATE1", dayFirst ? day : month, ALIGNH_CENTER);
  SetLabelText("INPUT_CAPTION_DATE2", dayFirst ? month : day, ALIGNH_CENTER);
}

void InputDialog::SetOkEnabled(int32_t flag) {
  if (auto* ok = dynamic_cast<Button*>(FindComponentByName(this, "BUTTON_OK")))
    ok->SetButtonEnabled(flag);
}

void InputDialog::GetChineseSign(int32_t* sign, int32_t* extra) const {
  if (sign != nullptr) *sign = chineseSign_;
  if (extra != nullptr) *extra = chineseSignExtra_;
}

void InputDialog::OnShown() {
  Dialog::OnShown();
  auto* name = dynamic_cast<Container*>(FindComponentByName(this, kNameLabel));
  Container* previous = name;
  for (int32_t i = 0; i < 3; ++i) {
    auto* field = dynamic_cast<InputLabel*>(FindComponentByName(this, kDateLabels[i]));
    if (field == nullptr) continue;
    if (previous != nullptr) previous->SetNextFocus(field);
    previous = field;
    field->digitsOnly = 1;
    field->SetMaxLength(kDateLengths[i]);
    field->SetFocus(0);
  }
  if (name != nullptr) name->SetFocus(1);
}

void InputDialog::OpenOver(Dialog* dialog) {
  dialog->SetNotifying(1);
  dialog->AddListener(this);
  LayoutContainer::Add(dialog);
  dialog->SetRelative(0);
  subDialogOpen_ = 1;
  UnregisterInput();
}

void InputDialog::ShowError(const std::string& messageKey) {
  OpenOver(new ErrorDialog(PropertyText(messageKey, messageKey), 0));
}

void InputDialog::Check() {
  if (subDialogOpen_ != 0 || GetClosing() == 2) return;
  int32_t fields[3] = {0, 0, 0};
  for (int32_t i = 0; i < 3; ++i) {
    if (auto* field = dynamic_cast<SimpleLabel*>(FindComponentByName(this, kDateLabels[i])))
      fields[i] = LeadingNumber(field->GetText());
  }
  const bool valid = IsValidBirthDate(pattern_, fields[0], fields[1], fields[2]);
  auto* nameLabel = dynamic_cast<SimpleLabel*>(FindComponentByName(this, kNameLabel));
  if (nameLabel == nullptr) return;
  std::string typed = nameLabel->GetText();
  std::string trimmed = typed;
  TrimLeft(trimmed);
  TrimRight(trimmed);
  if (valid) {
    westernSign_ = WesternSignIndex(pattern_, fields[0], fields[1]);
    chineseSign_ = ChineseSignIndex(pattern_, fields[0], fields[1], fields[2], &chineseSignExtra_);
  }

  std::string refusal;
  if (GameSettings* settings = GetGameSettings()) refusal = settings->CheckNewProfileName(typed);
  if (trimmed.empty() || refusal == "blank") {
    ShowError("ERROR_ENTER_NAME");
    return;
  }
  if (refusal == "exists") {
    ShowError("ERROR_NAME_EXISTS");
    return;
  }
  if (!valid) {
    ShowError("ERROR_DATE_NOT_VALID");
    return;
  }
  name_ = trimmed;
  GameResources* resources = GetGameResources();
  auto entry = [resources](ArrayString* GameResources::*table, int32_t index) {
    return resources != nullptr ? SignEntry(resources->*table, index) : std::string();
  };
  OpenOver(new YourSignDialog(entry(&GameResources::euroSignNames, westernSign_),
                              entry(&GameResources::chinaSignNames, chineseSign_),
                              "IMAGE" + entry(&GameResources::euroSignImageNames, westernSign_),
                              "IMAGE" + entry(&GameResources::chinaSignImageNames, chineseSign_),
                              entry(&GameResources::euroSignFortunes, westernSign_),
                              entry(&GameResources::chinaSignFortunes, chineseSign_), 0));
}

int32_t InputDialog::HandleComponentEvent(ComponentEvent* event) {
  Dialog::HandleComponentEvent(event);
  if (event == nullptr) return 0;
  const uint32_t code = event->GetCode();
  Component* source = event->GetSource();

  if (event->GetSourceType() == DIALOG_EVENT_TYPE && code == DIALOG_CLOSED && source != this) {
    subDialogOpen_ = 0;
    auto* closed = dynamic_cast<Dialog*>(source);
    if (closed != nullptr && closed->GetName() == "YOURSIGN_DIALOG" &&
        closed->GetAnswer() == "BUTTON_OK") {
      SetAnswer("BUTTON_CHECK_OK");
      Close();
      return 0;
    }
    // A refusal was read: the player corrects the entry.
    RegisterInput();
    bool focused = false;
    ComponentIterator it(this);
    while (it.HasNext()) {
      auto* field = dynamic_cast<InputLabel*>(it.Next());
      if (field != nullptr && field->HasFocus()) focused = true;
    }
    if (!focused) {
      if (auto* name = dynamic_cast<Container*>(FindComponentByName(this, kNameLabel)))
        name->SetFocus(1);
    }
    return 0;
  }
  if (code == GUI_EVENT_TEXT_CHANGED) {
    if (okAlwaysEnabled_ == 0) {
      auto* label = dynamic_cast<SimpleLabel*>(source);
      std::string text = label != nullptr ? label->GetText() : std::string();
      TrimLeft(text);
      TrimRight(text);
      SetOkEnabled(text.empty() ? 0 : 1);
    }
    PlayViewSound("SOUND_NAME_KEYCLICK");
    return 0;
  }
  if (code == GUI_EVENT_ENTER) {
    // Enter confirms the entry exactly as the check button does.
    if (IsInputRegistered()) Check();
    return 0;
  }
  if (code == GUI_EVENT_CLICK && source != nullptr && source->GetName() == "BUTTON_CHECK_OK") {
    Check();
  }
  return 0;
}
