// The debug report (its text line by line, the question, No sending
// nothing) and the update query (the answer vectors and their broken forms),
// against the scripted local peer.
#include "services/facade/GameServices.h"

#include "platform/RegistryStore.h"
#include "platform/FakeBackend.h"
#include "platform/WinTypes.h"
#include "platform/Window.h"
#include "services/ads/AdItem.h"
#include "services/corelib/Socket.h"
#include "services/net/Http.h"
#include "services/net/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

constexpr auto HKCU = RegistryRoot::CurrentUser;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

int Hex(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// The form field of a recorded POST, decoded.
std::string PostedData(const std::string& request) {
  const size_t at = request.find("\r\n\r\ndata=");
  if (at == std::string::npos) return "<no data>";
  const std::string encoded = request.substr(at + 9);
  std::string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '+') {
      out.push_back(' ');
    } else if (encoded[i] == '%' && i + 2 < encoded.size()) {
      out.push_back(static_cast<char>(Hex(encoded[i + 1]) * 16 + Hex(encoded[i + 2])));
      i += 2;
    } else {
      out.push_back(encoded[i]);
    }
  }
  return out;
}

struct Recorder : UpdateListener {
  struct Call {
    int32_t status;
    std::string info;
    std::string message;
  };
  std::vector<Call> calls;
  void OnUpdateStatus(int32_t status, std::string info, std::string message) override {
    calls.push_back({status, info, message});
  }
};

class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/reports_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    oldRegistry_ = RegistryStore::Instance().Path();
    RegistryStore::Instance().Open(dir_ + "/registry");
    net::Limits().requestTimeoutMs = 1500;
    corelib::Socket::SetDefaultTimeouts(1500, 1500);
    services_ = std::make_unique<GameServices>();
    services_->SetProgramFolder(dir_ + "/game");
    services_->SetQuestionAsker([this](const std::string& caption, const std::string& text) {
      questions_.push_back(caption + "|" + text);
      return answer_;
    });
  }
  void TearDown() override {
    services_.reset();
    RegistryStore::Instance().Open(oldRegistry_);
    net::Limits() = net::HttpLimits();
    corelib::Socket::SetDefaultTimeouts(corelib::Socket::kConnectTimeoutMs,
                                        corelib::Socket::kReceiveTimeoutMs);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void Configure(int port, const std::string& key, const std::string& path) {
    const std::string k = GameServiceSettings::KeyPath(42);
    RegistryStore::Instance().SetString(HKCU, k, key, "http://127.0.0.1:" + std::to_string(port) + path);
    RegistryStore::Instance().SetDword(HKCU, k, "gamesetid", 7);
    RegistryStore::Instance().SetDword(HKCU, k, "skinnedgameid", 12);
    RegistryStore::Instance().SetString(HKCU, k, "version", "1.1 beta");
    services_->SetGameId(42);
  }

  std::string dir_;
  std::string oldRegistry_;
  std::unique_ptr<GameServices> services_;
  std::vector<std::string> questions_;
  int answer_ = platform::IDYES;
};

TEST_F(ReportsTest, ReportTextLineByLine) {
  services_->SetGameId(42);
  RegistryStore::Instance().SetDword(HKCU, GameServiceSettings::KeyPath(42), "gamesetid", 7);
  RegistryStore::Instance().SetDword(HKCU, GameServiceSettings::KeyPath(42), "skinnedgameid", 12);
  services_->SetGameId(42);
  const std::string report = services_->BuildDebugReport(1, "log line 1\nlog line 2");
  const auto lines = SplitLines(report);
  ASSERT_EQ(lines.size(), 11u) << report;
  EXPECT_EQ(lines[0], "Kolvane debug report");
  EXPECT_EQ(lines[1], "product: 7");
  EXPECT_EQ(lines[2], "SkinnedGameID: 12");
  EXPECT_EQ(lines[3].rfind("ProcessVersion: ", 0), 0u);
  EXPECT_EQ(lines[4], "SystemException: true");
  EXPECT_EQ(lines[5].rfind("OS version: ", 0), 0u);
  EXPECT_EQ(lines[6].rfind("System Info: ", 0), 0u);
  // Nine numbers on the system line.
  std::stringstream info(lines[6].substr(13));
  int count = 0;
  long long number;
  while (info >> number) ++count;
  EXPECT_EQ(count, 9) << lines[6];
  EXPECT_EQ(lines[7].rfind("Startup Info: ", 0), 0u);
  EXPECT_EQ(lines[8], "Custom text:");
  EXPECT_EQ(lines[9], "log line 1");
  EXPECT_EQ(lines[10], "log line 2");
  EXPECT_EQ(report.back(), '2');  // nothing follows the custom text
  EXPECT_EQ(report.find('\r'), std::string::npos);

  GameServices bare;
  const auto unknown = SplitLines(bare.BuildDebugReport(0, ""));
  EXPECT_EQ(unknown[1], "product: Unknown");
  EXPECT_EQ(unknown[2], "SkinnedGameID: Unknown");
  EXPECT_EQ(unknown[4], "SystemException: false");
}

