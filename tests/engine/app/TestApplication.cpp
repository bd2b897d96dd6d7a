// The engine tests' application, scene and fixture.
#include "TestApplication.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/app/Entry.h"
#include "engine/app/Logger.h"
#include "engine/app/TestDriver.h"
#include "engine/io/RegistrySettings.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "platform/RegistryStore.h"
#include "platform/Window.h"

std::string TestProperties(int serviceTexts) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<Properties xsi:noNamespaceSchemaLocation=\"http://www.tilvaran.example/xml/"
      "clientproperties.xsd\" version=\"1.0\" language=\"en\" country=\"US\" "
      "lookandfeel=\"NORMAL\">\n"
      "<Integer id=\"RES_GAME_ID\">77</Integer>\n"
      "<String id=\"RES_REGISTRY_ROOT\">Software\\\\Test\\\\Frame Game\\\\</String>\n"
      "<String id=\"RES_GAME_LOGO\">logo.png</String>\n"
      "<ArrayString id=\"RES_HELP_TEXT\"><String>Hint</String><String>Going full screen"
      "</String></ArrayString>\n"
      "<ArrayString id=\"RES_INCORRECT_DIRECTX\"><String>Graphics</String><String>Too old"
      "</String></ArrayString>\n"
      "<ArrayString id=\"RES_KOLVANEGS_SETTINGS\">";
  for (int i = 0; i < serviceTexts; ++i) text += "<String>text " + std::to_string(i) + "</String>";
  text += "</ArrayString>\n</Properties>\n";
  return text;
}

void ThrowExit(int code) { throw TestExit{code}; }

int RunToExit() {
  try {
    RunApplication(platform::GetModuleHandleA(nullptr));
  } catch (const TestExit& e) {
    return e.code;
  }
  return -99;
}

int TestApplication::g_shutdowns = 0;

namespace {
// Every test application has its own single-instance name, so that several
// runs in one test process do not see each other.
std::string NextInstanceName() {
  static int n = 0;
  return "Test Game " + std::to_string(++n) + " " + std::to_string(getpid());
}
}  // namespace

TestApplication::TestApplication(std::string props)
    : Application(1, "Test Game", "1.1.0", NextInstanceName(), 60, 2000),
      properties(std::move(props)) {}

platform::HRESULT TestApplication::Init() {
  CreateResources();
  PropertyManager* store = new PropertyManager(GetResourceManager());
  store->ParseProperties(properties);
  SetProperties(store);
  GetRegistrySettings()->SetKeyPath(store->GetString("RES_REGISTRY_ROOT"));
  return 0;
}

AppFixture::AppFixture() {
  char pattern[] = "/tmp/tilvaran-app-XXXXXX";
  dir = mkdtemp(pattern);
  oldDir_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  setenv("TILVARAN_DATA", dir.c_str(), 1);
  const char* data = std::getenv("XDG_DATA_HOME");
  oldDataHome_ = data ? data : "";
  setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  platform::RegistryStore::Instance().Open(dir + "/registry");
  fake = &platform::FakeBackend::Install();
  ResetEntryState();
  GetRegistrySettings()->Reset();
}

AppFixture::~AppFixture() {
  if (Application* app = GetApplication()) {
    SetApplication(nullptr);
    delete app;
  }
  GetRegistrySettings()->Reset();
  GetLogger()->SetFileOutput(false);
  GetLogger()->SetEmptyFileAtNextOpen(false);
  SetExitFunction(nullptr);
  SetDebugReportFunction(nullptr);
  platform::InstallBackend(nullptr);
  std::filesystem::current_path(oldDir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  unsetenv("TILVARAN_DATA");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
}

void AppFixture::Script(const std::string& text) {
  const std::string path = dir + "/script.txt";
  std::ofstream(path) << text;
  setenv("TILVARAN_SCRIPT", path.c_str(), 1);
  TestDriver::ConfigureFromEnvironment();
  unsetenv("TILVARAN_SCRIPT");
}
