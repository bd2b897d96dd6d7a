// The per-user registry file: names without case, types, write-through,
// file mode, damaged files and limits.
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::RegistryRoot;
using platform::RegistryStore;
using platform::RegistryValue;

namespace {

constexpr auto HKCU = RegistryRoot::CurrentUser;
const std::string kKey = "Software\\Kolvane\\games\\42\\kolvanegs";

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/registry_store_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/tilvaran/registry";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void WriteFile(const std::string& p, const std::string& text) {
    std::system(("mkdir -p '" + dir_ + "/tilvaran'").c_str());
    std::ofstream(p, std::ios::binary) << text;
  }

  std::string dir_;
  std::string path_;
};

TEST_F(RegistryStoreTest, ValuesSurviveAReopenAndNamesIgnoreCase) {
  {
    RegistryStore store(path_);
    EXPECT_TRUE(store.SetDword(HKCU, kKey, "AdInterval", 7));
    EXPECT_TRUE(store.SetString(HKCU, kKey, "updateurl", "http://example.invalid/u"));
    EXPECT_TRUE(store.SetString(HKCU, kKey, "withnul", std::string("abc\0", 4)));
    EXPECT_TRUE(store.SetString(HKCU, kKey, "odd", std::string("a b\n%\\\xff", 7)));
  }
  RegistryStore store(path_);
  uint32_t dword = 0;
  EXPECT_TRUE(store.GetDword(HKCU, "software\\KOLVANE\\Games\\42\\KolvaneGS", "adinterval", &dword));
  EXPECT_EQ(dword, 7u);
  std::string text;
  EXPECT_TRUE(store.GetString(HKCU, kKey, "UPDATEURL", &text));
  EXPECT_EQ(text, "http://example.invalid/u");
  EXPECT_TRUE(store.GetString(HKCU, kKey, "withnul", &text));
  EXPECT_EQ(text, "abc");
  RegistryValue raw;
  EXPECT_TRUE(store.GetValue(HKCU, kKey, "withnul", &raw));
  EXPECT_EQ(raw.data, std::string("abc\0", 4));
  EXPECT_TRUE(store.GetValue(HKCU, kKey, "odd", &raw));
  EXPECT_EQ(raw.data, std::string("a b\n%\\\xff", 7));
  // The first spelling of a name is kept when a value is replaced.
  EXPECT_TRUE(store.SetDword(HKCU, kKey, "ADINTERVAL", 9));
  EXPECT_EQ(store.ValueNames(HKCU, kKey),
            (std::vector<std::string>{"AdInterval", "updateurl", "withnul", "odd"}));
  // Other roots are separate trees.
  EXPECT_FALSE(store.GetDword(RegistryRoot::LocalMachine, kKey, "adinterval", &dword));
}

TEST_F(RegistryStoreTest, TypedGettersRefuseOtherTypes) {
  RegistryStore store(path_);
  ASSERT_TRUE(store.SetString(HKCU, kKey, "adinterval", "5"));
  ASSERT_TRUE(store.SetValue(HKCU, kKey, "short", RegistryValue{platform::REG_DWORD, "ab"}));
  ASSERT_TRUE(store.SetValue(HKCU, kKey, "expand", RegistryValue{2, "x"}));
  uint32_t dword = 123;
  std::string text;
  EXPECT_FALSE(store.GetDword(HKCU, kKey, "adinterval", &dword));
  EXPECT_FALSE(store.GetDword(HKCU, kKey, "short", &dword));
  EXPECT_FALSE(store.GetString(HKCU, kKey, "expand", &text));
  EXPECT_EQ(dword, 123u);
  RegistryValue raw;
  ASSERT_TRUE(store.GetValue(HKCU, kKey, "expand", &raw));
  EXPECT_EQ(raw.type, 2u);
  EXPECT_FALSE(store.GetString(HKCU, kKey, "missing", &text));
  EXPECT_FALSE(store.GetString(HKCU, "Software\\Nothing", "x", &text));
}

TEST_F(RegistryStoreTest, FileIsPrivateAndWrittenOnEveryChange) {
  RegistryStore store(path_);
  ASSERT_TRUE(store.SetDword(HKCU, kKey, "a", 1));
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir_ + "/tilvaran").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second store on the same file sees the change at once.
  RegistryStore other(path_);
  uint32_t v = 0;
  EXPECT_TRUE(other.GetDword(HKCU, kKey, "A", &v));
  EXPECT_EQ(v, 1u);
  // No temporary files are left behind.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir_ + "/tilvaran' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(RegistryStoreTest, KeysAreTreeEntriesNotPaths) {
  RegistryStore store(path_);
  ASSERT_TRUE(store.SetString(HKCU, "..\\..\\etc\\passwd", "x", "y"));
  ASSERT_TRUE(store.SetString(HKCU, "/tmp/evil", "x", "y"));
  EXPECT_TRUE(store.KeyExists(HKCU, "..\\..\\etc"));
  EXPECT_EQ(std::system(("test $(ls -A '" + dir_ + "' | wc -l) -eq 1").c_str()), 0);
  // Empty components collapse; the root always exists.
  EXPECT_TRUE(store.CreateKey(HKCU, "\\a\\\\b\\"));
  EXPECT_TRUE(store.KeyExists(HKCU, "a\\b"));
  EXPECT_TRUE(store.KeyExists(HKCU, ""));
}

