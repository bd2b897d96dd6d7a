// The 48-bit generator's steps and derived draws.
#include "engine/base/Random.h"

Random::Random() { SetSeed(0); }

Random::Random(int64_t seed) { SetSeed(seed); }

Random::~Random() = default;

void Random::SetSeed(int64_t seed) { seed_ = (static_cast<uint64_t>(seed) ^ kMultiplier) & kMask; }

int32_t Random::Next(int32_t bits) {
  seed_ = (seed_ * kMultiplier + kAddend) & kMask;
  return static_cast<int32_t>(static_cast<uint32_t>(seed_ >> (48 - bits)));
}

int32_t Random::NextInt() { return Next(32); }

int32_t Random::NextInt(int32_t n) {
  const uint32_t un = static_cast<uint32_t>(n);
  if ((un & (0u - un)) == un) {
    return static_cast<int32_t>((static_cast<int64_t>(n) * Next(31)) >> 31);
  }
  int32_t bits;
  int32_t val;
  do {
    bits = Next(31);
    val = bits % n;
    // Wraps below zero exactly in the incomplete last block below 2^31.
  } while (static_cast<int32_t>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(val) +
                                static_cast<uint32_t>(n - 1)) < 0);
  return val;
}

int64_t Random::NextLong() {
  int64_t hi = Next(32);
  int64_t lo = Next(32);
  return static_cast<int64_t>(static_cast<uint64_t>(hi) * (1ULL << 32) + static_cast<uint64_t>(lo));
}

bool Random::NextBoolean() { return Next(1) != 0; }

float Random::NextFloat() { return static_cast<float>(Next(24)) / static_cast<float>(1 << 24); }

double Random::NextDouble() {
  int64_t high = Next(26);
  int64_t low = Next(27);
  return static_cast<double>((high << 27) + low) * (1.0 / static_cast<double>(1LL << 53));
}

void Random::NextBytes(uint8_t* buffer, int32_t length) {
  uint32_t rnd = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (i % 4 == 0) {
      rnd = static_cast<uint32_t>(Next(32));
    } else {
      rnd >>= 8;
    }
    buffer[i] = static_cast<uint8_t>(rnd);
  }
}

Random* GetGlobalRandom() {
  static Random instance;
  return &instance;
}
