#include "format/DataLookup.h"

#include <gtest/gtest.h>

#include "device/ModelTable.h"
#include "storage/values/DataRowArray.h"
#include "storage/values/DataValueFixture.h"

namespace {

using DataLookupTest = DataValueTest;

TEST_F(DataLookupTest, AnAbsentDeviceAnswersTheWantedItemNotValid) {
  tDeviceDataIdent wanted(NetworkDevice(3), Ident(31, 1, 2, kDataValid | kDataNeverAged));
  const tDataValue value = GetDataValue(wanted, false);
  EXPECT_EQ(value.Ident.DataType, 31);
  EXPECT_EQ(value.Ident.Modifier, 1);
  EXPECT_EQ(value.Ident.Instance, 2);
  EXPECT_EQ(value.Ident.Flags & kDataNeverAged, kDataNeverAged);
  EXPECT_FALSE(value.IsValid());  // even when the wanted flags said valid
  EXPECT_EQ(value.Value, 0.0);
  EXPECT_EQ(value.TimeStamp, 0u);
}

TEST_F(DataLookupTest, NamedAndSelectedSourcesOfTheNetwork) {
  const tDeviceIdent device = NetworkDevice(3);
  AddNetworkSource(device, {Value(31, 20.0, true, 0, 4), Value(30, 6.0, true, 1)});

  const tDataValue named = GetDataValue(tDeviceDataIdent(device, Ident(31, 0, 4)), false);
  EXPECT_TRUE(named.IsValid());
  EXPECT_EQ(named.Value, 20.0);
  // Converted once on the way out (default unit options: Fahrenheit).
  EXPECT_NEAR(GetDataValue(tDeviceDataIdent(device, Ident(31, 0, 4)), true).Value, 68.0, 1e-9);

  // The selected source names its own instance.
  const tDataValue selected = GetDataValue(tDeviceDataIdent(tDeviceIdent(6), Ident(31)), false);
  EXPECT_TRUE(selected.IsValid());
  EXPECT_EQ(selected.Ident.Instance, 4);

  // A stopped node answers nothing.
  GetVekt2kHost().SetStartedForTest(false);
  EXPECT_FALSE(GetDataValue(tDeviceDataIdent(device, Ident(31, 0, 4)), false).IsValid());
}

TEST_F(DataLookupTest, CalculatedItemsFollowTheNavigationFlags) {
  WithNavigation([](tGPSKV& nav) { nav.DistanceToWaypoint = 3.5; });
  WithCore([](tEventGeneratorCore& core) {
    core.RunningSeconds = 7200;
    core.DistanceLog = 12.0;
  });
  const tDeviceDataIdent eleven(tDeviceIdent(6), Ident(11));
  const tDeviceDataIdent twelve(tDeviceIdent(6), Ident(12));
  EXPECT_FALSE(GetDataValue(twelve, false).IsValid());
  EXPECT_EQ(GetDataValue(twelve, false).Value, 3.5);
  WithNavigation([](tGPSKV& nav) { nav.Navigating = true; });
  EXPECT_FALSE(GetDataValue(twelve, false).IsValid());  // no route data yet
  WithNavigation([](tGPSKV& nav) { nav.RouteData = true; });
  EXPECT_TRUE(GetDataValue(twelve, false).IsValid());
  EXPECT_EQ(GetDataValue(twelve, false).Value, GetDataValue(eleven, false).Value);

  EXPECT_EQ(MakeDataValue(Ident(26)).Value, 2.0);
  EXPECT_TRUE(MakeDataValue(Ident(20)).IsValid());
  EXPECT_FALSE(MakeDataValue(Ident(21)).IsValid());
  EXPECT_EQ(MakeDataValue(Ident(30, 7)).Ident.DataType, kNoDataType);
  const tDataValue unknown = GetDataValue(tDeviceDataIdent(tDeviceIdent(6), Ident(30, 7)), false);
  EXPECT_EQ(unknown.Ident.DataType, 30);
  EXPECT_FALSE(unknown.IsValid());
}

TEST_F(DataLookupTest, FindDataSourceFallsBackOnCalculatedItems) {
  tDeviceDataIdent out;
  EXPECT_TRUE(FindDataSource(Ident(11, 0, 0, kDataAnySource | kDataFromFile), out));
  EXPECT_EQ(out.Device.DeviceClass, 5);
  EXPECT_TRUE(out.Device.Name.IsNone());
  EXPECT_EQ(out.Device.SourceAddress, 255);
  EXPECT_EQ(out.Data.DataType, 11);
  EXPECT_EQ(out.Data.Flags, kDataAnySource);

  tDeviceDataIdent none;
  EXPECT_FALSE(FindDataSource(Ident(11), none));                        // not asked for any source
  EXPECT_FALSE(FindDataSource(Ident(31, 0, 0, kDataAnySource), none));  // not calculated

  tDeviceDataIdent depth;
  EXPECT_FALSE(FindDataSource(Ident(33, 0, 0, kDataAnySource), depth));
  EXPECT_EQ(depth.Device.DeviceClass, 1);

  // An internal source that offers the item comes first.
  WithNavigation([](tGPSKV&) { EventGenerator().SourceEntry(3)->Readings.Add(Value(11, 1.0)); });
  tDeviceDataIdent internal;
  EXPECT_TRUE(FindDataSource(Ident(11, 0, 0, kDataAnySource), internal));
  EXPECT_EQ(internal.Device.DeviceClass, 3);
}

TEST_F(DataLookupTest, CollectingAndListingSources) {
  WithNavigation([](tGPSKV&) {
    EventGenerator().SourceEntry(2)->Readings.Add(Value(31, 15.0));
    EventGenerator().SourceEntry(1)->Readings.Add(Value(31, 16.0));
    EventGenerator().SourceEntry(1)->Readings.Add(Value(33, 20.0));
    EventGenerator().SourceEntry(3)->Readings.Add(Value(54, 1.0));
    tDataSourceEntry zero(tDeviceIdent(0));
    zero.Readings.Add(Value(35, 1.0));
    EventGenerator().SourceTable.UpdateEntry(zero);
  });
  tDataRowArray rows;
  EXPECT_TRUE(CollectDataIdents(Ident(31), rows, true, true));
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.At(0).Device.DeviceClass, 2);  // the class-2 entry is asked first
  rows.Clear();
  EXPECT_TRUE(CollectDataIdents(Ident(31), rows, true, false));
  EXPECT_EQ(rows.Count(), 2);
  rows.Clear();
  EXPECT_TRUE(CollectDataIdents(Ident(6, 0, 0, kDataAnySource), rows, true, false));
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.At(0).Device.DeviceClass, 5);
  EXPECT_EQ(rows.At(0).Data.Flags, kDataAnySource);

  rows.Clear();
  BuildDataSourceList(rows);
  const bool sonar = ProductHasSonar() != 0;
  // The NMEA 0183 source holds its items 27, 28 and 29 from the start.
  ASSERT_EQ(rows.Count(), 1 + (sonar ? 3 : 0) + 1 + 3 + kCalculatedItemCount);
  EXPECT_EQ(rows.At(0).Device.DeviceClass, 0);
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const int32_t deviceClass = rows.At(i).Device.DeviceClass;
    EXPECT_TRUE(sonar || (deviceClass != 1 && deviceClass != 2)) << i;
  }
  const tDeviceDataIdent& last = rows.At(rows.Count() - 1);
  EXPECT_EQ(last.Device.DeviceClass, 6);
  EXPECT_EQ(last.Data.DataType, 97);
  EXPECT_EQ(rows.At(rows.Count() - kCalculatedItemCount).Data.DataType, 6);
}

TEST_F(DataLookupTest, EntriesAndStoredReadingsByClass) {
  const tDeviceIdent device = NetworkDevice(8);
  AddNetworkSource(device, {Value(32, 29.9)});
  EXPECT_EQ(FindDataSourceEntry(device).Readings.Count(), 1);
  EXPECT_EQ(FindDataSourceEntry(tDeviceIdent(5)).Readings.Count(), 0);
  EXPECT_EQ(FindDataSourceEntry(tDeviceIdent(1)).Device.DeviceType, 10);

  TestClockNow = 4000;
  const tDataValue stored = FindDataValue(tDeviceDataIdent(device, Ident(32)));
  EXPECT_EQ(stored.Value, 29.9);
  EXPECT_EQ(stored.TimeStamp, 4000u);  // refreshed
  EXPECT_EQ(FindDataValue(tDeviceDataIdent(device, Ident(33))).Ident.DataType, kNoDataType);

  double latitude = 1, longitude = 1;
  bool valid = true;
  GetPositionValue(tDeviceDataIdent(device, Ident(2)), latitude, longitude, valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(latitude, 0.0);
}

}  // namespace
