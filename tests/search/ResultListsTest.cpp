// The linked lists, holders, growable lists and attribute copies the
// searches keep their results in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/da5/PointAttributes.h"
#include "kernel/Arena.h"
#include "search/ResultLists.h"

namespace {

using tCursorList = tRefList<tCursorNode>;

// Checks the containers that hold search results: order and links after insertion and removal, who
// owns a shared array, and whether memory comes back when a container goes. Small helpers build
// lists and read them back as plain values, so a test can compare whole sequences. Ownership is
// checked through handle counts read from raw pointers, which add no count themselves. Leaks are
// checked by comparing arena usage before and after a scope that destroys the containers.
tRef<tCursorNode> Node(int32_t position) {
  tRef<tCursorNode> node = tRef<tCursorNode>::New();
  node->Position = position;
  return node;
}

// The positions from the head on, and from the tail back.
std::vector<int32_t> Forward(const tCursorList& list) {
  std::vector<int32_t> seen;
  // A null position means "before the first", so Next(nullptr) yields the head, and a null result
  // ends the walk. An empty list therefore gives an empty vector.
  for (tRef<tCursorNode> at = list.Next(nullptr); at; at = list.Next(at)) seen.push_back(at->Position);
  return seen;
}
std::vector<int32_t> Backward(const tCursorList& list) {
  std::vector<int32_t> seen;
  for (tRef<tCursorNode> at = list.Previous(nullptr); at; at = list.Previous(at))
    seen.push_back(at->Position);
  return seen;
}

TEST(RefListTest, RemovingKeepsBothDirectionsLinked) {
  tCursorList list;
  EXPECT_EQ(list.Next(nullptr), nullptr);
  EXPECT_EQ(list.Previous(nullptr), nullptr);
  // These references keep removed nodes alive, so their links can still be inspected after the
  // list has dropped them.
  std::vector<tRef<tCursorNode>> nodes;
  for (int32_t i = 1; i <= 4; ++i) {
    nodes.push_back(Node(i));
    list.PushBack(nodes.back());
  }
  // The removals cover each position: 1 is the head, then 3 lies between 2 and 4, then 4 is the
  // tail, leaving 2 as both head and tail.
  list.Remove(nodes[0]);
  EXPECT_EQ(list.Head, nodes[1]);
  EXPECT_EQ(nodes[1]->Previous, nullptr);
  list.Remove(nodes[2]);
  list.Remove(nodes[3]);
  EXPECT_EQ(list.Tail, nodes[1]);
  EXPECT_EQ(Forward(list), std::vector<int32_t>{2});
  EXPECT_EQ(Backward(list), std::vector<int32_t>{2});
  list.Remove(nodes[1]);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Head, nullptr);
  EXPECT_EQ(list.Tail, nullptr);
  EXPECT_EQ(nodes[2]->Next, nullptr) << "a removed node lets go of its neighbours";
}

