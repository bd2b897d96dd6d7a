// Application: initialisation, the frame tick, application events, scenes,
// display restore and full-screen switching, and the ordered teardown.
#include "engine/app/Application.h"

#include <malloc.h>

#include <cstdio>

#include "engine/app/FileExists.h"
#include "engine/audio/SoundSystem.h"
#include "engine/base/StringUtils.h"
#include "engine/display/BlitDispatch.h"
#include "engine/display/DisplayWindow.h"
#include "engine/display/Graphic.h"
#include "engine/display/Surface.h"
#include "engine/input/InputManager.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "platform/CommandLine.h"
#include "platform/DiskPath.h"
#include "platform/Timer.h"
#include "platform/Window.h"

using namespace platform;

namespace {
// The bits per pixel of the display's primary surface (0 without one).
int PrimaryBitsPerPixel(DisplayWindow* display) {
  Graphic* primary = display->GetPrimary();
  Bitmap* surface = primary ? primary->GetSurface() : nullptr;
  return surface ? surface->GetDescription().pixelFormat.bitsPerPixel : 0;
}
}  // namespace

Application::Application(int32_t separateBackBuffer, const std::string& gameName,
                         const std::string& version, const std::string& instanceName,
                         uint32_t targetFps, uint32_t fpsInterval)
    : fpsInterval_(fpsInterval),
      separateBackBuffer_(separateBackBuffer),
      gameName_(gameName),
      version_(version),
      mutexName_(instanceName) {
  arguments_ = new ArrayString(10, 0);
  arguments_->SetOwnsElements(1);
  arguments_->AddRef();
  events_.SetOwnsElements(1);
  SetTargetFps(targetFps);
  windowTitle_ = gameName_ + " v" + version_;
  SetCursorType(2);
  startTime_ = timeGetTime();
}

Application::~Application() {
  SetScene(nullptr);
  events_.DeleteAllElements();
  if (currentScene_) currentScene_->Release();
  currentScene_ = nullptr;
  if (pendingScene_) pendingScene_->Release();
  pendingScene_ = nullptr;
  scenes_.RemoveAllElements();
  delete display_;
  display_ = nullptr;
  delete input_;
  input_ = nullptr;
  delete sound_;
  sound_ = nullptr;
  if (properties_) properties_->Release();
  properties_ = nullptr;
  if (arguments_) arguments_->Release();
  arguments_ = nullptr;
  delete GetResourceManager();
}

HRESULT Application::Init() {
  CreateResources();
  SetProperties(new PropertyManager(GetResourceManager()));

  arguments_->DeleteAllElements();
  SplitString(GetCommandLineA(), *arguments_, ' ', true, false, true);

  // Argument 0 names the archive: its file-name part (after the last '/' or
  // '\'), quotes removed, without its extension, followed by ".dat".
  std::string program = arguments_->Size() ? *arguments_->ElementAt(0) : std::string();
  std::string unquoted;
  for (char c : program)
    if (c != '"') unquoted += c;
  const size_t slash = unquoted.find_last_of("/\\");
  std::string file = slash == std::string::npos ? unquoted : unquoted.substr(slash + 1);
  const size_t dot = file.rfind('.');
  if (dot != std::string::npos && dot != 0) file = file.substr(0, dot);
  if (file.empty()) return E_FAIL;
  archivePath_ = file + ".dat";

  // The archive lies in the content folder.
  const std::string archiveFile = platform::ContentFilePath(archivePath_);
  if (FileExists(archiveFile)) GetResourceManager()->SetArchive(new Archive(archiveFile));

  if (!properties_->LoadProperties(GetResourceManager()->GetArchive(), "properties/", "en", "US",
                                   "NORMAL"))
    return E_FAIL;
  GetRegistrySettings()->SetKeyPath(properties_->GetString("RES_REGISTRY_ROOT"));
  gameId_ = properties_->GetInteger("RES_GAME_ID");
  return 0;
}

void Application::SetProperties(PropertyManager* properties) {
  if (properties) properties->AddRef();
  if (properties_) properties_->Release();
  properties_ = properties;
}

void Application::CreateResources() { new ResourceManager(); }

int32_t Application::CreateInput() {
  delete input_;
  input_ = new InputManager();
  return 0;
}

