// Random: the engine's 48-bit linear congruential generator (multiplier
// 0x5DEECE66D, addend 11, the drand48 family), and the process-wide instance.
// A default-constructed generator has seed 0, so every one gives the same
// sequence; seeding from the clock is the caller's job. Every public
// operation draws through the virtual Next(bits).
#pragma once

#include <cstdint>

class Random {
 public:
  static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
  static constexpr uint64_t kAddend = 0xBULL;
  static constexpr uint64_t kMask = (1ULL << 48) - 1;

  Random();
  explicit Random(int64_t seed);
  virtual ~Random();

  // Restarts the sequence: state = (seed XOR multiplier) AND mask.
  virtual void SetSeed(int64_t seed);
  // Fills length bytes, four per draw, least significant byte first.
  virtual void NextBytes(uint8_t* buffer, int32_t length);
  // 0 .. n - 1 without bias for n > 0; n = 0 gives 0 (after one draw).
  virtual int32_t NextInt(int32_t n);
  // Any signed 32-bit value.
  virtual int32_t NextInt();
  virtual int64_t NextLong();
  virtual bool NextBoolean();
  // [0, 1) with 24 random bits.
  virtual float NextFloat();
  // [0, 1) with 53 random bits.
  virtual double NextDouble();
  // One step, then the top bits (1 to 32) of the 48-bit state.
  virtual int32_t Next(int32_t bits);

  uint64_t GetState() const { return seed_; }

 private:
  uint64_t seed_ = 0;
};

// The process-wide generator, created with seed 0 on the first call.
Random* GetGlobalRandom();
