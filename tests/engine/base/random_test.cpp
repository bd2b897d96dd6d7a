// The generator's golden values, reference counting and the global instance.
#include "engine/base/Random.h"
#include "engine/base/RefCounted.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, DefaultAndZeroSeedGiveTheSameGoldenInts) {
  Random byDefault;
  Random zero(0);
  EXPECT_EQ(byDefault.GetState(), 0x5DEECE66DULL);
  EXPECT_EQ(byDefault.NextInt(), -1155484576);
  EXPECT_EQ(byDefault.NextInt(), -723955400);
  EXPECT_EQ(zero.NextInt(), -1155484576);
  EXPECT_EQ(zero.NextInt(), -723955400);
}

TEST(Random, BoundedIntsFollowBothPaths) {
  struct Case {
    int64_t seed;
    int32_t bound;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {0, 10, {0, 8, 9, 7, 5}},
      {0, 16, {11, 13, 3}},  // power of two
      {42, 100, {30, 63, 48, 84, 70}},
  };
  for (const Case& c : cases) {
    Random random(c.seed);
    for (int32_t want : c.expected) EXPECT_EQ(random.NextInt(c.bound), want) << c.bound;
  }
}

TEST(Random, LongDoubleFloatGoldenValues) {
  Random a(0);
  EXPECT_EQ(a.NextLong(), -4962768465676381896LL);
  Random b(0);
  EXPECT_NEAR(b.NextDouble(), 0.730967787376657, 1e-15);
  Random c(0);
  EXPECT_FLOAT_EQ(c.NextFloat(), 0.73096776f);
  Random d(0);
  bool first = d.NextBoolean();
  EXPECT_TRUE(first);  // top bit of the first 32-bit draw (-1155484576 < 0)
}

TEST(Random, NextBytesUsesFourBytesPerDrawLowFirst) {
  Random random(0);
  uint8_t bytes[6] = {};
  random.NextBytes(bytes, 6);
  const uint8_t expected[6] = {0x60, 0xB4, 0x20, 0xBB, 0x38, 0x51};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
}

TEST(Random, OneAndZeroBoundsStillAdvance) {
  Random random(7);
  Random reference(7);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(random.NextInt(1), 0);
    reference.Next(31);
    EXPECT_EQ(random.GetState(), reference.GetState());
  }
  EXPECT_EQ(random.NextInt(0), 0);
  reference.Next(31);
  EXPECT_EQ(random.GetState(), reference.GetState());
}

TEST(Random, SetSeedRestartsAndBoundsHold) {
  Random random(123);
  std::vector<int32_t> first;
  for (int i = 0; i < 50; ++i) first.push_back(random.NextInt(7));
  random.SetSeed(123);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(random.NextInt(7), first[i]);
  for (int i = 0; i < 1000; ++i) {
    int32_t v = random.NextInt(1000000007);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000000007);
    double d = random.NextDouble();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
  }
}

TEST(Random, GlobalInstanceIsOne) {
  Random* global = GetGlobalRandom();
  EXPECT_EQ(global, GetGlobalRandom());
  global->SetSeed(0);
  EXPECT_EQ(global->NextInt(), -1155484576);
}

namespace {
class Tracked : public RefCounted {
 public:
  explicit Tracked(bool* destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};
}  // namespace

TEST(RefCounted, LastReleaseDeletes) {
  bool destroyed = false;
  auto* object = new Tracked(&destroyed);
  EXPECT_EQ(object->GetRefCount(), 0);
  object->AddRef();
  object->AddRef();
  EXPECT_EQ(object->Release(), 1);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_TRUE(destroyed);
}

TEST(RefCounted, ReleaseAtZeroLeavesMinusOneAndDeletesNothing) {
  bool destroyed = false;
  Tracked onStack(&destroyed);
  EXPECT_EQ(onStack.Release(), -1);
  EXPECT_FALSE(destroyed);
  Tracked copy(onStack);
  EXPECT_EQ(copy.GetRefCount(), 0);
}