TEST_F(RegistryStoreTest, SubKeysEnumerateAndDeleteLikeTheSystemCall) {
  RegistryStore store(path_);
  const std::string ads = kKey + "\\ads";
  ASSERT_TRUE(store.SetString(HKCU, ads + "\\7", "filenameurl", "f"));
  ASSERT_TRUE(store.SetString(HKCU, ads + "\\12", "gameids", "1,2"));
  EXPECT_EQ(store.SubKeyNames(HKCU, ads), (std::vector<std::string>{"7", "12"}));
  EXPECT_FALSE(store.DeleteKey(HKCU, ads));  // still has subkeys
  EXPECT_TRUE(store.DeleteKey(HKCU, ads + "\\7"));
  EXPECT_FALSE(store.DeleteKey(HKCU, ads + "\\7"));
  EXPECT_FALSE(store.DeleteKey(HKCU, ""));
  EXPECT_EQ(store.SubKeyNames(HKCU, ads), (std::vector<std::string>{"12"}));
  EXPECT_TRUE(store.DeleteValue(HKCU, ads + "\\12", "GAMEIDS"));
  EXPECT_FALSE(store.DeleteValue(HKCU, ads + "\\12", "gameids"));
  RegistryStore reopened(path_);
  EXPECT_EQ(reopened.SubKeyNames(HKCU, ads), (std::vector<std::string>{"12"}));
  EXPECT_TRUE(reopened.ValueNames(HKCU, ads + "\\12").empty());
}

TEST_F(RegistryStoreTest, DamagedFileKeepsReadablePartAndABackup) {
  const std::string damaged =
      "tilvaran-registry 1\n"
      "K 80000001 Software\\Good\n"
      "V 4 a %01%00%00%00\n"
      "V 4 bad %0\n"
      "garbage line\n"
      "K 99999999 Software\\Bad\n"
      "V 1 b text";  // cut short
  WriteFile(path_, damaged);
  RegistryStore store(path_);
  uint32_t v = 0;
  EXPECT_TRUE(store.GetDword(HKCU, "Software\\Good", "a", &v));
  EXPECT_EQ(v, 1u);
  EXPECT_FALSE(store.ValueExists(HKCU, "Software\\Good", "bad"));
  ASSERT_TRUE(store.SetDword(HKCU, "Software\\Good", "c", 3));
  EXPECT_EQ(ReadFile(path_ + ".bad"), damaged);
  RegistryStore reopened(path_);
  EXPECT_TRUE(reopened.GetDword(HKCU, "Software\\Good", "c", &v));
  EXPECT_EQ(v, 3u);
}

TEST_F(RegistryStoreTest, NotAStoreFileIsNotReadButKept) {
  const char raw[] = "\x00\x01 something else entirely";
  const std::string junk(raw, sizeof raw - 1);
  WriteFile(path_, junk);
  RegistryStore store(path_);
  EXPECT_TRUE(store.SubKeyNames(HKCU, "").empty());
  ASSERT_TRUE(store.SetDword(HKCU, "k", "v", 1));
  EXPECT_EQ(ReadFile(path_ + ".bad"), junk);
}

TEST_F(RegistryStoreTest, FailedWriteChangesNothing) {
  // The store's folder is a file: nothing can be written.
  std::ofstream(dir_ + "/blocker") << "x";
  RegistryStore store(dir_ + "/blocker/registry");
  EXPECT_FALSE(store.SetDword(HKCU, kKey, "a", 1));
  EXPECT_FALSE(store.ValueExists(HKCU, kKey, "a"));
  EXPECT_FALSE(store.KeyExists(HKCU, kKey));
  EXPECT_FALSE(store.LastError().empty());
}

TEST_F(RegistryStoreTest, OverlongNamesAreRefused) {
  RegistryStore store(path_);
  EXPECT_FALSE(store.SetDword(HKCU, std::string(256, 'k'), "a", 1));
  EXPECT_TRUE(store.SetDword(HKCU, std::string(255, 'k'), "a", 1));
  EXPECT_FALSE(store.SetString(HKCU, "k", "big", std::string(RegistryStore::kMaxValueSize + 1, 'x')));
  std::string deep;
  for (int i = 0; i < 65; ++i) deep += "d\\";
  EXPECT_FALSE(store.CreateKey(HKCU, deep));
}

TEST(RegistryStorePath, FollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/some/where", 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), "/some/where/tilvaran/registry");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  if (!home.empty() && home[0] == '/') {
    EXPECT_EQ(RegistryStore::DefaultPath(), home + "/.config/tilvaran/registry");
  }
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
