// Fuzzes the property-file reader: any bytes must parse, fail with a
// GameTextException, or return false; never crash or leak.
#include <cstddef>
#include <cstdint>

#include "engine/app/GameException.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"

namespace {
// Progress and cursor stay out of the way of the fuzzer.
class QuietManager : public ResourceManager {
 protected:
  void PostProgress(int32_t, int32_t) override {}
  void ShowWaitCursor() override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietManager manager;
  PropertyManager store(&manager);
  try {
    store.ParseProperties(reinterpret_cast<const char*>(data), size);
  } catch (const GameTextException&) {
  }
  return 0;
}
