// Dialog: script run, custom components, show and hide, closing buttons.
#include "game/dialogs/Dialog.h"

#include <vector>

#include "engine/app/Logger.h"
#include "engine/display/Graphic.h"
#include "engine/gui/Effect.h"
#include "engine/gui/Image.h"
#include "engine/gui/SimpleLabel.h"
#include "engine/resources/ResourceManager.h"
#include "game/board/BoardView.h"
#include "game/board/Layout.h"
#include "game/board/TileSet.h"
#include "game/views/GameResources.h"

namespace {

constexpr float kScreenWidth = 640.0f;

Graphic* FramePiece(const char* suffix) {
  return GetImage(std::string("IMAGE_WINDOW_SMALL_") + suffix);
}

// A single-frame image of the whole picture, or null without a picture.
Container* WholeImage(Graphic* graphic, const std::string& what) {
  if (graphic == nullptr) {
    GetLogger()->Log("ERROR: no picture for the dialog decoration " + what + "\n");
    return nullptr;
  }
  return new Image(graphic, 0, 0, graphic->GetWidth(), graphic->GetHeight(), 1, 0);
}

}  // namespace

bool IsClosingButtonName(const std::string& name) {
  return name == "BUTTON_START" || name == "BUTTON_CANCEL" || name == "BUTTON_OK" ||
         name == "BUTTON_YES" || name == "BUTTON_NO";
}

Dialog::Dialog()
    : Dialog(FramePiece("TL"), FramePiece("TM"), FramePiece("TR"), FramePiece("ML"),
             FramePiece("MM"), FramePiece("MR"), FramePiece("BL"), FramePiece("BM"),
             FramePiece("BR")) {}

Dialog::Dialog(Graphic* topLeft, Graphic* topMiddle, Graphic* topRight, Graphic* middleLeft,
               Graphic* centre, Graphic* middleRight, Graphic* bottomLeft, Graphic* bottomMiddle,
               Graphic* bottomRight)
    : Window(topLeft, topMiddle, topRight, middleLeft, centre, middleRight, bottomLeft,
             bottomMiddle, bottomRight) {}

Dialog::~Dialog() = default;

void Dialog::RestoreChildren() {
  Window::RestoreChildren();
  for (uint32_t i = 0; i < customComponents_.Size(); ++i) customComponents_.ElementAt(i)->Restore();
}

Container* Dialog::CreateCustomComponent(int32_t kind, int32_t /*placement*/) {
  Container* made = nullptr;
  switch (kind) {
    case 0: made = WholeImage(GetImage("IMAGE_SLIDER_BACKGROUND"), "IMAGE_SLIDER_BACKGROUND"); break;
    case 1: made = WholeImage(GetImage("IMAGE_SHAPESCREEN"), "IMAGE_SHAPESCREEN"); break;
    case 2: made = WholeImage(GetImage("IMAGE_SHAPETILE"), "IMAGE_SHAPETILE"); break;
    case 3: {
      GameResources* resources = GetGameResources();
      Graphic* background = nullptr;
      // A small tile set's background is its table picture.
      if (resources != nullptr && resources->GetSmallTileSets().Size() != 0) {
        TileSet* small = resources->GetSmallTileSets().ElementAt(0);
        background = small->GetClassicBackground() != nullptr ? small->GetClassicBackground()
                                                              : small->GetBackgroundGraphic();
      }
      made = WholeImage(background, "tile background");
      break;
    }
    case 4: {
      GameResources* resources = GetGameResources();
      if (resources != nullptr && resources->GetLayouts().Size() != 0 &&
          resources->GetSmallTileSets().Size() != 0) {
        made = MakeLayoutPreview(resources->GetLayouts().ElementAt(0)->GetName(),
                                 resources->GetSmallTileSets().ElementAt(0), 128, 0, 1);
      }
      break;
    }
    case 5: {
      GameResources* resources = GetGameResources();
      if (resources != nullptr && resources->GetTileSets().Size() != 0) {
        made = MakeTileRowPreview(resources->GetTileSets().ElementAt(0), 128, 0, 1,
                                  {0, 5, 12, 23, 4, 16, 17});
      }
      break;
    }
    case 6: made = WholeImage(GetImage("IMAGE_HORLINE_SMALL"), "IMAGE_HORLINE_SMALL"); break;
    case 7: made = WholeImage(GetImage("IMAGE_HORLINE_LARGE"), "IMAGE_HORLINE_LARGE"); break;
    case 8: made = WholeImage(GetImage("IMAGE_VERTLINE_SMALL"), "IMAGE_VERTLINE_SMALL"); break;
    case 9: made = WholeImage(GetImage("IMAGE_VERTLINE_LARGE"), "IMAGE_VERTLINE_LARGE"); break;
    case 10: made = WholeImage(GetImage("IMAGE_USERLIST"), "IMAGE_USERLIST"); break;
    case 11: made = WholeImage(GetImage("IMAGE_USERNAME"), "IMAGE_USERNAME"); break;
    default: break;
  }
  if (made != nullptr) {
    customComponents_.AddElement(made);
    if (kind >= 6 && kind <= 9) separators_.push_back(made);
  }
  return made;
}

bool Dialog::IsSeparator(const Component* part) const {
  for (const Component* line : separators_)
    if (line == part) return true;
  return false;
}

void Dialog::CollectDrawnPictures(std::vector<Rect>& rects) const {
  // The custom components stand where the window picture shows them: at
  // their place within the dialog.
  for (uint32_t i = 0; i < customComponents_.Size(); ++i) {
    const auto* part = dynamic_cast<const Container*>(customComponents_.ElementAt(i));
    if (part == nullptr || IsSeparator(part)) continue;
    rects.emplace_back(GetScreenX() + part->GetScreenX(), GetScreenY() + part->GetScreenY(), part->GetWidth(),
                       part->GetHeight());
  }
}

