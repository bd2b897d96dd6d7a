// The array template's contracts: growth, bounds errors, the counted and
// owning variants, shuffling and the iterator.
#include "engine/base/DynamicArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const char kIndex[] = "ArrayIndexOutOfBoundsException\n";
const char kEmpty[] = "NoSuchElementException\n";

// Runs f and returns the message of the DynamicArrayException it throws.
std::string ThrownText(const std::function<void()>& f) {
  try {
    f();
  } catch (const DynamicArrayException& e) {
    return e.GetMessage();
  }
  return "<nothing thrown>";
}

DynamicArray<int32_t> Make(std::initializer_list<int32_t> values) {
  DynamicArray<int32_t> a;
  for (int32_t v : values) a.AddElement(v);
  return a;
}

std::vector<int32_t> Cells(const DynamicArray<int32_t>& a) {
  return std::vector<int32_t>(a.begin(), a.end());
}

}  // namespace

TEST(DynamicArray, GrowthDoublesOrAddsTheIncrement) {
  DynamicArray<int32_t> a;
  EXPECT_EQ(a.GetCapacity(), 10u);
  for (int i = 0; i < 10; ++i) a.AddElement(i);
  EXPECT_EQ(a.GetCapacity(), 10u);
  a.AddElement(10);
  EXPECT_EQ(a.GetCapacity(), 20u);
  for (int i = 11; i < 21; ++i) a.AddElement(i);
  EXPECT_EQ(a.GetCapacity(), 40u);
  EXPECT_EQ(a.Size(), 21u);
  for (uint32_t i = 0; i < 21; ++i) EXPECT_EQ(a.ElementAt(i), static_cast<int32_t>(i));

  DynamicArray<int32_t> b(10, 5);
  for (int i = 0; i < 11; ++i) b.AddElement(i);
  EXPECT_EQ(b.GetCapacity(), 15u);

  DynamicArray<int32_t> c(0, 0);
  c.AddElement(1);
  EXPECT_EQ(c.GetCapacity(), 1u);
  c.AddElement(2);
  EXPECT_EQ(c.GetCapacity(), 2u);
  c.AddElement(3);
  EXPECT_EQ(c.GetCapacity(), 4u);
  c.EnsureCapacity(100);
  EXPECT_EQ(c.GetCapacity(), 100u);
  EXPECT_EQ(Cells(c), (std::vector<int32_t>{1, 2, 3}));
}

TEST(DynamicArray, BoundsErrorsHaveExactTextsAndChangeNothing) {
  DynamicArray<int32_t> a = Make({1, 2, 3});
  DynamicArray<int32_t> empty;
  const struct {
    const char* name;
    std::function<void()> op;
    const char* text;
  } cases[] = {
      {"ElementAt", [&] { a.ElementAt(3); }, kIndex},
      {"InsertElementAt count+1", [&] { a.InsertElementAt(4, 9); }, kIndex},
      {"RemoveElementAt", [&] { a.RemoveElementAt(3); }, kIndex},
      {"RemoveRange to>count", [&] { a.RemoveRange(0, 4); }, kIndex},
      {"RemoveRange from=count", [&] { a.RemoveRange(3, 4); }, kIndex},
      {"SetElementAt", [&] { a.SetElementAt(3, 0); }, kIndex},
      {"Swap first", [&] { a.Swap(5, 0); }, kIndex},
      {"Swap second", [&] { a.Swap(0, 5); }, kIndex},
      {"negative index", [&] { a.ElementAt(static_cast<uint32_t>(-1)); }, kIndex},
      {"RemoveFirst", [&] { empty.RemoveFirst(); }, kEmpty},
      {"RemoveLast", [&] { empty.RemoveLast(); }, kEmpty},
      {"LastElement", [&] { empty.LastElement(); }, kEmpty},
      {"ElementAt empty", [&] { empty.ElementAt(0); }, kIndex},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThrownText(c.op), c.text) << c.name;
    EXPECT_EQ(Cells(a), (std::vector<int32_t>{1, 2, 3})) << c.name;
    EXPECT_EQ(empty.Size(), 0u) << c.name;
  }
  DynamicArrayIterator<int32_t> it(a);
  while (it.HasNext()) it.Next();
  EXPECT_EQ(ThrownText([&] { it.Next(); }), kIndex);
}

