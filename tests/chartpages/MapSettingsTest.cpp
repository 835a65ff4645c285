// The chart page's settings records 29 and 30: their defaults on a fresh
// store, the stream forms field for field, what a short or hostile stored
// record reads as, and which of the two reaches the store file at once.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "kernel/Serialize.h"
#include "plotter/MapSettings.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

// Checks how the chart page's two settings records pass between their structs, their packed bytes
// and the store. Each test starts on a store that has been set up and then restarted. Good records
// go in through the Put functions. Damaged ones are packed, cut short or given bad values, and
// written as raw bytes with Store, so that the Get functions have to cope with them. Stored and
// StoredSize look past the Get functions at the bytes the store holds, which matters because a Get
// call can itself write a record.
class MapSettingsTest : public StoreTest {
public:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
  }
  // ASSERT_EQ needs a function that returns void, and its failure leaves this helper only; the
  // calling test carries on.
  static void Store(int32_t id, int32_t slot, const tPackedOptions& bytes) {
    ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, slot, bytes), 0);
  }
  // The read's result is not checked: an absent record shows as bytes left empty, which StoredSize
  // gives as 0.
  static void Stored(int32_t id, int32_t slot, tPackedOptions& bytes) {
    tInterfaceDataStorage().ReadObject(id, slot, bytes);
  }
  static int32_t StoredSize(int32_t id, int32_t slot) {
    tPackedOptions bytes;
    Stored(id, slot, bytes);
    return bytes.Size();
  }
};

// The numbers all differ, so two swapped fields cannot pass a round trip unseen. The mode and the
// route fields stay inside the limits that reading enforces, or they would come back as defaults.
tMapSettings EveryFieldSet() {
  tMapSettings r;
  r.range = 1234.5;
  r.cursorActive = true;
  r.cursorPosition = {1, -2};
  r.movedPosition = {3, -4};
  r.cursorRecallable = true;
  r.viewCentre = {5, -6};
  r.mode = 7;
  r.measureAnchorSet = true;
  r.measureAnchor = {8, -9};
  r.routeSlot = 10;
  r.routePointIndex = 11;
  r.returnGroup = 12;
  r.returnVariant = 13;
  r.savedRange = 6789.25;
  r.savedCursorActive = true;
  r.savedCursorPosition = {14, -15};
  r.savedViewCentre = {16, -17};
  r.spare1 = 18;
  r.spare2 = 19;
  r.spare3 = 20;
  return r;
}

// Distinct values again, with both orientations kept within 0 to 4, since a value outside reads
// back as 0. 2.5 is exact in a float, so it can be compared with plain equality.
tChartWindowOptions EveryOptionSet() {
  tChartWindowOptions r;
  r.option0 = 21;
  r.rangeRings = 22;
  r.autoRange = 23;
  r.destinationView = 24;
  r.cogExtension = 2.5f;
  r.flag12 = 25;
  r.flag13 = 26;
  r.flag14 = 27;
  r.headingBar = 28;
  r.flag16 = 29;
  r.flag17 = 30;
  r.flag18 = 31;
  r.cursorLabel = 32;
  r.flag20 = 33;
  r.orientation = 4;
  r.option28 = 34;
  r.savedOrientation = 3;
  return r;
}

