// A temporary folder that is the working directory while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TempWorkingFolder {
 public:
  // Makes a fresh folder under /tmp and changes into it.
  void Enter() {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    previous_ = cwd;
    char pattern[] = "/tmp/tilvaran_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  // Changes back and removes the folder, read-only parts included.
  void Leave() {
    ASSERT_EQ(chdir(previous_.c_str()), 0);
    std::string command = "chmod -R u+w '" + dir_ + "' && rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  const std::string& Path() const { return dir_; }

 private:
  std::string previous_;
  std::string dir_;
};
