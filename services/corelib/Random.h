// The class library's pseudo-random generator: a 48-bit linear
// congruential generator (multiplier 0x5DEECE66D, addend 11). The same seed
// gives the same sequence on every machine; each derived draw is defined
// exactly, including the order of its inner draws.
#pragma once

#include <cstdint>

#include "services/corelib/Object.h"

namespace corelib {

class Random : public Object {
 public:
  // Seeded from CurrentTimeMillis.
  Random();
  explicit Random(int64_t seed);

  virtual void SetSeed(int64_t seed);
  // Fills the buffer four bytes per draw, lowest byte first; the bytes of
  // the last draw that do not fit are dropped.
  virtual void NextBytes(uint8_t* buffer, int32_t length);
  // 0 .. bound - 1 for bound >= 1; a bound of 0 gives 0 (and still draws).
  virtual int32_t NextInt(int32_t bound);
  virtual int32_t NextInt();
  virtual int64_t NextLong();
  virtual bool NextBoolean();
  virtual float NextFloat();
  virtual double NextDouble();
  // The next `bits` (1..32) high bits of the state.
  virtual int32_t Next(int bits);

 private:
  static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
  static constexpr uint64_t kAddend = 11;
  static constexpr uint64_t kMask = (1ull << 48) - 1;

  uint64_t seed_ = 0;
  bool haveNextGaussian_ = false;
  double nextGaussian_ = 0.0;
};

}  // namespace corelib