TEST(DynamicArray, EmptyRangesDoNothingEvenOutOfRange) {
  DynamicArray<int32_t> empty;
  empty.RemoveRange(5, 5);
  empty.RemoveRange(7, 3);
  EXPECT_EQ(empty.Size(), 0u);
  DynamicArray<int32_t> a = Make({0, 1, 2, 3, 4, 5});
  a.RemoveRange(1, 3);
  EXPECT_EQ(Cells(a), (std::vector<int32_t>{0, 3, 4, 5}));
  a.SetSize(6);
  EXPECT_EQ(Cells(a), (std::vector<int32_t>{0, 3, 4, 5, 0, 0}));  // freed cells were cleared
}

TEST(DynamicArray, InsertRemoveAndTheClearedCell) {
  DynamicArray<int32_t> a = Make({1, 2, 3});
  a.InsertElementAt(3, 4);  // count appends
  a.InsertElementAt(0, 0);
  a.InsertElementAt(2, 9);
  EXPECT_EQ(Cells(a), (std::vector<int32_t>{0, 1, 9, 2, 3, 4}));
  EXPECT_EQ(a.RemoveElementAt(2), 9);
  EXPECT_EQ(a.RemoveFirst(), 0);
  EXPECT_EQ(a.RemoveLast(), 4);
  EXPECT_EQ(a.LastElement(), 3);
  a.SetSize(a.Size() + 1);
  EXPECT_EQ(a.ElementAt(3), 0);
  a.SetSize(2);
  EXPECT_EQ(Cells(a), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(a.SetElementAt(1, 7), 2);
  a.Swap(0, 1);
  EXPECT_EQ(Cells(a), (std::vector<int32_t>{7, 1}));
  a.RemoveAllElements();
  EXPECT_EQ(a.Size(), 0u);
}

TEST(DynamicArray, SearchFindsTheFirstOccurrence) {
  DynamicArray<int32_t> a = Make({5, 6, 5, 7});
  EXPECT_EQ(a.IndexOf(5), 0);
  EXPECT_EQ(a.IndexOfFrom(5, 1), 2);
  EXPECT_EQ(a.IndexOfFrom(5, 4), -1);
  EXPECT_EQ(a.IndexOfFrom(5, 100), -1);
  EXPECT_EQ(a.IndexOf(8), -1);
  EXPECT_TRUE(a.RemoveElement(5));
  EXPECT_EQ(Cells(a), (std::vector<int32_t>{6, 5, 7}));
  EXPECT_FALSE(a.RemoveElement(8));
  EXPECT_TRUE(a.Contains(7));
  EXPECT_TRUE(a.ContainsAll(DynamicArray<int32_t>()));
  EXPECT_TRUE(a.ContainsAll(Make({7, 6})));
  EXPECT_FALSE(a.ContainsAll(Make({7, 8})));
  EXPECT_TRUE(a.Equals(Make({6, 5, 7})));
  EXPECT_FALSE(a.Equals(Make({6, 5})));
  EXPECT_FALSE(a.Equals(Make({6, 5, 8})));
}

TEST(DynamicArray, RemoveAllAndRetainAll) {
  DynamicArray<int32_t> a = Make({1, 2, 3, 2});
  a.RemoveAll(Make({2, 4}));
  EXPECT_EQ(Cells(a), (std::vector<int32_t>{1, 3, 2}));  // first occurrence only

  const struct {
    std::vector<int32_t> other;
    std::vector<int32_t> left;
  } cases[] = {{{}, {}}, {{1, 2, 3}, {1, 2, 3}}, {{2}, {2}}, {{3, 1}, {1, 3}}};
  for (const auto& c : cases) {
    DynamicArray<int32_t> b = Make({1, 2, 3});
    DynamicArray<int32_t> other;
    for (int32_t v : c.other) other.AddElement(v);
    b.RetainAll(other);
    EXPECT_EQ(Cells(b), c.left);
  }
}

TEST(DynamicArray, CopyHasItsOwnBufferAndNoHolders) {
  auto* a = new DynamicArray<int32_t>(4, 3);
  a->AddRef();
  a->AddElement(1);
  a->AddElement(2);
  DynamicArray<int32_t> b(*a);
  EXPECT_EQ(b.GetRefCount(), 0);
  EXPECT_EQ(b.GetCapacity(), 4u);
  EXPECT_EQ(b.GetCapacityIncrement(), 3u);
  b.SetElementAt(0, 9);
  EXPECT_EQ(a->ElementAt(0), 1);
  EXPECT_EQ(a->Release(), 0);  // the last holder deletes the array
}

namespace {

// Counts live instances so tests can see deletions.
class Item : public RefCounted {
 public:
  explicit Item(int* live) : live_(live) { ++*live_; }
  ~Item() override { --*live_; }

 private:
  int* live_;
};

// A record with a destructor of its own, as the game's profiles have.
struct Record {
  Record(std::vector<int>* log, int id) : log_(log), id_(id) {}
  ~Record() { log_->push_back(id_); }
  std::string name, layout, tiles, arcadeLayout, arcadeTiles;
  std::vector<int>* log_;
  int id_;
};

}  // namespace

TEST(CountedDynamicArray, HoldsOneReferencePerCell) {
  int live = 0;
  auto* only = new Item(&live);
  auto* shared = new Item(&live);
  shared->AddRef();  // held elsewhere too
  {
    CountedDynamicArray<Item*> a;
    a.AddElement(only);
    a.AddElement(shared);
    a.InsertElementAt(0, nullptr);
    EXPECT_EQ(only->GetRefCount(), 1);
    EXPECT_EQ(shared->GetRefCount(), 2);

    EXPECT_EQ(a.RemoveElementAt(2), shared);  // references remain: returned
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(a.RemoveElementAt(1), nullptr);  // the only reference: deleted
    EXPECT_EQ(live, 1);
    EXPECT_EQ(a.RemoveFirst(), nullptr);  // a null cell

    a.AddElement(shared);
    EXPECT_EQ(a.SetElementAt(0, shared), shared);  // same element stays alive
    EXPECT_EQ(shared->GetRefCount(), 2);
    {
      CountedDynamicArray<Item*> copy(a);
      EXPECT_EQ(shared->GetRefCount(), 3);
    }
    EXPECT_EQ(shared->GetRefCount(), 2);
    auto* other = new Item(&live);
    a.AddElement(other);
    a.AddElement(new Item(&live));
    EXPECT_EQ(live, 3);
    EXPECT_EQ(a.SetElementAt(1, shared), nullptr);  // `other` lost its last holder
    EXPECT_EQ(live, 2);
    EXPECT_TRUE(a.RemoveElement(shared));  // through the counted removal
    EXPECT_EQ(shared->GetRefCount(), 2);
    a.SetSize(1);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(shared->GetRefCount(), 2);
  }  // the destructor releases what is left
  EXPECT_EQ(shared->GetRefCount(), 1);
  EXPECT_EQ(live, 1);
  EXPECT_EQ(shared->Release(), 0);
  EXPECT_EQ(live, 0);
}

TEST(CountedDynamicArray, RangeErrorsReleaseNothing) {
  int live = 0;
  CountedDynamicArray<Item*> a;
  a.AddElement(new Item(&live));
  a.AddElement(new Item(&live));
  EXPECT_EQ(ThrownText([&] { a.RemoveRange(0, 3); }), kIndex);
  EXPECT_EQ(live, 2);
  a.RemoveAllElements();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(a.Size(), 0u);
}

TEST(OwningDynamicArray, FlagDecidesDestructionAndCopiesNeverOwn) {
  std::vector<int> deleted;
  std::vector<Record*> records;
  {
    OwningDynamicArray<Record*> a;
    EXPECT_EQ(a.GetOwnsElements(), 0);
    for (int i = 0; i < 3; ++i) {
      records.push_back(new Record(&deleted, i));
      a.AddElement(records.back());
    }
  }
  EXPECT_TRUE(deleted.empty());  // flag 0: the elements live on
  {
    OwningDynamicArray<Record*> a;
    for (Record* r : records) a.AddElement(r);
    a.AddElement(nullptr);
    a.SetOwnsElements(1);
    OwningDynamicArray<Record*> copy(a);
    EXPECT_EQ(copy.GetOwnsElements(), 0);
    EXPECT_EQ(copy.Size(), 4u);
  }
  EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));  // last to first, null skipped
}

