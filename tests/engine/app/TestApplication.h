// A small application for the engine's tests: properties from memory, the
// fake backend, a private registry store and run folder, and a scene that
// records what happens to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/app/Scene.h"
#include "platform/FakeBackend.h"

// SetExitFunction(ThrowExit) turns the entry's exit into a TestExit
// exception carrying the exit code.
struct TestExit {
  int code;
};
[[noreturn]] void ThrowExit(int code);

// Runs the installed application to its exit (with ThrowExit installed);
// returns the exit code, or -99 when the run returned without exiting.
int RunToExit();

// The property text of a test run; `serviceTexts` entries in
// RES_KOLVANEGS_SETTINGS.
std::string TestProperties(int serviceTexts = 35);

class TestApplication : public Application {
 public:
  explicit TestApplication(std::string properties = TestProperties());
  platform::HRESULT Init() override;
  using Application::ResetFrameTiming;
  void SetMutexNameForTests(const std::string& name) { mutexNameOverride = name; }
  const std::string& GetMutexName() const override {
    return mutexNameOverride.empty() ? Application::GetMutexName() : mutexNameOverride;
  }
  std::string mutexNameOverride;

  platform::HRESULT Start() override {
    if (onStart) onStart(this);
    return 0;
  }
  int32_t OnShutdown() override {
    ++g_shutdowns;
    return 0;
  }

  std::string properties;
  std::function<void(TestApplication*)> onStart;
  static int g_shutdowns;
};

class RecordingScene : public Scene {
 public:
  RecordingScene(Application* app, const std::string& name, std::vector<std::string>* log)
      : Scene(app, name), log_(log) {}
  ~RecordingScene() override {
    if (log_) log_->push_back("deleted " + GetSceneName());
  }
  void OnAdded() override { Note("added"); }
  void OnEnter() override { Note("enter"); }
  void OnLeave() override { Note("leave"); }
  void HandleAppEvent(AppEvent* event) override { Note("event " + std::to_string(event->code)); }
  void UpdateSelf(Graphic*, const FrameInfo&) override {
    Note("update");
    if (!throwText.empty()) throw GameTextException(0, throwText);
    if (next) GetApplication()->SetNextScene(next);
  }
  void DrawSelf(Graphic*, const FrameInfo&) override { Note("draw"); }

  std::string throwText;
  Scene* next = nullptr;

 private:
  void Note(const std::string& what) {
    if (log_) log_->push_back(GetSceneName() + " " + what);
  }
  std::vector<std::string>* log_;
};

// A private registry store, run folder and fake backend for one test.
class AppFixture {
 public:
  AppFixture();
  ~AppFixture();
  platform::FakeBackend* fake = nullptr;
  std::string dir;

  // Hands the test driver the script `text` (written into the run folder).
  void Script(const std::string& text);

 private:
  std::string oldDir_;
  std::string oldDataHome_;
};
