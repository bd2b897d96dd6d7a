// The single-instance lock refuses a lock folder it cannot trust: a link to
// another folder, or a file, in the place of its private folder. No handle
// is given (the program must not run on without the lock) and nothing is
// made where the link points.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Mutex.h"

using namespace platform;

TEST(SingleInstanceLock, AnUnsafeLockFolderGivesNoHandle) {
  char runtime[] = "/tmp/tilvaran-runtime-XXXXXX";
  char elsewhere[] = "/tmp/tilvaran-elsewhere-XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  ASSERT_NE(mkdtemp(elsewhere), nullptr);
  const std::string folder = std::string(runtime) + "/tilvaran";
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  struct Case {
    const char* what;
    bool link;  // else a regular file
  };
  for (const Case& c : {Case{"a link to another folder", true}, Case{"a file", false}}) {
    SCOPED_TRACE(c.what);
    if (c.link) {
      ASSERT_EQ(symlink(elsewhere, folder.c_str()), 0);
    } else {
      std::ofstream(folder) << "x";
    }
    EXPECT_EQ(CreateMutexA(nullptr, 1, "Unsafe Folder Lock Test"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_NE(LastLockFailure().find(folder), std::string::npos) << LastLockFailure();
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "a lock file was made through the link";
    EXPECT_FALSE(IsHeldElsewhere("Unsafe Folder Lock Test"));
    std::remove(folder.c_str());
  }
  unsetenv("XDG_RUNTIME_DIR");
  rmdir(elsewhere);
  rmdir(runtime);
}
