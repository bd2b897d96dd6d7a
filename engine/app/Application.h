// Application: the engine's application object, one per process, of a
// subclass the game defines. It owns the display window, the input manager,
// the sound system, the property store and the scenes, and runs one frame
// each time the message loop finds no waiting message.
//
// The game creates its subclass before the entry runs and stores it with
// SetApplication; from then on until Quit the engine and the game reach it
// through GetApplication(). Quit deletes the object and clears the pointer,
// which also ends the message loop.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/AppInfo.h"
#include "engine/app/FrameInfo.h"
#include "engine/app/Scene.h"
#include "engine/base/DynamicArray.h"
#include "engine/gui/ScreenChanges.h"
#include "platform/WinTypes.h"

class DisplayWindow;
class Graphic;
class InputManager;
class PropertyManager;
class SoundSystem;

class Application {
 public:
  // The game passes 1, its title, its version text, its title again (the
  // single-instance name), 60 and 2000.
  Application(int32_t separateBackBuffer, const std::string& gameName, const std::string& version,
              const std::string& instanceName, uint32_t targetFps, uint32_t fpsInterval);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // Resource registry, property store, command line, archive, property files,
  // registry key and game id. 0, or E_FAIL when argument 0 names no archive or
  // the property files cannot be loaded. Failed lookups throw.
  virtual platform::HRESULT Init();
  virtual void CreateResources();
  virtual int32_t CreateInput();
  virtual int32_t CreateSound();
  virtual platform::HRESULT CreateDisplay(platform::HINSTANCE instance, platform::WNDPROC proc,
                                          int32_t windowed);
  // 1 when version (0: ask the system) is at least 6.0; otherwise shows the
  // properties' box and returns 0.
  virtual int32_t CheckDirectXVersion(uint32_t version);
  virtual void Shutdown();
  virtual void FrameTick();
  virtual platform::HRESULT Start() { return 0; }
  virtual void OnLoadingDone();
  virtual int32_t OnShutdown() { return 0; }
  virtual void UpdateAndDrawScene(Graphic* target, const FrameInfo& frameInfo);
  virtual void RestoreSurfaces();
  virtual void ToggleFullscreen();
  // Scenes.
  virtual Scene* FindScene(const std::string& name) const;
  virtual Scene* GetCurrentScene() const { return currentScene_; }
  virtual CountedDynamicArray<Scene*>& GetScenes() { return scenes_; }
  virtual void SetNextSceneByName(const std::string& name);
  // Takes the reference on the new pending scene before releasing the old.
  virtual void SetNextScene(Scene* scene);
  virtual void AddScene(Scene* scene);
  virtual void RestoreDisplay();
  virtual void SetShowFps(int32_t flag) { showFps_ = flag; }
  virtual int32_t GetShowFps() const { return showFps_; }
  // Also sets the frame period (1000 / rate; a rate of 0 counts as 1).
  virtual void SetTargetFps(uint32_t fps);
  virtual uint32_t GetTargetFps() const { return targetFps_; }
  virtual void SetFpsInterval(uint32_t ms) { fpsInterval_ = ms; }
  virtual uint32_t GetFpsInterval() const { return fpsInterval_; }
  virtual float GetLoad() const { return load_; }
  virtual float GetPerformance() const { return performance_; }
  // Frames since construction per second; 0 before any time has passed.
  virtual float GetAverageFps() const;
  virtual void Quit();
  // Posts WM_DESTROY to the display's window (the game's quit question).
  virtual void Close();
  // The close box (or a request to end from outside): true lets the window
  // go, false keeps it and the program running.
  virtual bool OnCloseRequest() { return true; }
  virtual void OnWindowDestroyed() { Quit(); }
  virtual int32_t IsQuitting() const { return quitting_; }
  virtual uint32_t GetIconId() const { return 32512; }
  // The content pictures of the program's icon (GetIconId): the picture and
  // the mask that gives its alpha (may be empty). No picture: the system's.
  virtual std::string GetIconPicture() const { return std::string(); }
  virtual std::string GetIconMask() const { return std::string(); }
  virtual int32_t GetAppState() const { return appState_; }
  virtual void SetAppState(int32_t state);
  virtual int32_t IsFullscreenSwitchAllowed() const { return fullscreenSwitchAllowed_; }
  virtual void SetFullscreenSwitchAllowed(int32_t flag);
  virtual void ShowFullscreenHint();
  virtual const std::string& GetGameName() const { return gameName_; }
  virtual const std::string& GetVersion() const { return version_; }
  virtual const std::string& GetMutexName() const { return mutexName_; }
  virtual const std::string& GetWindowTitle() const { return windowTitle_; }
  virtual int32_t GetGameId() const { return gameId_; }
  virtual ArrayString* GetArguments() const { return arguments_; }
  // 1 when an argument after argument 0 equals text exactly.
  virtual int32_t HasCommandLineSwitch(const std::string& text) const;
  virtual const std::string& GetArchivePath() const { return archivePath_; }
  virtual void PostEvent(AppEvent* event);
  virtual void DispatchEvent(AppEvent* event) { HandleEvent(event); }
  virtual void HandleEvent(AppEvent* event);
  virtual AppInfo& GetAppInfo() { return appInfo_; }
  virtual FrameInfo GetFrameInfo() const { return frameInfo_; }
  virtual int32_t GetWidth() const { return width_; }
  virtual int32_t GetHeight() const { return height_; }
  virtual void SetSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  virtual void SetSceneByName(const std::string& name);
  // Switches at once: OnLeave and release of the old scene, reference and
  // OnEnter of the new one (null allowed).
  virtual void SetScene(Scene* scene);

