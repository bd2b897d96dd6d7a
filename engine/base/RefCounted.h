// RefCounted: the counted base of most engine and game objects. A new object
// has count 0 (no holder yet); every holder takes a reference with AddRef and
// gives it back with Release, and the release that reaches 0 deletes the
// object through its virtual destructor. Not thread-safe: main thread only.
#pragma once

#include <cstdint>

class RefCounted {
 public:
  RefCounted() = default;
  // A copy is a new object: it starts without holders.
  RefCounted(const RefCounted&) : refCount_(0) {}
  RefCounted& operator=(const RefCounted&) { return *this; }
  virtual ~RefCounted();

  void AddRef() { ++refCount_; }
  // Decrements the count and returns it; at 0 the object is deleted. Releasing
  // an object whose count is already 0 leaves -1 and deletes nothing.
  int32_t Release();
  int32_t GetRefCount() const { return refCount_; }

 private:
  int32_t refCount_ = 0;
};
