// The number of global operator new calls this program made so far.
#pragma once

#include <cstdint>

uint64_t AllocationCount();
