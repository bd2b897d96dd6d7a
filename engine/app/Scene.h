// Scene: one screen of the program, the root component of the tree that the
// application updates and draws while the scene is current. The application's
// scene list, current-scene field and pending-scene field each hold one
// reference.
#pragma once

#include <string>
#include <typeinfo>

#include "engine/gui/Component.h"

class Application;

class Scene : public Component {
 public:
  Scene(Application* owner, const std::string& name) : owner_(owner), sceneName_(name) {}
  ~Scene() override { owner_ = nullptr; }

  virtual void OnAdded() {}
  virtual void OnEnter() {}
  virtual void OnLeave() {}
  virtual Application* GetApplication() const { return owner_; }
  // The scene name (not the component name).
  virtual const std::string& GetSceneName() const { return sceneName_; }
  // Called for every application event while the scene is current; the event
  // stays the application's.
  virtual void HandleAppEvent(AppEvent* event) { (void)event; }
  // A plain scene draws nothing itself.
  bool GetAppearance(Appearance&) const override { return typeid(*this) == typeid(Scene); }

 private:
  Application* owner_;
  std::string sceneName_;
};