  // Cursor types: 1 app-starting, 2 arrow, 3 hand, 4 help, 5 wait, 6 I-beam.
  void SetCursorType(int32_t type);
  void ApplyCursor();
  int32_t GetCursorType() const { return cursorType_; }

  uint32_t GetFrameCounter() const { return frameCounter_; }
  DisplayWindow* GetDisplay() const { return display_; }
  InputManager* GetInput() const { return input_; }
  SoundSystem* GetSound() const { return sound_; }
  PropertyManager* GetProperties() const { return properties_; }
  // Replaces the property store (taking a reference); for tests and for
  // programs that build their properties in memory.
  void SetProperties(PropertyManager* properties);
  uint32_t GetFramePeriod() const { return framePeriod_; }
  uint32_t GetIdleTime() const { return idleTime_; }
  uint32_t GetFramesInInterval() const { return framesInInterval_; }
  float GetMeasuredFps() const { return measuredFps_; }
  size_t GetQueuedEventCount() const { return events_.Size(); }
  // What the frame draws and presents of the scene: its changed parts.
  ScreenChanges& GetScreenChanges() { return screenChanges_; }

 protected:
  // Points the frame timing at now (display creation; tests).
  void ResetFrameTiming();

  DisplayWindow* display_ = nullptr;
  InputManager* input_ = nullptr;
  SoundSystem* sound_ = nullptr;
  PropertyManager* properties_ = nullptr;

 private:
  uint32_t frameCounter_ = 0;
  int32_t quitting_ = 0;
  int32_t appState_ = APP_STATE_NONE;
  AppInfo appInfo_;
  uint32_t startTime_ = 0;
  float measuredFps_ = 0.0f;
  uint32_t intervalStart_ = 0;
  uint32_t lastFrameTime_ = 0;
  uint32_t framesInInterval_ = 0;
  uint32_t targetFps_ = 60;
  uint32_t framePeriod_ = 16;
  uint32_t fpsInterval_ = 2000;
  uint32_t idleTime_ = 0;
  float performance_ = 0.0f;
  float load_ = 0.0f;
  int32_t showFps_ = 0;
  int32_t fullscreenSwitchAllowed_ = 0;
  Scene* currentScene_ = nullptr;
  Scene* pendingScene_ = nullptr;
  int32_t separateBackBuffer_ = 1;
  FrameInfo frameInfo_;
  std::string gameName_;
  std::string version_;
  std::string mutexName_;
  std::string windowTitle_;
  int32_t cursorType_ = 0;
  platform::HCURSOR cursor_ = nullptr;
  int32_t gameId_ = 0;
  CountedDynamicArray<Scene*> scenes_{10, 0};
  ArrayString* arguments_ = nullptr;
  OwningDynamicArray<AppEvent*> events_{10, 0};
  std::string archivePath_;
  int32_t width_ = 640;
  int32_t height_ = 480;
  ScreenChanges screenChanges_;
};

// The process-wide application (null before the game creates it and after Quit).
Application* GetApplication();
void SetApplication(Application* application);
