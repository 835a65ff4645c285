/*
 * Checks how a request for a data item finds its reading and which sources are listed as offering
 * it. Readings come from several places that the tests fill separately: the network host's table,
 * the event generator's own source entries, the navigation record with its fix, and values
 * calculated on demand. A request that names a device is answered by that device, while one for
 * any source goes through an order of preference. Several tests reuse the same items with a
 * different number in each place, so the value that comes back tells which place answered.
 */
#include "format/DataLookup.h"

#include <gtest/gtest.h>

#include <string>

#include "device/ModelTable.h"
#include "storage/values/DataRowArray.h"
#include "storage/values/DataValueFixture.h"

namespace {

using DataLookupTest = DataValueTest;

// The request's type, modifier and instance are copied into the answer, so a caller can tell what
// was asked even when nothing was found.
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
  // After the type and value come validity, modifier and instance: the temperature is instance 4,
  // and the item of type 30 has modifier 1.
  AddNetworkSource(device, {Value(31, 20.0, true, 0, 4), Value(30, 6.0, true, 1)});

  const tDataValue named = GetDataValue(tDeviceDataIdent(device, Ident(31, 0, 4)), false);
  EXPECT_TRUE(named.IsValid());
  // The second argument asks for conversion: false leaves 20 °C as stored, true gives 20 × 1.8 +
  // 32 = 68. Converting twice would give 154.4.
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

TEST_F(DataLookupTest, TheUnitsOwnReadingsAnswerBesideTheNetwork) {
  // The unit's own readings where the event generator keeps them: the fix
  // in its position source (class-0 table), sonar depth and water speed
  // (class 1), water temperature (class 2), the NMEA 0183 heading (class 3).
  WithNavigation([](tGPSKV& nav) {
    tEventGenerator& generator = EventGenerator();
    tDataSourceEntry position(tDeviceIdent(0));
    // The heading, item 54, is held but not valid, so that a request for any source has to pass
    // over it for the NMEA 0183 one.
    for (const tDataValue& reading : {Value(2, 0.45), Value(3, -1.3), Value(4, 12.0), Value(30, 5.98),
                                      Value(5, 1.2), Value(54, 90.0, false)})
      position.Readings.Add(reading);
    generator.SourceTable.UpdateEntry(position);
    // The unit holds the fix it published.
    nav.PositionSource = position;
    nav.Current.Fix.PositionValid = 1;
    // The sonar's items are held from the start: a reading updates them.
    generator.SourceEntry(1)->Readings.Update(Value(33, 42.5));
    // Shares type 30 with the speed of the position source and is told apart by modifier 1; a
    // lookup that ignored the modifier would mix up 5.98 and 4.5.
    generator.SourceEntry(1)->Readings.Update(Value(30, 4.5, true, 1));
    generator.SourceEntry(2)->Readings.Update(Value(31, 18.0));
    generator.SourceEntry(3)->Readings.Update(Value(54, 270.0));
  });
  // A network sensor offers a water temperature of its own.
  const tDeviceIdent sensor = NetworkDevice(3);
  struct tCase {
    const char* what;
    tDeviceDataIdent request;
    bool valid;
    double value;
    double withoutNode;  // where it differs while no node runs
  };
  // Each request runs with and without a running node. Water temperature is the row where that
  // matters: the network's 20.0 wins while the node runs, and the unit's own 18.0 takes over when
  // it does not. A named source gets no such fallback: class 0 returns its invalid heading of 90.0
  // although class 3 has a valid one.
  const tCase cases[] = {
      {"speed box (any source)", tDeviceDataIdent(30, 0, true), true, 5.98, 5.98},
      {"latitude of the selected source", tDeviceDataIdent(tDeviceIdent(), Ident(2)), true, 0.45, 0.45},
      {"accuracy (any source)", tDeviceDataIdent(4, 0, true), true, 12.0, 12.0},
      {"depth (any source)", tDeviceDataIdent(33, 0, true), true, 42.5, 42.5},
      {"water speed (any source)", tDeviceDataIdent(30, 1, true), true, 4.5, 4.5},
      {"water temperature: the network's choice first", tDeviceDataIdent(31, 0, true), true, 20.0, 18.0},
      {"heading: the valid one of two own sources", tDeviceDataIdent(54, 0, true), true, 270.0, 270.0},
      {"an own item held but not valid", tDeviceDataIdent(29, 0, true), false, 0.0, 0.0},
      {"the position source by name", tDeviceDataIdent(tDeviceIdent(0), Ident(3)), true, -1.3, -1.3},
      {"its heading, not valid", tDeviceDataIdent(tDeviceIdent(0), Ident(54)), false, 90.0, 90.0},
      {"the depth source by name", tDeviceDataIdent(tDeviceIdent(1), Ident(33)), true, 42.5, 42.5},
      {"the temperature source by name", tDeviceDataIdent(tDeviceIdent(2), Ident(31)), true, 18.0, 18.0},
      {"the NMEA 0183 source by name", tDeviceDataIdent(tDeviceIdent(3), Ident(54)), true, 270.0, 270.0},
      {"a named device answers alone", tDeviceDataIdent(sensor, Ident(30)), false, 0.0, 0.0},
  };
  // The running pass comes first and adds the sensor once. The second pass leaves it in place and
  // just stops the node, so the own readings have to answer although the network had an offer.
  for (const bool node : {true, false}) {
    if (node) AddNetworkSource(sensor, {Value(31, 20.0)});
    GetVekt2kHost().SetStartedForTest(node);
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (node ? ", node running" : ", no node"));
      const tDataValue reading = GetDataValue(c.request, false);
      // Type and modifier must match the request even in the rows where the answer is not valid.
      EXPECT_EQ(reading.Ident.DataType, c.request.Data.DataType);
      EXPECT_EQ(reading.Ident.Modifier, c.request.Data.Modifier);
      EXPECT_EQ(reading.IsValid(), c.valid);
      EXPECT_EQ(reading.Value, node ? c.value : c.withoutNode);
    }
  }

  // The GPS status page's position: both halves from the unit's fix.
  double latitude = 0, longitude = 0;
  // The start values differ from the expected ones, so the checks fail if the call leaves its
  // outputs alone.
  bool valid = false;
  // The request names no item type; GetPositionValue looks up latitude and longitude by itself.
  GetPositionValue(tDeviceDataIdent(tDeviceIdent(), Ident(kNoDataType)), latitude, longitude, valid);
  EXPECT_TRUE(valid);
  EXPECT_EQ(latitude, 0.45);
  EXPECT_EQ(longitude, -1.3);
}

