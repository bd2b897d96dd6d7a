// Transition, FadeTransition and TransitionScene.
#include "engine/gui/Transition.h"

#include <typeinfo>

#include "engine/base/Truncate.h"
#include "engine/gui/GuiDisplay.h"
#include "engine/gui/WidgetHost.h"

// --------------------------------------------------------------- Transition

Transition::Transition(TransitionListener* listener) : listener_(listener) {}

Transition::~Transition() {
  gui_display::Drop(oldImage_);
  gui_display::Drop(newImage_);
}

void Transition::CreateImages(int32_t width, int32_t height) {
  gui_display::Drop(oldImage_);
  gui_display::Drop(newImage_);
  oldImage_ = gui_display::CreateScreenImage(width, height);
  newImage_ = gui_display::CreateScreenImage(width, height);
  gui_display::Hold(oldImage_);
  gui_display::Hold(newImage_);
}

void Transition::Finish() {
  if (listener_ != nullptr) listener_->OnTransitionFinished();
}

void Transition::RestoreSelf() {
  gui_display::CheckRestore(oldImage_);
  gui_display::CheckRestore(newImage_);
}

// ----------------------------------------------------------- FadeTransition

FadeTransition::FadeTransition(TransitionListener* listener, float duration)
    : Transition(listener), duration_(duration) {}

int32_t FadeTransition::GetAlpha() const {
  const int32_t alpha = TruncateToInt(progress_ * 255.0);
  return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}

void FadeTransition::UpdateSelf(Graphic* /*target*/, const FrameInfo& frameInfo) {
  if (duration_ > 0.0f) {
    progress_ += static_cast<double>(frameInfo.elapsedMilliseconds) * 0.001 /
                 static_cast<double>(duration_);
  } else {
    progress_ = 1.0;
  }
  if (!(progress_ < 1.0)) {
    progress_ = 1.0;
    Finish();
  }
}

void FadeTransition::DrawSelf(Graphic* target, const FrameInfo& /*frameInfo*/) {
  gui_display::CopyWhole(GetOldImage(), target);
  gui_display::BlendWhole(GetNewImage(), target, GetAlpha());
}

// ---------------------------------------------------------- TransitionScene

TransitionScene::TransitionScene(Application* application, const std::string& name)
    : Scene(application, name) {}

TransitionScene::~TransitionScene() {
  if (transition_ != nullptr) transition_->Release();
}

void TransitionScene::StartTransition(Transition* transition) {
  if (transition == nullptr) return;
  transition->AddRef();
  if (transition_ != nullptr) transition_->Release();
  stopPending_ = 0;
  active_ = 1;
  capturePending_ = 1;
  transition_ = transition;
  transition_->CreateImages(widget_host::ScreenWidth(), widget_host::ScreenHeight());
}

void TransitionScene::StopTransition() {
  stopPending_ = 0;
  active_ = 0;
  capturePending_ = 0;
  if (transition_ != nullptr) {
    Transition* old = transition_;
    transition_ = nullptr;
    old->Release();
  }
}

void TransitionScene::Update(Graphic* target, const FrameInfo& frameInfo) {
  if (!active_ || transition_ == nullptr) {
    Scene::Update(target, frameInfo);
  } else if (stopPending_) {
    StopTransition();
    Scene::Update(target, frameInfo);
  } else if (capturePending_) {
    Scene::Update(transition_->GetNewImage(), frameInfo);
  } else {
    transition_->Update(target, frameInfo);
  }
}

bool TransitionScene::GetAppearance(Appearance&) const {
  return !active_ && typeid(*this) == typeid(TransitionScene);
}

void TransitionScene::Draw(Graphic* target, const FrameInfo& frameInfo) {
  if (!active_ || transition_ == nullptr) {
    Scene::Draw(target, frameInfo);
  } else if (capturePending_) {
    gui_display::CopyWhole(target, transition_->GetOldImage());
    Graphic* newImage = transition_->GetNewImage();
    if (newImage != nullptr) Scene::Draw(newImage, frameInfo);
    capturePending_ = 0;
    transition_->Start();
  } else {
    transition_->Draw(target, frameInfo);
  }
}

void TransitionScene::RestoreChildren() {
  Scene::RestoreChildren();
  if (transition_ != nullptr) transition_->Restore();
}
