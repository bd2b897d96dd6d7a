// corelib::Vector.
#include "services/corelib/Vector.h"

namespace corelib {

Vector::Vector() : elements_(new Object*[10]()) {}

Vector::~Vector() {
  RemoveAllElements();
  delete[] elements_;
}

void Vector::EnsureCapacity(int32_t n) {
  if (n <= capacity_) return;
  Object** grown = new Object*[static_cast<size_t>(n)]();
  for (int32_t i = 0; i < count_; ++i) grown[i] = elements_[i];
  delete[] elements_;
  elements_ = grown;
  capacity_ = n;
}

void Vector::InsertElementAt(int32_t index, Object* object) {
  if (!object || index < 0 || index > count_) return;
  if (count_ == capacity_) EnsureCapacity(capacity_ + 10);
  for (int32_t i = count_; i > index; --i) elements_[i] = elements_[i - 1];
  elements_[index] = object;
  ++count_;
  object->AddRef();
}

void Vector::AddElement(Object* object) {
  if (!object) return;
  if (count_ == capacity_) EnsureCapacity(capacity_ + 10);
  elements_[count_++] = object;
  object->AddRef();
}

void Vector::RemoveAllElements() {
  for (int32_t i = 0; i < count_; ++i) {
    ReleaseObject(elements_[i]);
    elements_[i] = nullptr;
  }
  count_ = 0;
}

int32_t Vector::Size() const { return count_; }

Object* Vector::ElementAt(int32_t index) {
  if (index < 0 || index >= count_) return nullptr;
  Object* element = elements_[index];
  if (element) element->AddRef();
  return element;
}

void Vector::RemoveElement(Object* object) {
  int32_t i = 0;
  while (i < count_) {
    if (elements_[i] == object) {
      RemoveElementAt(i);  // the next element moves into slot i
    } else {
      ++i;
    }
  }
}

void Vector::RemoveElementAt(int32_t index) {
  if (index < 0 || index >= count_) return;
  ReleaseObject(elements_[index]);
  for (int32_t i = index; i + 1 < count_; ++i) elements_[i] = elements_[i + 1];
  --count_;
  elements_[count_] = nullptr;
}

bool Vector::Contains(Object* object) const {
  if (!object) return false;
  for (int32_t i = 0; i < count_; ++i) {
    if (elements_[i] == object) return true;
  }
  return false;
}

}  // namespace corelib
