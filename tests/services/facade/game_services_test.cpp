// The facade: texts, settings from the registry store, the ad table, the
// debug report text and the question, and the exit-page decision.
#include "services/facade/GameServices.h"

#include "platform/RegistryStore.h"
#include "services/ads/AdItem.h"
#include "services/corelib/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

constexpr auto HKCU = RegistryRoot::CurrentUser;

class GameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/game_services_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    oldRegistry_ = RegistryStore::Instance().Path();
    RegistryStore::Instance().Open(dir_ + "/registry");
    services_ = std::make_unique<GameServices>();
    services_->SetProgramFolder(dir_);
    services_->SetBrowserLauncher([this](const std::vector<std::string>& argv) {
      launches_.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    services_.reset();
    RegistryStore::Instance().Open(oldRegistry_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Key(int gameId = 42) { return GameServiceSettings::KeyPath(gameId); }
  RegistryStore& Store() { return RegistryStore::Instance(); }
  // A known ad with an installed page.
  void InstallAd(int id, bool withPage = true) {
    const std::string key = Key() + "\\ads\\" + std::to_string(id);
    Store().SetString(HKCU, key, "filenameurl", "http://127.0.0.1/" + std::to_string(id) + ".zip");
    Store().SetString(HKCU, key, "gameids", "42");
    std::system(("mkdir -p '" + dir_ + "/ads/" + std::to_string(id) + "'").c_str());
    if (withPage) std::ofstream(dir_ + "/ads/" + std::to_string(id) + "/index.html") << "<p>ad</p>";
  }

  std::string dir_;
  std::string oldRegistry_;
  std::unique_ptr<GameServices> services_;
  std::vector<std::vector<std::string>> launches_;
};

TEST_F(GameServicesTest, StringPairIsBuiltOnceFromEntriesOneAndZero) {
  const char* first[35] = {"A", "B"};
  services_->SetStringTable(first);
  EXPECT_STREQ(services_->GetStringPair(), "BA");
  const char* second[35] = {"X", "Y"};
  services_->SetStringTable(second);
  EXPECT_STREQ(services_->GetStringPair(), "BA");
  EXPECT_STREQ(services_->GetStringTableEntry(0), "X");
  EXPECT_EQ(services_->GetStringTableEntry(2), nullptr);
  EXPECT_EQ(services_->GetStringTableEntry(35), nullptr);
  EXPECT_EQ(services_->GetStringTableEntry(-1), nullptr);
}

TEST_F(GameServicesTest, TextsAreCopies) {
  std::string title = "Title";
  const char* table[35] = {};
  table[31] = title.c_str();
  services_->SetStringTable(table);
  title.assign("Changed after the call");
  EXPECT_STREQ(services_->GetStringTableEntry(31), "Title");
}

TEST_F(GameServicesTest, ReportTextsReplaceTheTable) {
  EXPECT_EQ(services_->SetReportTexts("T", "Q?"), 33);
  EXPECT_STREQ(services_->GetStringTableEntry(31), "T");
  EXPECT_STREQ(services_->GetStringTableEntry(32), "Q?");
  for (int i = 0; i < 31; ++i) EXPECT_EQ(services_->GetStringTableEntry(i), nullptr) << i;
  EXPECT_EQ(services_->GetStringTableEntry(33), nullptr);
}

TEST_F(GameServicesTest, NoKeyGivesTheDefaults) {
  EXPECT_EQ(services_->GetSettings(), nullptr);
  services_->SetGameId(42);
  GameServiceSettings* s = services_->GetSettings();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetUpdateUrl(), "");
  EXPECT_EQ(s->GetDebugUrl(), "");
  EXPECT_EQ(s->GetGameSetId(), 0);
  EXPECT_EQ(s->GetSkinnedGameId(), 0);
  EXPECT_EQ(s->GetVersion(), "0.0.0");
  EXPECT_EQ(services_->GetAdSettings()->GetAdInterval(), 3);
  EXPECT_EQ(services_->GetAdSettings()->GetAdMinSeconds(), 60);
  EXPECT_EQ(s->GetAdTable()->Size(), 0);
  EXPECT_EQ(s->PickRandomAd(), nullptr);
  EXPECT_EQ(s->GetAdsFolder().ToString(), dir_ + "/ads/");
  EXPECT_FALSE(s->LoadSettings());
}

TEST_F(GameServicesTest, ValuesAreReadWithTheirTypes) {
  Store().SetDword(HKCU, Key(), "adinterval", 1);
  Store().SetDword(HKCU, Key(), "adminseconds", 5);
  Store().SetString(HKCU, Key(), "debugurl", "http://127.0.0.1:9/report");
  Store().SetString(HKCU, Key(), "updateurl", "http://u/");
  Store().SetString(HKCU, Key(), "downloadurl", "http://d/");
  Store().SetString(HKCU, Key(), "moregamesurl", std::string("http://m/\0junk", 14));
  Store().SetDword(HKCU, Key(), "gamesetid", 7);
  Store().SetDword(HKCU, Key(), "skinnedgameid", 12);
  Store().SetString(HKCU, Key(), "version", "1.1.0");
  services_->SetGameId(42);
  GameServiceSettings* s = services_->GetSettings();
  EXPECT_TRUE(s->LoadSettings());
  EXPECT_EQ(s->GetDebugUrl(), "http://127.0.0.1:9/report");
  EXPECT_EQ(s->GetMoreGamesUrl(), "http://m/");  // cut at the NUL
  EXPECT_EQ(s->GetGameSetId(), 7);
  EXPECT_EQ(s->GetSkinnedGameId(), 12);
  EXPECT_EQ(s->GetVersion(), "1.1.0");
  EXPECT_EQ(services_->GetAdSettings()->GetAdInterval(), 1);
  EXPECT_EQ(services_->GetAdSettings()->GetAdMinSeconds(), 5);
  // A string where a number belongs is ignored.
  Store().SetString(HKCU, Key(), "adinterval", "9");
  services_->GetAdSettings()->SetAdInterval(3);
  services_->SetGameId(42);
  EXPECT_EQ(services_->GetAdSettings()->GetAdInterval(), 3);
  EXPECT_FALSE(services_->GetSettings()->LoadSettings());
}

TEST_F(GameServicesTest, AdsSubkeysBecomeTheAdTable) {
  InstallAd(7);
  InstallAd(12);
  Store().CreateKey(HKCU, Key() + "\\ads\\007");  // names ad 7, stored under "007"
  Store().CreateKey(HKCU, Key() + "\\ads\\abc");  // not a number: skipped
  Store().SetString(HKCU, Key() + "\\ads\\9", "filenameurl", "x");  // gameids missing
  services_->SetGameId(42);
  corelib::Hashtable* table = services_->GetSettings()->GetAdTable();
  EXPECT_EQ(table->Size(), 3);
  for (const char* k : {"7", "12", "007"}) {
    corelib::Object* o = table->Get(corelib::String(k));
    EXPECT_NE(o, nullptr) << k;
    corelib::ReleaseObject(o);
  }
  // Each pick carries a reference for the caller.
  std::set<int> picked;
  for (int i = 0; i < 60; ++i) {
    AdItem* ad = services_->GetSettings()->PickRandomAd();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->RefCount(), 2);
    picked.insert(ad->GetId());
    corelib::ReleaseObject(ad);
  }
  EXPECT_EQ(picked, (std::set<int>{7, 12}));
}

