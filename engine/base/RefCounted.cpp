// RefCounted's release.
#include "engine/base/RefCounted.h"

RefCounted::~RefCounted() = default;

int32_t RefCounted::Release() {
  --refCount_;
  if (refCount_ == 0) {
    delete this;
    return 0;
  }
  return refCount_;
}