void Dialog::RunDialogScript(const std::string& scriptKey) {
  SetWidth(GetColumnWidth(0));
  ExecuteScript(scriptKey, 0, 0);
  for (uint32_t i = 0; i < customComponents_.Size(); ++i) {
    auto* component = dynamic_cast<Container*>(customComponents_.ElementAt(i));
    if (component == nullptr) continue;
    component->SetRelative(0);
    if (component->GetParent() == this) LayoutContainer::Remove(component);
  }
  SetChanged(1);
}

void Dialog::RenderFrame() {
  Window::RenderFrame();
  Graphic* frame = GetFrameImage();
  if (frame == nullptr) return;
  const FrameInfo nothing;
  for (uint32_t i = 0; i < customComponents_.Size(); ++i)
    customComponents_.ElementAt(i)->DrawSelf(frame, nothing);
}

void Dialog::StartMove(float x, float y, int32_t easing, int32_t id) {
  auto* effect = new MoveEffect(this, x, y, kDialogSlideSpeed, easing, 1);
  effect->SetType(DIALOG_ANIMATION_TYPE);
  effect->SetNotifying(1);
  effect->AddListener(this);
  effect->SetID(id);
}

void Dialog::Show(int32_t mode) {
  showMode_ = mode;
  SetObsolete(0);
  shownAtOnce_ = 0;
  closing_ = 0;
  const float endX = static_cast<float>(GetScreenX());
  const float endY = static_cast<float>(GetScreenY());
  if (mode == 0) {
    SetX(kScreenWidth);
  } else if (mode == 1) {
    SetY(-static_cast<float>(GetHeight()));
  }
  StartMove(endX, endY, MOVEEASING_EASE_OUT, 0);
}

void Dialog::Hide(int32_t mode) {
  closing_ = 2;
  float x = static_cast<float>(GetScreenX());
  float y = static_cast<float>(GetScreenY());
  if (mode == 0) {
    x = kScreenWidth;
  } else if (mode == 1) {
    y = -static_cast<float>(GetHeight());
  }
  StartMove(x, y, MOVEEASING_EASE_IN, 1);
}

void Dialog::ShowNow() {
  SetObsolete(0);
  shownAtOnce_ = 1;
  closing_ = 0;
  StartMove(GetX(), GetY(), MOVEEASING_EASE_IN_OUT, 0);
}

void Dialog::HideNow() {
  closing_ = 2;
  StartMove(GetX(), GetY(), MOVEEASING_EASE_IN_OUT, 1);
}

void Dialog::PlaceWhileShowing(float x, float y) {
  // The show effects are dropped without their end event: the new show
  // reports the dialog shown once, when it ends.
  for (uint32_t i = GetChildCount(); i-- > 0;) {
    Component* child = GetChildAt(i);
    if (child->GetType() != DIALOG_ANIMATION_TYPE || child->GetID() != 0) continue;
    child->RemoveListener(this);
    RemoveChild(child);
  }
  SetPosition(x, y);
  if (shownAtOnce_ != 0) {
    ShowNow();
  } else {
    Show(showMode_);
  }
}

void Dialog::Close() {
  closing_ = 2;
  if (shownAtOnce_ != 0) {
    HideNow();
  } else {
    Hide(GetShowMode());
  }
}

void Dialog::OnShown() {
  RegisterInput();
  NotifyListeners(DIALOG_SHOWN, DIALOG_EVENT_TYPE);
}

void Dialog::OnHidden() {
  UnregisterInput();
  NotifyListeners(DIALOG_CLOSED, DIALOG_EVENT_TYPE);
}

int32_t Dialog::HandleComponentEvent(ComponentEvent* event) {
  Window::HandleComponentEvent(event);
  if (event == nullptr) return 0;
  if (event->GetSourceType() == DIALOG_ANIMATION_TYPE &&
      event->GetCode() == GUI_EVENT_CHILD_REMOVED) {
    if (event->GetSourceID() == 0) {
      OnShown();
    } else if (event->GetSourceID() == 1) {
      OnHidden();
      SetObsolete(1);
    }
    return 0;
  }
  if (event->GetSourceType() == COMPONENT_TYPE_BUTTON && event->GetCode() == GUI_EVENT_CLICK &&
      event->GetSource() != nullptr && IsClosingButtonName(event->GetSource()->GetName()) &&
      closing_ != 2) {
    Close();
  }
  return 0;
}

Component* Dialog::FindCustomComponent(const CountedDynamicArray<Component*>& list,
                                       const std::string& name) {
  for (uint32_t i = 0; i < list.Size(); ++i) {
    if (list.ElementAt(i)->GetName() == name) return list.ElementAt(i);
  }
  return nullptr;
}

void Dialog::SetLabelText(const std::string& name, const std::string& text, int32_t alignH) {
  auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(this, name));
  if (label == nullptr) return;
  label->SetText(text);
  label->SetAlignH(alignH);
}

void Dialog::SetLabelColor(const std::string& name, uint32_t color) {
  auto* label = dynamic_cast<SimpleLabel*>(FindComponentByName(this, name));
  if (label == nullptr) return;
  label->SetFontColor(color);
}

void AttachDialog(Component* owner, Dialog* dialog) {
  if (owner == nullptr || dialog == nullptr) return;
  dialog->SetNotifying(1);
  dialog->AddListener(owner);
  owner->AddChild(dialog);
}
