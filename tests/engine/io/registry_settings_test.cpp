// Registry settings over the registry store: defaults, the clean-end flag,
// clamping, disabling, holders and a run killed in the middle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/app/GameException.h"
#include "engine/io/RegistrySettings.h"

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

const char* const kKey = "Software\\Test\\Game\\";
const char* const kStoreKey = "Software\\Test\\Game";

class RegistrySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/tilvaran-regset-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    RegistryStore::Instance().Open(dir_ + "/registry");
  }
  void TearDown() override {
    std::remove((dir_ + "/registry").c_str());
    rmdir(dir_.c_str());
  }
  uint32_t Stored(const char* name) {
    uint32_t v = 0xDEAD;
    RegistryStore::Instance().GetDword(RegistryRoot::CurrentUser, kStoreKey, name, &v);
    return v;
  }
  void Store(const char* name, uint32_t v) {
    RegistryStore::Instance().SetDword(RegistryRoot::CurrentUser, kStoreKey, name, v);
  }
  std::string dir_;
};

TEST_F(RegistrySettingsTest, FirstStartUsesDefaultsAndMarksTheRunInProgress) {
  {
    RegistrySettings s;
    s.SetKeyPath(kKey);
    EXPECT_EQ(s.GetFullscreen(), 1);
    EXPECT_EQ(s.GetFullscreenWarning(), 1);
    EXPECT_EQ(s.GetMusicVolume(), 128);
    EXPECT_EQ(s.GetSfxVolume(), 255);
    EXPECT_EQ(Stored("fullscreen"), 1u);
    EXPECT_EQ(Stored("musicvolume"), 128u);
    EXPECT_EQ(Stored("shutdowncorrect"), 0u);
  }
  // A clean end writes 1.
  EXPECT_EQ(Stored("shutdowncorrect"), 1u);
}

TEST_F(RegistrySettingsTest, AfterAnAbnormalEndTheNextStartIsWindowed) {
  {
    RegistrySettings s;
    s.SetKeyPath(kKey);
    EXPECT_EQ(s.GetFullscreen(), 1);
    s.SetAbnormalEnd();
  }
  EXPECT_EQ(Stored("shutdowncorrect"), 0u);
  RegistrySettings next;
  next.SetKeyPath(kKey);
  EXPECT_EQ(next.GetFullscreen(), 0);
  next.Save();
  EXPECT_EQ(Stored("fullscreen"), 0u);
  EXPECT_EQ(Stored("shutdowncorrect"), 1u);
}

TEST_F(RegistrySettingsTest, VolumeIsClampedInMemoryOnly) {
  Store("musicvolume", 300);
  RegistrySettings s;
  s.SetKeyPath(kKey);
  EXPECT_EQ(s.GetMusicVolume(), 255);
  EXPECT_EQ(Stored("musicvolume"), 300u);
  s.Save();
  EXPECT_EQ(Stored("musicvolume"), 255u);
  s.SetSfxVolume(1000);
  EXPECT_EQ(s.GetSfxVolume(), 255);
}

TEST_F(RegistrySettingsTest, EmptyKeyPathDisablesAndMissingPathThrows) {
  {
    RegistrySettings s;
    EXPECT_THROW(s.Load(), GameTextException);
    try {
      s.Save();
    } catch (const GameTextException& e) {
      EXPECT_STREQ(e.GetMessage(), "ERROR - Can't write to registry.\n");
    }
    // The destructor's save fails the same way and must not throw.
  }
  RegistrySettings off;
  off.SetKeyPath("");
  EXPECT_EQ(off.GetFullscreen(), 0);
  EXPECT_EQ(off.GetMusicVolume(), 128);
  off.SetKeyPath(kKey);
  off.Save();
  EXPECT_FALSE(RegistryStore::Instance().KeyExists(RegistryRoot::CurrentUser, kStoreKey));
}

TEST_F(RegistrySettingsTest, HoldersSplitPathsAndRejectWrongSizes) {
  std::string key, name;
  SplitRegistryPath("\\A\\B\\value", key, name);
  EXPECT_EQ(key, "A\\B");
  EXPECT_EQ(name, "value");
  SplitRegistryPath("A\\B\\", key, name);
  EXPECT_EQ(key, "A\\B");
  EXPECT_EQ(name, "");
  SplitRegistryPath("plain", key, name);
  EXPECT_EQ(key, "");
  EXPECT_EQ(name, "plain");
  RegistryStore::Instance().SetString(RegistryRoot::CurrentUser, kStoreKey, "odd", "abc");
  {
    RegistryDword odd(std::string(kKey) + "odd", 42, 0);
    EXPECT_EQ(odd.Get(), 42u);
    EXPECT_FALSE(odd.IsValid());
    RegistryString text(std::string(kKey) + "name", "default", 0);
    EXPECT_EQ(text.Get(), "default");
    text.Set("Ann");
  }
  RegistryString again(std::string(kKey) + "name", "default", 0);
  EXPECT_EQ(again.Get(), "Ann");
  // A path without the trailing backslash joins key and value names.
  RegistrySettings s;
  s.SetKeyPath("Software\\Test\\Game");
  s.Load();
  EXPECT_TRUE(RegistryStore::Instance().ValueExists(RegistryRoot::CurrentUser, "Software\\Test",
                                                    "Gamefullscreen"));
}

TEST_F(RegistrySettingsTest, AKilledRunLeavesShutdownCorrectAtZero) {
  Store("shutdowncorrect", 1);
  const pid_t child = fork();
  if (child == 0) {
    RegistrySettings* s = GetRegistrySettings();
    s->SetKeyPath(kKey);
    s->Load();
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  RegistryStore::Instance().Open(dir_ + "/registry");  // read the file again
  EXPECT_EQ(Stored("shutdowncorrect"), 0u);
}

}  // namespace
