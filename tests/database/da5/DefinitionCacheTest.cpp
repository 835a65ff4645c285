// The process-wide definition cache: eight definitions in practice (every
// arena address lands in the first bucket), hits move to the end, and the
// arena empties it when an allocation fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"
#include "database/da5/DA5Library.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/FeatureDefinitionCache.h"
#include "kernel/Arena.h"

namespace {

class DefinitionCacheTest : public tChartFilesTest {
protected:
  void SetUp() override {
    tChartFilesTest::SetUp();
    ResetFeatureDefinitionCache();
    std::vector<tDA5Definition> definitions;
    for (int i = 0; i < 10; ++i) {
      // Appended, not "P" + ...: GCC 12 sees a false overlap in that at -O3.
      std::string name(1, 'P');
      name += std::to_string(i);
      definitions.push_back(MakePointDefinition(name, 1));
    }
    Write("ten.da5", WriteDA5File(MakeSmallLibrary(12, definitions)));
    Load(library_, "ten.da5");
    ASSERT_TRUE(library_.IsUsable());
    ResetFeatureDefinitionCache();  // the load's "Search All" look-ups aside
  }
  tDA5Library library_;
};

TEST_F(DefinitionCacheTest, AHitSwapsWithTheLastEntryAndAFullBucketDropsTheFirst) {
  std::vector<tFeatureDefinition*> first;
  for (int16_t i = 0; i < 8; ++i) first.push_back(library_.GetFeatureDefinition(i).Get());
  EXPECT_EQ(GetFeatureDefCacheStats().Entries, 8);
  // The hit on 0 swaps it with the last entry (7), which so becomes first.
  EXPECT_EQ(library_.GetFeatureDefinition(0).Get(), first[0]) << "a hit hands out the cached parse";
  library_.GetFeatureDefinition(8);
  tFeatureDefCacheStats stats = GetFeatureDefCacheStats();
  EXPECT_EQ(stats.Hits, 1);
  EXPECT_EQ(stats.Misses, 9);
  EXPECT_EQ(stats.Entries, 8);
  EXPECT_EQ(library_.GetFeatureDefinition(1).Get(), first[1]) << "still cached";
  EXPECT_EQ(library_.GetFeatureDefinition(0).Get(), first[0]) << "still cached";
  library_.GetFeatureDefinition(7);
  stats = GetFeatureDefCacheStats();
  EXPECT_EQ(stats.Hits, 3);
  EXPECT_EQ(stats.Misses, 10) << "7 was dropped and parsed again";
  EXPECT_TRUE(library_.GetFeatureDefinition(9)->Name.Equals(tString("P9")));
}

TEST_F(DefinitionCacheTest, AFailedAllocationEmptiesTheCache) {
  const tRef<tFeatureDefinition> held = library_.GetFeatureDefinition(3);
  library_.GetFeatureDefinition(4);
  ASSERT_EQ(GetFeatureDefCacheStats().Entries, 2);
  EXPECT_EQ(AllocateBlock(kArenaRegionSize), nullptr);
  EXPECT_EQ(GetFeatureDefCacheStats().Entries, 0);
  EXPECT_TRUE(held->Name.Equals(tString("P3"))) << "a definition in use stays valid";
  EXPECT_FALSE(ReleaseFeatureDefinitionCache(nullptr)) << "nothing left to give";
}

}  // namespace
