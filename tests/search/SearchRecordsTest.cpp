// The key records, their order and the neighbour search over a list read
// one entry at a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/SearchRecords.h"

namespace {

// Checks how name keys compare, how the search for a key's two neighbours works on a sorted list,
// and how result arrays are allocated and shared. The search gets a count, a fetch function and a
// context pointer instead of the list, so it has to ask for entries by index and the test can
// count the requests. Keys take up to four texts and leave the others empty, which matters because
// one comparison counts an empty text and another skips it.
std::string KeyText(const tString& text) { return text.ToUtf8().Get(); }

tNameKey Key(const char* one, const char* two = "", const char* three = "", const char* four = "") {
  return tNameKey{tString(one), tString(two), tString(three), tString(four)};
}

// A sorted list of first texts; counts its fetches.
struct tSortedNames {
  std::vector<std::string> Names;
  int Fetches = 0;
  static void Fetch(void* context, int32_t index, tNameKey& record) {
    auto* list = static_cast<tSortedNames*>(context);
    ++list->Fetches;
    record = Key(list->Names[size_t(index)].c_str());
  }
};

// The starting -9 is neither an index nor a mark for a missing neighbour. Without wrapping those
// marks are -1 before the first entry and the list's length after the last, so "Zulu" among five
// names gives 4 and 5.
struct tNeighbours {
  int32_t BeforeIndex = -9;
  std::string Before;
  int32_t AfterIndex = -9;
  std::string After;
};

tNeighbours Find(tSortedNames& list, const char* key, bool wrap) {
  tNeighbours found;
  // Both records start filled, so a missing neighbour passes only if the search empties its
  // record; one left alone would still read "stale".
  tNameKey before = Key("stale"), after = Key("stale");
  FindNeighboursByNameKey(Key(key), int32_t(list.Names.size()), wrap, &list, &tSortedNames::Fetch, false,
                          found.BeforeIndex, before, found.AfterIndex, after);
  found.Before = KeyText(before.Text1);
  found.After = KeyText(after.Text1);
  return found;
}

TEST(NeighbourSearchTest, FindsTheEntriesAroundAKeyOrTheEqualOne) {
  const std::vector<std::string> harbours = {"Anchor Bay", "Cove", "Marina", "North Pier", "Yacht Club"};
  const struct {
    const char* What;
    std::vector<std::string> List;
    const char* Key;
    // Wrapping replaces a missing neighbour with the entry at the other end, so "Aaron" gets 4
    // before it. An empty list keeps -1 and 0 either way.
    bool Wrap;
    tNeighbours Expected;
  } cases[] = {
      {"empty", {}, "Cove", false, {-1, "", 0, ""}},
      {"empty, wrapped", {}, "Cove", true, {-1, "", 0, ""}},
      {"before all", harbours, "Aaron", false, {-1, "", 0, "Anchor Bay"}},
      {"before all, wrapped", harbours, "Aaron", true, {4, "Yacht Club", 0, "Anchor Bay"}},
      {"after all", harbours, "Zulu", false, {4, "Yacht Club", 5, ""}},
      {"after all, wrapped", harbours, "Zulu", true, {4, "Yacht Club", 0, "Anchor Bay"}},
      {"between", harbours, "Lake", false, {1, "Cove", 2, "Marina"}},
      {"equal", harbours, "Marina", false, {2, "Marina", 2, "Marina"}},
      {"equal but for case", harbours, "NORTH PIER", false, {3, "North Pier", 3, "North Pier"}},
      {"equal but for accents", harbours, "Cov\xC3\xA9", false, {1, "Cove", 1, "Cove"}},
      {"a prefix sorts first", harbours, "Marin", false, {1, "Cove", 2, "Marina"}},
      {"one entry, equal", {"Cove"}, "Cove", true, {0, "Cove", 0, "Cove"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    tSortedNames list{c.List};
    const tNeighbours found = Find(list, c.Key, c.Wrap);
    EXPECT_EQ(found.BeforeIndex, c.Expected.BeforeIndex);
    EXPECT_EQ(found.Before, c.Expected.Before);
    EXPECT_EQ(found.AfterIndex, c.Expected.AfterIndex);
    EXPECT_EQ(found.After, c.Expected.After);
  }
}

TEST(NeighbourSearchTest, ReadsALogarithmicNumberOfEntries) {
  tSortedNames list;
  // Counting from 1000 keeps four digits in each name, so text order is also number order and
  // "Name 1500" lies at index 500. Plain 0 to 999 would put "Name 10" before "Name 2".
  for (int i = 0; i < 1000; ++i) list.Names.push_back("Name " + std::to_string(1000 + i));
  const tNeighbours found = Find(list, "Name 1500", false);
  EXPECT_EQ(found.BeforeIndex, 500);
  // Halving 1000 entries takes about ten reads, as 2 to the 10th is 1024; the bound leaves two to
  // spare.
  EXPECT_LE(list.Fetches, 12);
}

TEST(NeighbourSearchTest, TextPairsOrderByTheirNumbersAfterTheTexts) {
  const std::vector<tTextPairKey> roads = {{tString("I-95"), tString("North"), 1, 7},
                                           {tString("I-95"), tString("North"), 2, -5},
                                           {tString("I-95"), tString("South"), 0, 0}};
  auto fetch = [](void* context, int32_t index, tTextPairKey& record) {
    record = (*static_cast<const std::vector<tTextPairKey>*>(context))[size_t(index)];
  };
  int32_t beforeIndex = 0, afterIndex = 0;
  tTextPairKey before, after;
  // Case aside, the texts equal those of entries 0 and 1, so the numbers decide: 2 is past entry
  // 0's 1, whatever the last numbers are, and then -6 falls short of entry 1's -5.
  const tTextPairKey key{tString("i-95"), tString("north"), 2, -6};
  FindNeighboursByTextPair(key, 3, false, const_cast<std::vector<tTextPairKey>*>(&roads), fetch, false,
                           beforeIndex, before, afterIndex, after);
  EXPECT_EQ(beforeIndex, 0);
  EXPECT_EQ(afterIndex, 1) << "-6 before -5 as signed numbers";
}

TEST(NameKeyTest, OrderUsesTextsOneFourThreeAndEqualityAllFour) {
  const tNameKey a = Key("Springfield", "SPRINGFIELD, IL", "IL", "USA");
  const tNameKey b = Key("Springfield", "Springfield", "IL", "USA");
  EXPECT_EQ(a.Compare(b, true), 0) << "text 2 takes no part in the order";
  EXPECT_FALSE(a.Equals(b));
  EXPECT_TRUE(a.Equals(Key("Springfield", "SPRINGFIELD, IL", "IL", "USA")));
  EXPECT_EQ(Key("A", "", "Z", "B").Compare(Key("A", "", "A", "C"), false), -1) << "text 4 before text 3";
  EXPECT_EQ(Key("A", "", "B", "C").Compare(Key("A", "", "A", "C"), false), 1);
}

// A text that is empty in either key is skipped and the others still decide: in the second row
// text 4 drops out and "OR" against "MA" gives 1. Such matches do not chain, since a key without a
// state matches both Oregon and Massachusetts, so this comparison cannot define a sort order.
TEST(NameKeyTest, CompareFilledTakesAnEmptyTextOnEitherSideAsAMatch) {
  const struct {
    tNameKey A, B;
    int32_t Expected;
  } cases[] = {
      {Key("Salem", "", "", "USA"), Key("Salem", "", "OR", "USA"), 0},
      {Key("Salem", "", "OR", ""), Key("Salem", "", "MA", "USA"), 1},
      {Key("", "", "OR", ""), Key("Boston", "", "MA", ""), 1},
      {Key("Salem", "", "OR", "USA"), Key("Salem", "", "OR", "CAN"), 1},
      {Key("", "", "", ""), Key("Boston", "", "MA", "USA"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.A.CompareFilled(c.B, false), c.Expected) << KeyText(c.A.Text1);
  EXPECT_NE(Key("Salem", "", "OR", "").Compare(Key("Salem", "", "", ""), false), 0)
      << "Compare counts empties";
}

TEST(NameKeyTest, AccentsCountOnlyWithTheFlag) {
  const tString plain("Cote"), accented("C\xC3\xB4te");
  EXPECT_EQ(CompareSearchTexts(plain, accented, false), 0);
  EXPECT_NE(CompareSearchTexts(plain, accented, true), 0);
  EXPECT_EQ(CompareNameTexts(tString("Marina Bay"), tString("MARINA"), false, 6), 0);
}

TEST(ResultArrayTest, ZeroOrOneElementGiveOneConstructedElement) {
  // A request for no elements still allocates one, so reading element 0 is valid for both counts.
  for (int32_t n : {0, 1}) {
    tRef<tNearestListItem> items;
    ASSERT_TRUE(AllocateNearestListItems(items, n));
    EXPECT_EQ(HandleCountOf(items.Get()), 1);
    EXPECT_TRUE(NearestListItemAt(items, 0)->Name.IsEmpty());
    EXPECT_FALSE(NearestListItemAt(items, 0)->Feature.IsSet());
  }
  tRef<tExitListItem> exits;
  ASSERT_TRUE(AllocateResults(exits, 3));
  EXPECT_EQ(ExitListItemAt(exits, 2)->FurtherNames, nullptr);
  // With a second holder the next allocation must make a new array and only let go of the old one,
  // which brings the old count back to 1.
  tRef<tExitListItem> held = exits;
  ASSERT_TRUE(AllocateResults(exits, 2)) << "the old array stays with its other holder";
  EXPECT_EQ(HandleCountOf(held.Get()), 1);
  EXPECT_FALSE(AllocateResults(exits, 0x7fffffff)) << "a size past the arena fails";
  EXPECT_EQ(exits, nullptr);
}

}  // namespace
