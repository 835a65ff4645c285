/*
 * Exercises the station context from opening a table to reading records, paging lists, walking a
 * port's services and applying settings. A context is initialised, opened on a byte buffer that it
 * goes on reading, and given a station list; list, search and record calls then work against that
 * selected list. Several tests patch bytes of a valid component to show that counts and sizes in
 * the file are checked against the section and the buffer before they are used. Station and record
 * numbers start at 1, and an unmet condition has its own result code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StationFixture.h"
#include "chartlib/core/NavStationContext.h"

namespace {

using namespace Orvane;
using namespace station_test;

constexpr uint32_t kStationResultOk = 0x80000000u;

TEST(NavStationTableTest, SectionsDecideWhetherTheTableOpens) {
  struct Case {
    const char* Name;
    std::vector<int> Omit;
    int Extra;
    uint32_t Expected;
  };
  // Both the number of sections and their types matter. Without 11, 13 and 14 the nine needed
  // ones, 2 to 10, remain. The last row has nine sections again, but with type 5 missing, and
  // fails just like the row with eight.
  const Case cases[] = {
      {"whole", {}, 0, kStationResultOk},
      {"nine sections of types 2-10", {11, 13, 14}, 0, kStationResultOk},
      {"eight sections", {11, 13, 14, 3}, 0, kNavSectionsShort},
      {"type 5 replaced by another", {11, 13, 14, 5}, 1, kNavSectionsShort},
  };
  for (const Case& c : cases) {
    orvane::tStationComponent component = SmallComponent();
    component.OmitTypes = c.Omit;
    component.ExtraSections = c.Extra;
    const std::vector<uint8_t> bytes = orvane::WriteStationComponent(component);
    NavStationContext context;
    EXPECT_EQ(OpenStations(context, bytes), c.Expected) << c.Name;
  }
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(SmallComponent());
  NavStationContext context;
  // A format-3 component whose prefix value does not match reads at B.
  EXPECT_EQ(OpenStations(context, bytes, 3), kStationResultOk);
  // Format 1 needs the 58 head; format 2 needs a first index value.
  EXPECT_EQ(OpenStations(context, bytes, 1), kNavTableHeaderBad);
  // After this reset no index format is set, so the open fails on the header although the bytes
  // are good.
  NavCoreInitStationContext(context);
  EXPECT_EQ(NavCoreOpenStationTable(context, 0, bytes.data(), uint32_t(bytes.size())), kNavTableHeaderBad);
  // A negative slot is refused before anything is read.
  NavCoreInitStationContext(context);
  // With a valid format and first index value set, the negative slot is the only thing left to
  // refuse.
  NavCoreSetIndexFormat(context, 2, orvane::kStationBase);
  EXPECT_EQ(NavCoreOpenStationTable(context, -1, bytes.data(), uint32_t(bytes.size())), kNavBadHandle);
}

TEST(NavStationTableTest, FileCountsAndSizesAreCheckedBeforeReads) {
  const std::vector<uint8_t> good = orvane::WriteStationComponent(SmallComponent());
  NavStationContext context;
  ASSERT_EQ(OpenStations(context, good), kStationResultOk);
  // Copied by value because the context is opened again below. Start is the byte offset of the
  // station records; the patches that follow hit fields of the section head: the length at 0, the
  // record size at 6 and the record count at 8.
  const NavSection records = context.Sections[10];
  // A record size of 0 is refused.
  std::vector<uint8_t> bytes = good;
  bytes[records.Start + 6] = 0, bytes[records.Start + 7] = 0;
  EXPECT_EQ(OpenStations(context, bytes), kNavSectionsShort);
  // A section end past the file.
  bytes = good;
  // Numbers are little-endian, so byte 3 is the top byte and the length grows to at least
  // 0x7F000000.
  bytes[records.Start + 3] = 0x7F;
  EXPECT_EQ(OpenStations(context, bytes), kNavSectionsShort);
  // A count far beyond the section: records past its end are not read.
  bytes = good;
  // The count becomes 65535 while the section still holds three records. Opening accepts this, so
  // each record read has to check the section's end for itself.
  bytes[records.Start + 8] = 0xFF, bytes[records.Start + 9] = 0xFF;
  ASSERT_EQ(OpenStations(context, bytes), kStationResultOk);
  NavCoreSelectStationList(context, kNavListAll);
  char name[32];
  EXPECT_EQ(NavCoreGetRecordName(context, 3, name, sizeof name), kStationResultOk);
  EXPECT_STREQ(name, "Race");
  // 60000 is below the claimed count, so only the check against the section's end can refuse it.
  // Record 4 below is the first one past the real three.
  EXPECT_EQ(NavCoreGetRecordName(context, 60000, name, sizeof name), kNavSectionsShort);
  int32_t x = 0, y = 0;
  EXPECT_EQ(NavCoreGetRecordPosition(context, 4, x, y), kNavSectionsShort);
  // Cut files: every length from 0 up opens or fails cleanly.
  for (size_t n = 0; n < good.size(); n += 7) {
    // Each cut has a buffer of exactly n bytes, so a read past the end leaves the allocation and
    // does not land in the rest of the good file. The result is ignored, as a short file may fail
    // in different ways.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    OpenStations(context, cut);
  }
}

TEST(NavStationRecordsTest, NamesPositionsLinksAndTheClassTest) {
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(SmallComponent());
  NavStationContext c;
  ASSERT_EQ(OpenStations(c, bytes), kStationResultOk);
  ASSERT_EQ(NavCoreSelectStationList(c, kNavListAll), kStationResultOk);
  char name[32];
  EXPECT_EQ(NavCoreGetRecordName(c, 2, name, sizeof name), kStationResultOk);
  EXPECT_STREQ(name, "North Point");
  // The size counts the terminator: 6 leaves room for five letters, "North". Cutting a name is
  // still a success, so callers can't tell from the result that it was shortened.
  EXPECT_EQ(NavCoreGetRecordName(c, 2, name, 6), kStationResultOk);
  EXPECT_STREQ(name, "North");
  EXPECT_EQ(NavCoreGetRecordName(c, 2, name, 1), kStationResultOk);
  EXPECT_STREQ(name, "");
  int32_t x = 0, y = 0;
  EXPECT_EQ(NavCoreGetRecordPosition(c, 2, x, y), kStationResultOk);
  EXPECT_EQ(x, 5000);
  EXPECT_EQ(y, -3000);
  EXPECT_EQ(NavCoreGetRecordPositionOffset(c, 1, x, y), kStationResultOk);
  EXPECT_EQ(x, 995);
  EXPECT_EQ(y, 2007);
  uint32_t linked = 0;
  // Station 2 refers to station 1; a station without such a link gets a result code of its own.
  EXPECT_EQ(NavCoreGetLinkedRecord(c, 2, linked), kStationResultOk);
  EXPECT_EQ(linked, 1u);
  EXPECT_EQ(NavCoreGetLinkedRecord(c, 1, linked), kNavNoLinkedRecord);
  // Another list: the data is still returned, with the class result.
  ASSERT_EQ(NavCoreSelectStationList(c, 6), kStationResultOk);
  // Station 2 is class 5 and list 6 is selected. The output is filled in all the same, so
  // kNavOtherClass works as a filter result and not as a failed read.
  EXPECT_EQ(NavCoreGetRecordName(c, 2, name, sizeof name), kNavOtherClass);
  EXPECT_STREQ(name, "North Point");
  int32_t cls = 0;
  EXPECT_EQ(NavCoreStationClass(c, 3, cls), kStationResultOk);
  EXPECT_EQ(cls, 6);
  EXPECT_EQ(NavCoreStationClass(c, 2, cls), kNavOtherClass);
  EXPECT_EQ(cls, 5);
  uint32_t word = 0;
  ASSERT_EQ(NavCoreSelectStationList(c, 1), kStationResultOk);
  EXPECT_EQ(NavCoreStationTypeWord(c, 1, word), kStationResultOk);
  EXPECT_EQ(NavCoreStationTypeWord(c, 2, word), kNavOtherClass);
  uint32_t count = 0;
  // The count follows the selected list: with class 1 chosen, only the port is counted.
  EXPECT_EQ(NavCoreCountStationsWithData(c, count), kStationResultOk);
  EXPECT_EQ(count, 1u);
  // Language blocks.
  EXPECT_EQ(NavCoreSetRecordLanguage(c, 9), kNavLanguageNotFound);
  EXPECT_EQ(NavCoreSetRecordLanguage2(c, 9), kNavLanguage2NotFound);
  uint16_t ids[4];
  EXPECT_EQ(NavCoreListLanguages(c, count, ids, 4), kStationResultOk);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(ids[1], 3);
  // Two languages do not fit an array of one, and the call says so where a name would just be cut.
  EXPECT_EQ(NavCoreListLanguages(c, count, ids, 1), kNavTooManyLanguages);
}

TEST(NavStationRecordsTest, NumberingClassesAndHandles) {
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(SmallComponent());
  NavStationContext c;
  ASSERT_EQ(OpenStations(c, bytes), kStationResultOk);
  const uint32_t size = c.Sections[10].Size;
  uint32_t p = 0, n = 0;
  NavCoreStationRecordOffset(c, 1, p);
  // The section head takes 12 bytes, so record n starts at 12 + (n - 1) * size.
  EXPECT_EQ(p, 12u);
  NavCoreStationIndexFromOffset(c, 12, n, nullptr);
  EXPECT_EQ(n, 1u);
  // An offset inside a record counts as that record: 5 bytes into the third gives 3. The class
  // pointer may be null when only the number is wanted.
  NavCoreStationIndexFromOffset(c, 12 + size * 2 + 5, n, nullptr);
  EXPECT_EQ(n, 3u);
  int32_t cls = 0;
  EXPECT_EQ(NavCoreStationIndexFromOffset(c, 12 + size, n, &cls), kStationResultOk);
  EXPECT_EQ(cls, 5);
  EXPECT_EQ(NavCheckHandle(0, -1), kNavBadHandle);
  EXPECT_EQ(NavCheckHandle(0, 0), kStationResultOk);
  // The class code sits above the low five bits of the word, hence the shift. Codes 0 and 2 stand
  // for classes 1 and 4. The others end in 1 in their low three bits and differ in the bits above:
  // 9 is 8 + 1 and means class 3, 17 is 16 + 1 and means class 5. Code 3 has no class and gives 0.
  const struct {
    uint32_t Bits;
    int32_t Class;
  } classes[] = {{0, 1},  {1, 2},  {2, 4},  {9, 3},   {17, 5}, {25, 6},
                 {33, 7}, {41, 8}, {49, 9}, {57, 10}, {3, 0}};
  for (const auto& k : classes) {
    EXPECT_EQ(NavCoreStationClassOfWord(k.Bits << 5, cls), k.Class ? kStationResultOk : kNavNoClass)
        << k.Bits;
    EXPECT_EQ(cls, k.Class) << k.Bits;
  }
  NavStationContext closed;
  NavCoreInitStationContext(closed);
  // On a context that was never opened, selecting a list and reading a record fail with different
  // codes.
  EXPECT_EQ(NavCoreSelectStationList(closed, 11), kNavNoStationTable);
  char name[8];
  EXPECT_EQ(NavCoreGetRecordName(closed, 1, name, sizeof name), kNavBadHandle);
}

TEST(NavStationListTest, PagingForwardBackwardAndInRectangles) {
  orvane::tStationComponent component = SmallComponent();
  // Seven more tide stations: ten records, eight of class 5.
  for (int i = 0; i < 7; ++i) {
    // Copies of station 2, so they are class 5 at its Y of -3000. They become records 4 to 10 with
    // X from 20000 to 26000.
    orvane::tStationRecord r = component.Records[1];
    r.X = 20000 + 1000 * i;
    r.Name = "T" + std::to_string(i);
    component.Records.push_back(r);
  }
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(component);
  NavStationContext c;
  ASSERT_EQ(OpenStations(c, bytes), kStationResultOk);
  ASSERT_EQ(NavCoreSelectStationList(c, 5), kStationResultOk);
  uint32_t ids[16], count = 0;
  // The second argument picks the page: 0 the first, 2 the next, 1 the last, 3 the previous. The
  // context remembers the page, so each call depends on the one before it. Station 3 is class 6
  // and is passed over.
  EXPECT_EQ(NavCoreListStations(c, 0, ids, 3, count), kStationResultOk);
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{2, 4, 5}));
  EXPECT_EQ(NavCoreListStations(c, 2, ids, 3, count), kStationResultOk);
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{6, 7, 8}));
  EXPECT_EQ(NavCoreListStations(c, 2, ids, 3, count), kStationResultOk);
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{9, 10}));
  // Moving on past the last page is reported, not answered with an empty page.
  EXPECT_EQ(NavCoreListStations(c, 2, ids, 3, count), kNavListNoneFound);
  EXPECT_EQ(NavCoreListStations(c, 1, ids, 3, count), kStationResultOk);
  // The last page is filled from the end and not cut where forward paging would cut it, so it
  // holds 8, 9, 10 and not 9, 10. Its numbers still ascend.
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{8, 9, 10}));
  EXPECT_EQ(NavCoreListStations(c, 3, ids, 4, count), kStationResultOk);
  // The four matches before 8, the first number of the page shown last, again in ascending order.
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{4, 5, 6, 7}));
  // An unknown page code succeeds with no stations, so callers must look at the count.
  EXPECT_EQ(NavCoreListStations(c, 7, ids, 3, count), kStationResultOk);
  EXPECT_EQ(count, 0u);

  // In a rectangle, three at a time.
  uint32_t cursor = 0;
  // The right edge at 23500 lies between T3 at 23000 and T4 at 24000, which leaves stations 2 and
  // 4 to 7.
  const NavRect rect = NavRectInit(4000, -5000, 23500, 5000);
  // A full output is no failure: the three numbers are valid, and the cursor lets the next call,
  // with false for a new search, go on at station 6.
  EXPECT_EQ(NavCoreFindStationsInRect(c, rect, true, cursor, ids, 3, count), kNavOutputFull);
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{2, 4, 5}));
  EXPECT_EQ(NavCoreFindStationsInRect(c, rect, false, cursor, ids, 3, count), kStationResultOk);
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{6, 7}));
  EXPECT_EQ(NavCoreFindStationsInRect(c, NavRectInit(-90, -90, -80, -80), true, cursor, ids, 3, count),
            kNavNoStationsFound);
}

TEST(NavPortServicesTest, TreeListsAndNames) {
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(SmallComponent());
  NavStationContext c;
  ASSERT_EQ(OpenStations(c, bytes), kStationResultOk);
  ASSERT_EQ(NavCoreSelectStationList(c, kNavListAll), kStationResultOk);
  NavPortRecord port;
  // The nodes form a tree: 1 at the top with 4, 2 and 3 below it, and 5 below 2. Five services and
  // the root make the 6 nodes in use.
  ASSERT_EQ(NavCoreReadPortRecord(c, 1, port), kStationResultOk);
  // Service 5's chain reaches 1, already there: only 2 is added on the way.
  EXPECT_EQ(port.Used, 6);
  NavServicePair pairs[8];
  uint32_t count = 0;
  ASSERT_EQ(NavCoreListPortServices(port, count, pairs, 8), kStationResultOk);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(pairs[0].Code, 1);
  ASSERT_EQ(NavCoreListPortSubServices(port, 1, 0, count, pairs, 8), kStationResultOk);
  ASSERT_EQ(count, 3u);
  // Services come in the order they were added to the tree, not sorted by code.
  EXPECT_EQ(pairs[0].Code, 4);
  EXPECT_EQ(pairs[1].Code, 2);
  EXPECT_EQ(pairs[2].Code, 3);
  // The pair array has room for two of the three services, and the call reports this.
  EXPECT_EQ(NavCoreListPortSubServices(port, 1, 0, count, pairs, 2), kNavServicesNotAdded);
  ASSERT_EQ(NavCoreListPortSubServices(port, 2, 0, count, pairs, 8), kStationResultOk);
  EXPECT_EQ(pairs[0].Code, 5);
  EXPECT_EQ(NavCoreListPortSubServices(port, 5, 1, count, pairs, 8), kNavNoServiceList);
  // A station without services.
  EXPECT_EQ(NavCoreReadPortRecord(c, 3, port), kStationResultOk);  // its table reference is no service
  // The same port object was filled for station 1 before, so this also shows that reading station
  // 3 clears the old services.
  EXPECT_EQ(NavCoreListPortServices(port, count, pairs, 8), kNavNoServiceList);

  char name[32];
  EXPECT_EQ(NavCoreGetServiceName(c, 4, 1, name, sizeof name), kNavSectionMissing);  // no language yet
  // Service names are stored per language, so a language has to be selected first; choosing
  // another one changes the name of the same service.
  ASSERT_EQ(NavCoreSetRecordLanguage(c, 3), kStationResultOk);
  EXPECT_EQ(NavCoreGetServiceName(c, 4, 1, name, sizeof name), kStationResultOk);
  EXPECT_STREQ(name, "Quai Visiteurs");
  ASSERT_EQ(NavCoreSetRecordLanguage(c, 1), kStationResultOk);
  EXPECT_EQ(NavCoreGetServiceName(c, 4, 1, name, sizeof name), kStationResultOk);
  EXPECT_STREQ(name, "Dockage");
  EXPECT_EQ(NavCoreGetServiceName(c, 9, 1, name, sizeof name), kNavServiceEntryOutside);
  uint32_t entryName = 0;
  EXPECT_EQ(NavServiceEntryName(c, 2, 0, entryName), kNavServiceEntryOutside);
  EXPECT_EQ(NavServiceEntryName(c, 1, 1, entryName), kStationResultOk);
  EXPECT_EQ(entryName, 1u);
  // "Dockage" is hidden with English settings, listed with French.
  EXPECT_FALSE(NavCoreIsShownServiceName(1, "Dockage", 0));
  EXPECT_TRUE(NavCoreIsShownServiceName(1, "Dockage", 1));
  EXPECT_TRUE(NavCoreIsShownServiceName(0, "Fuel", 0));
  EXPECT_FALSE(NavCoreIsShownServiceName(2, "Fuel", 0));
}

TEST(NavPortServicesTest, FullStoreAndCountsPastTheSection) {
  orvane::tStationComponent component = SmallComponent();
  // Thirty services of one level: the store holds 23 besides the root.
  component.Services.clear();
  // The original references go as well, since they name services of the list just cleared.
  component.Records[0].References.clear();
  for (uint16_t i = 1; i <= 30; ++i) {
    component.Services.push_back({1, 0});
    component.Records[0].References.push_back({i, 0});
  }
  std::vector<uint8_t> bytes = orvane::WriteStationComponent(component);
  NavStationContext c;
  ASSERT_EQ(OpenStations(c, bytes), kStationResultOk);
  NavCoreSelectStationList(c, kNavListAll);
  NavPortRecord port;
  // The overflow is reported, but the nodes that fitted stay in the port, and the store is full.
  EXPECT_EQ(NavCoreReadPortRecord(c, 1, port), kNavServicesNotAdded);
  EXPECT_EQ(port.Used, kNavPortNodes);
  // A service count running past the section.
  uint32_t body = 0;
  // The u32 at offset 12 is the first field of the first record: the offset of its body from the
  // section's start. The body keeps its service count at byte 6.
  NavStationU32(c, c.Sections[10].Start + 12, body);
  bytes[c.Sections[10].Start + body + 6] = 0xFF;
  bytes[c.Sections[10].Start + body + 7] = 0x7F;
  // Opening does not look into record bodies, so a count of 0x7FFF only shows when the port is
  // read.
  ASSERT_EQ(OpenStations(c, bytes), kStationResultOk);
  EXPECT_EQ(NavCoreReadPortRecord(c, 1, port), kNavServicesPastSection);
  bytes[c.Sections[10].Start + body + 6] = 0;
  bytes[c.Sections[10].Start + body + 7] = 0;
  ASSERT_EQ(OpenStations(c, bytes), kStationResultOk);
  // A count of zero is an error here, whereas station 3 in the test above reads without error
  // because it has a reference, just not to a service.
  EXPECT_EQ(NavCoreReadPortRecord(c, 1, port), kNavPortNoServices);
}

TEST(NavStationSettingsTest, LanguagesCategoriesDirectionsAndMissingValues) {
  // Indexed by the language setting. Settings 0 and 5 both lead to language 1, so an id can't be
  // turned back into its setting.
  const int32_t ids[6] = {1, 3, 5, 4, 2, 1};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(NavCoreLanguageId(i), ids[i]) << i;
  EXPECT_EQ(NavCoreCategoryName(258, 0), "Tide");
  EXPECT_EQ(NavCoreCategoryName(258, 2), "Marea");
  EXPECT_EQ(NavCoreCategoryName(999, 0), "");
  NavStationContext c;
  NavCoreInitStationContext(c);
  // A freshly initialised context has no direction offset and returns the angle as it is.
  EXPECT_FLOAT_EQ(NavCoreOffsetDirection(c, 90), 90);
  c.DirectionOffset = 300;
  // The offset is added and the sum brought below 360: 90 + 300 = 390 gives 30, and 60 + 300 = 360
  // gives 0. Zero and negative inputs come back without the offset.
  const struct { float In, Out; } directions[] = {{0, 0}, {-10, -10}, {90, 30}, {60, 0}, {59.5f, 359.5f}};
  for (const auto& d : directions) EXPECT_NEAR(NavCoreOffsetDirection(c, d.In), d.Out, 1e-3) << d.In;
  const uint8_t missing[4] = {0xFF, 0xFF, 0xFF, 0xFF}, present[4] = {0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_TRUE(NavIsMissingValue(missing));
  EXPECT_FALSE(NavIsMissingValue(present));
  // A float that decodes as NaN counts as missing too.
  const std::vector<uint8_t> nan = {0x00, 0x00, 0xC0, 0x7F, 0x00, 0x00, 0x80, 0x3F};
  // The first four bytes are the NaN 0x7FC00000 and the next four are 1.0, both little-endian.
  c.Bytes = nan.data();
  c.Size = uint32_t(nan.size());
  // A value no read would produce here, to show that a failed read leaves the output alone.
  float v = 7;
  EXPECT_FALSE(NavStationFloat(c, 0, v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(NavStationFloat(c, 4, v));
  EXPECT_EQ(v, 1.0f);
  // Offset 5 would need bytes 5 to 8, but the last byte of the buffer is 7.
  EXPECT_FALSE(NavStationFloat(c, 5, v));
}

}  // namespace
