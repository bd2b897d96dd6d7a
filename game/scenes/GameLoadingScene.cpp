// The loading scene.
#include "game/scenes/GameLoadingScene.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/Entry.h"
#include "engine/base/Truncate.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/gui/BoxLabel.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/Image.h"
#include "engine/gui/ScreenChanges.h"
#include "engine/gui/TextLayout.h"
#include "engine/input/InputManager.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/views/GameResources.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/PlayScene.h"

namespace {

PropertyManager* Properties(Application* app) { return app->GetProperties(); }

// An Image over the whole graphic, one frame, with one reference held.
Image* NewWholeImage(const std::string& name) {
  Image* image = new Image(GetImage(name), 0, 0, 0, 0, 1, 0);
  image->AddRef();
  return image;
}

}  // namespace

float NextShownProgress(float shown, float real, float multiplier, float seconds) {
  const float step = multiplier * seconds;
  if (!(multiplier > 0.0f) || !std::isfinite(step)) return real;
  return std::min(shown + step, real);
}

GameLoadingScene::GameLoadingScene(Application* owner) : Scene(owner, "SCENE_LOAD") {}

GameLoadingScene::~GameLoadingScene() {
  if (label_ != nullptr) label_->Release();
  if (loadBar_ != nullptr) loadBar_->Release();
  if (splashLogo_ != nullptr) splashLogo_->Release();
}

void GameLoadingScene::OnAdded() {
  GameResources* resources = dynamic_cast<GameResources*>(GetResourceManager());
  if (resources != nullptr) resources->PreloadLoadScreen();
  PropertyManager* props = Properties(GetApplication());

  label_ = new PulseLabel(nullptr, 1, WRAPSTYLE_WORDWRAP, nullptr);
  label_->AddRef();
  label_->SetBounds(props->GetRectangle("RECT_LABEL_LOADING"));
  label_->SetFont(GetFont(props->GetString("STRING_LABEL_LOADING_FONT")));
  label_->SetAnchor(ALIGNH_RIGHT, ALIGNV_CENTER);
  label_->SetFontBlitStyle(1);
  label_->SetFontColor(static_cast<uint32_t>(props->GetInteger("COLOR_LABEL_LOADING")));
  label_->SetAlignH(ALIGNH_RIGHT);
  label_->SetAlignV(ALIGNV_CENTER);
  label_->SetSpeed(0.0f);
  label_->SetValue(1.0f);
  label_->SetLineHeightModifier(1.0f);

  loadBar_ = NewWholeImage("IMAGE_LOADBAR");
  loadBar_->SetPosition(props->GetPoint("POINT_LOADBAR"));
  loadBar_->SetClipRectActive(1);
  loadBar_->GetClipRect().x = loadBar_->GetScreenX();
  loadBar_->GetClipRect().y = loadBar_->GetScreenY();
  loadBar_->GetClipRect().width = 0;
  loadBar_->GetClipRect().height = 0;

  splashLogo_ = NewWholeImage("IMAGE_SPLASH_LOGO");
  splashLogo_->SetPosition(props->GetPoint("POINT_SPLASH_LOGO"));
}

void GameLoadingScene::OnEnter() {
  if (label_ != nullptr) AddChild(label_);
  if (loadBar_ != nullptr) AddChild(loadBar_);
  if (splashLogo_ != nullptr) AddChild(splashLogo_);
  if (GetApplication()->GetInput() != nullptr) GetApplication()->GetInput()->AddListener(this);
}

void GameLoadingScene::OnLeave() {
  RemoveAllChildren();
  // The loading screen's pictures (its background, the bar, the logo and its
  // mask) are drawn by this scene alone, which is left once, when the loaded
  // game begins: their memory goes back.
  if (loadBar_ != nullptr) loadBar_->ReleaseImage();
  if (splashLogo_ != nullptr) splashLogo_->ReleaseImage();
  if (ResourceManager* manager = GetResourceManager()) {
    for (const char* name : {"IMAGE_LOADSCREEN", "IMAGE_LOADBAR", "IMAGE_SPLASH_LOGO"}) {
      Graphic* image = manager->LookupImage(name);
      Mask* mask = image != nullptr ? image->GetMask() : nullptr;
      if (mask != nullptr) {
        // The registry also lists the picture's mask under the mask's name.
        const std::string maskName = mask->GetName();
        if (manager->LookupMask(maskName) == mask) manager->Masks().Erase(maskName);
      }
      manager->Images().Erase(name);
    }
  }
  if (GetApplication()->GetInput() != nullptr) GetApplication()->GetInput()->RemoveListener(this);
}

bool GameLoadingScene::GetAppearance(Appearance& out) const {
  Graphic* background = GetImage("IMAGE_LOADSCREEN");
  out.area = Rect(0, 0, gui_display::Width(background), gui_display::Height(background));
  out.Add(background);
  return true;
}

void GameLoadingScene::DrawSelf(Graphic* target, const FrameInfo&) {
  gui_display::BlitBuffer(GetImage("IMAGE_LOADSCREEN"), target, 0, 0);
}

void GameLoadingScene::RestoreSelf() { gui_display::CheckRestore(GetImage("IMAGE_LOADSCREEN")); }

void GameLoadingScene::UpdateSelf(Graphic*, const FrameInfo& frameInfo) {
  if (loadingDone_) return;
  ScreenChanges::NoteChange();  // the bar and the loading steps
  ResourceManager* manager = GetResourceManager();
  if (manager == nullptr) return;
  const float progress = manager->GetProgress();
  if (!(progress > displayedProgress_)) {
    if (!manager->IsLoadingDone()) manager->LoadStep();
    return;
  }
  GameResources* resources = dynamic_cast<GameResources*>(manager);
  const float multiplier = resources != nullptr ? resources->GetLoadSpeedMultiplier() : 100.0f;
  displayedProgress_ = NextShownProgress(displayedProgress_, progress, multiplier,
                                         frameInfo.timeStep);
  PropertyManager* props = Properties(GetApplication());
  label_->SetText(props->GetString("MESSAGE_LOADING_GAME"));
  Rect& clip = loadBar_->GetClipRect();
  clip.width = TruncateToInt(static_cast<float>(loadBar_->GetWidth()) * 0.01f *
                                    displayedProgress_);
  clip.height = loadBar_->GetHeight();
  if (displayedProgress_ >= 100.0f) {
    displayedProgress_ = 100.0f;
    loadingDone_ = 1;
    label_->SetSpeed(2.0f);
    label_->SetValue(1.0f);
    label_->SetRange(0.2f, 1.0f);
    label_->SetText(props->GetString("MESSAGE_CLICK_TO_START"));
    Application* app = GetApplication();
    app->OnLoadingDone();
    app->AddScene(new MenuScene(app));
    app->AddScene(new PlayScene(app));
    PlaySoundByName("SOUND_MUZIEK_LOGO", 255);
  }
}

void GameLoadingScene::GoToMenu(int32_t, int32_t, int32_t) {
  if (loadingDone_) GetApplication()->SetNextSceneByName("SCENE_MENU");
}
