// Transitions between scenes: the Transition base with its two full-screen
// images, the cross-fade, and the TransitionScene that freezes itself while
// a transition draws in its place.
#pragma once

#include <cstdint>

#include "engine/app/Scene.h"
#include "engine/gui/Component.h"

class Graphic;

class TransitionListener {
 public:
  virtual ~TransitionListener() = default;
  virtual void OnTransitionFinished() = 0;
};

// Owns the old image (the screen as it was) and the new image (the scene's
// first picture) and tells its listener when it has finished.
class Transition : public Component {
 public:
  explicit Transition(TransitionListener* listener);
  ~Transition() override;

  // Replaces both images by new display surfaces of the size.
  virtual void CreateImages(int32_t width, int32_t height);
  virtual void Finish();
  virtual void Start() {}
  virtual Graphic* GetOldImage() const { return oldImage_; }
  virtual Graphic* GetNewImage() const { return newImage_; }

 protected:
  void RestoreSelf() override;

 private:
  Graphic* oldImage_ = nullptr;
  Graphic* newImage_ = nullptr;
  TransitionListener* listener_;
};

// Cross-fades from the old image to the new one over a duration in seconds.
// The progress is kept in double precision from the frames' milliseconds, so
// that a fade of 0.5 s at 20 ms a frame ends exactly on its 25th frame. A
// duration of 0 or less finishes at the first update.
class FadeTransition : public Transition {
 public:
  FadeTransition(TransitionListener* listener, float duration);

  void UpdateSelf(Graphic* target, const FrameInfo& frameInfo) override;
  void DrawSelf(Graphic* target, const FrameInfo& frameInfo) override;

  double GetProgress() const { return progress_; }
  // The constant alpha of the new image in the next draw.
  int32_t GetAlpha() const;

 private:
  float duration_;
  double progress_ = 0.0;
};

// A Scene that can run a transition: while one runs, the scene is captured
// once into the transition's new image and then frozen, and the transition
// draws in its place until it reports that it has finished.
class TransitionScene : public Scene, public TransitionListener {
 public:
  TransitionScene(Application* application, const std::string& name);
  ~TransitionScene() override;
  // Not known while a transition runs: it draws in the scene's place.
  bool GetAppearance(Appearance& out) const override;

  // Takes a reference on transition (null is ignored) and starts capturing.
  virtual void StartTransition(Transition* transition);
  virtual void StopTransition();
  virtual int32_t IsTransitionActive() const { return active_; }

  void OnTransitionFinished() override { stopPending_ = 1; }

  void Update(Graphic* target, const FrameInfo& frameInfo) override;
  void Draw(Graphic* target, const FrameInfo& frameInfo) override;
  void RestoreChildren() override;

  Transition* GetTransition() const { return transition_; }

 private:
  Transition* transition_ = nullptr;
  int32_t active_ = 0;
  int32_t capturePending_ = 0;
  int32_t stopPending_ = 0;
};