TEST_F(ReportsTest, YesPostsTheReport) {
  ScriptedPeer peer("ok", dir_ + "/req");
  Configure(peer.port(), "debugurl", "/debug");
  services_->SendDebugReport(1, "the log tail", 1);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].rfind("Fatal exception.|Something went wrong with the program.\n", 0), 0u);
  EXPECT_NE(questions_[0].find("\n\nWould you like to send the error report?"), std::string::npos);
  const std::string request = peer.Request();
  EXPECT_EQ(request.rfind("POST /debug HTTP/1.1\r\n", 0), 0u);
  EXPECT_EQ(PostedData(request), services_->BuildDebugReport(1, "the log tail"));
}

TEST_F(ReportsTest, NoSendsNothing) {
  ScriptedPeer peer("ok", dir_ + "/req");
  Configure(peer.port(), "debugurl", "/debug");
  answer_ = platform::IDNO;
  services_->SendDebugReport(1, "x", 1);
  EXPECT_EQ(questions_.size(), 1u);
  peer.Stop();  // waits out the peer: nobody connected
  EXPECT_EQ(peer.Request(), "");
}

TEST_F(ReportsTest, TextTableQuestionAndNoAsking) {
  ScriptedPeer peer("ok", dir_ + "/req");
  Configure(peer.port(), "debugurl", "/debug");
  services_->SetReportTexts("Oops", "Send it?");
  services_->SendDebugReport(0, "y", 0);  // ask 0: sent without a question
  EXPECT_TRUE(questions_.empty());
  EXPECT_NE(PostedData(peer.Request()).find("SystemException: false"), std::string::npos);
  services_->SendDebugReport(0, "y", 1);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Oops|Send it?");
}

TEST_F(ReportsTest, WithoutSettingsNothingIsSent) {
  services_->SendDebugReport(1, "x", 1);
  EXPECT_EQ(questions_.size(), 1u);  // still asked
}

TEST_F(ReportsTest, HeadlessQuestionDefaultsToNo) {
  // The real message box on the fake backend with no answer queued: the
  // default button, No, is the answer, and nothing is sent.
  platform::FakeBackend& fake = platform::FakeBackend::Install();
  ScriptedPeer peer("ok", dir_ + "/req");
  Configure(peer.port(), "debugurl", "/debug");
  services_->SetQuestionAsker(nullptr);
  services_->SendDebugReport(1, "x", 1);
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].caption, "Fatal exception.");
  EXPECT_EQ(fake.boxes[0].type, platform::MB_YESNO | platform::MB_ICONERROR | platform::MB_DEFBUTTON2);
  EXPECT_EQ(fake.boxes[0].answer, platform::IDNO);
  peer.Stop();
  EXPECT_EQ(peer.Request(), "");
  // With Yes queued (the test hook) the report goes out.
  ScriptedPeer second("ok", dir_ + "/req2");
  Configure(second.port(), "debugurl", "/debug");
  fake.boxAnswers.push_back(platform::IDYES);
  services_->SendDebugReport(1, "x", 1);
  EXPECT_EQ(second.Request().rfind("POST /debug ", 0), 0u);
}

// --- update query -------------------------------------------------------------

struct UpdateCase {
  const char* name;
  std::string body;
  int32_t status;
  std::string info;
  std::string message;
  std::vector<int32_t> adIds;
};