int32_t Application::CreateSound() {
  delete sound_;
  sound_ = new SoundSystem(appInfo_.directXVersion, 44100, 32);
  sound_->SetSfxVolume(GetRegistrySettings()->GetSfxVolume());
  sound_->SetMusicVolume(GetRegistrySettings()->GetMusicVolume());
  return 0;
}

HRESULT Application::CreateDisplay(HINSTANCE instance, WNDPROC proc, int32_t windowed) {
  // Stored before the window exists, so that the window procedure finds it
  // during window creation.
  display_ = new DisplayWindow(separateBackBuffer_);
  const HRESULT created = display_->Init(instance, proc, windowTitle_, width_, height_, windowed);
  if (created < 0) return created;
  const HRESULT started = Start();
  ResetFrameTiming();
  if (display_ && display_->IsWindowed()) {
    ShowWindow(display_->GetHwnd(), SW_RESTORE);
    SetForegroundWindow(display_->GetHwnd());
  }
  return started;
}

void Application::ResetFrameTiming() {
  lastFrameTime_ = timeGetTime();
  intervalStart_ = lastFrameTime_;
  measuredFps_ = static_cast<float>(targetFps_);
}

int32_t Application::CheckDirectXVersion(uint32_t version) {
  if (version == 0) version = appInfo_.directXVersion;
  if (version >= 0x0600) return 1;
  ArrayString* texts = properties_->GetArrayString("RES_INCORRECT_DIRECTX");
  const std::string text = texts && texts->Size() > 1 ? *texts->ElementAt(1) : std::string();
  const std::string caption = texts && texts->Size() > 0 ? *texts->ElementAt(0) : std::string();
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR);
  return 0;
}

void Application::Shutdown() { OnShutdown(); }

void Application::SetTargetFps(uint32_t fps) {
  targetFps_ = fps;
  framePeriod_ = 1000 / (fps ? fps : 1);
}

float Application::GetAverageFps() const {
  if (startTime_ == 0) return 0.0f;
  const float seconds = static_cast<float>(timeGetTime() - startTime_) * 0.001f;
  if (seconds <= 0.0f) return 0.0f;
  return static_cast<float>(frameCounter_) / seconds;
}

void Application::FrameTick() {
  ++frameCounter_;

  timeBeginPeriod(1);
  uint32_t now = timeGetTime();
  uint32_t elapsed = now - lastFrameTime_;
  timeEndPeriod(1);

  if (elapsed < framePeriod_) {
    const uint32_t rest = framePeriod_ - elapsed;
    Sleep(rest);
    now += rest;
    idleTime_ += rest;
    elapsed = framePeriod_;
  } else {
    Sleep(0);
  }
  ++framesInInterval_;

  if (events_.Size() != 0) ScreenChanges::NoteChange();
  while (events_.Size() != 0) {
    AppEvent* event = events_.RemoveElementAt(0);
    DispatchEvent(event);
    delete event;
  }

  lastFrameTime_ = now;
  if (now - intervalStart_ > fpsInterval_) {
    const float t = static_cast<float>(now - intervalStart_);
    measuredFps_ = static_cast<float>(framesInInterval_) * (1000.0f / t);
    intervalStart_ = now;
    load_ = 1.0f - static_cast<float>(idleTime_) /
                       static_cast<float>(framePeriod_ * framesInInterval_);
    performance_ = targetFps_ ? measuredFps_ / static_cast<float>(targetFps_) : 0.0f;
    frameInfo_.frameRate = measuredFps_;
    frameInfo_.performance = performance_;
    frameInfo_.load = load_;
    idleTime_ = 0;
    framesInInterval_ = 0;
  }

  if (input_) input_->Dispatch();

  switch (appState_) {
    case APP_STATE_ACTIVE:
      if (display_ && display_->Present(screenChanges_.TakePresentParts()) < 0) RestoreSurfaces();
      screenChanges_.Presented();
      break;
    case APP_STATE_DISPLAY_LOST:
      RestoreSurfaces();
      break;
    default:
      break;
  }

  frameInfo_.elapsedMilliseconds = elapsed > 100 ? 100 : elapsed;
  frameInfo_.timeStep = static_cast<float>(frameInfo_.elapsedMilliseconds) * 0.001f;

  if (sound_) sound_->UpdateFade(frameInfo_.timeStep);

  ClearDirectDrawError();
  UpdateAndDrawScene(display_ ? display_->GetBackBuffer() : nullptr, frameInfo_);

  if (showFps_ && display_) {
    std::string text;
    FormatString(text, "fps: %2.2f/%d (%d bit) cpu=%2.1f (%d,%d)", static_cast<double>(measuredFps_),
                 static_cast<int>(targetFps_), PrimaryBitsPerPixel(display_),
                 static_cast<double>(load_ * 100.0f),
                 input_ ? input_->GetMouseX() : 0, input_ ? input_->GetMouseY() : 0);
    display_->DrawGdiText(0, 0, text, 0xFFFF00, 0x0000FF, 1);
  }

  if (pendingScene_) {
    Scene* next = pendingScene_;
    SetScene(next);
    pendingScene_ = nullptr;
    next->Release();
  }
}

