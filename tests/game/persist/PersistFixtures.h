// Helpers of the persistence tests: a temporary run folder as the working
// directory, and a writer of big-endian bytes for hand-made files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempWorkingFolder.h"

class TempRunFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Enter();
    dir_ = folder_.Path();
  }
  void TearDown() override { folder_.Leave(); }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  TempWorkingFolder folder_;
  std::string dir_;
};

// Bytes in the binary data format: integers most significant byte first,
// strings as a length and the bytes, floats in memory order.
struct Bytes {
  std::string data;
  Bytes& U32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<char>((v >> shift) & 0xFF));
    return *this;
  }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Bytes& U8(uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    data += s;
    return *this;
  }
  Bytes& F32(float f) {
    char raw[4];
    std::memcpy(raw, &f, 4);
    data.append(raw, 4);
    return *this;
  }
};

// What a player file's name may hold instead of a file: a FIFO, a folder, a
// sparse file of 3 GB, a link to a device. Make puts one at path.
struct NoFile {
  const char* what;
  mode_t type;  // S_IFIFO, S_IFDIR, S_IFREG, S_IFLNK
  bool Make(const std::string& path) const {
    switch (type) {
      case S_IFIFO:
        return mkfifo(path.c_str(), 0600) == 0;
      case S_IFDIR:
        return mkdir(path.c_str(), 0700) == 0;
      case S_IFLNK:
        return symlink("/dev/zero", path.c_str()) == 0;
      default: {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool made = fd >= 0 && ftruncate(fd, off_t{3} << 30) == 0;
        if (fd >= 0) close(fd);
        return made;
      }
    }
  }
  // Whether path holds such a thing (not followed when a link).
  bool IsAt(const std::string& path) const {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type &&
           (type != S_IFREG || st.st_size == off_t{3} << 30);
  }
  static void Remove(const std::string& path) {
    if (std::remove(path.c_str()) != 0) rmdir(path.c_str());
  }
};

inline std::vector<NoFile> NoFiles() {
  return {{"a FIFO", S_IFIFO}, {"a folder", S_IFDIR}, {"a sparse file of 3 GB", S_IFREG},
          {"a link to /dev/zero", S_IFLNK}};
}

// Runs fn in a child process and waits up to `seconds` for it: true when the
// child ended in time and fn returned true. A child still running then is
// killed, so a read that would block fails the test instead of stalling it.
template <class Fn>
bool EndsWithin(double seconds, Fn fn) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(fn() ? 0 : 1);
  if (pid < 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
