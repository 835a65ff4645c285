/*
 * Exercises the counted handles: when an object is destroyed, how often, and whether its block
 * returns to the arena. Tracked objects append their id to a list owned by the fixture, so a test
 * can compare both the number and the order of destructions. Further tests cover handles to a base
 * class, untyped handles, and the counting functions underneath, which work together with the
 * kernel lock.
 */
#include "kernel/Ref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/CriticalSection.h"
#include "kernel/StartupFlags.h"

namespace {

// Points at the running test's list between SetUp and TearDown and is null otherwise. The null
// matters for the static object in one test, whose destructor runs at program exit when the
// fixture is long gone.
std::vector<int>* DestroyedIds = nullptr;

struct tTracked {
  int id = 0;
  tTracked() = default;
  explicit tTracked(int i) : id(i) {}
  ~tTracked() {
    if (DestroyedIds) DestroyedIds->push_back(id);
  }
};

struct tBase {
  virtual ~tBase() = default;
  int baseValue = 1;
};
// Listed first among the bases of tDerived, so its virtual table pointer and value push the tBase
// part away from the start of the object.
struct tOther {
  virtual ~tOther() = default;
  int64_t otherValue = 2;
};
// The tOther part does not start the block: counting must find the block.
struct tDerived : tOther, tBase {
  explicit tDerived(bool* destroyed) : destroyed_(destroyed) {}
  ~tDerived() override { *destroyed_ = true; }
  // Borrowed from the test; the flag must outlive the object, as the destructor writes through it.
  bool* destroyed_;
};

class RefTest : public ::testing::Test {
protected:
  void SetUp() override { DestroyedIds = &destroyed_; }
  void TearDown() override { DestroyedIds = nullptr; }
  std::vector<int> destroyed_;
};

}  // namespace

TEST_F(RefTest, LastHandleDestroysAndFrees) {
  const size_t before = GetArenaUsage();
  tRef<tTracked> a = tRef<tTracked>::New(7);
  ASSERT_TRUE(a);
  EXPECT_EQ(HandleCountOf(a.Get()), 1);
  {
    tRef<tTracked> b = a;
    tRef<tTracked> c;
    c = b;
    // a, b and c each count once.
    EXPECT_EQ(HandleCountOf(a.Get()), 3);
    c = c;  // onto itself: no change
    EXPECT_EQ(HandleCountOf(a.Get()), 3);
  }
  EXPECT_EQ(HandleCountOf(a.Get()), 1);
  EXPECT_TRUE(destroyed_.empty());
  // Moving hands the reference over: the source becomes empty and the count stays 1.
  tRef<tTracked> moved = std::move(a);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(HandleCountOf(moved.Get()), 1);
  moved.Clear();
  EXPECT_EQ(destroyed_, std::vector<int>{7});
  // Equal usage shows that the block was freed as well as the object destroyed.
  EXPECT_EQ(GetArenaUsage(), before);
}

TEST_F(RefTest, StaticAndStackObjectsAreNeverCountedOrDestroyed) {
  static tTracked fixed(1);
  tTracked local(2);
  for (int i = 0; i < 5; ++i) {
    // Were these objects counted, the last handle of each round would destroy them. A count of 0
    // marks an object that is not managed by handles.
    tRef<tTracked> a(&fixed);
    tRef<tTracked> b(&local);
    tRef<tTracked> c = a;
    c = b;
  }
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_EQ(HandleCountOf(&fixed), 0);
}

TEST_F(RefTest, ArrayOfObjectsIsDestroyedElementByElementOnce) {
  tRef<tTracked> array;
  ASSERT_TRUE(array.Create(3));
  for (int i = 0; i < 3; ++i) array[i].id = 10 + i;
  // The block stores its element count, which tells the release how many destructors to run.
  EXPECT_EQ(BlockHeaderOf(array.Get())->elementCount, 3);
  tRef<tTracked> copy = array;
  array.Clear();
  EXPECT_TRUE(destroyed_.empty());
  copy.Clear();
  // Elements go in reverse order of their index, as in a C++ array, and only once the second
  // handle is cleared.
  EXPECT_EQ(destroyed_, (std::vector<int>{12, 11, 10}));
}

