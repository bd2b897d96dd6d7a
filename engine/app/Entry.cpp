// The entry: start-up, message loop, window procedure and the fatal paths.
#include "engine/app/Entry.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/GameException.h"
#include "engine/app/Logger.h"
#include "engine/app/TestDriver.h"
#include "engine/audio/SoundSystem.h"
#include "engine/base/StringUtils.h"
#include "engine/base/SystemInfo.h"
#include "engine/display/DisplayWindow.h"
#include "engine/input/InputManager.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/Archive.h"
#include "engine/resources/ImageLoader.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "platform/Backend.h"
#include "platform/CommandLine.h"
#include "platform/Mutex.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "platform/RegularFile.h"
#include "platform/Window.h"
#include "services/facade/GameServices.h"
#include "services/facade/ImportRegFile.h"

using namespace platform;

namespace {

int32_t g_crashFlag = 0;
int32_t g_summaryLogged = 0;
bool g_exiting = false;
ExitFunction g_exitFunction = nullptr;
DebugReportFunction g_reportFunction = nullptr;

// The message-box text of a fatal error.
void ShowErrorBox(const char* message) {
  std::string text;
  FormatString(text, "The following error occurred:\n%s\nPress OK to close the game!", message);
  MessageBoxA(nullptr, text.c_str(), "Error occurred", MB_ICONERROR);
}

// Steps shared by both error handlers, before the run ends.
void OnFatalError() {
  GetRegistrySettings()->SetAbnormalEnd();
  LogSystemSummary();
  Application* app = GetApplication();
  if (app && app->GetDisplay() && !app->GetDisplay()->IsWindowed()) app->GetDisplay()->Destroy();
  g_crashFlag = 1;
}

// The program's icon resource: the application's icon picture from the
// content, its mask as the alpha. A picture that does not decode is logged
// and the windows keep the system's icon.
void AddProgramIcon(Application* app, HINSTANCE instance) {
  const std::string picture = app->GetIconPicture();
  if (!instance || picture.empty()) return;
  Archive* archive = GetResourceManager() ? GetResourceManager()->GetArchive() : nullptr;
  DecodedImage image, mask;
  try {
    LoadLogo(archive, picture, image);
    if (!app->GetIconMask().empty()) LoadLogo(archive, app->GetIconMask(), mask);
  } catch (const GameTextException& e) {
    GetLogger()->Log(e.GetMessage());
    return;
  }
  const bool masked = mask.width == image.width && mask.height == image.height;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t alpha = masked ? (mask.pixels[i] & 0xFF) : (image.pixels[i] >> 24);
    image.pixels[i] = (alpha << 24) | (image.pixels[i] & 0x00FFFFFFu);
  }
  AddIconResource(app->GetIconId(), image.width, image.height, std::move(image.pixels));
}

// The display went away under the running game (or refused our window): the
// game is saved as the close box saves it and the run ends with status 1,
// without exit handlers. Nothing reaches the display any more (the backend is
// an inert one now).
void OnDisplayLost(DisplayLoss loss) {
  const bool refused = loss == DisplayLoss::WindowRefused;
  GetLogger()->Log(refused ? "ERROR: The display refused a request for the game's window.\n"
                           : "ERROR: The connection to the display was lost.\n");
  std::fprintf(stderr, refused ? "tilvaran: the display refused a request for the game's window "
                                 "(was it closed by another program?); the game ends.\n"
                               : "tilvaran: the connection to the display was lost; the game "
                                 "ends.\n");
  Application* app = GetApplication();
  DisplayWindow* display = app ? app->GetDisplay() : nullptr;
  // Not when the program is closing already (the close path saved the game).
  if (app && !app->IsQuitting() && !(display && display->IsDestroying())) {
    try {
      app->OnWindowDestroyed();
    } catch (const GameTextException& e) {
      GetLogger()->Log(e.GetMessage());
    } catch (...) {
      GetLogger()->Log("ERROR: The game could not be closed.\n");
    }
  }
  // The options go to the store now (exit handlers do not run), marked as a
  // run that did not end cleanly: the next start is windowed.
  GetRegistrySettings()->SetAbnormalEnd();
  try {
    GetRegistrySettings()->Save();
  } catch (const GameTextException& e) {
    GetLogger()->Log(e.GetMessage());
  }
  GetLogger()->Close();
  std::fflush(nullptr);
  MarkProcessExiting();
  EndProcess(1);
}

