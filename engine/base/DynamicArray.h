// DynamicArray: the engine's growable array template, in three variants with
// the same cell layout, plus its exception and a forward iterator.
//
//   DynamicArray<T>          the array never touches its elements;
//   CountedDynamicArray<T>   T points to a RefCounted class; the array holds
//                            one reference for every non-null cell;
//   OwningDynamicArray<T>    adds DeleteAllElements and an owns-elements flag
//                            (0 by default) that makes the destructor delete
//                            the elements; removals hand elements back.
//
// T is a pointer type or a 32-bit integer. Invariants: count <= capacity, and
// every cell at count or above holds 0. Every check comes before any change,
// so an operation that throws leaves the array as it was. A bad index throws
// DynamicArrayException("ArrayIndexOutOfBoundsException\n"), a removal from
// an empty array DynamicArrayException("NoSuchElementException\n").
// Main thread only; no locks.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/base/RefCounted.h"
#include "engine/base/Random.h"

// The exception of the array template. It is no GameException: an uncaught
// one reaches the entry's catch-all handler.
class DynamicArrayException {
 public:
  explicit DynamicArrayException(const char* message) : message_(message) {}
  explicit DynamicArrayException(const std::string& message) : message_(message) {}
  const char* GetMessage() const { return message_.c_str(); }

 private:
  std::string message_;
};

namespace dynamic_array_detail {
[[noreturn]] inline void ThrowIndex() {
  throw DynamicArrayException("ArrayIndexOutOfBoundsException\n");
}
[[noreturn]] inline void ThrowEmpty() { throw DynamicArrayException("NoSuchElementException\n"); }
}  // namespace dynamic_array_detail

template <class T>
class DynamicArray : public RefCounted {
  static_assert(std::is_trivially_copyable<T>::value && sizeof(T) <= sizeof(void*),
                "cells hold one machine word: a pointer or a 32-bit integer");

 public:
  explicit DynamicArray(uint32_t capacity = 10, uint32_t capacityIncrement = 0)
      : capacity_(capacity), capacityIncrement_(capacityIncrement) {
    AllocateData();
  }
  // A fresh buffer of the source's capacity with the source's first count
  // cells; the copy starts with reference count 0.
  DynamicArray(const DynamicArray& other)
      : RefCounted(), capacity_(other.capacity_), capacityIncrement_(other.capacityIncrement_) {
    AllocateData();
    count_ = other.count_;
    if (count_ != 0) std::memcpy(data_, other.data_, count_ * sizeof(T));
  }
  DynamicArray& operator=(const DynamicArray&) = delete;

  ~DynamicArray() override {
    DynamicArray::RemoveRange(0, count_);
    delete[] data_;
  }

  // Same count and the same words in every cell (identity, not deep).
  virtual bool Equals(const DynamicArray& other) const {
    if (count_ != other.count_) return false;
    for (uint32_t i = 0; i < count_; ++i) {
      if (!(data_[i] == other.data_[i])) return false;
    }
    return true;
  }

  // index == count appends.
  virtual void InsertElementAt(uint32_t index, T value) {
    if (index > count_) dynamic_array_detail::ThrowIndex();
    if (count_ >= capacity_) EnsureCapacity(capacity_ + 1);
    std::memmove(data_ + index + 1, data_ + index, (count_ - index) * sizeof(T));
    data_[index] = value;
    ++count_;
  }

  virtual void AddElement(T value) {
    if (count_ >= capacity_) EnsureCapacity(capacity_ + 1);
    data_[count_] = value;
    ++count_;
  }

  // Removes the first occurrence; false when there is none.
  virtual bool RemoveElement(T value) {
    int32_t index = IndexOf(value);
    if (index == -1) return false;
    RemoveElementAt(static_cast<uint32_t>(index));
    return true;
  }

  virtual T RemoveElementAt(uint32_t index) {
    if (index >= count_) dynamic_array_detail::ThrowIndex();
    T kept = data_[index];
    std::memmove(data_ + index, data_ + index + 1, (count_ - index - 1) * sizeof(T));
    --count_;
    data_[count_] = T();
    return kept;
  }

  virtual T RemoveLast() {
    if (count_ == 0) dynamic_array_detail::ThrowEmpty();
    return RemoveElementAt(count_ - 1);
  }

  virtual T RemoveFirst() {
    if (count_ == 0) dynamic_array_detail::ThrowEmpty();
    return RemoveElementAt(0);
  }

  // RemoveElement for every element of other, in order.
  virtual void RemoveAll(const DynamicArray& other) {
    for (uint32_t i = 0; i < other.Size(); ++i) RemoveElement(other.ElementAt(i));
  }

