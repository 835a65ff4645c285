// The map feature classes: construction defaults, owned chart-library
// objects, the last-client release and the array factories.

#include "database/MapFeatures.h"

#include <gtest/gtest.h>

#include "chartlib/NavFeatureInfo.h"
#include "kernel/Arena.h"

namespace {

// Builds map features directly through tRef and the array factories and checks their starting
// values, what they own and when that is released. Some cases also attach a feature to a
// tResourceID, whose copies act as its clients. This counter is shared by the whole process, so a
// case that uses it sets it to zero first.
int TideInfosDeleted = 0;
// The base destructor is virtual, so deleting through a base pointer is counted too.
class tCountedTideInfo : public Orvane::NavTideInfo {
public:
  ~tCountedTideInfo() override { ++TideInfosDeleted; }
};

TEST(MapFeatures, EveryClassStartsWithItsKindAndUnsetStyles) {
  const tDBPointFeature point;
  EXPECT_EQ(point.Kind, 1);
  EXPECT_EQ(point.Style.SymbolIcon, 0xFFFF);
  EXPECT_EQ(point.Style.MoreBytes[0], 0);
  EXPECT_EQ(point.Style.MoreBytes[1], 0xFF);
  EXPECT_EQ(point.Style.MoreBytes[2], 0xFF);
  EXPECT_EQ(point.Style.Value2, 0);
  EXPECT_EQ(point.RecordValue, 0);
  const tDBLineFeature line;
  EXPECT_EQ(line.Kind, 2);
  EXPECT_EQ(line.Style.SecondColour, 0xFF);
  EXPECT_EQ(line.Style.Colour, 0);
  EXPECT_TRUE(line.StyleArrays.Arrays[4].IsEmpty());
  const tDBAreaFeature area;
  EXPECT_EQ(area.Kind, 3);
  EXPECT_EQ(area.Style.FillColour, 0xFF);
  EXPECT_EQ(area.Style.Outline.SecondColour, 0xFF);
  EXPECT_EQ(area.Style.FillPattern, -1);
  // The feature's own Outline starts with second colour 0, while the one inside Style starts at
  // 0xFF, so the two cannot share one default.
  EXPECT_EQ(area.Outline.SecondColour, 0);
  EXPECT_EQ(tDBOrvanePortFeature().Kind, 5);
  EXPECT_EQ(tDBOrvanePointFeature().Kind, 6);
  const tDBTideFeature tide;
  EXPECT_EQ(tide.Kind, 10);
  EXPECT_EQ(tide.Category, 2);
  EXPECT_EQ(tide.Symbol, 25);
  const tDBCurrentFeature current(77);
  EXPECT_EQ(current.Kind, 11);
  EXPECT_EQ(current.Symbol, 26);
  EXPECT_EQ(current.Value, 77);
}

TEST(MapFeatures, AnExitIsAPointOfKindEight) {
  tRef<tDBExitMapFeature> exit;
  ASSERT_TRUE(tDBExitMapFeatureArray::Create(exit, 1));
  exit->Texts[4] = tString("Exit 12");
  exit->Position = {100, 200};
  // Attaching returns 0 on success. From then on the id leads back to the feature as its base
  // class, so the kind and the cast tell what it really is.
  tResourceID id;
  ASSERT_EQ(AttachMapFeature(id, tRef<tDBMapFeature>(exit)), 0);
  const tRef<tDBMapFeature> feature = MapFeatureOf(id);
  ASSERT_TRUE(feature);
  EXPECT_EQ(feature->Kind, 8);
  const auto* point = dynamic_cast<tDBPointFeature*>(feature.Get());
  ASSERT_NE(point, nullptr) << "every point field is there";
  EXPECT_TRUE(point->Texts[4].Equals(tString("Exit 12")));
  EXPECT_EQ(point->Style.SymbolIcon, 0xFFFF);
}

TEST(MapFeatures, OwnedStationInformationGoesWithTheFeature) {
  TideInfosDeleted = 0;
  {
    tRef<tDBTideFeature> da5 = tRef<tDBTideFeature>::New();
    da5->Station.IsDA5Station = 1;
  }
  EXPECT_EQ(TideInfosDeleted, 0) << "a DA5 station holds nothing to delete";
  {
    tRef<tDBTideFeature> orvane = tRef<tDBTideFeature>::New();
    orvane->TideInfo = new tCountedTideInfo();
    // This second reference keeps the feature alive when the first is cleared, so the count stays
    // 0 until the block ends. The last release then goes through the base type and must still
    // delete the station information.
    tRef<tDBMapFeature> shared(orvane);
    orvane.Clear();
    EXPECT_EQ(TideInfosDeleted, 0);
  }
  EXPECT_EQ(TideInfosDeleted, 1);
}

TEST(MapFeatures, TheLastClientOfAnOrvanePointDropsItsLines) {
  tRef<tDBOrvanePointFeature> point;
  ASSERT_TRUE(tDBOrvanePointFeatureArray::Create(point, 1));
  ASSERT_TRUE(point->Lines.Create(3));
  point->LineCount = 3;
  {
    tResourceID id;
    ASSERT_EQ(AttachMapFeature(id, tRef<tDBMapFeature>(point)), 0);
    // Both ids are clients and go at the end of this block. The outer reference still holds the
    // point, so its lines are emptied by the last client leaving and not by the point's
    // destruction.
    tResourceID copy = id;
    EXPECT_FALSE(point->Lines.IsEmpty());
  }
  EXPECT_TRUE(point->Lines.IsEmpty());
}

TEST(MapFeatures, ArrayFactoriesCountOnlyRealArrays) {
  tRef<tDBPointFeature> one;
  ASSERT_TRUE(tDBPointFeatureArray::Create(one, 1));
  // A negative count marks a block holding one object, so code reading the header must not take it
  // as a length.
  EXPECT_LT(BlockHeaderOf(one.Get())->elementCount, 0) << "a single object, no count";
  tRef<tDBLineFeature> three;
  ASSERT_TRUE(tDBLineFeatureArray::Create(three, 3));
  EXPECT_EQ(BlockHeaderOf(three.Get())->elementCount, 3);
  three[2].Name = tString("last");
  // Measured while the array and the text in its last element are still held, so the drop after
  // Clear covers real contents.
  const size_t before = GetArenaUsage();
  three.Clear();
  EXPECT_LT(GetArenaUsage(), before) << "the array and its texts are freed";
  tRef<tDBAreaFeature> areas;
  ASSERT_TRUE(tDBAreaFeatureArray::Create(areas, 2));
  // Looking at the second element shows that the factory constructs more than the first.
  EXPECT_EQ(areas[1].Kind, 3);
}

}  // namespace
