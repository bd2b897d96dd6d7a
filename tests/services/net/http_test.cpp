// The HTTP client: URL splitting, encoding, exact request bytes and the
// replies of a scripted local peer (good, broken, silent, endless).
#include "services/net/Http.h"

#include "ScriptedPeer.h"
#include "services/corelib/Socket.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/http_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    net::Limits().requestTimeoutMs = 1500;
    corelib::Socket::SetDefaultTimeouts(1500, 1500);
  }
  void TearDown() override {
    net::Limits() = net::HttpLimits();
    corelib::Socket::SetDefaultTimeouts(corelib::Socket::kConnectTimeoutMs,
                                        corelib::Socket::kReceiveTimeoutMs);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Record() { return dir_ + "/request"; }
  std::string Url(const ScriptedPeer& peer, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(peer.port()) + path;
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }

  std::string dir_;
};

TEST(UrlEncodeTest, Table) {
  EXPECT_EQ(corelib::UrlEncode("a b&c"), "a+b%26c");
  EXPECT_EQ(corelib::UrlEncode("\xE9"), "%E9");
  EXPECT_EQ(corelib::UrlEncode("AZaz09-_.*"), "AZaz09-_.*");
  EXPECT_EQ(corelib::UrlEncode("x\ny/=%"), "x%0Ay%2F%3D%25");
}

TEST(UrlSplitTest, HttpForm) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://h:81/a/b", true, "h", 81, "/a/b"},
      {"HTTP://Host/x?y=1", true, "Host", 80, "/x?y=1"},
      {"http://h", true, "", 80, "h"},
      {"http://h:81", true, "h", 80, "81"},
      {"http://h:99999/x", true, "h", -1, "/x"},
      {"https://h/x", false, "", 80, ""},
      {"ftp://h/x", false, "", 80, ""},
      {"", false, "", 80, ""},
  };
  for (const auto& c : cases) {
    net::Url u;
    EXPECT_EQ(net::SplitUrlHttp(c.url, &u), c.ok) << c.url;
    EXPECT_EQ(u.host, c.host) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
    EXPECT_EQ(u.path, c.path) << c.url;
  }
}

TEST(UrlSplitTest, AnySchemeForm) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://u.example:8080/check", "u.example", 8080, "/check"},
      {"xyz://h/p", "h", 80, "/p"},
      {"://h/p", "", 80, ""},
      {"http://h", "", 80, ""},
      {"http:///p", "", 80, ""},
      {"http://:5/p", ":5", 80, "/p"},
  };
  for (const auto& c : cases) {
    net::Url u;
    net::SplitUrlAnyScheme(c.url, &u);
    EXPECT_EQ(u.host, c.host) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
    EXPECT_EQ(u.path, c.path) << c.url;
  }
}

TEST(ContentLengthTest, RangeAndShape) {
  const int64_t cap = 32ll << 20;
  EXPECT_EQ(net::ParseContentLength(" 15", cap), 15);
  EXPECT_EQ(net::ParseContentLength("0", cap), 0);
  EXPECT_EQ(net::ParseContentLength("\t7 ", cap), 7);
  EXPECT_EQ(net::ParseContentLength(" -5", cap), -1);
  EXPECT_EQ(net::ParseContentLength(" 99999999999", cap), -1);
  EXPECT_EQ(net::ParseContentLength(" 99999999999999999999999", cap), -1);
  EXPECT_EQ(net::ParseContentLength(" 12abc", cap), -1);
  EXPECT_EQ(net::ParseContentLength("", cap), -1);
  EXPECT_EQ(net::ParseContentLength(std::to_string(cap), cap), cap);
}

TEST_F(HttpTest, PostSendsTheExactBytes) {
  ScriptedPeer peer("ok", Record());
  ASSERT_GT(peer.port(), 0);
  EXPECT_TRUE(net::HttpPost("a b&c=0123", Url(peer, "/debug/report")));
  const std::string encoded = "a+b%26c%3D0123";
  EXPECT_EQ(peer.Request(),
            "POST /debug/report HTTP/1.1\r\nconnection: close\r\nhost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n"
            "User-Agent: Kolvane HTTPProtocol\r\nContent-Length: " +
                std::to_string(encoded.size() + 5) + "\r\n\r\ndata=" + encoded);
}

TEST_F(HttpTest, PostResultByScenario) {
  struct Case {
    const char* scenario;
    bool result;
  } cases[] = {
      {"ok", true},         {"oklower", true},   {"notfound", false}, {"nolength", true},
      {"huge", true},       {"negative", true},  {"short", true},     {"closeearly", false},
      {"reset", false},     {"silence", false},  {"endless", false},
      // The status code decides, not the end of the line.
      {"fakeok", false},    {"bare200", true},   {"noversion", false}, {"code2000", false},
  };
  // A silent peer waits 20 s and an endless one sends for 30 s: the 1.5 s
  // deadline ends them well within the bound, even on a loaded machine.
  for (const auto& c : cases) {
    ScriptedPeer peer(c.scenario, Record());
    ASSERT_GT(peer.port(), 0) << c.scenario;
    const auto start = Clock::now();
    EXPECT_EQ(net::HttpPost("x", Url(peer, "/p")), c.result) << c.scenario;
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 15.0) << c.scenario;
  }
}

