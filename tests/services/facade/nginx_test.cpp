// The services against a real web server: nginx on 127.0.0.1 with a
// temporary configuration, started by the test. It logs the posted debug
// report, serves the update answer and an advertisement archive. Skipped
// when nginx is not installed.
#include "services/facade/GameServices.h"

#include "platform/RegistryStore.h"
#include "services/corelib/Socket.h"
#include "services/net/Http.h"
#include "tests/support/LocalServers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

using testsupport::FreeLoopbackPort;
using testsupport::kNginx;
using testsupport::ReadFile;
using testsupport::StartNginx;

constexpr auto HKCU = RegistryRoot::CurrentUser;

// The file's bytes once it holds `lines` line feeds (at most two seconds).
std::string ReadWhenWritten(const std::string& path, int lines) {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text = ReadFile(path);
    if (std::count(text.begin(), text.end(), '\n') >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return text;
}

// %XX and '+' decoding of the logged form field; nginx writes bytes it
// escapes as \xHH.
std::string Decode(const std::string& text) {
  auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

class NginxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
    char tmpl[] = "/tmp/nginx_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    chmod(dir_.c_str(), 0755);  // nginx workers may run as another user
    std::system(("mkdir -p '" + dir_ + "/logs' '" + dir_ + "/www/ads' '" + dir_ + "/game'").c_str());
    port_ = FreeLoopbackPort();
    ASSERT_TRUE(StartNginx(dir_, port_, dir_ + "/www", &pid_))
        << ReadFile(dir_ + "/logs/error.log");
    const std::string p = std::to_string(port_);

    oldRegistry_ = RegistryStore::Instance().Path();
    RegistryStore::Instance().Open(dir_ + "/registry");
    net::Limits().requestTimeoutMs = 5000;
    corelib::Socket::SetDefaultTimeouts(3000, 3000);
    const std::string key = GameServiceSettings::KeyPath(42);
    const std::string base = "http://127.0.0.1:" + p;
    RegistryStore& store = RegistryStore::Instance();
    store.SetString(HKCU, key, "debugurl", base + "/debug");
    store.SetString(HKCU, key, "updateurl", base + "/check");
    store.SetDword(HKCU, key, "gamesetid", 7);
    store.SetDword(HKCU, key, "skinnedgameid", 12);
    store.SetDword(HKCU, key, "adinterval", 1);
    services_ = std::make_unique<GameServices>();
    services_->SetProgramFolder(dir_ + "/game");
    services_->SetBrowserLauncher([this](const std::vector<std::string>& argv) {
      launches_.push_back(argv);
      return true;
    });
    services_->SetGameId(42);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (dir_.empty()) return;
    services_.reset();
    RegistryStore::Instance().Open(oldRegistry_);
    net::Limits() = net::HttpLimits();
    corelib::Socket::SetDefaultTimeouts(corelib::Socket::kConnectTimeoutMs,
                                        corelib::Socket::kReceiveTimeoutMs);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void WriteAnswer(const std::string& body) { std::ofstream(dir_ + "/www/check") << body; }

  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string oldRegistry_;
  std::unique_ptr<GameServices> services_;
  std::vector<std::vector<std::string>> launches_;
};

TEST_F(NginxTest, ReportArrivesWhenThePlayerSaysYes) {
  services_->SetQuestionAsker([](const std::string&, const std::string&) { return platform::IDYES; });
  const std::string tail(2048, 'L');
  services_->SendDebugReport(1, tail.c_str(), 1);
  EXPECT_TRUE(services_->HttpPost("probe", "http://127.0.0.1:" + std::to_string(port_) + "/debug"));
  // nginx writes its log lines after it has answered.
  const std::string log = ReadWhenWritten(dir_ + "/logs/report.log", 2);
  std::stringstream lines(log);
  std::string first;
  std::getline(lines, first);
  ASSERT_EQ(first.rfind("data=", 0), 0u) << log;
  EXPECT_EQ(Decode(first.substr(5)), services_->BuildDebugReport(1, tail.c_str()));
}

TEST_F(NginxTest, AdIsDownloadedShownAndWithdrawn) {
  // The archive on the server.
  const std::string archive = dir_ + "/www/ads/12.zip";
  zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  zip_fileinfo info{};
  const std::string page = "<html>twelve</html>";
  zipOpenNewFileInZip(zip, "index.html", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
  zipWriteInFileInZip(zip, page.data(), static_cast<unsigned>(page.size()));
  zipCloseFileInZip(zip);
  zipClose(zip, nullptr);
  chmod(archive.c_str(), 0644);

  struct Listener : UpdateListener {
    int32_t last = -1;
    void OnUpdateStatus(int32_t status, std::string, std::string) override { last = status; }
  } listener;
  const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/ads/12.zip";
  WriteAnswer("CheckDownloadableUpdate\nfalse\nnone\n1\n12\n42\n" + url + "\n");
  services_->CheckForUpdate(&listener, 1);
  EXPECT_EQ(listener.last, 0);
  EXPECT_EQ(ReadFile(dir_ + "/game/ads/12/index.html"), page);

  // Shown at exit, through a stub browser started the real way: it records
  // its argument vector.
  const std::string stub = dir_ + "/stub-browser";
  std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << dir_
                      << "/argv.tmp' && mv '" << dir_ << "/argv.tmp' '" << dir_ << "/argv'\n";
  chmod(stub.c_str(), 0755);
  setenv("TILVARAN_BROWSER", stub.c_str(), 1);
  services_->SetBrowserLauncher(nullptr);
  services_->SetGameId(42);
  services_->SetStartTime(0);
  services_->SetClock([] { return static_cast<time_t>(100000); });
  const bool shown = services_->ShowExitPage(1, 1);
  unsetenv("TILVARAN_BROWSER");
  ASSERT_TRUE(shown);
  struct stat st;
  for (int i = 0; i < 300 && stat((dir_ + "/argv").c_str(), &st) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string address = "file://" + dir_ + "/game/ads/12/index.html?gamesetid=7&r=4";
  EXPECT_EQ(ReadFile(dir_ + "/argv"), "--app=" + address + "\n--window-size=560,345\n");

  // Withdrawn: the next answer lists another ad only.
  WriteAnswer("CheckDownloadableUpdate\nfalse\nnone\n1\n13\n42\n" + url + "-missing\n");
  services_->CheckForUpdate(&listener, 1);
  EXPECT_EQ(listener.last, 0);
  EXPECT_NE(stat((dir_ + "/game/ads/12").c_str(), &st), 0);
  EXPECT_TRUE(RegistryStore::Instance()
                  .SubKeyNames(HKCU, GameServiceSettings::KeyPath(42) + "\\ads")
                  .empty());
}

}  // namespace
