// NameSelectDialog: the player list with add and remove.
#include "game/dialogs/NameSelectDialog.h"

#include "engine/base/StringUtils.h"
#include "engine/gui/Button.h"
#include "engine/gui/ListBox.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/gui/TextLayout.h"
#include "engine/resources/ResourceManager.h"
#include "game/dialogs/InputDialog.h"
#include "game/dialogs/TextListItem.h"
#include "game/persist/GameSettings.h"
#include "game/views/ViewSupport.h"

bool UserExists(const std::string& name) {
  GameSettings* settings = GetGameSettings();
  return settings != nullptr && settings->FindProfile(name) != nullptr;
}

NameSelectDialog::NameSelectDialog() {
  RunDialogScript("SCRIPT_NAMESELECTDIALOG");
  FillUserList();
  GameSettings* settings = GetGameSettings();
  UserProfile* current = settings != nullptr ? settings->GetCurrentProfile() : nullptr;
  SelectUser(current != nullptr ? current->name : std::string());
  Show(0);
}

NameSelectDialog::~NameSelectDialog() = default;

ListBox* NameSelectDialog::FindList() const {
  return dynamic_cast<ListBox*>(
      FindComponentByName(const_cast<NameSelectDialog*>(this), "USERLIST_LISTBOX"));
}

std::string NameSelectDialog::GetSelectedName() const {
  ListBox* list = FindList();
  if (list == nullptr) return std::string();
  for (int32_t i = 0; i < list->GetItemCount(); ++i) {
    auto* item = dynamic_cast<TextListItem*>(list->GetItem(static_cast<uint32_t>(i)));
    if (item != nullptr && item->selected != 0 && item->GetLabel() != nullptr)
      return item->GetLabel()->GetText();
  }
  return std::string();
}

void NameSelectDialog::FillUserList() {
  ListBox* list = FindList();
  if (list == nullptr) return;
  list->RemoveAllItems();
  GameSettings* settings = GetGameSettings();
  const uint32_t count = settings != nullptr ? settings->GetProfiles().Size() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    auto* item = new TextListItem(GetFont("FONT_TILVARAN_14"), 4);
    item->GetLabel()->SetText(settings->GetProfiles().ElementAt(i)->name);
    item->GetLabel()->SetAlignH(ALIGNH_CENTER);
    item->SetHighlightColor(0);
    item->SetNormalColor(0);
    item->SetHoverColor(0);
    item->SetHighlightImage(GetImage("IMAGE_NAME_SELECTION"));
    list->AddItem(item);
  }
  if (auto* remove = dynamic_cast<Button*>(FindComponentByName(this, "BUTTON_REMOVE")))
    remove->SetButtonEnabled(count > 1 ? 1 : 0);
  if (auto* add = dynamic_cast<Button*>(FindComponentByName(this, "BUTTON_ADD")))
    add->SetButtonEnabled(count < static_cast<uint32_t>(kMaxPlayers) ? 1 : 0);
}

void NameSelectDialog::SelectUser(const std::string& name) {
  ListBox* list = FindList();
  if (list == nullptr || list->GetItemCount() == 0) return;
  ListBoxItem* chosen = list->GetItem(0);
  for (int32_t i = 0; i < list->GetItemCount(); ++i) {
    auto* item = dynamic_cast<TextListItem*>(list->GetItem(static_cast<uint32_t>(i)));
    if (item != nullptr && item->GetLabel() != nullptr && item->GetLabel()->GetText() == name) {
      chosen = item;
      break;
    }
  }
  list->SelectItem(chosen);
}

void NameSelectDialog::DeleteUser(const std::string& name) {
  GameSettings* settings = GetGameSettings();
  if (settings == nullptr || !settings->RemoveProfile(name)) return;
  FillUserList();
}

void NameSelectDialog::OnHidden() {
  if (GameSettings* settings = GetGameSettings()) {
    const std::string selected = GetSelectedName();
    if (FindList() != nullptr && !selected.empty()) settings->SelectProfile(selected);
    settings->WriteSettings();
  }
  Dialog::OnHidden();
}

int32_t NameSelectDialog::HandleComponentEvent(ComponentEvent* event) {
  Dialog::HandleComponentEvent(event);
  if (event == nullptr) return 0;
  const uint32_t code = event->GetCode();
  Component* source = event->GetSource();

  if (code == GUI_EVENT_ITEM_SELECTED) {
    PlayViewSound("SOUND_SELECT");
    return 0;
  }
  if (event->GetSourceType() == DIALOG_EVENT_TYPE && source != this) {
    if (code != DIALOG_CLOSED) return 0;
    auto* entry = dynamic_cast<InputDialog*>(source);
    if (entry != nullptr && entry->GetName() == "INPUT_DIALOG" &&
        entry->GetAnswer() == "BUTTON_CHECK_OK") {
      std::string name = entry->GetPlayerName();
      TrimLeft(name);
      TrimRight(name);
      int32_t chinese = -1, extra = -1;
      entry->GetChineseSign(&chinese, &extra);
      const int32_t western = entry->GetWesternSign();
      GameSettings* settings = GetGameSettings();
      if (settings != nullptr && settings->CheckNewProfileName(name).empty() && western != -1 &&
          chinese != -1 && settings->GetProfiles().Size() < static_cast<uint32_t>(kMaxPlayers)) {
        settings->AddProfile(new UserProfile(name, western, chinese, extra));
        settings->SelectProfile(name);
        settings->WriteSettings();
        FillUserList();
      }
      SelectUser(name);
      PlayViewSound("SOUND_NAME_ENTER");
    }
    RegisterInput();
    return 0;
  }
  if (code == GUI_EVENT_CLICK && event->GetSourceType() == COMPONENT_TYPE_BUTTON &&
      source != nullptr && GetClosing() != 2) {
    if (source->GetName() == "BUTTON_ADD") {
      GameSettings* settings = GetGameSettings();
      if (settings != nullptr && settings->GetProfiles().Size() >= static_cast<uint32_t>(kMaxPlayers))
        return 0;
      auto* entry = new InputDialog("", 1, 1, 0);
      entry->SetNotifying(1);
      entry->AddListener(this);
      LayoutContainer::Add(entry);
      entry->SetRelative(0);
      UnregisterInput();
    } else if (source->GetName() == "BUTTON_REMOVE") {
      GameSettings* settings = GetGameSettings();
      const std::string selected = GetSelectedName();
      if (settings != nullptr && settings->GetProfiles().Size() > 1 && !selected.empty())
        DeleteUser(selected);
    }
  }
  return 0;
}
