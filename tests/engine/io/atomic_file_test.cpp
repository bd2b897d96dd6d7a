// Whole-file writes: complete replacement or no change.
#include "engine/io/AtomicFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/io/TempDir.h"

TEST(AtomicFile, CreatesAndReplacesWholeFiles) {
  TempDir dir;
  std::string path = dir.Path("tilvaran.cfg");
  ASSERT_TRUE(WriteFileAtomically(path, "first"));
  EXPECT_EQ(dir.Read("tilvaran.cfg"), "first");
  chmod(path.c_str(), 0600);
  std::string binary("a\0b\xff", 4);
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(path));
  writer.Write(binary.data(), 2);
  writer.Write(binary.substr(2));
  EXPECT_EQ(dir.Read("tilvaran.cfg"), "first");  // nothing on disk before Commit
  ASSERT_TRUE(writer.Commit());
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(dir.Read("tilvaran.cfg"), binary);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);  // an existing file keeps its mode
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"tilvaran.cfg"});  // no temporary left
}

TEST(AtomicFile, AnAbortedOrDroppedWriteLeavesTheOldFile) {
  TempDir dir;
  std::string path = dir.Path("save.dat");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_FALSE(writer.Open(path));  // one file per writer
    ASSERT_TRUE(writer.Write(std::string("never committed")));
  }
  EXPECT_EQ(dir.Read("save.dat"), "old");
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(path));
  writer.Write(std::string("x"));
  writer.Abort();
  EXPECT_FALSE(writer.Commit());
  EXPECT_FALSE(writer.Write(std::string("y")));
  EXPECT_EQ(dir.Read("save.dat"), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"save.dat"});
}

TEST(AtomicFile, MissingFolderOrFolderTargetFailsAtOpen) {
  TempDir dir;
  AtomicFileWriter writer;
  EXPECT_FALSE(writer.Open(dir.Path("no/such/file")));
  ASSERT_EQ(mkdir(dir.Path("sub").c_str(), 0700), 0);
  EXPECT_FALSE(writer.Open(dir.Path("sub")));
  EXPECT_FALSE(writer.Open(""));
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir.Path("sub"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
}