void Application::OnLoadingDone() {
  SetCursorType(2);
  SetFullscreenSwitchAllowed(1);
}

void Application::UpdateAndDrawScene(Graphic* target, const FrameInfo& frameInfo) {
  if (!currentScene_) return;
  // Hold the scene, also when its update throws: the update may switch
  // scenes at once.
  struct Hold {
    explicit Hold(Scene* s) : scene(s) { scene->AddRef(); }
    ~Hold() { scene->Release(); }
    Scene* scene;
  } hold(currentScene_);
  hold.scene->Update(target, frameInfo);
  if (appState_ == APP_STATE_ACTIVE) screenChanges_.Draw(hold.scene, target, frameInfo);
}

void Application::RestoreSurfaces() {
  if (!currentScene_ || !display_) return;
  screenChanges_.RepaintAll();
  const HRESULT result = display_->RestoreDisplay();
  if (result == DDERR_EXCLUSIVEMODEALREADYSET) {
    SetAppState(APP_STATE_DISPLAY_LOST);
    PostEvent(new AppEvent(APP_EVENT_DEACTIVATED, 0, 0));
    return;
  }
  if (appState_ != APP_STATE_ACTIVE) SetAppState(APP_STATE_ACTIVE);
  if (GetResourceManager()) GetResourceManager()->CheckRestore();
  for (uint32_t i = 0; i < scenes_.Size(); ++i) scenes_.ElementAt(i)->Restore();
}

void Application::ToggleFullscreen() {
  if (!display_) return;
  if (display_->IsWindowed()) ShowFullscreenHint();
  if (display_->ToggleFullscreen() < 0) return;
  screenChanges_.RepaintAll();
  if (input_) input_->TakePointerAnew();
  if (GetResourceManager()) GetResourceManager()->CheckRestore();
  for (uint32_t i = 0; i < scenes_.Size(); ++i) scenes_.ElementAt(i)->Restore();
  // The surfaces of the mode left behind are gone: their pages go back to
  // the system, not kept by the allocator between the pictures of the new one.
  malloc_trim(0);
  GetRegistrySettings()->SetFullscreen(display_->IsWindowed() ? 0 : 1);
}

void Application::RestoreDisplay() {
  if (!display_ || display_->IsWindowed()) return;
  if (display_->RecreateIfFullscreen() < 0) return;
  screenChanges_.RepaintAll();
  if (input_) input_->TakePointerAnew();
  if (GetResourceManager()) GetResourceManager()->CheckRestore();
  for (uint32_t i = 0; i < scenes_.Size(); ++i) scenes_.ElementAt(i)->Restore();
}

void Application::ShowFullscreenHint() {
  RegistrySettings* settings = GetRegistrySettings();
  if (!settings->GetFullscreenWarning()) return;
  ArrayString* texts = properties_ ? properties_->GetArrayString("RES_HELP_TEXT") : nullptr;
  settings->SetFullscreenWarning(0);
  const std::string text = texts && texts->Size() > 1 ? *texts->ElementAt(1) : std::string();
  const std::string caption = texts && texts->Size() > 0 ? *texts->ElementAt(0) : std::string();
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_ICONINFORMATION);
}

