/*
 * Exercises the intrusive queue, the keyed list and the plain entry array, looking both at order
 * and at who still holds an object. Nodes record their id on destruction while a global pointer is
 * set, which lets a case see exactly when the last handle went. Handle counts cover the opposite
 * case, where a container must let go of an object that the test still holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/KeyedList.h"
#include "kernel/RefQueue.h"

namespace {

// Points at a vector local to the running case, so it is reset before that vector goes; a later
// node destructor would otherwise write through it.
std::vector<int>* Gone = nullptr;

// The queue threads its chain through next and previous, which are counted handles, so a linked
// node is kept alive by the queue.
struct tNode {
  explicit tNode(int i) : id(i) {}
  ~tNode() {
    if (Gone) Gone->push_back(id);
  }
  int id;
  tRef<tNode> next;
  tRef<tNode> previous;
};

tRef<tNode> MakeNode(int id) { return tRef<tNode>::New(id); }

std::vector<int> ContainersDrain(tRefQueue<tNode>& queue) {
  std::vector<int> ids;
  tRef<tNode> node;
  // PopFront empties the handle when nothing is left, and that ends the loop.
  for (queue.PopFront(node); node; queue.PopFront(node)) ids.push_back(node->id);
  return ids;
}

}  // namespace

TEST(RefQueue, EmptyPopLeavesHandleEmpty) {
  tRefQueue<tNode> queue;
  // Starts filled, so that the pop has something to clear.
  tRef<tNode> out = MakeNode(1);
  queue.PopFront(out);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(queue.Count(), 0);
}

TEST(RefQueue, FifoOrderUnlinkAndCountsRestoredByClear) {
  std::vector<int> gone;
  Gone = &gone;
  tRef<tNode> a = MakeNode(1), b = MakeNode(2), c = MakeNode(3), d = MakeNode(4);
  {
    tRefQueue<tNode> queue;
    for (auto* n : {&a, &b, &c}) queue.PushBack(*n);
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(ContainersDrain(queue), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.Count(), 0);

    for (auto* n : {&a, &b, &c, &d}) queue.PushBack(*n);
    queue.Unlink(c);  // middle
    queue.Unlink(a);  // head
    queue.Unlink(d);  // tail
    EXPECT_EQ(queue.Count(), 1);
    tRef<tNode> peek;
    queue.PeekFront(peek);
    EXPECT_EQ(peek->id, 2);
    // This handle would otherwise make b's count 2 in the check below.
    peek.Clear();

    for (auto* n : {&a, &c, &d}) queue.PushBack(*n);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    for (auto* n : {&a, &b, &c, &d}) {
      // Only the test's own handle may remain after Clear.
      EXPECT_EQ(HandleCountOf(n->Get()), 1);
      EXPECT_TRUE((*n)->next.IsEmpty() && (*n)->previous.IsEmpty());
    }
    queue.PushBack(a);
    queue.PushBack(b);
  }  // the queue's destructor lets go of both
  EXPECT_EQ(HandleCountOf(a.Get()), 1);
  EXPECT_TRUE(gone.empty());
  a.Clear();
  b.Clear();
  EXPECT_EQ(gone, (std::vector<int>{1, 2}));
  Gone = nullptr;
}

TEST(RefQueue, QueueIsTheLastHolder) {
  std::vector<int> gone;
  Gone = &gone;
  {
    tRefQueue<tNode> queue;
    for (int i = 0; i < 1000; ++i) queue.PushBack(MakeNode(i));
    EXPECT_EQ(queue.Count(), 1000);
  }
  EXPECT_EQ(gone.size(), 1000u);  // long chains go without deep recursion
  Gone = nullptr;
}

TEST(KeyedList, CapacityBoundReleasesRefusedObject) {
  std::vector<int> gone;
  Gone = &gone;
  tKeyedList list(50);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(list.Add(i, tMailAddress(static_cast<int16_t>(i), 0)));
  tRef<tNode> extra = MakeNode(51);
  tRef<tNode>* pointer = &extra;
  // The refused call must drop the handle it was given, bringing the count back to 1.
  EXPECT_FALSE(list.Add(51, tMailAddress(1, 0), tAnyRef(*pointer)));
  EXPECT_EQ(HandleCountOf(extra.Get()), 1);
  EXPECT_EQ(list.Count(), 50);
  Gone = nullptr;
}

TEST(KeyedList, RemoveMovesLastIntoGapAndReleasesObject) {
  std::vector<int> gone;
  Gone = &gone;
  tKeyedList list(5);
  const tMailAddress address(3, 1);
  // The list is the only holder of this node, so removing the entry destroys it.
  list.Add(1, address, tAnyRef(MakeNode(100)));
  list.Add(2, address);
  list.Add(3, address);
  EXPECT_FALSE(list.Remove(1, tMailAddress(3, 2)));  // other generation
  EXPECT_TRUE(list.Remove(1, address));
  EXPECT_EQ(gone, std::vector<int>{100});
  ASSERT_EQ(list.Count(), 2);
  // Keys 1 2 3 become 3 2: the last entry fills the gap, so order is not kept.
  EXPECT_EQ(list.At(0)->key, 3);
  EXPECT_EQ(list.At(1)->key, 2);
  EXPECT_TRUE(list.AddAddress(address));
  EXPECT_EQ(list.At(2)->key, tKeyedList::kAddressOnlyKey);
  EXPECT_TRUE(list.RemoveAddress(address));
  EXPECT_FALSE(list.RemoveAddress(address));
  Gone = nullptr;
}

TEST(KeyedList, RemoveAtLoopVisitsEveryEntryOnce) {
  tKeyedList list(10);
  for (int key = 0; key < 8; ++key) list.Add(key, tMailAddress(0, 0));
  std::vector<int> visited;
  for (int32_t i = 0; i < list.Count(); ++i) {
    visited.push_back(list.At(i)->key);
    // RemoveAt takes the index by address to step it back. Removing at 0 leaves -1, and the loop's
    // increment returns to 0 for the entry that filled the gap.
    if (list.At(i)->key % 2 == 0) list.RemoveAt(&i);
  }
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(list.Count(), 4);
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
}

TEST(EntryArray, OrderedAndUnorderedRemoval) {
  int16_t storage[5] = {0, 1, 2, 3, 4};
  tEntryArray<int16_t> ordered{5, storage};
  ordered.RemoveEntryOrdered(1);
  EXPECT_EQ(ordered.count, 4);
  EXPECT_EQ(std::vector<int16_t>(storage, storage + 4), (std::vector<int16_t>{0, 2, 3, 4}));
  tEntryArray<int16_t> unordered{4, storage};
  // The last entry fills the gap: 0 2 3 4 becomes 4 2 3.
  unordered.RemoveEntryUnordered(0);
  EXPECT_EQ(std::vector<int16_t>(storage, storage + 3), (std::vector<int16_t>{4, 2, 3}));
  unordered.RemoveEntryUnordered(2);
  EXPECT_EQ(unordered.count, 2);
}
