// CountedRef: holds one reference to a counted object for its own lifetime,
// so a tile or a layout stays alive while a function works on it.
#pragma once

template <class T>
class CountedRef {
 public:
  explicit CountedRef(T* object = nullptr) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  CountedRef(const CountedRef&) = delete;
  CountedRef& operator=(const CountedRef&) = delete;
  ~CountedRef() {
    if (object_ != nullptr) object_->Release();
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

 private:
  T* object_;
};