void RunMessageLoop(TestDriver& driver) {
  MSG msg;
  while (GetApplication()) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0 || got == -1) break;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    Application* app = GetApplication();
    const uint32_t frame = app->GetFrameCounter() + 1;
    if (driver.BeforeFrame(frame, app)) continue;  // it queued input: handle it first
    app->FrameTick();
    driver.AfterFrame(frame);
  }
}

}  // namespace

int32_t GetCrashFlag() { return g_crashFlag; }

void SetExitFunction(ExitFunction function) { g_exitFunction = function; }

void MarkProcessExiting() { g_exiting = true; }

void SetDebugReportFunction(DebugReportFunction function) { g_reportFunction = function; }

void ResetEntryState() {
  g_crashFlag = 0;
  g_summaryLogged = 0;
}

void EndProcess(int code) {
  if (g_exitFunction) g_exitFunction(code);
  if (g_exiting) _exit(code);
  g_exiting = true;
  std::exit(code);
}

int32_t CheckSingleInstance() {
  Application* app = GetApplication();
  // One run at a time on each of the two places a run writes to: the player
  // folder (the working directory) and the registry store's folder. Runs
  // on other folders hold other locks and start side by side.
  const std::string store = RegistryStore::Instance().Path();
  const size_t slash = store.find_last_of('/');
  const std::string storeFolder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : store.substr(0, slash);
  const struct {
    const char* what;
    std::string folder;
  } places[] = {{"player folder", "."}, {"registry store", storeFolder}};
  for (const auto& place : places) {
    const std::string lock = FolderLockName(app->GetMutexName() + " " + place.what, place.folder);
    if (CreateMutexA(nullptr, 1, lock.c_str()) == nullptr) {
      // Another run could use the same files unseen: the game does not
      // start. The log is added to, not emptied: it may be that run's.
      const std::string why = std::string("the lock that keeps a second ") + app->GetGameName() +
                              " off the same " + place.what + " cannot be taken: " + LastLockFailure() +
                              "; the game does not start";
      std::fprintf(stderr, "tilvaran: %s.\n", why.c_str());
      Logger* logger = GetLogger();
      logger->SetFileOutput(true);
      logger->SetOutput(true);
      logger->Log("ERROR: " + why + ".\n");
      if (GetBackend().OpenDisplay(nullptr)) ShowErrorBox((why + ".").c_str());
      return 2;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) continue;
    HWND other = FindWindowA(nullptr, app->GetWindowTitle().c_str());
    bool raised = false;
    if (other) {
      ShowWindow(other, SW_RESTORE);
      raised = SetForegroundWindow(other) != 0;
    }
    std::fprintf(stderr, "tilvaran: %s is already running on the same %s%s.\n", app->GetGameName().c_str(),
                 place.what, raised ? "; its window was brought to the front" : "");
    return 1;
  }
  return 0;
}

void InitLogging() {
  Logger* logger = GetLogger();
  logger->SetFileOutput(true);
  logger->SetEmptyFileAtNextOpen(true);
  logger->SetOutput(true);
  // Files the platform layer refuses to read are noted in the log too.
  platform::SetRefusalLog([](const std::string& text) { GetLogger()->Log(text); });
}

void FillSystemInfo(AppInfo& info) {
  CollectSystemInfo(info);
  if (Application* app = GetApplication()) info.gameVersionText = app->GetVersion();
}

void LogSystemSummary() {
  Application* app = GetApplication();
  if (g_summaryLogged || !app) return;
  const AppInfo& i = app->GetAppInfo();
  std::string text;
  FormatString(text,
               "Game: %s v%s\nOS  : %s\nCpu : %s, %s, %s\nGfx : DX%s, %dx%d, %db, %s, %2.1f fps\n"
               "Last: %s, %s\n",
               app->GetGameName().c_str(), i.gameVersionText.c_str(), i.osText.c_str(),
               i.processorName.c_str(), i.processorClockText.c_str(), i.physicalMemoryText.c_str(),
               i.directXVersionText.c_str(), static_cast<int>(i.desktopWidth),
               static_cast<int>(i.desktopHeight), static_cast<int>(i.desktopDepth),
               i.videoMemoryText.c_str(), static_cast<double>(app->GetAverageFps()),
               i.fullscreen ? "Full-screen" : "Windowed", i.displayPixelFormatText.c_str());
  GetLogger()->Log(text);
  g_summaryLogged = 1;
}

