// corelib::Vector and corelib::Hashtable: capacities, growth, rebuilds,
// the probe bound and the reference each container holds.
#include "services/corelib/Hashtable.h"
#include "services/corelib/Vector.h"

#include <gtest/gtest.h>

#include <set>

using namespace corelib;

namespace {

// An element that counts its deletions.
struct Probe : Object {
  explicit Probe(int* deleted) : deleted_(deleted) {}
  ~Probe() override { ++*deleted_; }
  int* deleted_;
};

TEST(VectorTest, GrowsInStepsOfTenAndHoldsOneReference) {
  int deleted = 0;
  auto* v = new Vector();
  EXPECT_EQ(v->Capacity(), 10);
  auto* p = new Probe(&deleted);
  for (int i = 0; i < 10; ++i) v->AddElement(p);
  EXPECT_EQ(v->Capacity(), 10);
  v->AddElement(p);
  EXPECT_EQ(v->Capacity(), 20);
  EXPECT_EQ(p->RefCount(), 12);
  v->AddElement(nullptr);
  EXPECT_EQ(v->Size(), 11);
  v->EnsureCapacity(15);
  EXPECT_EQ(v->Capacity(), 20);
  ReleaseObject(v);  // releases the eleven references
  EXPECT_EQ(p->RefCount(), 1);
  EXPECT_EQ(deleted, 0);
  ReleaseObject(p);
  EXPECT_EQ(deleted, 1);
}

TEST(VectorTest, IndexesOutsideTheRangeDoNothing) {
  int deleted = 0;
  Vector v;
  auto* a = new Probe(&deleted);
  auto* b = new Probe(&deleted);
  EXPECT_EQ(v.ElementAt(0), nullptr);
  v.InsertElementAt(0, a);
  v.InsertElementAt(1, b);  // at count: appends
  v.InsertElementAt(3, b);  // count + 1: nothing
  v.InsertElementAt(-1, b);
  EXPECT_EQ(v.Size(), 2);
  EXPECT_EQ(v.ElementAt(-1), nullptr);
  EXPECT_EQ(v.ElementAt(2), nullptr);
  Object* got = v.ElementAt(1);
  EXPECT_EQ(got, b);
  EXPECT_EQ(b->RefCount(), 3);  // creator, vector, caller
  ReleaseObject(got);
  v.InsertElementAt(0, b);
  EXPECT_EQ(v.ElementAt(0), b);
  ReleaseObject(b);
  v.RemoveElementAt(5);
  v.RemoveElementAt(-1);
  EXPECT_EQ(v.Size(), 3);
  EXPECT_TRUE(v.Contains(a));
  EXPECT_FALSE(v.Contains(nullptr));
  ReleaseObject(a);
  ReleaseObject(b);
  EXPECT_EQ(deleted, 0);  // the vector still holds both
  v.RemoveAllElements();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(v.Capacity(), 10);
}

TEST(VectorTest, RemoveElementRemovesEveryCopyInARow) {
  int deleted = 0;
  Vector v;
  auto* a = new Probe(&deleted);
  auto* b = new Probe(&deleted);
  v.AddElement(a);
  v.AddElement(b);
  v.AddElement(b);
  v.AddElement(a);
  v.AddElement(b);
  v.RemoveElement(b);
  EXPECT_EQ(v.Size(), 2);
  EXPECT_EQ(b->RefCount(), 1);
  Object* first = v.ElementAt(0);
  Object* second = v.ElementAt(1);
  EXPECT_EQ(first, a);
  EXPECT_EQ(second, a);
  ReleaseObject(first);
  ReleaseObject(second);
  ReleaseObject(a);
  ReleaseObject(b);
  EXPECT_EQ(deleted, 1);
}

TEST(HashTest, MixAndStringHash) {
  EXPECT_EQ(MixHash(0), 0);
  EXPECT_EQ(HashString().Hash(String("")), 0u);
  for (int32_t h : {1, -1, 12345, INT32_MAX, INT32_MIN, -987654}) {
    const int32_t m = MixHash(h);
    EXPECT_GT(m, -1234567);
    EXPECT_LT(m, 1234567);
    if (h < 0) {
      EXPECT_LE(m, 0) << h;
    }
  }
  // h = 'a' = 97: 97 x 0.6180339887 = 59.9492969..., fraction x 1234567.
  EXPECT_EQ(MixHash(97), static_cast<int32_t>((97 * 0.6180339887 - 59) * 1234567.0));
  EXPECT_EQ(HashString().Hash(String("a")), static_cast<uint32_t>(MixHash(97)));
  EXPECT_EQ(HashString().Hash(String("ab")), static_cast<uint32_t>(MixHash(97 * 5 + 98)));
  // Bytes above 0x7F count as negative.
  EXPECT_EQ(HashString().Hash(String("\xff")), static_cast<uint32_t>(MixHash(-1)));
}

TEST(HashtableTest, GrowsAtTheNinthInsertion) {
  Hashtable t;
  my_hash_map& map = t.Map();
  EXPECT_EQ(map.capacity(), 16u);
  EXPECT_EQ(map.threshold(), 8);
  for (int i = 0; i < 8; ++i) {
    String key("k");
    key.Append(static_cast<int32_t>(i));
    t.Put(key, nullptr);
  }
  EXPECT_EQ(map.capacity(), 16u);
  t.Put(String("k8"), nullptr);
  EXPECT_EQ(map.capacity(), 32u);
  EXPECT_EQ(t.Size(), 9);
}

TEST(HashtableTest, GrowthCheckComesBeforeTheSearch) {
  Hashtable t;
  for (int i = 0; i < 8; ++i) {
    String key("k");
    key.Append(static_cast<int32_t>(i));
    t.Put(key, nullptr);
  }
  t.Put(String("k3"), nullptr);  // an existing key
  EXPECT_EQ(t.Map().capacity(), 32u);
  EXPECT_EQ(t.Size(), 8);
}

TEST(HashtableTest, NineDeletionsRebuildAtTheSameSize) {
  Hashtable t;
  for (int round = 0; round < 9; ++round) {
    String key("r");
    key.Append(static_cast<int32_t>(round));
    t.Put(key, nullptr);
    t.Remove(key);
    if (round < 8) {
      EXPECT_EQ(t.Map().deleted_count(), round + 1);
    }
  }
  EXPECT_EQ(t.Map().deleted_count(), 0);
  EXPECT_EQ(t.Map().capacity(), 16u);
  EXPECT_EQ(t.Size(), 0);
}

TEST(HashtableTest, ProbingIsBoundedWhenNoSlotIsEmpty) {
  // Build a 16-slot map with 8 used and 8 deleted slots and no empty one:
  // 8 keys in and out (8 deletions do not yet rebuild), then 8 keys chosen
  // so that each lands in an empty slot.
  my_hash_map map(16, 0.5f);
  for (int i = 0; i < 8; ++i) {
    String key("d");
    key.Append(static_cast<int32_t>(i));
    map.insert(key, nullptr);
  }
  for (int i = 0; i < 8; ++i) {
    String key("d");
    key.Append(static_cast<int32_t>(i));
    ASSERT_TRUE(map.Delete(key));
  }
  ASSERT_EQ(map.deleted_count(), 8);
  // The deleted slots are where those keys went: replay their insertion.
  std::vector<bool> deleted(16, false);
  {
    my_hash_map shadow(16, 0.5f);
    for (int i = 0; i < 8; ++i) {
      String key("d");
      key.Append(static_cast<int32_t>(i));
      deleted[shadow.insert(key, nullptr).first.index] = true;
    }
  }
  int filled = 0;
  for (int n = 0; filled < 8 && n < 100000; ++n) {
    String key("y");
    key.Append(static_cast<int32_t>(n));
    const uint32_t h = HashString().Hash(key);
    uint32_t slot = h & 15u;
    bool ok = false;
    for (int p = 0; p < 16; ++p) {
      if (map.entry_at(slot)) {
        if (map.entry_at(slot)->Key().Equals(key)) break;
      } else if (deleted[slot]) {
        break;  // would reuse a deleted slot
      } else {
        ok = true;
        break;
      }
      slot = (slot + 2u * h + 1u) & 15u;
    }
    if (!ok) continue;
    const auto placed = map.insert(key, nullptr);
    ASSERT_TRUE(placed.second);
    ASSERT_EQ(placed.first.index, slot);
    ++filled;
  }
  ASSERT_EQ(filled, 8);
  ASSERT_EQ(map.capacity(), 16u);
  ASSERT_EQ(map.count(), 8);
  ASSERT_EQ(map.deleted_count(), 8);
  for (uint32_t i = 0; i < 16; ++i) ASSERT_TRUE(map.entry_at(i) || deleted[i]) << i;
  // Find and Delete of an absent key must end.
  EXPECT_EQ(map.find(String("absent")), map.end());
  EXPECT_FALSE(map.Delete(String("absent")));
  // An insertion now grows the table first (count is at the threshold).
  map.insert(String("more"), nullptr);
  EXPECT_EQ(map.capacity(), 32u);
}

TEST(HashtableTest, PutReplacesAndInsertKeeps) {
  int deleted = 0;
  Hashtable t;
  auto* first = new Probe(&deleted);
  auto* second = new Probe(&deleted);
  t.Put(String("ad"), first);
  EXPECT_EQ(first->RefCount(), 2);
  t.Put(String("ad"), second);
  EXPECT_EQ(first->RefCount(), 1);  // released once
  EXPECT_EQ(t.Size(), 1);
  Object* got = t.Get(String("ad"));
  EXPECT_EQ(got, second);
  EXPECT_EQ(second->RefCount(), 3);
  ReleaseObject(got);
  auto kept = t.Map().insert(String("ad"), first);
  EXPECT_FALSE(kept.second);
  EXPECT_EQ(t.Map().entry_at(kept.first.index)->Value(), second);
  EXPECT_EQ(t.Get(String("none")), nullptr);
  EXPECT_EQ(t.Size(), 1);  // Get adds no entry
  // operator[] does add one, with a null value.
  EXPECT_EQ(t.Map()[String("fresh")], nullptr);
  EXPECT_EQ(t.Size(), 2);
  ReleaseObject(first);
  ReleaseObject(second);
  EXPECT_EQ(deleted, 1);
  t.Clear();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(t.Size(), 0);
}

TEST(HashtableTest, EnumerationsWalkSlotOrder) {
  int deleted = 0;
  Hashtable t;
  for (const char* k : {"a", "b", "c"}) {
    auto* p = new Probe(&deleted);
    t.Put(String(k), p);
    ReleaseObject(p);
  }
  Enumeration* keys = t.Keys();
  std::vector<std::string> seen;
  while (keys->HasMoreElements()) {
    Object* key = keys->NextElement();
    ASSERT_NE(key, nullptr);
    seen.push_back(key->ToString());
    delete key;  // a new string owned by the caller
  }
  EXPECT_EQ(keys->NextElement(), nullptr);
  EXPECT_FALSE(keys->HasMoreElements());
  delete keys;
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()),
            (std::set<std::string>{"a", "b", "c"}));
  // Slot order: ascending slot index.
  std::vector<std::string> bySlot;
  for (uint32_t i = 0; i < t.Map().capacity(); ++i) {
    if (auto* e = t.Map().entry_at(i)) bySlot.push_back(e->Key().ToString());
  }
  EXPECT_EQ(seen, bySlot);

  Enumeration* values = t.Elements();
  int count = 0;
  while (Object* v = values->NextElement()) {
    EXPECT_EQ(v->RefCount(), 1);  // no reference taken
    ++count;
  }
  delete values;
  EXPECT_EQ(count, 3);

  Hashtable copy;
  copy.PutAll(t);
  EXPECT_EQ(copy.Size(), 3);
  Hashtable empty;
  Enumeration* none = empty.Keys();
  EXPECT_FALSE(none->HasMoreElements());
  delete none;
}

TEST(HashtableTest, EmptyKeyLivesInSlotZero) {
  Hashtable t;
  t.Put(String(""), nullptr);
  EXPECT_NE(t.Map().entry_at(0), nullptr);
  EXPECT_NE(t.Map().find(String("")), t.Map().end());
}

}  // namespace
