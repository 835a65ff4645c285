// One entry of a search table read three ways: its name, its feature's
// position and the map feature built from it, over libraries written by
// the chart writer.

#include <gtest/gtest.h>

#include <string>

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "plotter/da5/ChartRig.h"
#include "search/SearchEntries.h"
#include "search/SearchTableFixture.h"
#include "storage/flash/FileRead.h"

namespace search_entries_test {

using namespace search_fixture;

class SearchEntriesTest : public chart_rig::tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    tTable table;
    table.Entries = {
        {"", "Label of an empty entry", kPointCode, 1000, 2000},
        {std::string(31, 'A'), "Label beside 31", kPointCode, 1000, 2000},
        {std::string(32, 'B'), "Label beside 32", kPointCode, 1000, 2000},
        {"Dock\nEast", "", kPointCode, 3000, 4000},
        {"", "Lake", kAreaCode, 10000, 20000, 400},
        {"", "Road", kLineCode, 500, 500},
        {"", "Bare point", kBarePointCode},
    };
    Install({WriteSearchLibrary({table})});
  }
  static tSearchEntryRef Entry(int32_t index) {
    const tDA5Library* library = SearchLibraryAt(0);
    const tSearchTableEntry& table = library->SearchTables.Elements[0];
    return {0, table.NameIndex.RecordKind, SearchTableWalkOffset(*library, table), index};
  }
  static std::string Name(const tSearchEntryRef& entry, const char* before = "") {
    tString name(before);
    ReadFeatureNameFromLibrary(entry, name);
    return name.ToUtf8().Get();
  }
};

TEST_F(SearchEntriesTest, OwnNamesUpTo31UnitsElseTheRecordsName) {
  EXPECT_EQ(Name(Entry(0)), "Label of an empty entry");
  EXPECT_EQ(Name(Entry(1)), std::string(31, 'A'));
  EXPECT_EQ(Name(Entry(2)), "Label beside 32");
  EXPECT_EQ(Name(Entry(3)), "Dock East");
  EXPECT_EQ(Name(Entry(4)), "Lake");
  // A line has no name of its own here: the name stays as it was.
  EXPECT_EQ(Name(Entry(5), "kept"), "kept");
  // So does an entry of another library or of an unknown format.
  EXPECT_EQ(Name({3, 0, Entry(0).Offset, 0}, "kept"), "kept");
  EXPECT_EQ(Name({0, 0x1, Entry(0).Offset, 0}, "kept"), "kept");
}

TEST_F(SearchEntriesTest, PositionsOfPointsAreasAndWhatHasNone) {
  const struct {
    int32_t Index;
    bool Read, Placed;
    tMercatorPoint At;
  } rows[] = {
      {0, true, true, {2000, 1000}},
      {4, true, true, {20200, 10200}},  // the centre of the area's extent
      {5, false, false, {}},            // a line
      {6, true, false, {}},             // a point without a listed position
  };
  for (const auto& row : rows) {
    tMercatorPoint at{-1, -1};
    bool placed = true;
    EXPECT_EQ(ReadSearchEntryPosition(Entry(row.Index), false, tString(), at, &placed), row.Read)
        << row.Index;
    EXPECT_EQ(placed, row.Placed) << row.Index;
    if (row.Placed) {
      EXPECT_EQ(at, row.At) << row.Index;
    }
  }
  tMercatorPoint at;
  EXPECT_TRUE(ReadSearchEntryPosition(Entry(0), true, tString("label of an empty entry"), at));
  EXPECT_FALSE(ReadSearchEntryPosition(Entry(0), true, tString("Another label"), at));
  EXPECT_FALSE(ReadSearchEntryPosition({0, 0x20, Entry(0).Offset, 0}, false, tString(), at));
}

TEST_F(SearchEntriesTest, TheFeatureOfAnEntryCarriesItsNamesAndPlace) {
  const tResourceID id = MakeSearchEntryFeatureID(Entry(0));
  tMapFeatureInfo info;
  ASSERT_EQ(GetDatabase().GetFeatureInfo(id, info), 0);
  EXPECT_EQ(std::string(info.Name.ToUtf8().Get()), "Label of an empty entry");
  EXPECT_EQ(std::string(info.Source1.ToUtf8().Get()), "Marinas");
  EXPECT_EQ(info.Category, 7);
  EXPECT_EQ(info.Position, (tMercatorPoint{2000, 1000}));
  const tRef<tDBMapFeature> area = BuildSearchEntryFeature(Entry(4));
  ASSERT_TRUE(area);
  EXPECT_EQ(std::string(area->Name.ToUtf8().Get()), "Lake");
  EXPECT_FALSE(BuildSearchEntryFeature(Entry(5)));
  EXPECT_FALSE(MakeSearchEntryFeatureID(Entry(5)).IsSet());
  EXPECT_FALSE(BuildSearchEntryFeature({0, 0x3, Entry(0).Offset, 0}));
}

}  // namespace search_entries_test
