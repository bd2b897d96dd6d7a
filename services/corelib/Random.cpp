// The 48-bit generator and its derived draws. All arithmetic that wraps is
// done on unsigned types.
#include "services/corelib/Random.h"

#include "services/corelib/String.h"

namespace corelib {

Random::Random() { SetSeed(CurrentTimeMillis()); }

Random::Random(int64_t seed) { SetSeed(seed); }

void Random::SetSeed(int64_t seed) {
  seed_ = (static_cast<uint64_t>(seed) ^ kMultiplier) & kMask;
  haveNextGaussian_ = false;
  nextGaussian_ = 0.0;
}

int32_t Random::Next(int bits) {
  seed_ = (seed_ * kMultiplier + kAddend) & kMask;
  return static_cast<int32_t>(static_cast<uint32_t>(seed_ >> (48 - bits)));
}

int32_t Random::NextInt() { return Next(32); }

int32_t Random::NextInt(int32_t bound) {
  const uint32_t n = static_cast<uint32_t>(bound);
  if ((n & (0u - n)) == n) {
    // A power of two (or 0): the high bits are the better ones.
    const int64_t product = static_cast<int64_t>(bound) * Next(31);
    return static_cast<int32_t>(product >> 31);
  }
  int32_t bits;
  int32_t val;
  do {
    bits = Next(31);
    val = bits % bound;
  } while (static_cast<int32_t>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(val) +
                                (n - 1u)) < 0);
  return val;
}

int64_t Random::NextLong() {
  const int64_t high = Next(32);
  const int64_t low = Next(32);
  return static_cast<int64_t>(static_cast<uint64_t>(high) * (1ull << 32) + static_cast<uint64_t>(low));
}

bool Random::NextBoolean() { return Next(1) != 0; }

float Random::NextFloat() { return static_cast<float>(Next(24) / static_cast<double>(1 << 24)); }

double Random::NextDouble() {
  const int64_t high = Next(26);
  const int64_t low = Next(27);
  return static_cast<double>((high << 27) + low) / static_cast<double>(1ull << 53);
}

void Random::NextBytes(uint8_t* buffer, int32_t length) {
  int32_t i = 0;
  while (i < length) {
    uint32_t v = static_cast<uint32_t>(Next(32));
    for (int k = 0; k < 4 && i < length; ++k, ++i) {
      buffer[i] = static_cast<uint8_t>(v & 0xFF);
      v >>= 8;
    }
  }
}

}  // namespace corelib