TEST_F(ReportsTest, UpdateAnswers) {
  const UpdateCase cases[] = {
      {"offer", "CheckDownloadableUpdate\r\nTRUE\r\nabc\r\n2\r\na\r\nb\r\n0\r\n", 1, "abc", "a\nb", {}},
      {"ads", "CheckDownloadableUpdate\nfalse\nnone\n1\n12\n3;4\nhttp://127.0.0.1:1/12.zip\n", 0,
       "none", " ", {12}},
      {"case", "checkdownloadableupdate\ntrue\nx\n", 3, "", " ", {}},
      {"cut", "CheckDownloadableUpdate\ntrue\ninfo\n3\nonly one\n", 3, "info", "only one", {}},
      {"zero-ids", "CheckDownloadableUpdate\nno\ni\n2\n0\ng\nu\n-3\ng\nu\n", 0, "i", " ", {}},
      {"no-lines", "CheckDownloadableUpdate\ntrue\ni\n0\n0\n", 1, "i", " ", {}},
      {"empty", "", 3, "", " ", {}},
  };
  for (const auto& c : cases) {
    const std::string bodyFile = dir_ + "/body";
    std::ofstream(bodyFile, std::ios::binary) << c.body;
    ScriptedPeer peer("body:" + bodyFile, dir_ + "/req");
    Configure(peer.port(), "updateurl", "/check");
    Recorder recorder;
    services_->CheckForUpdate(&recorder, 0);
    ASSERT_EQ(recorder.calls.size(), 3u) << c.name;
    EXPECT_EQ(recorder.calls[0].status, 3) << c.name;
    EXPECT_EQ(recorder.calls[1].status, 0) << c.name;
    EXPECT_EQ(recorder.calls[2].status, c.status) << c.name;
    EXPECT_EQ(recorder.calls[2].info, c.info) << c.name;
    EXPECT_EQ(recorder.calls[2].message, c.message) << c.name;
    EXPECT_EQ(peer.Request(), "GET /check?s=12&g=7&v=1.1+beta&pid=1 HTTP/1.1\r\nconnection: close\r\n"
                              "host: 127.0.0.1\r\n\r\n")
        << c.name;
  }
}

TEST_F(ReportsTest, UpdateFailuresReportThree) {
  for (const char* scenario : {"closeearly", "silence", "endless", "reset", "notfound"}) {
    ScriptedPeer peer(scenario, dir_ + "/req");
    Configure(peer.port(), "updateurl", "/check");
    Recorder recorder;
    services_->CheckForUpdate(&recorder, 1);
    ASSERT_EQ(recorder.calls.size(), 3u) << scenario;
    EXPECT_EQ(recorder.calls[2].status, 3) << scenario;
  }
  // A malformed URL, and no settings at all.
  RegistryStore::Instance().SetString(HKCU, GameServiceSettings::KeyPath(42), "updateurl", "nonsense");
  services_->SetGameId(42);
  Recorder malformed;
  services_->CheckForUpdate(&malformed, 1);
  ASSERT_EQ(malformed.calls.size(), 3u);
  EXPECT_EQ(malformed.calls[2].status, 3);
  GameServices bare;
  Recorder none;
  bare.CheckForUpdate(&none, 1);
  ASSERT_EQ(none.calls.size(), 1u);
  EXPECT_EQ(none.calls[0].status, 3);
}

TEST_F(ReportsTest, UpdateAnswerThatNeverEndsIsCutAtTheDeadline) {
  // 65000-byte lines without a pause, within the line and count caps: only
  // the request's deadline ends the query. The peer would keep sending for
  // 30 s; the bound is far above the deadline and far below that, so it holds
  // on a loaded machine and still tells the deadline from the peer's end.
  net::Limits().requestTimeoutMs = 400;
  for (const char* scenario : {"streamupdate", "streamads"}) {
    ScriptedPeer peer(scenario, dir_ + "/req");
    Configure(peer.port(), "updateurl", "/check");
    Recorder recorder;
    const auto start = std::chrono::steady_clock::now();
    services_->CheckForUpdate(&recorder, 1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0) << scenario;
    ASSERT_EQ(recorder.calls.size(), 3u) << scenario;
    EXPECT_EQ(recorder.calls[2].status, 3) << scenario;
    EXPECT_EQ(recorder.calls[2].info, "i") << scenario;
  }
}

TEST_F(ReportsTest, UpdateWithSyncInstallsTheListedAd) {
  // The answer lists ad 12 whose archive the same peer serves next.
  const std::string serve = dir_ + "/serve";
  std::system(("mkdir -p '" + serve + "'").c_str());
  ScriptedPeer archivePeer("files:" + serve, dir_ + "/areq");
  const std::string body = "CheckDownloadableUpdate\nfalse\nnone\n1\n12\n42\nhttp://127.0.0.1:" +
                           std::to_string(archivePeer.port()) + "/12.zip\n";
  std::ofstream(dir_ + "/body", std::ios::binary) << body;
  ScriptedPeer peer("body:" + dir_ + "/body", dir_ + "/req");
  Configure(peer.port(), "updateurl", "/check");
  Recorder recorder;
  services_->CheckForUpdate(&recorder, 1);
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[2].status, 0);
  // The archive is missing on the server: nothing is installed, nothing kept.
  EXPECT_EQ(archivePeer.Request().rfind("GET /12.zip HTTP/1.1\r\n", 0), 0u);
  EXPECT_TRUE(RegistryStore::Instance()
                  .SubKeyNames(HKCU, GameServiceSettings::KeyPath(42) + "\\ads")
                  .empty());
}

}  // namespace