TEST_F(RefTest, AllocateGivesAtLeastOneElementAndPlainValuesStartAtZero) {
  // A request for 0 elements must still leave element 0 readable.
  for (int n : {0, 1}) {
    tRef<int32_t> values;
    ASSERT_TRUE(values.Allocate(n));
    EXPECT_EQ(*values.At(0), 0);
    EXPECT_EQ(BlockHeaderOf(values.Get())->elementCount, -1);  // only freed
  }
  tRef<uint8_t> bytes;
  ASSERT_TRUE(bytes.Allocate(1000));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], 0);
  // Keeps the first array alive past the next Allocate, so the two addresses must differ and its
  // count falls from 2 to 1.
  tRef<uint8_t> previous = bytes;
  ASSERT_TRUE(bytes.Allocate(10));  // replaces, releasing the old array
  EXPECT_NE(previous.Get(), bytes.Get());
  EXPECT_EQ(HandleCountOf(previous.Get()), 1);

  tRef<tRef<tTracked>> handles;
  ASSERT_TRUE(handles.Allocate(4));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(handles[i].IsEmpty());
  handles[2] = tRef<tTracked>::New(5);
  // Handles are not plain values: freeing the array runs their destructors, and the one in element
  // 2 releases object 5.
  handles.Clear();
  EXPECT_EQ(destroyed_, std::vector<int>{5});
}

TEST_F(RefTest, FailedCreateLeavesHandleEmpty) {
  tRef<tTracked> held = tRef<tTracked>::New(3);
  // The old object is given up even though the new array cannot be had, so a caller must not
  // expect to keep it after a failure.
  EXPECT_FALSE(held.Create(0x7fffffff));
  EXPECT_TRUE(held.IsEmpty());
  EXPECT_EQ(destroyed_, std::vector<int>{3});
}

TEST_F(RefTest, BaseHandleCountsTheWholeBlockAndDestroysVirtually) {
  bool gone = false;
  tRef<tDerived> derived = tRef<tDerived>::New(&gone);
  tRef<tBase> base = derived;
  // The two pointers differ, yet both handles must count in the same block, or clearing derived
  // would destroy the object while base still refers to it.
  ASSERT_NE(static_cast<void*>(base.Get()), static_cast<void*>(derived.Get()));
  EXPECT_EQ(HandleCountOf(derived.Get()), 2);
  derived.Clear();
  EXPECT_FALSE(gone);
  base.Clear();
  EXPECT_TRUE(gone);
}

TEST_F(RefTest, AnyRefKeepsTheClassDeleter) {
  tAnyRef any;
  {
    tRef<tTracked> typed = tRef<tTracked>::New(9);
    any = tAnyRef(typed);
  }
  EXPECT_TRUE(destroyed_.empty());
  tAnyRef copy = any;
  any.Clear();
  EXPECT_EQ(copy.As<tTracked>()->id, 9);
  // The last release comes from an untyped copy, yet the tTracked destructor runs, so the deleter
  // was carried along from the typed handle through each copy.
  copy.Clear();
  EXPECT_EQ(destroyed_, std::vector<int>{9});
}

TEST_F(RefTest, ReleaseLeavesTheKernelLockAndExtraReleasesOnlyChangeTheWord) {
  ThreadsStarted = 1;
  void* block = AllocateBlock(16);
  // AddReference leaves the lock held for the caller to leave. ReleaseReference is also called
  // with the lock held but leaves it itself, so no LeaveKernelLock follows it below.
  EnterKernelLock();
  AddReference(block);
  AddReference(block);
  LeaveKernelLock();
  int deleted = 0;
  // A lambda without captures cannot see the local counter, but it can use a static pointer to it.
  static int* deletedCount;
  deletedCount = &deleted;
  auto deleter = [](void* p) {
    ++*deletedCount;
    FreeBlock(p);
  };
  EnterKernelLock();
  // Takes the count from 2 to 1; only the second release reaches 0 and calls the deleter, which
  // has to free the block itself.
  ReleaseReference(block, deleter);
  EXPECT_EQ(KernelLock.Depth(), 0);
  EXPECT_EQ(deleted, 0);
  EnterKernelLock();
  ReleaseReference(block, deleter);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(KernelLock.Depth(), 0);
}

TEST_F(RefTest, CriticalSectionArraysAreDestroyedThroughHandles) {
  tRef<tCriticalSection> locks;
  ASSERT_TRUE(locks.Create(4));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(locks[i].Owner(), 0);
  locks.Clear();
}

TEST(RefSupport, IndexIsOkayAndLockedCounters) {
  // The answer is true even for a negative index and a null pointer, so it says nothing about the
  // range.
  EXPECT_TRUE(IndexIsOkay(-5, nullptr, 0));
  int32_t counter = 5;
  // Both counters return the new value, 6 and then 5, not the one before the change.
  EXPECT_EQ(LockedIncrement(&counter), 6);
  EXPECT_EQ(LockedDecrement(&counter), 5);
}
