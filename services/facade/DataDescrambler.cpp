// DataDescrambler: the shared table (an RC4-style key schedule over a key
// drawn from the generator) and the in-place XOR.
#include "services/facade/DataDescrambler.h"

#include "services/corelib/Random.h"

const int64_t DataDescrambler::kSeed = 0x54696C7661720105LL;

const uint8_t* DataDescrambler::SharedTable() {
  static uint8_t table[256];
  static bool built = false;
  if (built) return table;

  // The generator lives from the first call to process exit.
  static corelib::Random generator(kSeed);
  generator.SetSeed(kSeed);
  uint8_t key[256];
  generator.NextBytes(key, 256);

  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  unsigned j = 0;
  for (int i = 0; i < 256; ++i) {
    j = (j + key[i] + table[i]) & 0xFF;
    uint8_t swap = table[i];
    table[i] = table[j];
    table[j] = swap;
  }
  built = true;
  return table;
}

void DataDescrambler::Descramble(int32_t length, uint8_t* data, int32_t offset) {
  if (length <= 0 || data == nullptr) return;
  const uint8_t* table = SharedTable();
  // |offset| without overflow for the most negative value.
  uint32_t start = offset < 0 ? 0u - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset);
  for (int32_t i = 0; i < length; ++i)
    data[i] ^= static_cast<uint8_t>(table[(start + static_cast<uint32_t>(i)) & 0xFF] & 0x7F);
}
