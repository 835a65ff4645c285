/*
 * Checks the 32-bit key made from a layer name, and the two-level tree of layers and sublayers
 * that holds three flags per node. The tests go through the global DataStorage: setters create a
 * missing node, while flag getters return 0 on a hit, 2 for a missing layer and 3 for a missing
 * sublayer. Expected keys are worked out here by separate helpers, so a change in key making shows
 * up as a mismatch. The last test compares the store's add position before and after a save to
 * tell a real write from a skipped one.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "UserDataRestartSupport.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/LayerFlags.h"

namespace {

using LayerFlagsTest = StoreTest;

// Packs three capitals as base-32 digits, the first one highest: D, E, A are 3, 4, 0, so (3 * 32 +
// 4) * 32 + 0 = 3200. The letters must be A to Z; a small letter gives a digit of 32 or more,
// which spills into the next one.
uint32_t Initials(char a, char b, char c) {
  return ((static_cast<uint32_t>(a - 'A') * 32 + static_cast<uint32_t>(b - 'A')) * 32 +
          static_cast<uint32_t>(c - 'A'));
}

// Upper-cases first, because names that differ only in case must get the same key.
uint16_t UpperChecksum(const char* name) {
  tString upper(name);
  upper.ToUpper();
  return upper.Checksum();
}

TEST(LayerNameKeyTest, InitialsInTheHighHalfAndTheChecksumBelow) {
  struct Case {
    const char* name;
    uint32_t initials;
  };
  // A single word gives its first three letters, two words give two letters and one, and longer
  // names give the initials of their first three words.
  const Case cases[] = {
      {"Depth Areas", Initials('D', 'E', 'A')},
      {"Buoys", Initials('B', 'U', 'O')},
      {"rocks and wrecks", Initials('R', 'A', 'W')},
      {"Lights/Fog Signals", Initials('L', 'I', 'F')},  // a slash joins words
      {"Tide Streams Of the Sea", Initials('T', 'S', 'O')},
  };
  for (const Case& c : cases) {
    const uint32_t key = LayerNameKey(Text(c.name));
    EXPECT_EQ(key >> 16, c.initials) << c.name;
    EXPECT_EQ(key & 0xFFFF, UpperChecksum(c.name)) << c.name;
  }
  EXPECT_EQ(LayerNameKey(Text("Depth Areas")), LayerNameKey(Text("DEPTH AREAS")));
}

// Two names that share a key, found by search: same initials, same checksum.
std::pair<std::string, std::string> NamesWithOneKey() {
  std::map<uint32_t, std::string> seen;
  // The suffix lengthens the second word, so the initials stay D, E, A and only the checksum
  // varies: 26 * 26 * 26 = 17,576 names over at most 65,536 values.
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b)
      for (char c = 'a'; c <= 'z'; ++c) {
        const std::string name = std::string("Depth Areas") + a + b + c;
        const uint32_t key = LayerNameKey(Text(name.c_str()));
        // emplace leaves an existing entry alone and returns it, so it->second is the earlier name
        // with this key.
        auto [it, added] = seen.emplace(key, name);
        if (!added) return {it->second, name};
      }
  // An empty pair means the search found no match; the caller asserts on that.
  return {};
}

TEST_F(LayerFlagsTest, NamesWithOneKeyAreOneLayerThatKeepsItsFirstName) {
  const auto [first, second] = NamesWithOneKey();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(DataStorage.SetLayerFlag1(Text(first.c_str()), 0), 0);
  uint8_t f1 = 9, f2 = 9, f3 = 9;
  bool notFound = true;
  EXPECT_EQ(DataStorage.GetLayerFlags(Text(second.c_str()), f1, f2, f3, notFound), 0);
  EXPECT_FALSE(notFound);
  EXPECT_EQ(f1, 0);
  int16_t count = 0;
  DataStorage.GetLayerCount(count);
  EXPECT_EQ(count, 1);
  tString name;
  DataStorage.GetLayerAt(0, name, f1, f2, f3);
  EXPECT_EQ(Utf8(name), first);
}

TEST_F(LayerFlagsTest, NewLayersStartShownAndMarksOnlySet) {
  // Marking with two false values still creates the layer, whose flags start at 1, 1, 0.
  EXPECT_EQ(DataStorage.SetLayerMarks(Text("Buoys"), false, false), 0);
  uint8_t f1 = 0, f2 = 0, f3 = 9;
  bool notFound = true;
  EXPECT_EQ(DataStorage.GetLayerFlags(Text("Buoys"), f1, f2, f3, notFound), 0);
  EXPECT_EQ((std::array<int, 3>{f1, f2, f3}), (std::array<int, 3>{1, 1, 0}));
  EXPECT_FALSE(DataStorage.LayerFlagsSaved);
  EXPECT_EQ(DataStorage.MemoryUsed, 94);
  EXPECT_EQ(DataStorage.GetLayerFlags(Text("Lights"), f1, f2, f3, notFound), 2);
  EXPECT_TRUE(notFound);
  EXPECT_EQ(f1 | f2 | f3, 0);
  tString unused;
  EXPECT_EQ(DataStorage.GetLayerAt(1, unused, f1, f2, f3), 2);

  // Clearing takes flag 2 from 1 to 0 and leaves flag 1 alone; the false passed next does not set
  // flag 2 again.
  DataStorage.ClearLayerMarks();
  DataStorage.SetLayerMarks(Text("Buoys"), false, true);
  DataStorage.GetLayerFlags(Text("Buoys"), f1, f2, f3, notFound);
  EXPECT_EQ((std::array<int, 3>{f1, f2, f3}), (std::array<int, 3>{1, 0, 1}));
}

TEST_F(LayerFlagsTest, SublayersAreFoundThroughTheirLayer) {
  uint8_t f1 = 9, f2 = 9, f3 = 9;
  bool notFound = false;
  EXPECT_EQ(DataStorage.GetSublayerFlags(Text("Buoys"), Text("Red"), f1, f2, f3, notFound), 2);
  EXPECT_TRUE(notFound);
  // One call creates both the layer (94) and the sublayer (74), so a miss below returns 3 instead
  // of 2.
  ASSERT_EQ(DataStorage.SetSublayerFlag1(Text("Buoys"), Text("Green"), 0), 0);
  EXPECT_EQ(DataStorage.MemoryUsed, 94 + 74);
  EXPECT_EQ(DataStorage.GetSublayerFlags(Text("Buoys"), Text("Red"), f1, f2, f3, notFound), 3);
  EXPECT_TRUE(notFound);
  EXPECT_EQ(DataStorage.GetSublayerFlags(Text("Buoys"), Text("Green"), f1, f2, f3, notFound), 0);
  EXPECT_EQ((std::array<int, 3>{f1, f2, f3}), (std::array<int, 3>{0, 1, 0}));

  // Marks: a sublayer marked twice keeps its third flag; the layer follows.
  DataStorage.ClearLayerMarks();
  ASSERT_EQ(DataStorage.SetSublayerMarks(Text("Buoys"), Text("Green"), true, true), 0);
  // The second call resets flag 2 of the sublayer but not its flag 3, while the layer keeps both
  // marks from the first call.
  ASSERT_EQ(DataStorage.SetSublayerMarks(Text("Buoys"), Text("Green"), false, false), 0);
  DataStorage.GetSublayerFlags(Text("Buoys"), Text("Green"), f1, f2, f3, notFound);
  EXPECT_EQ((std::array<int, 3>{f2, f3}), (std::array<int, 3>{0, 1}));
  DataStorage.GetLayerFlags(Text("Buoys"), f1, f2, f3, notFound);
  EXPECT_EQ((std::array<int, 3>{f1, f2, f3}), (std::array<int, 3>{1, 1, 1}));

  int16_t count = 0;
  DataStorage.GetSublayerCount(Text("Buoys"), count);
  EXPECT_EQ(count, 1);
  tString name;
  EXPECT_EQ(DataStorage.GetSublayerAt(Text("Buoys"), 1, name, f1, f2, f3), 3);
  EXPECT_EQ(DataStorage.GetSublayerAt(Text("Rocks"), 0, name, f1, f2, f3), 2);
  DataStorage.DeleteSublayer(Text("Buoys"), Text("Green"));
  EXPECT_EQ(DataStorage.MemoryUsed, 94);
  DataStorage.SetSublayerFlag1(Text("Buoys"), Text("Red"), 1);
  // Red goes with its layer, so the memory count returns to 0.
  DataStorage.DeleteLayer(Text("Buoys"));
  EXPECT_EQ(DataStorage.MemoryUsed, 0);
}

TEST_F(LayerFlagsTest, OnlyCreationsRemovalsAndMarksNeedASave) {
  DataStorage.Start();
  DataStorage.SetLayerFlag1(Text("Buoys"), 1);
  ASSERT_EQ(DataStorage.SaveLayerFlags(), 0);
  const int32_t written = PersistantStore.NewDataAdd;
  DataStorage.SetLayerFlag1(Text("Buoys"), 0);
  EXPECT_EQ(DataStorage.SaveLayerFlags(), 0);
  EXPECT_EQ(PersistantStore.NewDataAdd, written) << "a flag change alone writes nothing";
  // Clearing the marks makes the tree unsaved, so the saves below have something to write.
  DataStorage.ClearLayerMarks();
  {
    tStoreFull full;
    EXPECT_EQ(DataStorage.SaveLayerFlags(), 2);
    EXPECT_FALSE(DataStorage.LayerFlagsSaved) << "the tree stays unsaved for the next save";
  }
  EXPECT_EQ(DataStorage.SaveLayerFlags(), 0);
  EXPECT_NE(PersistantStore.NewDataAdd, written);
  EXPECT_TRUE(DataStorage.LayerFlagsSaved);
}

}  // namespace