void TerminateHandler() {
  static bool running = false;
  if (running) _exit(1);  // a failure inside the report itself
  running = true;
  std::string text = GetLogger()->GetText();
  if (text.size() > 2048) text.resize(2048);
  const uint8_t crash = g_crashFlag ? 1 : 0;
  if (g_reportFunction) {
    g_reportFunction(crash, text.c_str(), 1);
  } else {
    GameServices::GetInstance().SendDebugReport(crash, text.c_str(), 1);
  }
  running = false;
  EndProcess(1);
}

// The Return key went down with Alt held (the press carries it in bit 29):
// Alt+Enter, which switches the screen when Return comes up, also when Alt
// was let go first.
namespace {
bool g_altReturnDown = false;
}  // namespace

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Whatever the window is told may change what it shows.
  ScreenChanges::NoteChange();
  Application* app = GetApplication();
  if (app && app->GetInput()) app->GetInput()->OnMessage(message, wParam, lParam);
  DisplayWindow* display = app ? app->GetDisplay() : nullptr;
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_CLOSE:
      if (app && !app->OnCloseRequest()) return 0;
      break;
    case WM_DESTROY:
      if (display && !display->IsDestroying()) {
        app->OnWindowDestroyed();
        GameServices::GetInstance().ShowExitPage(1, 1);
      }
      return 0;
    case WM_MOVE:
      if (display) display->UpdateClientRects();
      return 0;
    case WM_SIZE:
      if (!app) return 0;
      if (wParam == SIZE_MAXIMIZED) {
        app->PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
      } else if (wParam == SIZE_MINIMIZED) {
        InvalidateRect(window, nullptr, 1);
        app->SetAppState(APP_STATE_MINIMIZED);
      } else {
        app->SetAppState(APP_STATE_ACTIVE);
      }
      return 0;
    case WM_KILLFOCUS:
      g_altReturnDown = false;
      if (display && !display->IsWindowed()) PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case WM_PAINT:
      if (display) display->Present();
      break;
    case WM_SETCURSOR:
      if (app) app->ApplyCursor();
      return 0;
    case WM_NCCALCSIZE:
      if (display) display->UpdateClientRects();
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Auto-repeats (bit 30) keep what the first press said.
      if (wParam == VK_RETURN && (lParam & (1 << 30)) == 0) g_altReturnDown = (lParam & (1 << 29)) != 0;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (wParam == VK_RETURN) {
        if ((message == WM_SYSKEYUP || g_altReturnDown) && app)
          app->PostEvent(new AppEvent(APP_EVENT_TOGGLE_FULLSCREEN, 0, 0));
        g_altReturnDown = false;
      }
      break;
    case WM_SYSCOMMAND:
      if (wParam == SC_KEYMENU) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int RunApplication(HINSTANCE instance) {
  if (!GetApplication()) return 1;
  // 1. Single instance.
  switch (CheckSingleInstance()) {
    case 1:
      return -1;  // another instance runs
    case 2:
      return 1;  // the lock cannot be taken for sure
    default:
      break;
  }
  SetDisplayLostHandler(&OnDisplayLost);
  // 2., 3. Logging and the terminate handler.
  InitLogging();
  // Without a screen to show the window on, nothing can be played: say so
  // and end before anything is loaded.
  std::string noDisplay;
  if (!GetBackend().OpenDisplay(&noDisplay)) {
    GetLogger()->Log(noDisplay + "\n");
    std::fprintf(stderr, "tilvaran: %s\n", noDisplay.c_str());
    GetLogger()->Close();
    return 1;
  }
  std::set_terminate(TerminateHandler);
  // 4. The registry file, after what an interrupted write of the store left
  // is settled (only the instance that holds the lock may do that).
  RegistryStore& store = RegistryStore::Instance();
  if (store.RecoverInterruptedWrites())
    GetLogger()->Log("Registry store " + store.Path() + " taken from an interrupted write.\n");
  ImportRegFile("setup.reg", 1);
  // 5. System facts.
  FillSystemInfo(GetApplication()->GetAppInfo());

  const char* const* table = nullptr;
  std::vector<const char*> pointers;
  TestDriver driver;
  try {
    Application* app = GetApplication();
    // 7. Initialisation; a failure shows up at the first lookup below.
    app->Init();
    // 8. DirectX check.
    if (!app->CheckDirectXVersion(app->GetAppInfo().directXVersion)) EndProcess(0);
    // 9. The service text table points into the property store.
    ArrayString* texts = app->GetProperties()->GetArrayString("RES_KOLVANEGS_SETTINGS");
    if (!texts || texts->Size() != 35)
      throw GameTextException(0, "ERROR - Could not load resource strings.\n");
    pointers.resize(35);
    for (uint32_t i = 0; i < 35; ++i) pointers[i] = texts->ElementAt(i)->c_str();
    table = pointers.data();
    // 10. The logo, only with an archive: the decoded picture stands for the
    // bitmap and lives until the facade is set up; nothing reads the handle
    // after that.
    DecodedImage logoPicture;
    HBITMAP logo = nullptr;
    if (GetResourceManager() && GetResourceManager()->GetArchive()) {
      const std::string& logoName = app->GetProperties()->GetString("RES_GAME_LOGO");
      // A logo that does not decode is logged and left out: the facade never
      // shows it, so it is no reason to end the game.
      try {
        if (!logoName.empty()) {
          LoadLogo(GetResourceManager()->GetArchive(), logoName, logoPicture);
          logo = reinterpret_cast<HBITMAP>(&logoPicture);
        }
      } catch (const GameTextException& e) {
        GetLogger()->Log(e.GetMessage());
      }
    }
    AddProgramIcon(app, instance);
    // 11. The service facade.
    GameServices& services = GameServices::GetInstance();
    services.SetGameId(app->GetGameId());
    services.SetInstanceHandle(instance);
    services.SetIcon(LoadIconA(instance, MakeIntResource(app->GetIconId())));
    services.SetLogo(logo);
    services.SetStringTable(table, 35);
    logoPicture = DecodedImage();  // released right after the set-up
    // 12. Engine objects.
    app->CreateSound();
    app->CreateInput();
    const int32_t windowed = GetRegistrySettings()->GetFullscreen() == 0 ? 1 : 0;
    if (app->CreateDisplay(instance, MainWndProc, windowed) < 0 || !app->GetDisplay() ||
        !app->GetDisplay()->GetHwnd())
      throw GameTextException(0, "ERROR - Could not create the game window.\n");
    app->SetAppState(APP_STATE_ACTIVE);
    driver.Start(app);
    // 13. The message loop.
    RunMessageLoop(driver);
  } catch (const GameTextException& caught) {
    const GameTextException e = caught;
    OnFatalError();
    GetLogger()->Log(e.GetMessage());
    ShowErrorBox(e.GetMessage());
    TerminateHandler();
  } catch (...) {
    OnFatalError();
    TerminateHandler();
  }
  // 14., 15. The table goes, the logger closes.
  pointers.clear();
  GetLogger()->Close();
  return 0;
}