  // Keeps only the elements that other contains.
  virtual void RetainAll(const DynamicArray& other) {
    uint32_t i = 0;
    while (i < count_) {
      if (other.Contains(data_[i])) {
        ++i;
      } else {
        RemoveElementAt(i);
      }
    }
  }

  virtual void RemoveAllElements() { RemoveRange(0, count_); }

  // Removes [from, to). Nothing at all when from >= to, even out of range.
  virtual void RemoveRange(uint32_t from, uint32_t to) {
    if (from >= to) return;
    if (from >= count_) dynamic_array_detail::ThrowIndex();
    if (to > count_) dynamic_array_detail::ThrowIndex();
    std::memmove(data_ + from, data_ + to, (count_ - to) * sizeof(T));
    uint32_t removed = to - from;
    for (uint32_t i = count_ - removed; i < count_; ++i) data_[i] = T();
    count_ -= removed;
  }

  // Shrinks through RemoveRange or grows with null elements.
  virtual void SetSize(uint32_t n) {
    if (n < count_) {
      RemoveRange(n, count_);
    } else if (n > count_) {
      EnsureCapacity(n);
      count_ = n;
    }
  }

  // Returns the previous element.
  virtual T SetElementAt(uint32_t index, T value) {
    if (index >= count_) dynamic_array_detail::ThrowIndex();
    T previous = data_[index];
    data_[index] = value;
    return previous;
  }

  virtual void Swap(uint32_t i, uint32_t j) {
    if (i >= count_) dynamic_array_detail::ThrowIndex();
    if (j >= count_) dynamic_array_detail::ThrowIndex();
    T held = data_[i];
    data_[i] = data_[j];
    data_[j] = held;
  }

  virtual int32_t IndexOf(T value) const { return IndexOfFrom(value, 0); }

  // The first index at or after from whose cell equals value, or -1.
  virtual int32_t IndexOfFrom(T value, uint32_t from) const {
    if (from >= count_) return -1;
    for (uint32_t i = from; i < count_; ++i) {
      if (data_[i] == value) return static_cast<int32_t>(i);
    }
    return -1;
  }

  virtual bool Contains(T value) const { return IndexOfFrom(value, 0) != -1; }

  // True when every element of other is here (an empty other gives true).
  virtual bool ContainsAll(const DynamicArray& other) const {
    for (uint32_t i = 0; i < other.Size(); ++i) {
      if (!Contains(other.ElementAt(i))) return false;
    }
    return true;
  }

  // Grows to capacity + increment (or twice the capacity when the increment
  // is 0), at least to n. A failed allocation throws std::bad_alloc and
  // leaves the old buffer in place.
  virtual void EnsureCapacity(uint32_t n) {
    if (n <= capacity_) return;
    uint64_t grown = capacityIncrement_ > 0 ? uint64_t{capacity_} + capacityIncrement_
                                            : uint64_t{capacity_} * 2;
    if (grown > UINT32_MAX) grown = UINT32_MAX;
    uint32_t newCapacity = static_cast<uint32_t>(grown);
    if (newCapacity < n) newCapacity = n;
    T* fresh = new T[newCapacity]();
    if (capacity_ != 0) std::memcpy(fresh, data_, capacity_ * sizeof(T));
    delete[] data_;
    data_ = fresh;
    capacity_ = newCapacity;
  }

  // Appends this array's elements to target in a random order drawn with
  // NextInt(n), NextInt(n - 1), ..., NextInt(1). This array is unchanged.
  virtual void ShuffleInto(Random& random, DynamicArray& target) const {
    DynamicArray copy(*this);  // plain: takes no references
    target.EnsureCapacity(count_);
    while (copy.Size() != 0) {
      int32_t k = random.NextInt(static_cast<int32_t>(copy.Size()));
      T element = copy.DynamicArray::RemoveElementAt(static_cast<uint32_t>(k));
      target.AddElement(element);
    }
  }

  T ElementAt(uint32_t index) const {
    if (index >= count_) dynamic_array_detail::ThrowIndex();
    return data_[index];
  }

  T LastElement() const {
    if (count_ == 0) dynamic_array_detail::ThrowEmpty();
    return data_[count_ - 1];
  }

  uint32_t Size() const { return count_; }
  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetCapacityIncrement() const { return capacityIncrement_; }

  // Read-only walk over the elements: for (T e : array).
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

 protected:
  // A new zeroed buffer of capacity cells; an earlier buffer is not freed
  // (only the constructors call it).
  virtual void AllocateData() { data_ = new T[capacity_](); }

  uint32_t capacity_;
  uint32_t capacityIncrement_;
  uint32_t count_ = 0;
  T* data_ = nullptr;
};

// Elements are RefCounted objects (null cells allowed); the array holds one
// reference on every element. A removal releases the element and returns it
// while references remain, or null when the release deleted it.
template <class T>
class CountedDynamicArray : public DynamicArray<T> {
  static_assert(std::is_pointer<T>::value, "a counted array holds pointers");
  using Base = DynamicArray<T>;