TEST_F(GameServicesTest, SecondSetGameIdReadsTheOtherGame) {
  Store().SetDword(HKCU, Key(42), "gamesetid", 1);
  Store().SetDword(HKCU, Key(43), "gamesetid", 2);
  services_->SetGameId(42);
  services_->SetGameId(43);
  EXPECT_EQ(services_->GetGameId(), 43);
  EXPECT_EQ(services_->GetSettings()->GetGameSetId(), 2);
}

// --- exit page -------------------------------------------------------------

struct ExitCase {
  int32_t interval;
  time_t played;
  bool withPage;
  bool opens;
};

TEST_F(GameServicesTest, ExitPageDecision) {
  InstallAd(5);
  Store().SetDword(HKCU, Key(), "gamesetid", 3);
  const ExitCase cases[] = {
      {0, 1000, true, false},  // interval 0: never
      {1, 1000, true, true},   // interval 1: always
      {1, 59, true, false},    // below the minimum of 60 s
      {1, 60, true, true},
      {1, 1000, false, false},  // known ad without its page
  };
  for (const auto& c : cases) {
    if (!c.withPage) std::remove((dir_ + "/ads/5/index.html").c_str());
    services_->SetGameId(42);
    services_->GetAdSettings()->SetAdInterval(c.interval);
    services_->SetStartTime(1000000);
    services_->SetClock([&] { return static_cast<time_t>(1000000 + c.played); });
    launches_.clear();
    EXPECT_EQ(services_->ShowExitPage(1, 1), c.opens) << c.interval << " " << c.played;
    ASSERT_EQ(launches_.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      const auto& argv = launches_[0];
      const std::string address = "file://" + dir_ + "/ads/5/index.html?gamesetid=3&r=4";
      EXPECT_NE(std::find(argv.begin(), argv.end(), address), argv.end())
          << testing::PrintToString(argv);
    }
  }
  // The second flag clear: no page.
  std::ofstream(dir_ + "/ads/5/index.html") << "again";
  services_->GetAdSettings()->SetAdInterval(1);
  EXPECT_FALSE(services_->ShowExitPage(1, 0));
}