TEST_F(HttpTest, RefusedBeforeAnyConnection) {
  // No peer listens: any connection attempt would fail too, but these must
  // not even try (they return at once).
  for (const char* url : {"https://127.0.0.1:1/x", "ftp://127.0.0.1/x", "http://127.0.0.1:1/a b",
                          "http://127.0.0.1:1/a\r\nX: y", "http://127.0.0.1:1/\xC3\xA9",
                          "http://bad host:1/x"}) {
    EXPECT_FALSE(net::HttpPost("x", url)) << url;
    EXPECT_FALSE(net::HttpGetToFile(url, dir_ + "/never")) << url;
  }
  EXPECT_FALSE(Exists(dir_ + "/never"));
  EXPECT_FALSE(net::HttpPost("x", "http://127.0.0.1:0/x"));
}

TEST_F(HttpTest, GetToFileWritesOnlyCompleteBodies) {
  {
    ScriptedPeer peer("ok", Record());
    EXPECT_TRUE(net::HttpGetToFile(Url(peer, "/ads/7.zip"), dir_ + "/got"));
    EXPECT_EQ(ReadFile(dir_ + "/got"), "hello");
    EXPECT_EQ(peer.Request(), "GET /ads/7.zip HTTP/1.1\r\nconnection: close\r\nhost: 127.0.0.1\r\n\r\n");
  }
  struct Case {
    const char* scenario;
  } broken[] = {{"notfound"}, {"huge"}, {"negative"}, {"short"}, {"closeearly"},
                {"reset"},    {"silence"}, {"endless"}};
  for (const auto& c : broken) {
    ScriptedPeer peer(c.scenario, Record());
    EXPECT_FALSE(net::HttpGetToFile(Url(peer, "/x"), dir_ + "/broken")) << c.scenario;
    EXPECT_FALSE(Exists(dir_ + "/broken")) << c.scenario;
  }
  // Without a length the existing file is left as it was.
  std::ofstream(dir_ + "/kept") << "old";
  ScriptedPeer peer("nolength", Record());
  EXPECT_FALSE(net::HttpGetToFile(Url(peer, "/x"), dir_ + "/kept"));
  EXPECT_EQ(ReadFile(dir_ + "/kept"), "old");
}

TEST_F(HttpTest, DeadlineEndsAPeerThatKeepsSending) {
  // Header lines stream in without a pause; with the header-line cap out of
  // the way only the request's deadline can end the exchange. The peer would
  // send for 30 s: the bound is far from both.
  net::Limits().requestTimeoutMs = 400;
  net::Limits().maxHeaderLines = 1 << 30;
  for (bool post : {true, false}) {
    ScriptedPeer peer("streamheaders", Record());
    ASSERT_GT(peer.port(), 0);
    const auto start = Clock::now();
    const bool ok = post ? net::HttpPost("x", Url(peer, "/p"))
                         : net::HttpGetToFile(Url(peer, "/x"), dir_ + "/streamed");
    EXPECT_FALSE(ok) << (post ? "POST" : "GET");
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 10.0)
        << (post ? "POST" : "GET");
    EXPECT_FALSE(Exists(dir_ + "/streamed"));
  }
}

TEST_F(HttpTest, GetToFileDoesNotWriteThroughALink) {
  std::ofstream(dir_ + "/target") << "precious";
  ASSERT_EQ(symlink((dir_ + "/target").c_str(), (dir_ + "/link").c_str()), 0);
  ScriptedPeer peer("ok", Record());
  EXPECT_FALSE(net::HttpGetToFile(Url(peer, "/x"), dir_ + "/link"));
  EXPECT_EQ(ReadFile(dir_ + "/target"), "precious");
}

}  // namespace

namespace {

TEST(NetworkNamespaceTest, LoopbackWorksWhereverTheTestsRun) {
  // Which namespace the program runs in (private when the machine allows
  // it); the peer and the client must meet on loopback either way.
  char own[64] = {};
  readlink("/proc/self/ns/net", own, sizeof own - 1);
  RecordProperty("network_namespace", own);
  ScriptedPeer peer("ok", "/tmp/netns_probe_request");
  EXPECT_TRUE(net::HttpPost("x", "http://127.0.0.1:" + std::to_string(peer.port()) + "/"));
  std::remove("/tmp/netns_probe_request.0");
}

}  // namespace