int32_t PlaySoundByName(const std::string& name, int32_t volume) {
  Application* app = GetApplication();
  if (!app || !app->GetSound() || !GetResourceManager()) return -1;
  const int32_t index = GetResourceManager()->LookupSound(name);
  if (index < 0) return -1;
  return app->GetSound()->PlaySample(index, volume);
}

int ProgramMain(int argc, char** argv) {
  // Pictures are blocks of hundreds of kilobytes, made while loading (some
  // by the worker that decodes ahead) and freed as their scenes go: with a
  // fixed threshold every such block is a mapping of its own that goes back
  // to the system when it is freed, where malloc's moving threshold would
  // keep freed blocks resident in the heap of the thread that made them.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  if (!GetApplication()) {
    std::fprintf(stderr, "tilvaran: no application was created.\n");
    return 1;
  }
  SetCommandLine(argc, argv);
  // The script and the capture folder are named from where the program was
  // started; then the player folder becomes the working directory.
  TestDriver::ConfigureFromEnvironment();
  std::string error;
  std::vector<std::string> notes;
  int code = 1;
  if (EnterPlayerDir(&error, &notes)) {
    for (const std::string& line : notes) std::fprintf(stderr, "tilvaran: %s\n", line.c_str());
    code = RunApplication(GetModuleHandleA(nullptr));
  } else {
    // Without a player folder there is no log file: the text stays in the
    // run's log in memory; a display shows the error box.
    std::fprintf(stderr, "tilvaran: %s\n", error.c_str());
    GetLogger()->Log("ERROR: " + error + "\n");
    if (GetBackend().OpenDisplay(nullptr)) ShowErrorBox(error.c_str());
  }
  if (code == -1 || code == 1) {
    // Another instance runs, there is no display or no player folder:
    // nothing was started, the object goes unused.
    Application* app = GetApplication();
    SetApplication(nullptr);
    delete app;
  }
  MarkProcessExiting();
  return code;
}
