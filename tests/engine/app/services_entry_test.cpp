// The entry with the real game services: "setup.reg" imported at start-up,
// a failed run that asks the report question and, with Yes, posts the
// report to a local nginx that logs it; the close box with a downloaded ad
// and interval 1 opening the ad's page in the browser.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "TestApplication.h"
#include "engine/app/Entry.h"
#include "engine/app/GameException.h"
#include "engine/app/TestDriver.h"
#include "platform/RegistryStore.h"
#include "platform/Window.h"
#include "services/corelib/Socket.h"
#include "services/facade/GameServices.h"
#include "services/net/Http.h"
#include "tests/support/LocalServers.h"

using namespace platform;

namespace {

using testsupport::kNginx;
using testsupport::ReadFile;

// The file's bytes once it ends with a line feed (at most two seconds).
std::string ReadWhenWritten(const std::string& path) {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text = ReadFile(path);
    if (!text.empty() && text.back() == '\n') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

class ServicesEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.fake->advancePerRead = 1;  // the clock moves, as a real one does
    SetExitFunction(ThrowExit);
    SetDebugReportFunction(nullptr);  // the real facade
    unsetenv("TILVARAN_SCRIPT");
    TestDriver::ConfigureFromEnvironment();
    GameServices& services = GameServices::GetInstance();
    services.SetQuestionAsker(nullptr);
    services.SetStringTable(nullptr);  // the one facade outlives each run
    services.SetBrowserLauncher([this](const std::vector<std::string>& argv) {
      launches_.push_back(argv);
      return true;
    });
    net::Limits().requestTimeoutMs = 5000;
    corelib::Socket::SetDefaultTimeouts(3000, 3000);
  }
  void TearDown() override {
    if (nginx_ > 0) {
      kill(nginx_, SIGTERM);
      waitpid(nginx_, nullptr, 0);
    }
    GameServices& services = GameServices::GetInstance();
    services.SetQuestionAsker(nullptr);
    services.SetBrowserLauncher(nullptr);
    net::Limits() = net::HttpLimits();
    corelib::Socket::SetDefaultTimeouts(corelib::Socket::kConnectTimeoutMs,
                                        corelib::Socket::kReceiveTimeoutMs);
    SetExitFunction(nullptr);
  }

  // "setup.reg" in the run folder with service values for the game of
  // `app`; `values` may name the key path as <KEY>.
  void WriteSetupReg(TestApplication* app, std::string values) {
    const std::string key = "HKEY_CURRENT_USER\\" + GameServiceSettings::KeyPath(app->GetGameId());
    for (size_t at; (at = values.find("<KEY>")) != std::string::npos;) values.replace(at, 5, key);
    std::ofstream(fx.dir + "/setup.reg", std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n[" << key << "]\r\n" << values;
  }

  // nginx on 127.0.0.1 logging the bodies posted to /debug.
  int StartNginx() {
    const std::string dir = fx.dir + "/nginx";
    std::system(("mkdir -p '" + dir + "/logs'").c_str());
    chmod(fx.dir.c_str(), 0755);
    chmod(dir.c_str(), 0755);
    const int port = testsupport::FreeLoopbackPort();
    return testsupport::StartNginx(dir, port, "", &nginx_) ? port : 0;
  }

  AppFixture fx;
  pid_t nginx_ = -1;
  std::vector<std::vector<std::string>> launches_;
};

TEST_F(ServicesEntryTest, SetupRegIsImportedAtStartUp) {
  auto* app = new TestApplication();
  SetApplication(app);
  const int32_t gameId = app->GetGameId();
  WriteSetupReg(app, "\"version\"=\"9.9.9\"\r\n\"gamesetid\"=dword:0000002a\r\n");
  fx.Script("@2 quit\n");
  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 0);
  std::string version;
  EXPECT_TRUE(RegistryStore::Instance().GetString(
      RegistryRoot::CurrentUser, GameServiceSettings::KeyPath(gameId), "version", &version));
  EXPECT_EQ(version, "9.9.9");
  // The facade read the imported values when it learned the game id.
  ASSERT_NE(GameServices::GetInstance().GetSettings(), nullptr);
  EXPECT_EQ(GameServices::GetInstance().GetSettings()->GetGameSetId(), 42);
  EXPECT_EQ(GameServices::GetInstance().GetSettings()->GetVersion(), "9.9.9");
}