TEST_F(MapSettingsTest, AFreshStoreGivesTheDefaults) {
  tMapSettings page;
  // Nothing is stored yet, and the call still succeeds: it fills in the defaults and stores them
  // too, as the sizes checked below show.
  ASSERT_TRUE(GetMapSettings(0, page));
  // 3000 and 4000 statute miles, with the stored default's own rounding.
  EXPECT_EQ(page.range, 4828032.000014863);
  EXPECT_EQ(page.savedRange, 6437376.000019817);
  EXPECT_EQ(page.mode, 0);
  EXPECT_FALSE(page.cursorActive);
  EXPECT_EQ(page.routeSlot, -1);
  EXPECT_EQ(page.routePointIndex, -1);
  EXPECT_EQ(page.spare3, 1);
  tChartWindowOptions options;
  ASSERT_TRUE(GetChartWindowOptions(0, options));
  EXPECT_EQ(options.orientation, kNorthUp);
  EXPECT_EQ(options.rangeRings, 0);
  EXPECT_EQ(options.autoRange, 0);
  EXPECT_EQ(options.cogExtension, 0.0f);
  EXPECT_EQ(options.flag12, 1);
  EXPECT_EQ(options.cursorLabel, 1);
  // Both were stored; only record 30 reached the store file at once.
  EXPECT_EQ(StoredSize(kMapSettingsId, 0), 88);
  EXPECT_EQ(StoredSize(kChartWindowOptionsId, 0), 24);
  // The restart drops what was held in memory only. Record 29 is gone and reads as 0 bytes, while
  // record 30 comes back from the file with its 24.
  Restart();
  EXPECT_EQ(StoredSize(kMapSettingsId, 0), 0);
  EXPECT_EQ(StoredSize(kChartWindowOptionsId, 0), 24);
}

TEST_F(MapSettingsTest, RecordsRoundTripFieldForFieldWithTheReservedWordsZero) {
  const tMapSettings page = EveryFieldSet();
  ASSERT_TRUE(PutMapSettings(2, page));
  tMapSettings back;
  ASSERT_TRUE(GetMapSettings(2, back));
  EXPECT_EQ(back, page);
  tPackedOptions bytes;
  Stored(kMapSettingsId, 2, bytes);
  // The fixed offsets below hold only for this 88-byte form; a field added or moved shifts them.
  ASSERT_EQ(bytes.Size(), 88);
  // The leading word and the word after returnVariant are written as 0.
  EXPECT_EQ(bytes.Bytes()[0] | bytes.Bytes()[1], 0);
  EXPECT_EQ(bytes.Bytes()[47] | bytes.Bytes()[48], 0);
  // The range follows the saved view centre.
  double range = 0.0;
  // Offset 66 is not a multiple of 8, so the double is copied out rather than read through a cast
  // pointer.
  std::memcpy(&range, bytes.Bytes() + 66, sizeof range);
  EXPECT_EQ(range, 1234.5);

  const tChartWindowOptions options = EveryOptionSet();
  ASSERT_TRUE(PutChartWindowOptions(3, options));
  tChartWindowOptions again;
  ASSERT_TRUE(GetChartWindowOptions(3, again));
  EXPECT_EQ(again, options);
  tPackedOptions layout;
  Stored(kChartWindowOptionsId, 3, layout);
  ASSERT_EQ(layout.Size(), 24);
  // Bytes in their stream order: flag14 and headingBar before the ticks.
  EXPECT_EQ(layout.Bytes()[5], 27);
  EXPECT_EQ(layout.Bytes()[6], 28);
  // flag12 lands at byte 7, behind flag14 and headingBar, although its number is lower.
  EXPECT_EQ(layout.Bytes()[7], 25);
  float length = 0.0f;
  std::memcpy(&length, layout.Bytes() + 9, sizeof length);
  EXPECT_EQ(length, 2.5f);
}

