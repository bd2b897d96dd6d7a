// GameLoadingScene: the first scene, "SCENE_LOAD". It shows the loading
// picture, the splash logo, the load bar and one text line, and loads one
// pending resource in every frame in which the bar has caught up with the
// real progress. When the bar is full it makes the menu and play scenes and
// asks for a click; the next left-button release opens the menu.
#pragma once

#include <cstdint>

#include "engine/app/Scene.h"
#include "engine/input/InputListener.h"

class Image;
class PulseLabel;

// The progress the load bar shows a frame of `seconds` later: `shown` moves
// towards the real progress by `multiplier` percent a second, never past it.
// A multiplier that is not a positive number (zero, negative, NaN), or a step
// that is not finite, shows the real progress at once: the bar always fills.
float NextShownProgress(float shown, float real, float multiplier, float seconds);

class GameLoadingScene : public Scene, public InputListener {
 public:
  explicit GameLoadingScene(Application* owner);
  ~GameLoadingScene() override;

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;
  // Its background.
  bool GetAppearance(Appearance& out) const override;
  void OnAdded() override;
  void OnEnter() override;
  void OnLeave() override;

  // The left-button release: the menu, once loading is done.
  void OnLeftButtonUp(int32_t x, int32_t y, int32_t flags) override { GoToMenu(x, y, flags); }
  virtual void GoToMenu(int32_t x, int32_t y, int32_t flags);

  float GetDisplayedProgress() const { return displayedProgress_; }
  int32_t IsLoadingDone() const { return loadingDone_; }
  PulseLabel* GetLoadingLabel() const { return label_; }
  Image* GetLoadBar() const { return loadBar_; }
  Image* GetSplashLogo() const { return splashLogo_; }

 protected:
  // After a display loss: rebuilds the loading picture once.
  void RestoreSelf() override;

 private:
  PulseLabel* label_ = nullptr;
  float displayedProgress_ = 0.0f;
  Image* loadBar_ = nullptr;
  Image* splashLogo_ = nullptr;
  int32_t loadingDone_ = 0;
};