// The values of the vessel's fix that follow the selected source have one
// judge, the unit's own fix, whichever device offers them: before any fix
// there is none, with a fix they are the unit's, once it is lost they are
// its last fix, marked so. A device asked by name answers for itself.
TEST_F(DataLookupTest, TheFixsValuesAreTheUnitsOwnFix) {
  constexpr int32_t kNoon = 850564800;  // 2026-12-14 12:00:00 UTC
  // The count starts at 2000-01-01: 850564800 / 86400 = 9844.5, which is day 9844 plus 43200
  // seconds. Item 139 gives the day and item 25 the seconds within it.
  constexpr double kDay = 9844.0, kMiddayTime = 43200.0;
  const tDeviceIdent receiver = NetworkDevice(3);
  // All of these differ from the unit's own numbers below, so a value leaking in from the receiver
  // would show up.
  AddNetworkSource(receiver, {Value(2, 0.9), Value(3, -1.0), Value(30, 4.0), Value(114, 1.0),
                              Value(25, 100.0), Value(139, 9000.0)});
  struct tCase {
    int32_t Type;
    bool Valid;
    // Together with Valid this tells three states apart: nothing known (false, false), a last
    // value that is out of date (false, true) and a live one (true, true).
    bool HasValue;
    double Value;
  };
  auto check = [&](const char* state, std::initializer_list<tCase> cases) {
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(state) + ", item " + std::to_string(c.Type));
      const tDataValue reading = GetDataValue(tDeviceDataIdent(c.Type, 0, true), false);
      EXPECT_EQ(reading.IsValid(), c.Valid);
      EXPECT_EQ(reading.HasValue(), c.HasValue);
      if (c.HasValue) {
        EXPECT_DOUBLE_EQ(reading.Value, c.Value);
      }
    }
    // Repeated in each state: the receiver has to keep its valid 0.9 whatever happens to the
    // unit's own fix.
    const tDataValue own = GetDataValue(tDeviceDataIdent(receiver, Ident(2)), false);
    EXPECT_TRUE(own.IsValid()) << state << ": the receiver by name";
    EXPECT_EQ(own.Value, 0.9);
  };
  // Item 114 is the exception: it is valid without a fix too, because 0 is itself an answer. It
  // becomes 2 with the differential fix and returns to 0 when the fix is lost.
  check("no fix yet", {{2, false, false, 0},
                       {30, false, false, 0},
                       {25, false, false, 0},
                       {139, false, false, 0},
                       {114, true, true, 0.0}});

  WithNavigation([](tGPSKV& nav) {
    nav.PositionSource.Readings.Add(Value(2, 0.45));
    nav.PositionSource.Readings.Add(Value(30, 5.0));
    nav.Current.Fix.PositionValid = 1;
    nav.Current.Fix.Differential = 1;
    nav.UtcDate.FromSeconds(kNoon);
    nav.ClockKnown = true;
    // The fix carries its own copy of the clock, and items 25 and 139 follow that copy once the
    // fix is gone.
    nav.FixClock = nav.UtcDate;
    nav.FixClockKnown = true;
  });
  check("a differential fix", {{2, true, true, 0.45},
                               {30, true, true, 5.0},
                               {25, true, true, kMiddayTime},
                               {139, true, true, kDay},
                               {114, true, true, 2.0}});

  WithNavigation([](tGPSKV& nav) {
    // Both items were added in the step before, which FindStored relies on here. The numbers stay
    // and just lose their valid mark.
    for (int32_t type : {2, 30}) nav.PositionSource.Readings.FindStored(Ident(type))->SetValid(false);
    nav.Current.Fix.PositionValid = 0;
    // Moves the running clock on by a day and a minute. The time and date expected below do not
    // move with it, which shows that they belong to the last fix.
    nav.UtcDate.FromSeconds(kNoon + 86400 + 60);
  });
  check("the fix lost", {{2, false, true, 0.45},
                         {30, false, true, 5.0},
                         {25, false, true, kMiddayTime},
                         {139, false, true, kDay},
                         {114, true, true, 0.0}});
}

