// Hashing, probing, growth and rebuilding of my_hash_map, and the
// Hashtable and Enumeration on top of it.
#include "services/corelib/Hashtable.h"

#include <cstring>

namespace corelib {

int32_t MixHash(int32_t h) {
  const double v = static_cast<double>(h) * 0.6180339887;
  const double f = v - static_cast<double>(static_cast<int32_t>(v));
  return static_cast<int32_t>(f * 1234567.0);
}

uint32_t HashString::Hash(const String& key) const {
  uint32_t h = 0;
  for (uint32_t i = 0; i < key.Length(); ++i) {
    const int32_t c = static_cast<signed char>(key.CStr()[i]);
    h = h * 5u + static_cast<uint32_t>(c);
  }
  return static_cast<uint32_t>(MixHash(static_cast<int32_t>(h)));
}

namespace {

bool SameKey(const String& a, const String& b) { return std::strcmp(a.CStr(), b.CStr()) == 0; }

}  // namespace

HashEntry::HashEntry(const String& key, Object* value) : key_(key), value_(value) {
  if (value_) value_->AddRef();
}

HashEntry::~HashEntry() { ReleaseObject(value_); }

// --- my_hash_map -------------------------------------------------------------

uint32_t my_hash_map::PowerOfTwoAtLeast(uint32_t n) {
  uint32_t capacity = 1;
  while (capacity < n && capacity < (1u << 30)) capacity <<= 1;
  return capacity;
}

my_hash_map::my_hash_map(uint32_t capacityHint, float loadFactor) : loadFactor_(loadFactor) {
  capacity_ = PowerOfTwoAtLeast(capacityHint);
  threshold_ = static_cast<int32_t>(static_cast<float>(capacity_) * loadFactor_);
  entries_ = new HashEntry*[capacity_]();
  status_ = new uint8_t[capacity_]();
}

my_hash_map::~my_hash_map() {
  for (uint32_t i = 0; i < capacity_; ++i) {
    if (status_[i] == kUsed) ReleaseObject(entries_[i]);
  }
  delete[] entries_;
  delete[] status_;
}

void my_hash_map::PlaceNew(uint32_t slot, const String& key, Object* value) {
  entries_[slot] = new HashEntry(key, value);
  status_[slot] = kUsed;
  ++count_;
}

std::pair<my_hash_map::iterator, bool> my_hash_map::insert(const String& key, Object* value) {
  if (count_ >= threshold_) {
    rehash(static_cast<uint32_t>(static_cast<float>(capacity_) / loadFactor_));
  }
  const uint32_t h = hash_.Hash(key);
  const uint32_t step = Step(h);
  uint32_t slot = Home(h);
  bool haveDeleted = false;
  uint32_t firstDeleted = 0;
  // The home slot and then up to `capacity` further probes.
  for (uint32_t probes = 0; probes <= capacity_; ++probes) {
    const uint8_t status = status_[slot];
    if (status == kEmpty) {
      const uint32_t target = haveDeleted ? firstDeleted : slot;
      PlaceNew(target, key, value);
      return {iterator{this, target}, true};
    }
    if (status == kUsed && SameKey(entries_[slot]->Key(), key)) {
      return {iterator{this, slot}, false};
    }
    if (status == kDeleted && !haveDeleted) {
      haveDeleted = true;
      firstDeleted = slot;
    }
    slot = (slot + step) & (capacity_ - 1);
  }
  // Every slot was passed without an empty one: take the first deleted
  // slot; with at most half the slots used there always is one.
  if (haveDeleted) {
    PlaceNew(firstDeleted, key, value);
    --deletedCount_;
    return {iterator{this, firstDeleted}, true};
  }
  // Unreachable while the load factor keeps slots free; grow and retry
  // rather than fail.
  rehash(capacity_ * 2);
  return insert(key, value);
}

HashEntry* my_hash_map::put(const String& key, Object* value) {
  auto result = insert(key, value);
  const uint32_t slot = result.first.index;
  if (!result.second) {
    HashEntry* old = entries_[slot];
    entries_[slot] = new HashEntry(key, value);
    ReleaseObject(old);
  }
  return entries_[slot];
}

Object*& my_hash_map::operator[](const String& key) {
  auto result = insert(key, nullptr);
  return entries_[result.first.index]->Value();
}

my_hash_map::iterator my_hash_map::find(const String& key) {
  const uint32_t h = hash_.Hash(key);
  const uint32_t step = Step(h);
  uint32_t slot = Home(h);
  for (uint32_t probes = 0; probes < capacity_; ++probes) {
    const uint8_t status = status_[slot];
    if (status == kEmpty) return end();
    if (status == kUsed && SameKey(entries_[slot]->Key(), key)) return iterator{this, slot};
    slot = (slot + step) & (capacity_ - 1);
  }
  return end();
}

bool my_hash_map::Delete(const String& key) {
  const iterator it = find(key);
  if (it == end()) return false;
  status_[it.index] = kDeleted;
  HashEntry* entry = entries_[it.index];
  entries_[it.index] = nullptr;
  --count_;
  ++deletedCount_;
  ReleaseObject(entry);  // after the slot is cleared: the value may be the key's owner
  if (deletedCount_ > threshold_) rehash(capacity_);
  return true;
}

void my_hash_map::clear() {
  for (uint32_t i = 0; i < capacity_; ++i) {
    if (status_[i] == kUsed) ReleaseObject(entries_[i]);
    entries_[i] = nullptr;
    status_[i] = kEmpty;
  }
  count_ = 0;
  deletedCount_ = 0;
}

void my_hash_map::rehash(uint32_t n) {
  HashEntry** oldEntries = entries_;
  uint8_t* oldStatus = status_;
  const uint32_t oldCapacity = capacity_;
  capacity_ = PowerOfTwoAtLeast(n);
  entries_ = new HashEntry*[capacity_]();
  status_ = new uint8_t[capacity_]();
  count_ = 0;
  deletedCount_ = 0;
  threshold_ = static_cast<int32_t>(static_cast<float>(capacity_) * loadFactor_);
  for (uint32_t i = 0; i < oldCapacity; ++i) {
    if (oldStatus[i] != kUsed) continue;
    HashEntry* old = oldEntries[i];
    // Placed directly: the new table is large enough and holds no deleted
    // slots, so no growth check may run in the middle of a rebuild.
    const uint32_t h = hash_.Hash(old->Key());
    const uint32_t step = Step(h);
    uint32_t slot = Home(h);
    while (status_[slot] != kEmpty) slot = (slot + step) & (capacity_ - 1);
    PlaceNew(slot, old->Key(), old->Value());
    ReleaseObject(old);
  }
  delete[] oldEntries;
  delete[] oldStatus;
}

my_hash_map::iterator my_hash_map::begin() {
  if (count_ == 0) return end();
  return iterator{this, 0};
}

HashEntry* my_hash_map::iterator::Current() {
  while (index < map->capacity_ && map->status_[index] != kUsed) ++index;
  return index < map->capacity_ ? map->entries_[index] : nullptr;
}

HashEntry* my_hash_map::iterator::Take() {
  HashEntry* entry = Current();
  if (!entry) return nullptr;
  ++index;
  while (index < map->capacity_ && map->status_[index] != kUsed) ++index;
  return entry;
}

// --- Enumeration -------------------------------------------------------------

Enumeration::Enumeration(my_hash_map* map, bool keys)
    : keys_(keys), map_(map), it_(map ? map->begin() : my_hash_map::iterator{nullptr, 0}) {
  // Start on the first used slot, so HasMoreElements is exact.
  if (map_) it_.Current();
}

bool Enumeration::HasMoreElements() { return map_ && it_.index != map_->capacity(); }

Object* Enumeration::NextElement() {
  if (!HasMoreElements()) return nullptr;
  HashEntry* entry = it_.Take();
  if (!entry) return nullptr;
  if (keys_) return new String(entry->Key());
  return entry->Value();
}

Enumeration::~Enumeration() { map_ = nullptr; }

// --- Hashtable ---------------------------------------------------------------

Hashtable::Hashtable() : map_(new my_hash_map(10, 0.5f)) {}

Hashtable::~Hashtable() {
  map_->clear();
  delete map_;
}

void Hashtable::Put(String key, Object* value) { map_->put(key, value); }

Object* Hashtable::Get(const String& key) {
  const auto it = map_->find(key);
  if (it == map_->end()) return nullptr;
  Object* value = map_->entry_at(it.index)->Value();
  if (value) value->AddRef();
  return value;
}

int32_t Hashtable::Size() { return map_->count(); }

void Hashtable::Clear() { map_->clear(); }

void Hashtable::Remove(const String& key) {
  const auto it = map_->find(key);
  if (it == map_->end()) return;
  const String found(map_->entry_at(it.index)->Key());
  map_->Delete(found);
}

void Hashtable::PutAll(Hashtable& other) {
  if (&other == this) return;
  my_hash_map::iterator it = other.map_->begin();
  while (HashEntry* entry = it.Take()) Put(String(entry->Key()), entry->Value());
}

Enumeration* Hashtable::Keys() { return new Enumeration(map_, true); }

Enumeration* Hashtable::Elements() { return new Enumeration(map_, false); }

}  // namespace corelib