TEST(RefListTest, StepBackBeforeRemovingToWalkOn) {
  tCursorList list;
  for (int32_t i = 1; i <= 6; ++i) list.PushBack(Node(i));
  for (tRef<tCursorNode> at = list.Next(nullptr); at; at = list.Next(at)) {
    if (at->Position % 2 != 0) continue;
    const tRef<tCursorNode> removed = at;
    // Removal clears the node's links, so the walk must step back first. Removing 2 moves back to
    // 1, whose next is then 3. Stepping back from the head would give null, from which Next
    // restarts at the new head.
    at = list.Previous(at);
    list.Remove(removed);
  }
  EXPECT_EQ(Forward(list), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(Backward(list), (std::vector<int32_t>{5, 3, 1}));
  EXPECT_EQ(list.Count, 3);
}

TEST(RefListTest, ClearingBreaksTheCyclesSoEveryNodeIsFreed) {
  // Flushing before both readings keeps blocks held in this thread's cache from distorting the
  // comparison. The inner scope destroys both lists before the second reading.
  FlushArenaThreadCache();
  const size_t baseline = GetArenaUsage();
  {
    tRefList<tNameNode> names;
    for (int i = 0; i < 50; ++i) {
      tRef<tNameNode> node = tRef<tNameNode>::New();
      node->Name = tString(("Harbour " + std::to_string(i)).c_str());
      names.PushBack(node);
    }
    tRefList<tSteppingCursorNode> steps;
    for (int i = 0; i < 3; ++i) steps.PushBack(tRef<tSteppingCursorNode>::New());
  }
  FlushArenaThreadCache();
  EXPECT_EQ(GetArenaUsage(), baseline);
}

TEST(HolderTest, AssigningTakesTheNewArrayFirstAndItselfChangesNothing) {
  tNearestList first;
  ASSERT_TRUE(AllocateNearestListItems(first.Items, 3));
  first.Count = 3;
  first.Value = 1;
  tNearestListItem* array = first.Items.Get();
  // The array has a single handle here, so letting go of the old one before taking the new would
  // free the array being assigned.
  first = first;
  EXPECT_EQ(first.Items.Get(), array);
  EXPECT_EQ(HandleCountOf(array), 1);

  tNearestList second;
  second = first;
  EXPECT_EQ(HandleCountOf(array), 2);
  EXPECT_EQ(second.Count, 3);
  first = tNearestList();
  EXPECT_EQ(HandleCountOf(array), 1) << "the list lives on in the holder that took it";

  tAddressList addresses;
  ASSERT_TRUE(AllocateResults(addresses.Items, 2));
  addresses.Count = 2;
  addresses = addresses;
  EXPECT_EQ(HandleCountOf(addresses.Items.Get()), 1);
}

int32_t ByName(const tNameListItem& element, const tString& key) { return CompareNameItem(element, key); }

// Appends in the order given, so callers must pass names already sorted the way ByName compares
// them; Find depends on that order.
tNameItemList NameList(const std::vector<const char*>& names) {
  tNameItemList list;
  for (const char* name : names) {
    tNameListItem item;
    item.Names.Text1 = tString(name);
    list.Insert(item, list.Count);
  }
  return list;
}

TEST(GrowableListTest, FindGivesTheFirstOfEqualsOrTheInsertionPoint) {
  const tNameItemList list = NameList({"Akron", "Boston", "Salem", "Salem", "salem", "Tulsa", "Utica"});
  EXPECT_EQ(list.Find(tString("Salem"), &ByName), 2);
  EXPECT_EQ(list.Find(tString("salem"), &ByName), 2) << "case does not order";
  EXPECT_EQ(list.Find(tString("Aaron"), &ByName), 0);
  // With no match, the result is where the name would go: Reno belongs before the first Salem at
  // 2, and Zion after all seven, at Count.
  EXPECT_EQ(list.Find(tString("Reno"), &ByName), 2);
  EXPECT_EQ(list.Find(tString("Zion"), &ByName), 7);
  const tNameItemList five = NameList({"A", "B", "C", "D", "D", "D", "E"});
  EXPECT_EQ(five.Find(tString("D"), &ByName), 3);
}

TEST(GrowableListTest, GrowsByHalfPlusOneAndInsertsInPlace) {
  tTextPairList list;
  list.Insert(tTextRecord{tString("b"), tString(), 2}, 0);
  EXPECT_EQ(list.Capacity, 1);
  ASSERT_TRUE(list.Grow(4));
  for (int32_t i = 0; i < 3; ++i) list.Insert(tTextRecord{tString("c"), tString(), 3 + i}, list.Count);
  // The fifth element finds a capacity of 4 full, and 4 + 4 / 2 + 1 gives 7. Inserting at 0 shifts
  // the others up, so the values read 1 to 5.
  list.Insert(tTextRecord{tString("a"), tString(), 1}, 0);
  EXPECT_EQ(list.Capacity, 7);
  ASSERT_EQ(list.Count, 5);
  EXPECT_EQ(list.Elements[0].Value, 1);
  EXPECT_EQ(list.Elements[1].Value, 2);
  EXPECT_EQ(list.Elements[4].Value, 5);
  list.Insert(list.Elements[0], 5);
  EXPECT_EQ(list.Elements[5].Value, 1) << "an element of the list itself can be added";
}

TEST(AttributeCopyTest, ACopySharesArraysOwnsTextsAndOutlivesItsPrototype) {
  tRef<tPointAttributes> prototype = tRef<tPointAttributes>::New();
  prototype->DetailText1 = tString("Exit 12");
  ASSERT_TRUE(prototype->Styles.Allocate(2));
  ASSERT_TRUE(prototype->Details.Allocate(3));
  const tPointStyleHeader* styles = prototype->Styles.Elements.Get();
  tPointAttributes copy(*prototype);
  copy.DetailText1.AppendChar('B');
  EXPECT_EQ(std::string(prototype->DetailText1.ToUtf8().Get()), "Exit 12");
  EXPECT_EQ(copy.Styles.Elements.Get(), styles);
  // Drops the prototype's only reference, and with it one of the two handles on the style array.
  prototype.Clear();
  EXPECT_EQ(HandleCountOf(styles), 1) << "the copy keeps the shared arrays alive";
  EXPECT_EQ(copy.Details.Count, 3);
}

TEST(WorkRecordTest, AnArrayOfWorkRecordsReleasesEverything) {
  FlushArenaThreadCache();
  const size_t baseline = GetArenaUsage();
  {
    tRef<tSearchWorkRecord> records;
    ASSERT_TRUE(AllocateResults(records, 4));
    // Texts and a nested array are set at different depths and in different records, so releasing
    // the outer array must destroy every element, not just free its block.
    records[2].AddressA = tString("1200 Harbour Road");
    ASSERT_TRUE(AllocateResults(records[2].Results.Items, 20));
    records[2].Results.Items[5].RoadName = tString("Harbour Road");
    records[3].Road.Name = tString("Quay");
  }
  FlushArenaThreadCache();
  EXPECT_EQ(GetArenaUsage(), baseline);
}

TEST(TrailStyleTest, TheWordIs65535NotMinusOne) {
  // Widening to 32 bits exposes the sign: the same 16 bits read as a signed word would give -1.
  EXPECT_EQ(int32_t{DefaultTrailStyleWord()}, 65535);
  EXPECT_EQ(DefaultTrailStyleByte(), 13);
}

}  // namespace