 public:
  explicit CountedDynamicArray(uint32_t capacity = 10, uint32_t capacityIncrement = 0)
      : Base(capacity, capacityIncrement) {}
  CountedDynamicArray(const CountedDynamicArray& other) : Base(other) {
    for (uint32_t i = 0; i < this->count_; ++i) Take(this->data_[i]);
  }
  ~CountedDynamicArray() override { CountedDynamicArray::RemoveRange(0, this->count_); }

  void InsertElementAt(uint32_t index, T value) override {
    Base::InsertElementAt(index, value);
    Take(value);
  }

  void AddElement(T value) override {
    Base::AddElement(value);
    Take(value);
  }

  T RemoveElementAt(uint32_t index) override { return Give(Base::RemoveElementAt(index)); }

  void RemoveRange(uint32_t from, uint32_t to) override {
    if (from >= to) return;
    if (from >= this->count_) dynamic_array_detail::ThrowIndex();
    if (to > this->count_) dynamic_array_detail::ThrowIndex();
    for (uint32_t i = from; i < to; ++i) {
      T element = this->data_[i];
      this->data_[i] = nullptr;
      Give(element);
    }
    Base::RemoveRange(from, to);
  }

  // Takes a reference on value before releasing the previous element, so
  // storing the element already in the cell keeps it alive.
  T SetElementAt(uint32_t index, T value) override {
    T previous = Base::SetElementAt(index, value);
    Take(value);
    return Give(previous);
  }

 private:
  static void Take(T element) {
    if (element != nullptr) element->AddRef();
  }
  static T Give(T element) {
    if (element == nullptr) return nullptr;
    return element->Release() == 0 ? nullptr : element;
  }
};

// How an owning array deletes one element: plain delete by default, which
// runs the element's (virtual or own) destructor.
template <class T>
struct DefaultElementDeleter {
  void operator()(T element) const { delete element; }
};

template <class T, class Deleter = DefaultElementDeleter<T>>
class OwningDynamicArray : public DynamicArray<T> {
  static_assert(std::is_pointer<T>::value, "an owning array holds pointers");
  using Base = DynamicArray<T>;

 public:
  explicit OwningDynamicArray(uint32_t capacity = 10, uint32_t capacityIncrement = 0)
      : Base(capacity, capacityIncrement) {}
  // A copy never owns the elements it shares with its source.
  OwningDynamicArray(const OwningDynamicArray& other) : Base(other), ownsElements_(0) {}
  ~OwningDynamicArray() override {
    if (ownsElements_ != 0) OwningDynamicArray::DeleteAllElements();
  }

  // Removes and deletes every element, last to first, whatever the flag says.
  virtual void DeleteAllElements() {
    while (this->count_ != 0) {
      T element = this->RemoveLast();
      if (element != nullptr) Deleter()(element);
    }
  }
  virtual void SetOwnsElements(int32_t owns) { ownsElements_ = owns; }
  virtual int32_t GetOwnsElements() const { return ownsElements_; }

 private:
  int32_t ownsElements_ = 0;
};

// A forward walk by index; a step past the end throws like ElementAt.
template <class T>
class DynamicArrayIterator {
 public:
  explicit DynamicArrayIterator(const DynamicArray<T>* array) : array_(array) {}
  explicit DynamicArrayIterator(const DynamicArray<T>& array) : array_(&array) {}
  virtual ~DynamicArrayIterator() = default;

  bool HasNext() const { return array_ != nullptr && index_ != array_->Size(); }
  T Next() {
    if (array_ == nullptr) dynamic_array_detail::ThrowIndex();
    T element = array_->ElementAt(index_);
    ++index_;
    return element;
  }

 private:
  const DynamicArray<T>* array_;
  uint32_t index_ = 0;
};

// A list of heap-allocated strings; DeleteAllElements deletes them.
class ArrayString : public OwningDynamicArray<std::string*> {
 public:
  explicit ArrayString(uint32_t capacity = 10, uint32_t capacityIncrement = 0)
      : OwningDynamicArray<std::string*>(capacity, capacityIncrement) {}
  ArrayString(const ArrayString& other) = default;
  ~ArrayString() override;
};

inline ArrayString::~ArrayString() = default;

// A plain list of signed 32-bit integers.
class ArrayInteger : public DynamicArray<int32_t> {
 public:
  explicit ArrayInteger(uint32_t capacity = 10, uint32_t capacityIncrement = 0)
      : DynamicArray<int32_t>(capacity, capacityIncrement) {}
  ArrayInteger(const ArrayInteger& other) = default;
  ~ArrayInteger() override;
};

inline ArrayInteger::~ArrayInteger() = default;