TEST_F(ServicesEntryTest, FailedRunAsksAndWithYesPostsTheReport) {
  if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
  const int port = StartNginx();
  ASSERT_GT(port, 0);
  // A run that fails on purpose once the services are set up (the window's
  // start throws).
  auto* app = new TestApplication();
  app->onStart = [](TestApplication*) { throw GameTextException(0, "ERROR - Test failure.\n"); };
  SetApplication(app);
  WriteSetupReg(app, "\"debugurl\"=\"http://127.0.0.1:" + std::to_string(port) + "/debug\"\r\n");
  // The test hook: the question is answered Yes.
  std::vector<std::string> asked;
  GameServices::GetInstance().SetQuestionAsker(
      [&asked](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return IDYES;
      });
  const int code = RunToExit();
  EXPECT_EQ(code, 1);
  // The question comes from the engine's text table (entries 31 and 32).
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "text 31|text 32");
  // nginx writes its log line after it has answered.
  const std::string log = ReadWhenWritten(fx.dir + "/nginx/logs/report.log");
  EXPECT_EQ(log.rfind("data=Kolvane+debug+report%0Aproduct%3A+0%0ASkinnedGameID%3A+0%0A", 0), 0u)
      << log;
  EXPECT_NE(log.find("SystemException%3A+true"), std::string::npos) << log;
  EXPECT_NE(log.find("Custom+text%3A%0A"), std::string::npos) << log;
  EXPECT_NE(log.find("Test+failure"), std::string::npos) << log;
}

TEST_F(ServicesEntryTest, HeadlessFailedRunSendsNothing) {
  if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
  const int port = StartNginx();
  ASSERT_GT(port, 0);
  auto* app = new TestApplication();
  app->onStart = [](TestApplication*) { throw GameTextException(0, "ERROR - Test failure.\n"); };
  SetApplication(app);
  WriteSetupReg(app, "\"debugurl\"=\"http://127.0.0.1:" + std::to_string(port) + "/debug\"\r\n");
  RunToExit();
  // No dialog can be shown: the default button, No, answers.
  ASSERT_FALSE(fx.fake->boxes.empty());
  EXPECT_EQ(fx.fake->boxes.back().caption, "text 31");
  EXPECT_EQ(fx.fake->boxes.back().answer, IDNO);
  EXPECT_EQ(ReadFile(fx.dir + "/nginx/logs/report.log"), "");
}

TEST_F(ServicesEntryTest, StartUpFailureBeforeTheServicesAsksButSendsNothing) {
  // 34 service texts fail the run before the facade learns the game id: the
  // question is still asked (with the default texts), but the game's report
  // address is not known yet, so nothing reaches it.
  if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
  const int port = StartNginx();
  ASSERT_GT(port, 0);
  std::vector<std::string> asked;
  GameServices::GetInstance().SetQuestionAsker(
      [&asked](const std::string& caption, const std::string&) {
        asked.push_back(caption);
        return IDYES;
      });
  auto* app = new TestApplication(TestProperties(34));
  SetApplication(app);
  WriteSetupReg(app, "\"debugurl\"=\"http://127.0.0.1:" + std::to_string(port) + "/debug\"\r\n");
  const int code = RunToExit();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(asked, (std::vector<std::string>{"Fatal exception."}));
  EXPECT_EQ(ReadFile(fx.dir + "/nginx/logs/report.log"), "");
}

TEST_F(ServicesEntryTest, CloseBoxWithADownloadedAdOpensItsPage) {
  auto* app = new TestApplication();
  SetApplication(app);
  WriteSetupReg(app,
                "\"adinterval\"=dword:00000001\r\n\"adminseconds\"=dword:00000000\r\n"
                "\"gamesetid\"=dword:00000007\r\n"
                "[<KEY>\\ads\\5]\r\n"
                "\"filenameurl\"=\"http://127.0.0.1/5.zip\"\r\n\"gameids\"=\"1\"\r\n");
  const std::string ads = fx.dir + "/data/tilvaran/ads";
  std::system(("mkdir -p '" + ads + "/5'").c_str());
  std::ofstream(ads + "/5/index.html") << "<p>ad</p>";
  fx.Script("@3 quit\n");
  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr)), 0);
  ASSERT_EQ(launches_.size(), 1u);
  const std::string address = "file://" + ads + "/5/index.html?gamesetid=7&r=4";
  const auto& argv = launches_[0];
  EXPECT_TRUE(argv.back() == address ||
              std::find(argv.begin(), argv.end(), "--app=" + address) != argv.end())
      << testing::PrintToString(argv);
}

}  // namespace
