// The logger: memory text, the once-per-run emptying of the log file, and
// FileExists.
#include "engine/app/FileExists.h"
#include "engine/app/Logger.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tilvaran-logger-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/game.log";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    std::remove((dir_ + "/file").c_str());
    rmdir((dir_ + "/sub").c_str());
    rmdir(dir_.c_str());
  }
  std::string ReadLog() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Configured the way the entry does it for a run.
  void ConfigureForRun(Logger& logger) const {
    logger.SetFileName(path_);
    logger.SetDebugOutput(false);
    logger.SetFileOutput(true);
    logger.SetOutput(true);
    logger.SetEmptyFileAtNextOpen(true);
  }
  std::string dir_;
  std::string path_;
};

}  // namespace

TEST_F(LoggerTest, TextsBeforeConfigurationStayInMemory) {
  Logger logger;
  logger.SetFileName(path_);
  logger.SetDebugOutput(false);
  logger.Log("early\n");
  EXPECT_EQ(logger.GetText(), "early\n");
  EXPECT_EQ(FileExists(path_), 0);
  ConfigureForRun(logger);
  logger.Log("late\n");
  EXPECT_EQ(ReadLog(), "late\n");
  EXPECT_EQ(logger.GetText(), "early\nlate\n");
}

TEST_F(LoggerTest, EachRunEmptiesTheFileOnceThenAppends) {
  {
    std::ofstream old(path_);
    old << "older run\n";
  }
  {
    Logger run1;
    ConfigureForRun(run1);
    run1.Log("one ");
    run1.Log("two\n");
    EXPECT_EQ(ReadLog(), "one two\n");  // a text without line end runs on
  }
  {
    Logger run2;
    ConfigureForRun(run2);
    run2.Log(std::string("second\n"));
    run2.Log("more\n");
    EXPECT_EQ(ReadLog(), "second\nmore\n");
  }
}

TEST_F(LoggerTest, OutputOffAndCloseKeepTextsInMemoryOnly) {
  Logger logger;
  ConfigureForRun(logger);
  logger.Log("a\n");
  logger.SetOutput(false);
  logger.Log("b\n");
  logger.SetOutput(true);
  logger.Log("c\n");
  logger.Close();
  EXPECT_TRUE(logger.IsClosed());
  logger.Log("d\n");
  EXPECT_EQ(ReadLog(), "a\nc\n");
  EXPECT_EQ(logger.GetText(), "a\nb\nc\nd\n");
}

TEST_F(LoggerTest, AnUnwritableFileIsSkippedSilently) {
  Logger logger;
  ConfigureForRun(logger);
  logger.SetFileName(dir_ + "/missing/folder/game.log");
  logger.Log("kept\n");
  EXPECT_EQ(logger.GetText(), "kept\n");
}

TEST_F(LoggerTest, GlobalLoggerIsOneObject) {
  EXPECT_EQ(GetLogger(), GetLogger());
  EXPECT_EQ(GetLogger()->GetFileName(), "game.log");
  EXPECT_FALSE(GetLogger()->GetFileOutput());
}

TEST_F(LoggerTest, FileExistsOnlyForRegularFiles) {
  std::string file = dir_ + "/file";
  { std::ofstream(file) << "x"; }
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  EXPECT_EQ(FileExists(file), 1);
  EXPECT_EQ(FileExists(dir_ + "\\file"), 1);
  EXPECT_EQ(FileExists(dir_ + "/sub"), 0);
  EXPECT_EQ(FileExists(dir_ + "/absent"), 0);
  EXPECT_EQ(FileExists(""), 0);
  EXPECT_EQ(FileExists(static_cast<const char*>(nullptr)), 0);
}

// A FIFO in place of the log or of a file looked for answers at once (a
// blocking open would wait for a writer or a reader for ever): the log text
// stays in memory, the FIFO is no file. Run in a child, so that a wait fails
// the test instead of stalling it.
TEST_F(LoggerTest, AFifoInPlaceOfTheLogOrOfAFileLookedForAnswersAtOnce) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    Logger logger;
    ConfigureForRun(logger);
    logger.Log("kept\n");
    _exit(logger.GetText() == "kept\n" && FileExists(path_) == 0 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the logger or FileExists waits on the FIFO";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A FIFO with a reader in place of the log opens for writing at once: only a
// regular file is written, so nothing reaches the reader and the text stays
// in memory.
TEST_F(LoggerTest, AFifoWithAReaderIsNotWritten) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    Logger logger;
    ConfigureForRun(logger);
    logger.Log("kept\n");
    EXPECT_EQ(logger.GetText(), "kept\n");
  }
  char buffer[16];
  EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "the log was written into the FIFO";
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A link in place of the log, to a file outside the folder or to nothing:
// the link is set aside as "game.log.bad", a new log file holds the run's
// text, the file it names keeps its bytes and nothing is made outside.
TEST_F(LoggerTest, ALinkInPlaceOfTheLogIsSetAsideAndNotFollowed) {
  char pattern[] = "/tmp/tilvaran-outside-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string outside = pattern;
  const std::string target = outside + "/precious.txt";
  const std::string dangling = outside + "/made.txt";
  enum Kind { kSymbolic, kHard, kOtherOwner };
  struct Case {
    const char* what;
    Kind kind;
    std::string to;
  };
  for (const Case& c : {Case{"a symbolic link to a file", kSymbolic, target},
                        Case{"a dangling symbolic link", kSymbolic, dangling},
                        Case{"a hard link to a file elsewhere", kHard, target},
                        Case{"a file of another user", kOtherOwner, ""}}) {
    SCOPED_TRACE(c.what);
    { std::ofstream(target) << "precious\n"; }
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    if (c.kind == kSymbolic) {
      ASSERT_EQ(symlink(c.to.c_str(), path_.c_str()), 0);
    } else if (c.kind == kHard) {
      ASSERT_EQ(link(c.to.c_str(), path_.c_str()), 0);
    }
    if (c.kind == kOtherOwner) {
      { std::ofstream(path_) << "theirs\n"; }
      if (chown(path_.c_str(), geteuid() + 1, getegid()) != 0) {
        std::remove(path_.c_str());
        continue;  // only the superuser can give a file away
      }
    }
    {
      Logger logger;
      ConfigureForRun(logger);
      logger.Log("one\n");
      logger.Log("two\n");
    }
    struct stat st;
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_NE(ReadLog().find("one\ntwo\n"), std::string::npos) << ReadLog();
    EXPECT_NE(ReadLog().find("was set aside as " + path_ + ".bad"), std::string::npos) << ReadLog();
    const std::string aside = path_ + ".bad";
    if (c.kind == kSymbolic) {
      char linked[256] = {};
      ASSERT_GT(readlink(aside.c_str(), linked, sizeof linked - 1), 0);
      EXPECT_EQ(std::string(linked), c.to);
    } else if (c.kind == kHard) {
      ASSERT_EQ(lstat(aside.c_str(), &st), 0);
      EXPECT_EQ(st.st_ino, before.st_ino) << "the link itself is set aside";
    } else {
      std::ifstream in(aside);
      std::stringstream theirs;
      theirs << in.rdbuf();
      EXPECT_EQ(theirs.str(), "theirs\n");
    }
    std::ifstream in(target);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "precious\n") << "the file elsewhere was emptied or written";
    EXPECT_NE(access(dangling.c_str(), F_OK), 0) << "a file was made outside the folder";
    std::remove(path_.c_str());
    std::remove(aside.c_str());
  }
  std::remove(target.c_str());
  rmdir(outside.c_str());
}
