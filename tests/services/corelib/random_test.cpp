// corelib::Random sequences: the generator must match its definition bit
// for bit, since stored data depends on fixed-seed sequences.
#include "services/corelib/Random.h"

#include <gtest/gtest.h>

#include <climits>

using corelib::Random;

namespace {

TEST(RandomTest, KnownSequences) {
  Random zero(0);
  EXPECT_EQ(zero.NextInt(), -1155484576);
  EXPECT_EQ(zero.NextInt(), -723955400);
  EXPECT_EQ(zero.NextInt(), 1033096058);

  Random answer(42);
  std::vector<int32_t> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(answer.NextInt(10));
  EXPECT_EQ(draws, (std::vector<int32_t>{0, 3, 8, 4, 0}));

  Random one(1);
  uint8_t bytes[4];
  one.NextBytes(bytes, 4);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{115, 213, 26, 187}));
  Random again(1);
  EXPECT_EQ(again.Next(32), -1155869325);
}

TEST(RandomTest, DegenerateBoundsStillAdvance) {
  for (int32_t bound : {0, 1}) {
    Random a(7);
    Random b(7);
    EXPECT_EQ(a.NextInt(bound), 0);
    b.Next(31);
    EXPECT_EQ(a.NextInt(), b.NextInt()) << bound;
  }
}

TEST(RandomTest, ExtremeBoundsAreDefined) {
  Random r(3);
  for (int i = 0; i < 100; ++i) {
    const int32_t v = r.NextInt(INT32_MIN);  // power-of-two path without overflow
    EXPECT_LE(v, 0);
    const int32_t w = r.NextInt(INT32_MAX);
    EXPECT_GE(w, 0);
    const int32_t p = r.NextInt(16);
    EXPECT_TRUE(p >= 0 && p < 16);
    const int32_t q = r.NextInt(3);
    EXPECT_TRUE(q >= 0 && q < 3);
  }
}

TEST(RandomTest, DerivedDrawsFollowTheirDefinitions) {
  Random r(99);
  Random ref(99);
  const int64_t high = ref.Next(32);
  const int64_t low = ref.Next(32);
  EXPECT_EQ(r.NextLong(), static_cast<int64_t>(static_cast<uint64_t>(high) * (1ull << 32) +
                                                static_cast<uint64_t>(low)));
  const double d = static_cast<double>((static_cast<int64_t>(ref.Next(26)) << 27) + ref.Next(27)) /
                   static_cast<double>(1ull << 53);
  EXPECT_EQ(r.NextDouble(), d);
  EXPECT_EQ(r.NextFloat(), static_cast<float>(ref.Next(24) / 16777216.0));
  EXPECT_EQ(r.NextBoolean(), ref.Next(1) != 0);
  for (int i = 0; i < 1000; ++i) {
    const double x = r.NextDouble();
    EXPECT_TRUE(x >= 0.0 && x < 1.0);
  }
  // Six bytes take two draws; the last two bytes of the second are dropped.
  uint8_t six[6];
  Random s(5), t(5);
  s.NextBytes(six, 6);
  t.Next(32);
  const uint32_t second = static_cast<uint32_t>(t.Next(32));
  EXPECT_EQ(six[4], second & 0xFF);
  EXPECT_EQ(six[5], (second >> 8) & 0xFF);
  EXPECT_EQ(s.NextInt(), t.NextInt());
}

TEST(RandomTest, ReseedingRestartsTheSequence) {
  Random a(1234567890123LL);
  const int32_t first = a.NextInt();
  a.NextInt();
  a.SetSeed(1234567890123LL);
  EXPECT_EQ(a.NextInt(), first);
  Random b(-1);
  Random c(-1);
  EXPECT_EQ(b.NextLong(), c.NextLong());
}

}  // namespace