TEST_F(DataLookupTest, CalculatedItemsFollowTheNavigationFlags) {
  WithNavigation([](tGPSKV& nav) { nav.DistanceToWaypoint = 3.5; });
  WithCore([](tEventGeneratorCore& core) {
    // Item 26 gives this in hours: 7200 / 3600 = 2.
    core.RunningSeconds = 7200;
    core.DistanceLog = 12.0;
  });
  const tDeviceDataIdent eleven(tDeviceIdent(6), Ident(11));
  const tDeviceDataIdent twelve(tDeviceIdent(6), Ident(12));
  EXPECT_FALSE(GetDataValue(twelve, false).IsValid());
  // The number is passed on even while it is not valid, so callers must test IsValid before they
  // use it.
  EXPECT_EQ(GetDataValue(twelve, false).Value, 3.5);
  // The three conditions are added one at a time, and the value has to stay invalid until the last
  // of them, the fix, is there.
  WithNavigation([](tGPSKV& nav) { nav.Navigating = true; });
  EXPECT_FALSE(GetDataValue(twelve, false).IsValid());  // no route data yet
  WithNavigation([](tGPSKV& nav) { nav.RouteData = true; });
  EXPECT_FALSE(GetDataValue(twelve, false).IsValid()) << "no fix: the leg is the last position's";
  WithNavigation([](tGPSKV& nav) { nav.Current.Fix.PositionValid = 1; });
  EXPECT_TRUE(GetDataValue(twelve, false).IsValid());
  // Items 11 and 12 both give the distance set above.
  EXPECT_EQ(GetDataValue(twelve, false).Value, GetDataValue(eleven, false).Value);

  EXPECT_EQ(MakeDataValue(Ident(26)).Value, 2.0);
  EXPECT_TRUE(MakeDataValue(Ident(20)).IsValid());
  EXPECT_FALSE(MakeDataValue(Ident(21)).IsValid());
  // MakeDataValue answers an item it cannot calculate with kNoDataType. GetDataValue, called next,
  // puts the requested type back and marks the value as not valid.
  EXPECT_EQ(MakeDataValue(Ident(30, 7)).Ident.DataType, kNoDataType);
  const tDataValue unknown = GetDataValue(tDeviceDataIdent(tDeviceIdent(6), Ident(30, 7)), false);
  EXPECT_EQ(unknown.Ident.DataType, 30);
  EXPECT_FALSE(unknown.IsValid());
}

