// The per-user registry file: names without case, types, write-through,
// batches, file mode, damaged files, things that are not files, and limits.
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::RegistryBatch;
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

  // Every write replaces the store file. A hard link keeps the file as it
  // is now, so that its inode number cannot be handed to a later file.
  void Witness() {
    unlink((dir_ + "/witness").c_str());
    ASSERT_EQ(link(path_.c_str(), (dir_ + "/witness").c_str()), 0);
  }
  bool Rewritten() {
    struct stat now;
    struct stat then;
    return stat(path_.c_str(), &now) != 0 || stat((dir_ + "/witness").c_str(), &then) != 0 ||
           now.st_ino != then.st_ino;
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

TEST_F(RegistryStoreTest, ASecondDamagedFileKeepsTheFirstBackup) {
  for (const std::string junk : {"first junk", "second junk"}) {
    WriteFile(path_, junk);
    RegistryStore store(path_);
    ASSERT_TRUE(store.SetDword(HKCU, "k", "v", 1));
  }
  EXPECT_EQ(ReadFile(path_ + ".bad"), "first junk");
  EXPECT_EQ(ReadFile(path_ + ".bad.1"), "second junk");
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

TEST_F(RegistryStoreTest, ChangesThatChangeNothingWriteNothing) {
  RegistryStore store(path_);
  ASSERT_TRUE(store.SetDword(HKCU, kKey, "a", 1));
  ASSERT_TRUE(store.SetString(HKCU, kKey, "s", "text"));
  Witness();
  EXPECT_TRUE(store.SetDword(HKCU, kKey, "A", 1));
  EXPECT_TRUE(store.SetString(HKCU, kKey, "s", "text"));
  EXPECT_TRUE(store.CreateKey(HKCU, kKey));
  EXPECT_FALSE(Rewritten());
  // The same bytes under another type are a change.
  EXPECT_TRUE(store.SetValue(HKCU, kKey, "s", RegistryValue{2, "text"}));
  EXPECT_TRUE(Rewritten());
}

TEST_F(RegistryStoreTest, BatchIsOneWriteAllOrNothing) {
  RegistryStore store(path_);
  ASSERT_TRUE(store.SetString(HKCU, kKey, "kept", "old"));
  RegistryBatch batch;
  EXPECT_TRUE(batch.CreateKey(HKCU, "Software\\Empty"));
  EXPECT_TRUE(batch.SetValue(HKCU, kKey, "kept", RegistryValue{platform::REG_SZ, "new"}, true));
  EXPECT_TRUE(batch.SetValue(HKCU, kKey, "fresh", RegistryValue{platform::REG_SZ, "1"}, true));
  EXPECT_TRUE(batch.SetValue(HKCU, kKey, "FRESH", RegistryValue{platform::REG_SZ, "2"}, true));
  EXPECT_TRUE(batch.SetValue(HKCU, kKey, "set", RegistryValue{platform::REG_SZ, "1"}));
  EXPECT_TRUE(batch.SetValue(HKCU, kKey, "Set", RegistryValue{platform::REG_SZ, "2"}));
  EXPECT_FALSE(batch.CreateKey(HKCU, std::string(256, 'k')));
  EXPECT_FALSE(batch.SetValue(HKCU, "k", "big",
                              RegistryValue{platform::REG_SZ, std::string(RegistryStore::kMaxValueSize + 1, 'x')}));
  ASSERT_TRUE(store.Apply(batch));
  RegistryStore reopened(path_);
  std::string text;
  EXPECT_TRUE(reopened.KeyExists(HKCU, "Software\\Empty"));
  EXPECT_TRUE(reopened.GetString(HKCU, kKey, "kept", &text));
  EXPECT_EQ(text, "old");
  EXPECT_TRUE(reopened.GetString(HKCU, kKey, "fresh", &text));
  EXPECT_EQ(text, "1");  // kept from earlier in the same batch
  EXPECT_TRUE(reopened.GetString(HKCU, kKey, "set", &text));
  EXPECT_EQ(text, "2");
  EXPECT_EQ(reopened.ValueNames(HKCU, kKey), (std::vector<std::string>{"kept", "fresh", "set"}));
  // Applied again it changes nothing and writes nothing.
  Witness();
  EXPECT_TRUE(store.Apply(batch));
  EXPECT_FALSE(Rewritten());
}

TEST_F(RegistryStoreTest, FailedWritesAreUndoneWhole) {
  RegistryStore store(path_);
  const std::string ads = kKey + "\\ads";
  ASSERT_TRUE(store.SetString(HKCU, ads + "\\7", "a", "1"));
  ASSERT_TRUE(store.SetString(HKCU, ads + "\\7", "b", "2"));
  ASSERT_TRUE(store.SetString(HKCU, ads + "\\7", "c", "3"));
  ASSERT_TRUE(store.CreateKey(HKCU, ads + "\\8"));
  ASSERT_TRUE(store.CreateKey(HKCU, ads + "\\9"));
  // The store's folder turns into a file: no write can succeed any more.
  ASSERT_EQ(std::system(("mv '" + dir_ + "/tilvaran' '" + dir_ + "/moved' && touch '" + dir_ +
                         "/tilvaran'").c_str()),
            0);
  RegistryBatch batch;
  batch.SetValue(HKCU, ads + "\\7", "a", RegistryValue{platform::REG_SZ, "changed"});
  batch.SetValue(HKCU, ads + "\\7", "d", RegistryValue{platform::REG_SZ, "4"});
  batch.SetValue(HKCU, ads + "\\10\\x", "e", RegistryValue{platform::REG_SZ, "5"});
  EXPECT_FALSE(store.Apply(batch));
  EXPECT_FALSE(store.DeleteValue(HKCU, ads + "\\7", "b"));
  EXPECT_FALSE(store.DeleteKey(HKCU, ads + "\\8"));
  EXPECT_FALSE(store.SetDword(HKCU, ads + "\\7", "c", 3));
  // Memory is as it was, order included, and still works.
  std::string text;
  EXPECT_TRUE(store.GetString(HKCU, ads + "\\7", "a", &text));
  EXPECT_EQ(text, "1");
  EXPECT_EQ(store.ValueNames(HKCU, ads + "\\7"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(store.GetString(HKCU, ads + "\\7", "B", &text));
  EXPECT_EQ(text, "2");
  EXPECT_EQ(store.SubKeyNames(HKCU, ads), (std::vector<std::string>{"7", "8", "9"}));
  EXPECT_TRUE(store.KeyExists(HKCU, ads + "\\8"));
  EXPECT_FALSE(store.KeyExists(HKCU, ads + "\\10"));
  EXPECT_FALSE(store.LastError().empty());
}

TEST_F(RegistryStoreTest, WhatIsNotARegularFileIsRefusedAndKept) {
  for (const char* kind : {"fifo", "folder"}) {
    std::system(("rm -rf '" + dir_ + "/tilvaran'; mkdir -p '" + dir_ + "/tilvaran'").c_str());
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
    }
    RegistryStore store(path_);
    testing::internal::CaptureStderr();
    // Reading must not wait for a writer; if it does, the test opens the
    // FIFO's other end so that it can end at all.
    auto load = std::async(std::launch::async, [&] { return store.KeyExists(HKCU, kKey); });
    const bool prompt = load.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!prompt) close(open(path_.c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_FALSE(load.get()) << kind;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(prompt) << kind;
    EXPECT_NE(log.find(path_), std::string::npos) << kind << ": " << log;
    EXPECT_NE(log.find("not a regular file"), std::string::npos) << kind << ": " << log;
    // The first change keeps the old entry as registry.bad.
    ASSERT_TRUE(store.SetDword(HKCU, kKey, "a", 1)) << kind;
    struct stat st;
    ASSERT_EQ(stat((path_ + ".bad").c_str(), &st), 0) << kind;
    EXPECT_EQ(std::string(kind) == "fifo", S_ISFIFO(st.st_mode)) << kind;
    RegistryStore reopened(path_);
    uint32_t v = 0;
    EXPECT_TRUE(reopened.GetDword(HKCU, kKey, "a", &v)) << kind;
  }
}

// What interrupted writes left beside the store file: the newest that reads
// back whole and is newer than the file takes its place; a cut one and an
// older one are removed, and so is a leftover of a set-aside copy.
TEST_F(RegistryStoreTest, LeftoverTemporariesAreSettledLikeThePlayersFiles) {
  std::string whole;
  {
    RegistryStore store(path_);
    ASSERT_TRUE(store.SetDword(HKCU, kKey, "adinterval", 7));
    whole = ReadFile(path_);
    ASSERT_TRUE(store.SetDword(HKCU, kKey, "adinterval", 3));
  }
  const std::string folder = dir_ + "/tilvaran/";
  const auto touch = [](const std::string& p, int age) {
    const struct timespec when[2] = {{time(nullptr) + age, 0}, {time(nullptr) + age, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), when, 0), 0);
  };
  WriteFile(folder + ".registry.tmp-older1", whole);
  touch(folder + ".registry.tmp-older1", -100);
  WriteFile(folder + ".registry.tmp-newest", whole);
  touch(folder + ".registry.tmp-newest", 50);
  WriteFile(folder + ".registry.tmp-cutone", whole.substr(0, whole.size() / 2));
  touch(folder + ".registry.tmp-cutone", 100);
  WriteFile(folder + ".registry.bad.tmp-abcdef", whole);
  WriteFile(folder + ".other.tmp-abcdef", whole);
  RegistryStore store(path_);
  uint32_t dword = 0;
  ASSERT_TRUE(store.GetDword(HKCU, kKey, "adinterval", &dword));
  EXPECT_EQ(dword, 3u);
  EXPECT_TRUE(store.RecoverInterruptedWrites());
  ASSERT_TRUE(store.GetDword(HKCU, kKey, "adinterval", &dword));
  EXPECT_EQ(dword, 7u);  // the newest whole write, read again
  EXPECT_EQ(ReadFile(path_), whole);
  for (const char* gone : {".registry.tmp-older1", ".registry.tmp-newest", ".registry.tmp-cutone",
                           ".registry.bad.tmp-abcdef"}) {
    EXPECT_NE(access((folder + gone).c_str(), F_OK), 0) << gone;
  }
  EXPECT_EQ(access((folder + ".other.tmp-abcdef").c_str(), F_OK), 0);  // not the store's
  EXPECT_FALSE(store.RecoverInterruptedWrites());  // nothing left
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