TEST_F(GameServicesTest, ExitPageChanceIsOneInTheInterval) {
  InstallAd(5);
  services_->SetGameId(42);
  services_->GetAdSettings()->SetAdInterval(3);
  services_->SetStartTime(0);
  services_->SetClock([] { return static_cast<time_t>(100000); });
  services_->GetRandom().SetSeed(42);
  corelib::Random reference(42);
  for (int i = 0; i < 20; ++i) {
    const bool expected = reference.NextInt(3) == 0;
    if (expected) reference.NextInt(1);  // the ad pick draws too
    EXPECT_EQ(services_->ShowExitPage(1, 1), expected) << i;
  }
}

TEST_F(GameServicesTest, OpenUrlRefusesForeignAddresses) {
  services_->SetGameId(42);
  const std::string ads = dir_ + "/ads/";
  for (const std::string& url :
       {std::string("-x"), std::string("javascript:alert(1)"), std::string("ftp://h/x"),
        std::string("file:///etc/passwd"), "file://" + ads + "../../etc/passwd",
        "file://" + ads + "%2E%2E/x", std::string("http://h/a b")}) {
    launches_.clear();
    services_->OpenUrl(url, 0, 0, 0, 0);
    EXPECT_TRUE(launches_.empty()) << url;
  }
  services_->OpenUrl("https://example.invalid/more", 0, 0, 0, 0);
  EXPECT_EQ(launches_.size(), 1u);
  services_->OpenUrl("file://" + ads + "5/index.html", 560, 345, 1, 0);
  ASSERT_EQ(launches_.size(), 2u);
}

TEST_F(GameServicesTest, PublisherPages) {
  EXPECT_FALSE(services_->OpenDownloadPage());
  Store().SetString(HKCU, Key(), "downloadurl", "http://d.invalid/get");
  Store().SetString(HKCU, Key(), "moregamesurl", "http://m.invalid/more");
  Store().SetDword(HKCU, Key(), "gamesetid", 7);
  Store().SetDword(HKCU, Key(), "skinnedgameid", 12);
  services_->SetGameId(42);
  EXPECT_TRUE(services_->OpenDownloadPage());
  EXPECT_TRUE(services_->OpenMoreGamesPage());
  ASSERT_EQ(launches_.size(), 2u);
  EXPECT_EQ(launches_[0].back(), "http://d.invalid/get?s=12&g=7");
  EXPECT_EQ(launches_[1].back(), "http://m.invalid/more?g=7");
}

}  // namespace

namespace {

TEST(AdsFolderTest, BelowThePlayerFolder) {
  char tmpl[] = "/tmp/ads_folder_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string oldRegistry = RegistryStore::Instance().Path();
  RegistryStore::Instance().Open(dir + "/registry");
  const std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  setenv("TILVARAN_DATA", (dir + "/run").c_str(), 1);
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  {
    GameServices services;
    services.SetGameId(1);
    EXPECT_EQ(services.GetSettings()->GetAdsFolder().ToString(), dir + "/tilvaran/ads/");
  }
  unsetenv("TILVARAN_DATA");
  setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  RegistryStore::Instance().Open(oldRegistry);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