TEST_F(DataLookupTest, FindDataSourceFallsBackOnCalculatedItems) {
  tDeviceDataIdent out;
  // Of the two flags kDataAnySource survives in the result and kDataFromFile is dropped. The
  // source found for a calculated item has class 5, no name and address 255, not the class 6 under
  // which tests ask for such items.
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
  // The call fails but still fills in the class-1 device, so the return value, not the output,
  // says whether a source was found.
  EXPECT_FALSE(FindDataSource(Ident(33, 0, 0, kDataAnySource), depth));
  EXPECT_EQ(depth.Device.DeviceClass, 1);

  // An internal source that offers the item comes first.
  WithNavigation([](tGPSKV&) { EventGenerator().SourceEntry(3)->Readings.Add(Value(11, 1.0)); });
  // Item 11 is now offered by class 3 as well, so the calculated fallback of class 5 is not
  // reached.
  tDeviceDataIdent internal;
  EXPECT_TRUE(FindDataSource(Ident(11, 0, 0, kDataAnySource), internal));
  EXPECT_EQ(internal.Device.DeviceClass, 3);
}

TEST_F(DataLookupTest, CollectingAndListingSources) {
  WithNavigation([](tGPSKV&) {
    EventGenerator().SourceEntry(2)->Readings.Update(Value(31, 15.0));
    // Gives the depth source a temperature besides the one in class 2, so two sources offer item
    // 31.
    EventGenerator().SourceEntry(1)->Readings.Update(Value(31, 16.0));
    EventGenerator().SourceEntry(1)->Readings.Update(Value(33, 20.0));
    EventGenerator().SourceEntry(3)->Readings.Add(Value(54, 1.0));
    tDataSourceEntry zero(tDeviceIdent(0));
    zero.Readings.Add(Value(35, 1.0));
    EventGenerator().SourceTable.UpdateEntry(zero);
  });
  tDataRowArray rows;
  // With the last argument true the search stops at the first source that offers the item; with
  // false, as below, it collects both.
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
  // Without sonar the class-1 and class-2 items must not be listed. The total is then 1 for class
  // 0, 4 for class 3 and the calculated items; with sonar 9 more join, which makes 14 plus the
  // calculated ones.
  const bool sonar = ProductHasSonar() != 0;
  // The NMEA 0183 source holds its items 27, 28 and 29 from the start, the
  // sonar's two their eight (depths 33, 34, water speed, log, four
  // temperatures); the depth source took a temperature too.
  ASSERT_EQ(rows.Count(), 1 + (sonar ? 8 + 1 : 0) + 1 + 3 + kCalculatedItemCount);
  EXPECT_EQ(rows.At(0).Device.DeviceClass, 0);
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const int32_t deviceClass = rows.At(i).Device.DeviceClass;
    EXPECT_TRUE(sonar || (deviceClass != 1 && deviceClass != 2)) << i;
  }
  // The calculated items close the list under class 6, from item 6 to item 97, so their positions
  // are counted from the end.
  const tDeviceDataIdent& last = rows.At(rows.Count() - 1);
  EXPECT_EQ(last.Device.DeviceClass, 6);
  EXPECT_EQ(last.Data.DataType, 97);
  EXPECT_EQ(rows.At(rows.Count() - kCalculatedItemCount).Data.DataType, 6);
}

TEST_F(DataLookupTest, EntriesAndStoredReadingsByClass) {
  const tDeviceIdent device = NetworkDevice(8);
  AddNetworkSource(device, {Value(32, 29.9)});
  // The lookup goes by the class of the device: a network device comes from the host's table,
  // class 5 gives an entry without readings, and class 1 is one of the unit's own sources.
  EXPECT_EQ(FindDataSourceEntry(device).Readings.Count(), 1);
  EXPECT_EQ(FindDataSourceEntry(tDeviceIdent(5)).Readings.Count(), 0);
  EXPECT_EQ(FindDataSourceEntry(tDeviceIdent(1)).Device.DeviceType, 10);

  // Moves the clock so that the refreshed time stamp can be recognised.
  TestClockNow = 4000;
  const tDataValue stored = FindDataValue(tDeviceDataIdent(device, Ident(32)));
  EXPECT_EQ(stored.Value, 29.9);
  EXPECT_EQ(stored.TimeStamp, 4000u);  // refreshed
  // An item the device does not hold comes back as kNoDataType, whereas GetDataValue would repeat
  // the requested type.
  EXPECT_EQ(FindDataValue(tDeviceDataIdent(device, Ident(33))).Ident.DataType, kNoDataType);

  // Set opposite to the expected results. The device holds no position, so latitude must be
  // overwritten with 0, which is also a real latitude; valid is what tells them apart.
  double latitude = 1, longitude = 1;
  bool valid = true;
  GetPositionValue(tDeviceDataIdent(device, Ident(2)), latitude, longitude, valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(latitude, 0.0);
}

}  // namespace
