// A map from String keys to reference-counted objects: corelib::Hashtable on
// my_hash_map, an open-addressing table with double hashing, power-of-two
// capacities and one status byte per slot.
//
// Invariants of my_hash_map: the capacity is a power of two; the probe step
// is odd, so a probe sequence visits every slot; at most threshold
// (capacity x load factor) slots are used before an insertion grows the
// table. Searches stop at an empty slot, and in any case after `capacity`
// probes, so a table without empty slots cannot make them loop.
#pragma once

#include <cstdint>
#include <utility>

#include "services/corelib/Object.h"
#include "services/corelib/String.h"

namespace corelib {

// Maps a 32-bit hash to (-1234567, 1234567) through the fractional part of
// h times the golden ratio.
int32_t MixHash(int32_t h);

class HashString {
 public:
  virtual ~HashString() = default;
  // h = h x 5 + c over the key's signed bytes, then MixHash.
  virtual uint32_t Hash(const String& key) const;
};

// One slot's content: a copy of the key and the value, on which the entry
// holds a reference.
class HashEntry : public Object {
 public:
  HashEntry(const String& key, Object* value);
  ~HashEntry() override;
  HashEntry(const HashEntry&) = delete;
  HashEntry& operator=(const HashEntry&) = delete;

  const String& Key() const { return key_; }
  Object*& Value() { return value_; }

 private:
  String key_;
  Object* value_;
};

class my_hash_map {
 public:
  enum : uint8_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };

  struct iterator {
    my_hash_map* map;
    uint32_t index;
    bool operator==(const iterator& o) const { return map == o.map && index == o.index; }
    bool operator!=(const iterator& o) const { return !(*this == o); }
    // The entry at or after the index (moving the index onto it), or null.
    HashEntry* Current();
    // The current entry, moving the index past it.
    HashEntry* Take();
  };

  my_hash_map(uint32_t capacityHint, float loadFactor);
  ~my_hash_map();
  my_hash_map(const my_hash_map&) = delete;
  my_hash_map& operator=(const my_hash_map&) = delete;

  // Inserts; an equal key keeps its entry and value (inserted = false).
  std::pair<iterator, bool> insert(const String& key, Object* value);
  // Inserts or replaces the entry of an equal key.
  HashEntry* put(const String& key, Object* value);
  // The value field of the key's entry; an absent key gains an entry with a
  // null value.
  Object*& operator[](const String& key);
  iterator find(const String& key);
  bool Delete(const String& key);
  void clear();
  void rehash(uint32_t n);
  iterator begin();
  iterator end() { return iterator{this, capacity_}; }

  uint32_t capacity() const { return capacity_; }
  int32_t count() const { return count_; }
  int32_t deleted_count() const { return deletedCount_; }
  int32_t threshold() const { return threshold_; }
  HashEntry* entry_at(uint32_t index) const {
    return index < capacity_ && status_[index] == kUsed ? entries_[index] : nullptr;
  }

 private:
  static uint32_t PowerOfTwoAtLeast(uint32_t n);
  // Places a new entry into a free slot of the arrays; no growth check.
  void PlaceNew(uint32_t slot, const String& key, Object* value);
  uint32_t Home(uint32_t h) const { return h & (capacity_ - 1); }
  static uint32_t Step(uint32_t h) { return 2u * h + 1u; }

  float loadFactor_;
  uint32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t deletedCount_ = 0;
  int32_t threshold_ = 0;
  HashEntry** entries_ = nullptr;
  uint8_t* status_ = nullptr;
  HashString hash_;
};

// Walks the keys or the values of a table. Valid only while the table is
// neither changed nor destroyed.
class Enumeration {
 public:
  Enumeration(my_hash_map* map, bool keys);
  virtual bool HasMoreElements();
  // Keys: a new String the caller owns. Values: the stored object itself,
  // without a reference. Null when nothing is left.
  virtual Object* NextElement();
  virtual ~Enumeration();

 private:
  bool keys_;
  my_hash_map* map_;
  my_hash_map::iterator it_;
};

class Hashtable : public Object {
 public:
  Hashtable();
  ~Hashtable() override;
  Hashtable(const Hashtable&) = delete;
  Hashtable& operator=(const Hashtable&) = delete;

  virtual void PutAll(Hashtable& other);
  virtual void Put(String key, Object* value);
  // The value with a reference added for the caller, or null (also for an
  // absent key, which gains no entry).
  virtual Object* Get(const String& key);
  virtual int32_t Size();
  virtual void Clear();
  virtual void Remove(const String& key);
  // New enumerations; the caller deletes them.
  virtual Enumeration* Keys();
  virtual Enumeration* Elements();

  my_hash_map& Map() { return *map_; }

 private:
  my_hash_map* map_;
};

}  // namespace corelib
