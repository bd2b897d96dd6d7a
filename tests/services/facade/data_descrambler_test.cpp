// The descrambler of scrambled property files.
#include <gtest/gtest.h>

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
