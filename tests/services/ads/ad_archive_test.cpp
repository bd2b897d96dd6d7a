// Advertisement archives: entry names, hostile archives, download and
// unpacking into place, withdrawal.
#include "services/ads/AdArchive.h"
#include "services/ads/AdItem.h"

#include "platform/RegistryStore.h"
#include "services/corelib/Socket.h"
#include "services/corelib/Vector.h"
#include "services/facade/GameServices.h"
#include "services/net/Http.h"
#include "services/net/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct Entry {
  std::string name;
  std::string data;
  bool stored = false;  // no compression
};

void MakeZip(const std::string& path, const std::vector<Entry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& e : entries) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  e.stored ? 0 : Z_DEFLATED, e.stored ? 0 : Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    if (!e.data.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
    }
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Every path below `root`, one a line, sorted.
std::string Tree(const std::string& root) {
  const std::string list = root + "/../tree.txt";
  std::system(("cd '" + root + "' && find . | sort > '" + list + "'").c_str());
  return ReadFile(list);
}

class AdArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ad_archive_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::system(("mkdir -p '" + dir_ + "/out' '" + dir_ + "/outside' '" + dir_ + "/serve'").c_str());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST(SafeEntryPathTest, Table) {
  struct Case {
    std::string name;
    std::string path;
  } cases[] = {
      {"index.html", "index.html"},
      {"img/a.png", "img/a.png"},
      {"img\\a.png", "img/a.png"},
      {"img/", "img/"},
      {"./a//b", "a/b"},
      {"../x", ""},
      {"/abs", ""},
      {"\\abs", ""},
      {"C:\\x", ""},
      {"c:x", ""},
      {"a\\..\\..\\b", ""},
      {"a/../b", ""},
      {"", ""},
      {"./", ""},
      {"a\tb", ""},
      {std::string("a\0b", 3), ""},
      {std::string(255, 'n'), std::string(255, 'n')},
      {std::string(256, 'n'), ""},
      {"..foo", "..foo"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeEntryPath(c.name), c.path) << c.name;
}

TEST_F(AdArchiveTest, UnpacksFoldersAndFiles) {
  const std::string zip = dir_ + "/a.zip";
  MakeZip(zip, {{"index.html", "<p>ad</p>"}, {"img/", ""}, {"img/a.png", "PNG"},
                {"deep\\er\\b.txt", "b"}});
  ASSERT_TRUE(UnpackAdArchive(zip, dir_ + "/out"));
  EXPECT_EQ(ReadFile(dir_ + "/out/index.html"), "<p>ad</p>");
  EXPECT_EQ(ReadFile(dir_ + "/out/img/a.png"), "PNG");
  EXPECT_EQ(ReadFile(dir_ + "/out/deep/er/b.txt"), "b");  // parents made inside the folder
}

TEST_F(AdArchiveTest, AHostileNameFailsTheArchiveAndWritesNothingOutside) {
  const std::string zip = dir_ + "/hostile.zip";
  for (const std::string& hostile : {std::string("../x"), std::string("/abs"), std::string("C:\\x"),
                                     std::string("a\\..\\..\\b"), std::string("../outside/evil"),
                                     std::string(300, 'L')}) {
    // Before and after a good entry.
    for (bool first : {true, false}) {
      if (first) MakeZip(zip, {{hostile, "1"}, {"index.html", "ok"}});
      else MakeZip(zip, {{"index.html", "ok"}, {hostile, "1"}});
      EXPECT_FALSE(UnpackAdArchive(zip, dir_ + "/out")) << hostile;
    }
  }
  const std::string after = Tree(dir_);
  EXPECT_EQ(after.find("evil"), std::string::npos);
  EXPECT_EQ(after.find("LLLL"), std::string::npos);
  EXPECT_FALSE(Exists("/abs"));
  EXPECT_FALSE(Exists(dir_ + "/x"));
  EXPECT_FALSE(Exists(dir_ + "/b"));
}

// The archive's bytes with the entry count of its end record lowered by one.
std::string UndercountEntries(const std::string& bytes) {
  std::string changed = bytes;
  const size_t at = changed.rfind("PK\x05\x06");
  if (at == std::string::npos) return std::string();
  for (size_t field : {8u, 10u}) --changed[at + field];
  return changed;
}

TEST_F(AdArchiveTest, PlantedLinkIsNotFollowed) {
  // A link inside the target pointing outside: neither a file entry nor a
  // folder entry may write through it.
  ASSERT_EQ(symlink((dir_ + "/outside").c_str(), (dir_ + "/out/img").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/outside/file").c_str(), (dir_ + "/out/page.html").c_str()), 0);
  const std::string zip = dir_ + "/link.zip";
  MakeZip(zip, {{"img/a.png", "x"}});
  EXPECT_FALSE(UnpackAdArchive(zip, dir_ + "/out"));
  MakeZip(zip, {{"page.html", "x"}});
  EXPECT_FALSE(UnpackAdArchive(zip, dir_ + "/out"));
  EXPECT_EQ(Tree(dir_ + "/outside"), ".\n");
}

TEST_F(AdArchiveTest, LimitsAndDamage) {
  // A bomb: 50 MB of zeros compress to almost nothing.
  const std::string bomb = dir_ + "/bomb.zip";
  MakeZip(bomb, {{"index.html", "x"}, {"zeros.bin", std::string(50u << 20, '\0')}});
  EXPECT_LT(ReadFile(bomb).size(), 1u << 20);
  EXPECT_FALSE(UnpackAdArchive(bomb, dir_ + "/out"));
  EXPECT_FALSE(Exists(dir_ + "/out/zeros.bin"));

  // A stored entry whose data was changed after the CRC was taken.
  const std::string flipped = dir_ + "/crc.zip";
  MakeZip(flipped, {{"index.html", "MARKER-original-content", true}});
  std::string bytes = ReadFile(flipped);
  const size_t at = bytes.find("MARKER");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'N';
  WriteFile(flipped, bytes);
  EXPECT_FALSE(UnpackAdArchive(flipped, dir_ + "/out"));

  // A header claiming 4 GB.
  const std::string liar = dir_ + "/4gb.zip";
  MakeZip(liar, {{"index.html", "small"}});
  bytes = ReadFile(liar);
  const uint32_t huge = 0xFFFFFFF0u;
  for (size_t p = 0; p + 4 <= bytes.size(); ++p) {
    if (bytes.compare(p, 4, "PK\x03\x04") == 0) std::memcpy(&bytes[p + 22], &huge, 4);
    if (bytes.compare(p, 4, "PK\x01\x02") == 0) std::memcpy(&bytes[p + 24], &huge, 4);
  }
  WriteFile(liar, bytes);
  EXPECT_FALSE(UnpackAdArchive(liar, dir_ + "/out2"));

  // Too many entries, and not an archive at all.
  AdArchiveLimits few;
  few.maxEntries = 2;
  const std::string many = dir_ + "/many.zip";
  MakeZip(many, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  EXPECT_FALSE(UnpackAdArchive(many, dir_ + "/out", few));
  WriteFile(dir_ + "/junk.zip", "not a zip file");
  EXPECT_FALSE(UnpackAdArchive(dir_ + "/junk.zip", dir_ + "/out"));
}

// The archive's bytes with the n-th (from 1) central directory header's
// signature broken.
std::string BreakCentralHeader(const std::string& bytes, int n) {
  std::string broken = bytes;
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = broken.find("PK\x01\x02", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return std::string();
  }
  broken[at + 3] = '\x07';
  return broken;
}

TEST_F(AdArchiveTest, ListingThatEndsEarlyFailsTheUnpack) {
  const std::string zip = dir_ + "/early.zip";
  MakeZip(zip, {{"index.html", "page"}, {"a.css", "css"}, {"b.png", "png"}, {"c.js", "js"}});
  const std::string bytes = ReadFile(zip);
  for (int n : {1, 2, 3, 4}) {
    const std::string broken = BreakCentralHeader(bytes, n);
    ASSERT_FALSE(broken.empty()) << n;
    WriteFile(zip, broken);
    EXPECT_FALSE(UnpackAdArchive(zip, dir_ + "/out")) << "header " << n;
  }
  // An end record that counts three of the four entries.
  const std::string undercount = UndercountEntries(bytes);
  ASSERT_FALSE(undercount.empty());
  WriteFile(zip, undercount);
  EXPECT_FALSE(UnpackAdArchive(zip, dir_ + "/out"));
  WriteFile(zip, bytes);
  EXPECT_TRUE(UnpackAdArchive(zip, dir_ + "/out"));
}

// --- download, install and withdrawal through the facade --------------------

class AdDownloadTest : public AdArchiveTest {
 protected:
  void SetUp() override {
    AdArchiveTest::SetUp();
    oldRegistry_ = platform::RegistryStore::Instance().Path();
    platform::RegistryStore::Instance().Open(dir_ + "/registry");
    net::Limits().requestTimeoutMs = 2000;
    corelib::Socket::SetDefaultTimeouts(2000, 2000);
    services_ = std::make_unique<GameServices>();
    services_->SetProgramFolder(dir_ + "/game");
    services_->SetGameId(42);
  }
  void TearDown() override {
    services_.reset();
    platform::RegistryStore::Instance().Open(oldRegistry_);
    net::Limits() = net::HttpLimits();
    corelib::Socket::SetDefaultTimeouts(corelib::Socket::kConnectTimeoutMs,
                                        corelib::Socket::kReceiveTimeoutMs);
    AdArchiveTest::TearDown();
  }
  AdItem* NewAd(int id, int port, const std::string& archive) {
    auto* ad = new AdItem(id, services_->GetSettings());
    ad->SetFilenameUrl("http://127.0.0.1:" + std::to_string(port) + "/" + archive);
    ad->SetGameIds("42");
    return ad;
  }
  std::string Ads() { return dir_ + "/game/ads/"; }

  std::string oldRegistry_;
  std::unique_ptr<GameServices> services_;
};

TEST_F(AdDownloadTest, DownloadUnpacksIntoPlaceAndLeavesNoArchive) {
  MakeZip(dir_ + "/serve/7.zip", {{"index.html", "<p>seven</p>"}, {"img/", ""}, {"img/x.png", "x"}});
  ScriptedPeer peer("files:" + dir_ + "/serve", dir_ + "/req");
  AdItem* ad = NewAd(7, peer.port(), "7.zip");
  EXPECT_TRUE(ad->DownloadAd());
  EXPECT_EQ(ReadFile(Ads() + "7/index.html"), "<p>seven</p>");
  EXPECT_EQ(Tree(Ads()), ".\n./7\n./7/img\n./7/img/x.png\n./7/index.html\n");
  EXPECT_TRUE(ad->DownloadAd());  // installed: no second download
  corelib::ReleaseObject(ad);
}

TEST_F(AdDownloadTest, ArchiveWithoutPageInstallsNothing) {
  MakeZip(dir_ + "/serve/8.zip", {{"readme.txt", "no page"}});
  MakeZip(dir_ + "/serve/9.zip", {{"index.html", "x"}, {"zeros", std::string(20u << 20, '\0')}});
  ScriptedPeer peer("files:" + dir_ + "/serve", dir_ + "/req", 3);
  for (int id : {8, 9, 10}) {  // 10: the server has no such archive
    AdItem* ad = NewAd(id, peer.port(), std::to_string(id) + ".zip");
    EXPECT_FALSE(ad->DownloadAd()) << id;
    corelib::ReleaseObject(ad);
  }
  EXPECT_EQ(Tree(Ads()), ".\n");
}

TEST_F(AdDownloadTest, DamagedMiscountedOrRefusedEntriesInstallNothing) {
  // An installed ad, and archives of which some entries would unpack: one
  // whose third directory header is damaged, one whose end record counts
  // three of its four entries, one with a refused name. Nothing of them is
  // installed.
  std::system(("mkdir -p '" + Ads() + "5' && echo five > '" + Ads() + "5/index.html'").c_str());
  const std::vector<Entry> entries = {{"index.html", "<p>twelve</p>"}, {"style.css", "p{}"},
                                      {"logo.png", "PNG"}, {"ad.js", "js"}};
  MakeZip(dir_ + "/good.zip", entries);
  const std::string good = ReadFile(dir_ + "/good.zip");
  const std::string broken = BreakCentralHeader(good, 3);
  const std::string undercount = UndercountEntries(good);
  ASSERT_FALSE(broken.empty());
  ASSERT_FALSE(undercount.empty());
  WriteFile(dir_ + "/serve/12.zip", broken);
  WriteFile(dir_ + "/serve/13.zip", undercount);
  MakeZip(dir_ + "/serve/14.zip", {{"index.html", "x"}, {"../14.html", "x"}, {"a.css", "x"}});
  const std::string before = Tree(Ads());
  ScriptedPeer peer("files:" + dir_ + "/serve", dir_ + "/req", 3);
  for (int id : {12, 13, 14}) {
    AdItem* ad = NewAd(id, peer.port(), std::to_string(id) + ".zip");
    EXPECT_FALSE(ad->DownloadAd()) << id;
    corelib::ReleaseObject(ad);
  }
  EXPECT_EQ(Tree(Ads()), before);
  EXPECT_EQ(ReadFile(Ads() + "5/index.html"), "five\n");
}

TEST_F(AdDownloadTest, PlantedLinkAsTheAdFolderIsReplacedNotFollowed) {
  std::system(("mkdir -p '" + Ads() + "'").c_str());
  ASSERT_EQ(symlink((dir_ + "/outside").c_str(), (Ads() + "11").c_str()), 0);
  MakeZip(dir_ + "/serve/11.zip", {{"index.html", "eleven"}});
  ScriptedPeer peer("files:" + dir_ + "/serve", dir_ + "/req");
  AdItem* ad = NewAd(11, peer.port(), "11.zip");
  EXPECT_TRUE(ad->DownloadAd());
  struct stat st;
  ASSERT_EQ(lstat((Ads() + "11").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(Tree(dir_ + "/outside"), ".\n");
  corelib::ReleaseObject(ad);
}

TEST_F(AdDownloadTest, SyncWithdrawsUnlistedAdsAndInstallsNewOnes) {
  // Two local ads, 7 and 8; the server lists 8 and 9.
  for (int id : {7, 8}) {
    const std::string key = GameServiceSettings::KeyPath(42) + "\\ads\\" + std::to_string(id);
    platform::RegistryStore::Instance().SetString(platform::RegistryRoot::CurrentUser, key, "filenameurl", "u");
    platform::RegistryStore::Instance().SetString(platform::RegistryRoot::CurrentUser, key, "gameids", "42");
    std::system(("mkdir -p '" + Ads() + std::to_string(id) + "' && echo page > '" + Ads() +
                 std::to_string(id) + "/index.html'").c_str());
  }
  services_->SetGameId(42);
  ASSERT_EQ(services_->GetSettings()->GetAdTable()->Size(), 2);
  MakeZip(dir_ + "/serve/9.zip", {{"index.html", "nine"}});
  ScriptedPeer peer("files:" + dir_ + "/serve", dir_ + "/req");
  auto* list = new corelib::Vector();
  for (int id : {8, 9}) {
    AdItem* ad = NewAd(id, peer.port(), std::to_string(id) + ".zip");
    list->AddElement(ad);
    corelib::ReleaseObject(ad);
  }
  services_->SyncAds(list);
  corelib::ReleaseObject(list);
  platform::RegistryStore& store = platform::RegistryStore::Instance();
  const std::string ads = GameServiceSettings::KeyPath(42) + "\\ads";
  EXPECT_EQ(store.SubKeyNames(platform::RegistryRoot::CurrentUser, ads),
            (std::vector<std::string>{"8", "9"}));
  EXPECT_FALSE(Exists(Ads() + "7"));
  EXPECT_EQ(ReadFile(Ads() + "9/index.html"), "nine");
  std::string url;
  EXPECT_TRUE(store.GetString(platform::RegistryRoot::CurrentUser, ads + "\\9", "filenameurl", &url));
  EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(peer.port()) + "/9.zip");
  EXPECT_EQ(services_->GetSettings()->GetAdTable()->Size(), 2);

  // An empty list changes nothing.
  auto* empty = new corelib::Vector();
  services_->SyncAds(empty);
  corelib::ReleaseObject(empty);
  EXPECT_EQ(store.SubKeyNames(platform::RegistryRoot::CurrentUser, ads).size(), 2u);
  EXPECT_TRUE(Exists(Ads() + "8/index.html"));
}

}  // namespace