TEST(OwningDynamicArray, DeleteAllElementsIgnoresTheFlagAndRemovalsHandBack) {
  std::vector<int> deleted;
  OwningDynamicArray<Record*> a;
  Record kept(&deleted, 99);
  a.AddElement(&kept);
  EXPECT_EQ(a.RemoveLast(), &kept);
  a.AddElement(new Record(&deleted, 1));
  a.AddElement(new Record(&deleted, 2));
  a.DeleteAllElements();
  EXPECT_EQ(deleted, (std::vector<int>{2, 1}));
  EXPECT_EQ(a.Size(), 0u);

  ArrayString strings;
  strings.SetOwnsElements(1);
  strings.AddElement(new std::string("a"));
  strings.AddElement(new std::string("b"));
  EXPECT_EQ(*strings.LastElement(), "b");
}

TEST(DynamicArray, ShuffleIntoIsReproducibleAndLeavesTheSource) {
  DynamicArray<int32_t> source = Make({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  DynamicArray<int32_t> first;
  first.AddElement(-1);
  Random random(0);
  source.ShuffleInto(random, first);
  // Draws NextInt(10), NextInt(9), ... from seed 0.
  Random replay(0);
  std::vector<int32_t> pool = Cells(source);
  std::vector<int32_t> expected{-1};
  for (int n = 10; n > 0; --n) {
    int k = replay.NextInt(n);
    expected.push_back(pool[k]);
    pool.erase(pool.begin() + k);
  }
  EXPECT_EQ(Cells(first), expected);
  EXPECT_EQ(random.GetState(), replay.GetState());
  EXPECT_EQ(Cells(source), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Golden permutation, checked against an independent model of the generator.
  EXPECT_EQ(Cells(first), (std::vector<int32_t>{-1, 0, 8, 2, 4, 9, 6, 5, 1, 7, 3}));

  DynamicArray<int32_t> second;
  random.SetSeed(0);
  source.ShuffleInto(random, second);
  second.InsertElementAt(0, -1);
  EXPECT_TRUE(second.Equals(first));
}

TEST(DynamicArray, ShuffleOfAFullTileSetIsGolden) {
  DynamicArray<int32_t> tiles;
  for (int32_t i = 0; i < 144; ++i) tiles.AddElement(i);
  DynamicArray<int32_t> dealt;
  Random random(12345);
  tiles.ShuffleInto(random, dealt);
  ASSERT_EQ(dealt.Size(), 144u);
  EXPECT_EQ(std::vector<int32_t>(dealt.begin(), dealt.begin() + 8),
            (std::vector<int32_t>{139, 72, 49, 125, 138, 54, 106, 5}));
  EXPECT_TRUE(dealt.ContainsAll(tiles));
}

TEST(CountedDynamicArray, ShuffleIntoACountedTargetTakesItsOwnReferences) {
  int live = 0;
  CountedDynamicArray<Item*> source;
  for (int i = 0; i < 4; ++i) source.AddElement(new Item(&live));
  {
    CountedDynamicArray<Item*> target;
    Random random(5);
    source.ShuffleInto(random, target);
    EXPECT_EQ(target.Size(), 4u);
    for (Item* item : source) EXPECT_EQ(item->GetRefCount(), 2);
  }
  for (Item* item : source) EXPECT_EQ(item->GetRefCount(), 1);
  source.RemoveAllElements();
  EXPECT_EQ(live, 0);
}

TEST(DynamicArrayIterator, WalksInOrder) {
  DynamicArray<int32_t> a = Make({3, 1, 2});
  std::vector<int32_t> seen;
  DynamicArrayIterator<int32_t> it(&a);
  while (it.HasNext()) seen.push_back(it.Next());
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 1, 2}));
  DynamicArrayIterator<int32_t> none(nullptr);
  EXPECT_FALSE(none.HasNext());
}
