// A growable array of reference-counted objects. The vector holds one
// reference on each element; it grows in steps of 10.
#pragma once

#include <cstdint>

#include "services/corelib/Object.h"

namespace corelib {

class Vector : public Object {
 public:
  Vector();
  ~Vector() override;
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;

  // Nothing for null, a negative index or one above Size().
  virtual void InsertElementAt(int32_t index, Object* object);
  // Nothing for null.
  virtual void AddElement(Object* object);
  virtual void RemoveAllElements();
  virtual int32_t Size() const;
  // The element with a reference added for the caller, or null when the
  // index is out of range.
  virtual Object* ElementAt(int32_t index);
  // Removes every element that is this very object.
  virtual void RemoveElement(Object* object);
  virtual void RemoveElementAt(int32_t index);
  // Grows to exactly n when n is above the capacity.
  virtual void EnsureCapacity(int32_t n);
  virtual bool Contains(Object* object) const;

  int32_t Capacity() const { return capacity_; }

 private:
  int32_t count_ = 0;
  int32_t capacity_ = 10;
  Object** elements_;
};

}  // namespace corelib
