// The descrambler of scrambled property files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/facade/DataDescrambler.h"

namespace {

TEST(DataDescrambler, IsItsOwnInverseAndKeepsTheTopBit) {
  std::vector<uint8_t> original(600);
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 37 + 5);
  std::vector<uint8_t> data = original;
  DataDescrambler descrambler;
  descrambler.Descramble(static_cast<int32_t>(data.size()), data.data(), 0);
  EXPECT_NE(data, original);
  for (size_t i = 0; i < data.size(); ++i)
    EXPECT_EQ(data[i] & 0x80, original[i] & 0x80) << i;
  descrambler.Descramble(static_cast<int32_t>(data.size()), data.data(), 0);
  EXPECT_EQ(data, original);
}

// Every scrambled file depends on the seed and the key schedule: the first
// bytes of the table and of a scrambled text are pinned.
TEST(DataDescrambler, TheTableAndAScrambledTextArePinned) {
  const uint8_t expectedTable[16] = {0x6F, 0x4E, 0x67, 0xB7, 0x80, 0xCD, 0x55, 0x15,
                                     0x24, 0x3D, 0x21, 0x51, 0xF3, 0x4F, 0x68, 0x35};
  const uint8_t* table = DataDescrambler::SharedTable();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(table[i], expectedTable[i]) << i;

  const std::string text = "<Properties>\n";
  std::vector<uint8_t> data(text.begin(), text.end());
  DataDescrambler descrambler;
  descrambler.Descramble(static_cast<int32_t>(data.size()), data.data(), 0);
  EXPECT_EQ(data, (std::vector<uint8_t>{0x53, 0x1E, 0x15, 0x58, 0x70, 0x28, 0x27, 0x61, 0x4D,
                                        0x58, 0x52, 0x6F, 0x79}));
}

TEST(DataDescrambler, TableIsAPermutationAndOffsetsWrap) {
  const uint8_t* table = DataDescrambler::SharedTable();
  std::vector<int> seen(256, 0);
  for (int i = 0; i < 256; ++i) seen[table[i]]++;
  for (int i = 0; i < 256; ++i) EXPECT_EQ(seen[i], 1);
  EXPECT_EQ(DataDescrambler::SharedTable(), table);

  DataDescrambler descrambler;
  uint8_t a[8] = {0}, b[8] = {0}, c[8] = {0};
  descrambler.Descramble(8, a, 0);
  descrambler.Descramble(8, b, 256);
  descrambler.Descramble(8, c, -256);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a[i], table[i] & 0x7F);
    EXPECT_EQ(b[i], a[i]);
    EXPECT_EQ(c[i], a[i]);
  }
  uint8_t d[1] = {0};
  descrambler.Descramble(1, d, -3);
  EXPECT_EQ(d[0], table[3] & 0x7F);
  uint8_t untouched[2] = {1, 2};
  descrambler.Descramble(0, untouched, 0);
  descrambler.Descramble(-5, untouched, 0);
  EXPECT_EQ(untouched[0], 1);
  EXPECT_EQ(untouched[1], 2);
  uint8_t e[1] = {0};
  descrambler.Descramble(1, e, INT32_MIN);  // |offset| without overflow
  EXPECT_EQ(e[0], table[0] & 0x7F);
}

}  // namespace
