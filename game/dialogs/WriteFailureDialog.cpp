// The write-failure notice.
#include "game/dialogs/WriteFailureDialog.h"

#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/app/Scene.h"
#include "engine/resources/PropertyManager.h"
#include "game/dialogs/ErrorDialog.h"
#include "game/persist/GameSettings.h"
#include "game/views/ViewSupport.h"

void InstallWriteFailureDialog() { SetWriteFailureReporter(&ShowWriteFailureDialog); }

Component* CreateWriteFailureNotice(const std::string& message) {
  std::string text = message;
  try {
    PropertyManager& properties = GetViewProperties();
    if (properties.HasString("MESSAGE_WRITE_FAILED")) text = properties.GetString("MESSAGE_WRITE_FAILED");
  } catch (const GameTextException&) {
  }
  auto* notice = new ErrorDialog(text, 0);
  notice->SetName(kWriteFailureNoticeName);
  return notice;
}

void ShowWriteFailureDialog(const std::string& message) {
  Application* application = GetApplication();
  Scene* scene = application != nullptr ? application->GetCurrentScene() : nullptr;
  if (scene == nullptr) return;
  Component* open = FindComponentByName(scene, kWriteFailureNoticeName);
  if (open != nullptr && !open->IsObsolete()) return;
  scene->AddChild(CreateWriteFailureNotice(message));
}

void ShowSetAsideNotice() {
  Application* application = GetApplication();
  Scene* scene = application != nullptr ? application->GetCurrentScene() : nullptr;
  if (scene == nullptr) return;
  std::string text =
      "Your saved game could not be read, so a new game has been dealt. The damaged file is kept in "
      "the savegames folder.";
  try {
    PropertyManager& properties = GetViewProperties();
    if (properties.HasString("MESSAGE_SAVE_SET_ASIDE")) text = properties.GetString("MESSAGE_SAVE_SET_ASIDE");
  } catch (const GameTextException&) {
  }
  auto* notice = new ErrorDialog(text, 0);
  notice->SetName(kSetAsideNoticeName);
  scene->AddChild(notice);
}
