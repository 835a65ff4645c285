// One entry of a search table read three ways: its name, its feature's
// position and the map feature built from it, over libraries written by
// the chart writer.

#include <gtest/gtest.h>

#include <string>

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "plotter/da5/ChartRig.h"
#include "search/FeatureNames.h"
#include "search/SearchEntries.h"
#include "search/SearchTableFixture.h"
#include "storage/flash/FileRead.h"

namespace search_entries_test {

using namespace search_fixture;

std::string Utf8(const tString& text) { return text.ToUtf8().Get(); }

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
    const tDA5Library* library = SearchLibraryAt(tLibraryReadView(), 0);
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

// Points whose records carry a place card: an address entry, the five
// values of the long name, address line and phone, and further names.
class PlaceCardTest : public chart_rig::tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    ResetFeatureNameCache();
    tDA5SearchNames names;
    names.Places = {{{"Tulsa", "", "Tulsa County", "OK"}}};
    names.Addresses = {{"74101", 0}};
    // Name numbers: 0 the postal text, then 1 onwards.
    names.Texts = {"Harbour Fuel", "Main Street", "East", "Open late", "24 hours", "555-0199"};
    tFeature full{"Harbour Fuel", "Harbour Fuel", kDA5SearchAddressPoint, 100, 200};
    full.Address = {0, 1, 9185551234.0, 2, 12, 3, {4, 5}};
    tFeature bare{"Quay", "Quay", kDA5SearchAddressPoint, 300, 400};
    bare.Address = {9, 1, 0, -1, -3, -1, {}};
    tFeature textPhone{"Store", "Store", kDA5SearchAddressPoint, 500, 600};
    textPhone.Address = {-1, 1, 6, -1, -2, -1, {}};
    tTable table;
    table.Category = "Services";
    table.Entries = {full, bare, textPhone};
    Install({WriteSearchLibrary({table}, 12, &names)});
  }
  void TearDown() override {
    ResetFeatureNameCache();
    tChartTest::TearDown();
  }
  static tMapFeatureInfo Info(int32_t index) {
    const tDA5Library* library = SearchLibraryAt(tLibraryReadView(), 0);
    const tSearchTableEntry& table = library->SearchTables.Elements[0];
    tMapFeatureInfo info;
    const tSearchEntryRef entry{0, table.NameIndex.RecordKind, SearchTableWalkOffset(*library, table), index};
    EXPECT_EQ(GetDatabase().GetFeatureInfo(MakeSearchEntryFeatureID(entry), info), 0);
    return info;
  }
};

TEST_F(PlaceCardTest, TheRecordsPlaceCardFillsTheFeaturesTexts) {
  const struct {
    int32_t Index;
    const char* Place[5];
    const char* LongName;
    const char* Phone;
    const char* AddressLine;
  } rows[] = {
      {0,
       {"74101", "Tulsa", "", "Tulsa County", "OK"},
       "Harbour Fuel Open late 24 hours",
       "918-555-1234",
       "Main Street 12 East"},
      // An address entry outside the table leaves the place empty; no
      // address line below house number -2.
      {1, {"", "", "", "", ""}, "Harbour Fuel", "", ""},
      // House number -2: the phone is a name text.
      {2, {"", "", "", "", ""}, "Harbour Fuel", "555-0199", ""},
  };
  for (const auto& row : rows) {
    const tMapFeatureInfo info = Info(row.Index);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Utf8(info.Texts[i]), row.Place[i]) << row.Index << " text " << i;
    EXPECT_EQ(Utf8(info.MoreTexts[0]), row.LongName) << row.Index;
    EXPECT_EQ(Utf8(info.MoreTexts[1]), row.Phone) << row.Index;
    EXPECT_EQ(Utf8(info.MoreTexts[2]), row.AddressLine) << row.Index;
    // Further names mark the feature even when there are none to append.
    EXPECT_EQ(info.Flags, 1) << row.Index;
  }
}

}  // namespace search_entries_test
