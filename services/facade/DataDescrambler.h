// DataDescrambler: reverses the scrambling of the property files stored in
// their ".!" form. The bytes are XORed in place with a 256-byte table that is
// derived once from the class library's generator with a fixed seed; only the
// low seven bits of a byte are ever flipped, so the operation is its own
// inverse and the top bit of every byte passes through unchanged.
#pragma once

#include <cstdint>

#include "services/corelib/Object.h"

class DataDescrambler : public corelib::Object {
 public:
  // The seed from which the table is drawn. Every scrambled file depends on
  // it: whatever scrambles files for the game must use the same value.
  static const int64_t kSeed;

  DataDescrambler() = default;
  ~DataDescrambler() override = default;

  // data[i] ^= table[(|offset| + i) mod 256] & 0x7F for i in 0 .. length - 1;
  // a length of 0 or less changes nothing.
  void Descramble(int32_t length, uint8_t* data, int32_t offset);
  // The shared table, built on the first call (not guarded: main thread).
  static const uint8_t* SharedTable();
};