TEST_F(MapSettingsTest, AShortRecordReadsAsTheDefaultsAndIsStoredSo) {
  tPackedOptions written;
  WriteMapSettings(written, EveryFieldSet());
  tPackedOptions cut;
  // One byte less than the full form, 87 of 88, is already too short.
  ASSERT_TRUE(cut.SetContents(written.Bytes(), written.Size() - 1));
  Store(kMapSettingsId, 1, cut);
  tMapSettings page;
  ASSERT_TRUE(GetMapSettings(1, page));
  // The short record is dropped as a whole; the fields that were still complete are not kept.
  EXPECT_EQ(page, tMapSettings());
  // A size of 88 shows that the read replaced the 87-byte record with the full defaults.
  EXPECT_EQ(StoredSize(kMapSettingsId, 1), 88);

  tPackedOptions layout;
  SerializeLayoutRecord(layout, EveryOptionSet());
  // Ten of 24 bytes end inside the float that starts at byte 9, so a field is cut in two.
  ASSERT_TRUE(cut.SetContents(layout.Bytes(), 10));
  Store(kChartWindowOptionsId, 1, cut);
  tChartWindowOptions options;
  ASSERT_TRUE(GetChartWindowOptions(1, options));
  EXPECT_EQ(options, tChartWindowOptions());
  // An instance beyond the four is refused and the record left alone.
  options.orientation = 3;
  // options held the defaults until orientation was set to 3, so a refused read that still filled
  // it in would show.
  EXPECT_FALSE(GetChartWindowOptions(4, options));
  EXPECT_FALSE(PutMapSettings(-1, page));
  EXPECT_EQ(options.orientation, 3);
}

TEST_F(MapSettingsTest, HostileStoredValuesAreBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The rows sit on both sides of the limits: mode 11 is kept and 12 becomes 0, slot 99 is kept
  // and 100 becomes -1. NaN, infinity, zero and negative ranges fall back to the default range of
  // their own field, while 1e9 is kept.
  struct tCase {
    double range, savedRange;
    int32_t mode;
    int16_t slot, index;
    double expectRange, expectSaved;
    int32_t expectMode;
    int16_t expectSlot, expectIndex;
  } cases[] = {
      {nan, inf, 12, 100, 100, kDefaultChartRange, kDefaultSavedChartRange, 0, -1, -1},
      {-5.0, 0.0, -1, -2, -7, kDefaultChartRange, kDefaultSavedChartRange, 0, -1, -1},
      {37.0, 1e9, 11, 99, 0, 37.0, 1e9, 11, 99, 0},
  };
  for (const tCase& c : cases) {
    tMapSettings page;
    page.range = c.range;
    page.savedRange = c.savedRange;
    page.mode = c.mode;
    page.routeSlot = c.slot;
    page.routePointIndex = c.index;
    tPackedOptions bytes;
    // Packing by hand and storing the bytes puts the bad values in the store as they are, so the
    // limits are tested on the reading side.
    WriteMapSettings(bytes, page);
    Store(kMapSettingsId, 0, bytes);
    tMapSettings read;
    ASSERT_TRUE(GetMapSettings(0, read));
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(read.range, c.expectRange);
    EXPECT_EQ(read.savedRange, c.expectSaved);
    EXPECT_EQ(read.mode, c.expectMode);
    EXPECT_EQ(read.routeSlot, c.expectSlot);
    EXPECT_EQ(read.routePointIndex, c.expectIndex);
  }
  // Orientations 5, 7, -1 and -3 read as 0, and so do a NaN and a negative length; 4, 3 and 100.0
  // pass unchanged.
  struct tOptionCase {
    int32_t orientation, saved;
    float length;
    int32_t expectOrientation, expectSaved;
    float expectLength;
  } options[] = {
      {5, -1, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0.0f},
      {-3, 7, -2.0f, 0, 0, 0.0f},
      {4, 3, 100.0f, 4, 3, 100.0f},
  };
  for (const tOptionCase& c : options) {
    tChartWindowOptions record;
    record.orientation = c.orientation;
    record.savedOrientation = c.saved;
    record.cogExtension = c.length;
    tPackedOptions bytes;
    SerializeLayoutRecord(bytes, record);
    Store(kChartWindowOptionsId, 0, bytes);
    tChartWindowOptions read;
    ASSERT_TRUE(GetChartWindowOptions(0, read));
    SCOPED_TRACE(c.orientation);
    EXPECT_EQ(read.orientation, c.expectOrientation);
    EXPECT_EQ(read.savedOrientation, c.expectSaved);
    EXPECT_EQ(read.cogExtension, c.expectLength);
  }
}

}  // namespace