Scene* Application::FindScene(const std::string& name) const {
  for (uint32_t i = 0; i < scenes_.Size(); ++i)
    if (scenes_.ElementAt(i)->GetSceneName() == name) return scenes_.ElementAt(i);
  return nullptr;
}

void Application::SetNextSceneByName(const std::string& name) { SetNextScene(FindScene(name)); }

void Application::SetNextScene(Scene* scene) {
  if (scene) scene->AddRef();
  if (pendingScene_) pendingScene_->Release();
  pendingScene_ = scene;
}

void Application::AddScene(Scene* scene) {
  if (!scene) return;
  scenes_.AddElement(scene);
  scene->OnAdded();
}

void Application::SetSceneByName(const std::string& name) { SetScene(FindScene(name)); }

void Application::SetScene(Scene* scene) {
  SetCursorType(2);
  // The new scene is held before the old one is let go, so switching to the
  // current scene again cannot destroy it.
  if (scene) scene->AddRef();
  if (currentScene_) {
    Scene* old = currentScene_;
    old->OnLeave();
    currentScene_ = nullptr;
    old->Release();
  }
  currentScene_ = scene;
  if (scene) scene->OnEnter();
}

void Application::Quit() {
  if (display_ && display_->IsDestroying()) return;
  quitting_ = 1;
  Shutdown();
  if (GetApplication() == this) {
    delete this;
    SetApplication(nullptr);
  }
  PostQuitMessage(0);
}

void Application::Close() {
  if (display_) PostMessageA(display_->GetHwnd(), WM_DESTROY, 0, 0);
}

void Application::SetAppState(int32_t state) {
  if (state == appState_) return;
  const bool wasActive = appState_ == APP_STATE_ACTIVE;
  const bool wasAway = appState_ == APP_STATE_MINIMIZED || appState_ == APP_STATE_DISPLAY_LOST;
  if (wasActive && (state == APP_STATE_MINIMIZED || state == APP_STATE_DISPLAY_LOST)) {
    PostEvent(new AppEvent(APP_EVENT_DEACTIVATED, 0, 0));
  } else if (wasAway && state == APP_STATE_ACTIVE) {
    PostEvent(new AppEvent(APP_EVENT_RESTORE_DISPLAY, 0, 0));
    PostEvent(new AppEvent(APP_EVENT_ACTIVATED, 0, 0));
  }
  // What the window shows while the scene is not drawn is not known.
  screenChanges_.RepaintAll();
  appState_ = state;
}

void Application::SetFullscreenSwitchAllowed(int32_t flag) {
  fullscreenSwitchAllowed_ = flag;
  if (display_) display_->SetMaximizeBox(flag);
}

int32_t Application::HasCommandLineSwitch(const std::string& text) const {
  for (uint32_t i = 1; i < arguments_->Size(); ++i)
    if (*arguments_->ElementAt(i) == text) return 1;
  return 0;
}

void Application::PostEvent(AppEvent* event) {
  if (event) events_.AddElement(event);
}

void Application::HandleEvent(AppEvent* event) {
  if (event->code == APP_EVENT_TOGGLE_FULLSCREEN) {
    if (fullscreenSwitchAllowed_) ToggleFullscreen();
  } else if (event->code == APP_EVENT_RESTORE_DISPLAY) {
    RestoreDisplay();
  }
  if (currentScene_) currentScene_->HandleAppEvent(event);
}

void Application::SetCursorType(int32_t type) {
  if (type != cursorType_) {
    uintptr_t id = 0;
    switch (type) {
      case 1: id = IDC_APPSTARTING; break;
      case 2: id = IDC_ARROW; break;
      case 3: id = IDC_HAND; break;
      case 4: id = IDC_HELP; break;
      case 5: id = IDC_WAIT; break;
      case 6: id = IDC_IBEAM; break;
      default: break;
    }
    cursorType_ = type;
    if (id) {
      cursor_ = LoadCursorA(nullptr, MakeIntResource(id));
      if (!cursor_) cursor_ = LoadCursorA(nullptr, MakeIntResource(IDC_ARROW));
    }
  }
  ::platform::SetCursor(cursor_);
}

void Application::ApplyCursor() { ::platform::SetCursor(cursor_); }
