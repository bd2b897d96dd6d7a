// Helpers of the persistence tests: a temporary run folder as the working
// directory, and a writer of big-endian bytes for hand-made files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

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
