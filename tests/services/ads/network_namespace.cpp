// This test program runs in its own network namespace where possible.
#include "services/net/NetworkNamespace.h"

namespace {
const bool entered = (EnterPrivateNetworkNamespace(), true);
}  // namespace
