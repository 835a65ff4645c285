// The boxes of a view in settings record 84: the packed box, the counts the
// record holds, short records, the unit's default boxes, record 26's
// second flag, the array's growth and sharing, and record 153.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OverlayFixture.h"
#include "device/ModelTable.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Ref.h"
#include "kernel/UnitOptions.h"
#include "sonar/PackageSonar.h"

namespace {

using DataBoxRecordTest = OverlayTest;

tDataBoxOptions Distinct(int32_t i) {
  tDataBoxOptions box;
  box.Ident.Device.Name = {0x01020304u + uint32_t(i), 0x0A0B0C0Du};
  box.Ident.Device.SourceAddress = uint8_t(7 + i);
  box.Ident.Device.DeviceClass = 4;
  box.Ident.Device.DeviceFlags = 3;
  box.Ident.Device.DeviceType = 2;
  box.Ident.Data.DataType = 33;
  box.Ident.Data.Instance = 1;
  box.Ident.Data.Modifier = 2;
  box.Ident.Data.Flags = kDataAnySource;
  box.Size = 3;
  box.Style = 1;
  box.Flags = kBoxRightEdge | kBoxBackground;
  box.X = int16_t(10 + i);
  box.Y = -20;
  box.Width = 300;
  box.Height = 40;
  return box;
}

TEST_F(DataBoxRecordTest, ABoxIsThirtyThreeBytesInTheRecordsOrder) {
  tPackedOptions stream;
  WriteDataBoxOptions(stream, Distinct(0));
  const std::vector<uint8_t> bytes(stream.Bytes(), stream.Bytes() + stream.Size());
  const std::vector<uint8_t> expected = {
      0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A,  // NAME, low word first
      7,                                               // the byte after the NAME
      4,    0,                                         // device class
      3,                                               // device flags
      2,    0,                                         // device type
      33,   0,    1,    2,    0x10,                    // data type, instance, modifier, data flags
      3,    0,    1,    0,    0x28, 0,                 // size, style, flags
      10,   0,    0xEC, 0xFF, 0x2C, 0x01, 40,   0};    // x, y, width, height
  EXPECT_EQ(bytes, expected);

  tPackedOptions read;
  ASSERT_TRUE(read.SetContents(bytes.data(), int32_t(bytes.size())));
  tDataBoxOptions box;
  ASSERT_TRUE(ReadDataBoxOptions(read, box));
  const tDataBoxOptions want = Distinct(0);
  EXPECT_EQ(box.Ident.Device.Name, want.Ident.Device.Name);
  EXPECT_EQ(box.Ident.Device.SourceAddress, 7);
  EXPECT_EQ(box.Ident.Data.Flags, kDataAnySource);
  EXPECT_EQ(box.Flags, want.Flags);
  EXPECT_EQ(box.X, 10);
  EXPECT_EQ(box.Y, -20);
  EXPECT_EQ(box.Width, 300);
  EXPECT_EQ(box.Height, 40);
}

TEST_F(DataBoxRecordTest, TheRecordKeepsUpToNinetyNineBoxes) {
  struct tCase {
    int32_t Held;    // boxes in the view
    int32_t Stored;  // boxes the record then holds
  };
  for (const tCase& c : {tCase{0, 0}, tCase{1, 1}, tCase{99, 99}, tCase{100, 99}}) {
    SCOPED_TRACE(c.Held);
    tDataBoxOptionsArray array;
    for (int32_t i = 0; i < c.Held; ++i) ASSERT_TRUE(array.Append(Distinct(i)));
    ASSERT_EQ(SaveDataOverlays(0, array), 0);
    EXPECT_EQ(StoredRecord(kDataOverlaysRecord, 0).size(), size_t(2 + kDataBoxRecordSize * c.Stored));
    tDataBoxOptionsArray back;
    LoadDataOverlays(back, 0);
    ASSERT_EQ(back.Count, c.Stored);  // a stored count of 0 is no box, not the defaults
    for (int32_t i = 0; i < back.Count; ++i) EXPECT_EQ(back[i].X, 10 + i);
  }
}

TEST_F(DataBoxRecordTest, AStoredCountPastTheLimitKeepsTheFirstNinetyNine) {
  // As a writer without the limit stored it: 100 whole boxes.
  tPackedOptions stream;
  stream.WriteInt16(100);
  for (int32_t i = 0; i < 100; ++i) WriteDataBoxOptions(stream, Distinct(i));
  StoreRecord(kDataOverlaysRecord, 0, std::vector<uint8_t>(stream.Bytes(), stream.Bytes() + stream.Size()));
  tDataBoxOptionsArray array;
  LoadDataOverlays(array, 0);
  ASSERT_EQ(array.Count, 99);
  EXPECT_EQ(array[98].X, 10 + 98);
}

TEST_F(DataBoxRecordTest, AShortRecordKeepsTheWholeBoxesBeforeItsEnd) {
  tPackedOptions stream;
  stream.WriteInt16(5);
  for (int32_t i = 0; i < 3; ++i) WriteDataBoxOptions(stream, Distinct(i));
  std::vector<uint8_t> bytes(stream.Bytes(), stream.Bytes() + stream.Size());
  bytes.resize(bytes.size() - 10);  // the third box is cut
  StoreRecord(kDataOverlaysRecord, 0, bytes);
  tDataBoxOptionsArray array;
  LoadDataOverlays(array, 0);
  ASSERT_EQ(array.Count, 2);
  EXPECT_EQ(array[1].X, 11);
  // A record too short for even its count reads as a missing one.
  StoreRecord(kDataOverlaysRecord, 0, {0});
  LoadDataOverlays(array, 0);
  tDataBoxOptionsArray defaults;
  AppendDefaultDataBoxes(defaults);
  EXPECT_EQ(Types(array), Types(defaults));
}

TEST_F(DataBoxRecordTest, LoadingStartsTheViewAfresh) {
  StoreBoxes({Distinct(0)}, 2);
  tDataBoxOptionsArray array;
  array.Area = {10, 10, 20, 20};
  array.DrawCount = 9;
  array.LastField = 0;
  SetDataOverlaysReformat(false);
  OverlayClockNow = 4321;
  LoadDataOverlays(array, 2);
  EXPECT_EQ(array.Count, 1);
  EXPECT_EQ(array.SetIndex, 2);
  EXPECT_EQ(array.Area, kWholeScreenArea);
  EXPECT_EQ(array.DrawCount, 0);
  EXPECT_EQ(array.LastField, 1);
  EXPECT_EQ(array.RefreshTime, 4321u);
  EXPECT_TRUE(DataOverlaysReformat());
}

TEST_F(DataBoxRecordTest, RecordTwentySixsSecondFlagDropsTheNavigationItems) {
  // Items of no particular device: speed (group 0), depth (5), distance to
  // the waypoint (1), water temperature (6).
  auto item = [](int32_t type) {
    tDataBoxOptions box;
    box.Ident.Data.DataType = type;
    return box;
  };
  StoreBoxes({item(30), item(33), item(11), item(31)});
  tWindowFactorySettings factory;
  factory.SonarFirst = 1;
  tPackageWindowFactory::SaveSettings(factory);
  tDataBoxOptionsArray array;
  LoadDataOverlays(array, 0);
  // The last box takes the place of each one removed.
  EXPECT_EQ(Types(array), (std::vector<int32_t>{31, 33}));
  factory.SonarFirst = 0;
  tPackageWindowFactory::SaveSettings(factory);
  LoadDataOverlays(array, 0);
  EXPECT_EQ(Types(array), (std::vector<int32_t>{30, 33, 11, 31}));
}

TEST_F(DataBoxRecordTest, TheArrayGrowsRemovesAndSharesItsBlock) {
  tDataBoxOptionsArray array;
  for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(array.Append(Distinct(i)));
  EXPECT_EQ(array.Count, 5);
  EXPECT_EQ(array.Capacity, 7);  // 1, 2, 4, 7: count + count / 2 + 1
  array.RemoveAt(1);
  array.RemoveAt(9);  // past the end: nothing
  ASSERT_EQ(array.Count, 4);
  EXPECT_EQ(array[1].X, 12);
  EXPECT_EQ(array[3].X, 14);
  // Growing to reach an index makes it a held, default box.
  ASSERT_TRUE(array.GrowToReach(9));
  EXPECT_EQ(array.Count, 10);
  EXPECT_EQ(array.Capacity, 15);
  EXPECT_EQ(array[9].Ident.Data.DataType, kNoDataType);
  EXPECT_EQ(array[9].Flags, kBoxSwapTexts);
  EXPECT_EQ(array[3].X, 14);
  // A copy shares the boxes.
  tDataBoxOptionsArray copy = array;
  copy[0].X = 77;
  EXPECT_EQ(array[0].X, 77);
  EXPECT_EQ(HandleCountOf(array.Boxes.Get()), 2);
  array.Clear();
  EXPECT_EQ(HandleCountOf(copy.Boxes.Get()), 1);
}

// The context's position format follows the same records as the GPS
// pages': the offset unit is the unit options' own selector, not a guess
// from the distance unit.
TEST_F(DataBoxRecordTest, TheContextsPositionFormatFollowsTheRecords) {
  tPositionFormatSettings settings;
  settings.Kind = kPositionChartOffsets;
  settings.FirstSecondary = 'W';
  settings.SecondSecondary = 'Z';
  WritePositionFormatSettings(settings);
  for (const auto& [distance, offset] : {std::pair{2, kOffsetInches}, std::pair{0, kOffsetCentimetres}}) {
    tUnitOptions units = GetDefaultUnitOptions(false);
    units.S[kDistanceSelector] = distance;
    units.S[kPositionOffsetSelector] = offset;
    SaveUnitOptions(units);
    tDataOverlay context;
    SetDataOverlayContext(context, 2, tRef<tPackageGraphics>());
    EXPECT_EQ(context.Position.OffsetUnit, offset) << "distance unit " << distance;
    EXPECT_EQ(context.Position.Kind, kPositionChartOffsets);
    EXPECT_EQ(context.Position.FirstSecondary, 'W');
    EXPECT_EQ(context.Position.SecondSecondary, 'Z');
    EXPECT_EQ(context.Position.Language, 2);
  }
}

TEST_F(DataBoxRecordTest, RecordOneFiftyThreeSaysWhetherTheBoxesShow) {
  EXPECT_TRUE(ReadDataOverlaysShown());
  EXPECT_TRUE(StoredRecord(kDataOverlaysShownRecord, 0).empty());  // the default is not written back
  WriteDataOverlaysShown(false);
  EXPECT_EQ(StoredRecord(kDataOverlaysShownRecord, 0), std::vector<uint8_t>{0});
  EXPECT_FALSE(ReadDataOverlaysShown());
  WriteDataOverlaysShown(true);
  EXPECT_TRUE(ReadDataOverlaysShown());
  Restart();
  EXPECT_TRUE(ReadDataOverlaysShown());
}

TEST_F(DataBoxRecordTest, RefreshingTheSourcesBindsTheBoxesEveryFiveSeconds) {
  // A ground speed box shows the unit's fix, whatever the network offers.
  AddNetworkSource(NetworkDevice(1), {Reading(30, 6.5)});
  UnitFix(6.5);
  tDeviceIdent gps;
  tPackageGPS().GetSourceSettings(gps);
  tDataBoxOptionsArray array;
  tDataBoxOptions speed = Box(30);
  tDataBoxOptions temperature;  // from a named source that has none
  temperature.Ident.Device = NetworkDevice(2);
  temperature.Ident.Data.DataType = 31;
  tDataBoxOptions position;  // of a device of type 0 other than the GPS source
  position.Ident.Device.DeviceType = 0;
  position.Ident.Device.Name = {0x0BAD, 0x0BAD};
  position.Ident.Data.DataType = 1;
  for (const tDataBoxOptions& box : {speed, temperature, position}) array.Append(box);
  array.RefreshTime = GetMilliseconds();
  array.DrawCount = 3;
  OverlayClockNow += 5000;  // not yet more than 5 s
  RefreshDataOverlaySources(array);
  EXPECT_EQ(array[0].Flags & kBoxValueValid, 0);
  EXPECT_TRUE(StoredRecord(kDataOverlaysRecord, 0).empty());
  OverlayClockNow += 1;
  RefreshDataOverlaySources(array);
  EXPECT_TRUE(array[0].Flags & kBoxValueValid);
  EXPECT_EQ(array[1].Flags & kBoxValueValid, 0);
  EXPECT_TRUE(array[1].Ident.Data.Flags & kDataAnySource);  // an invalid temperature takes any source
  EXPECT_EQ(array[2].Ident.Device.Name, gps.Name);
  EXPECT_EQ(array[2].Ident.Device.DeviceClass, gps.DeviceClass);
  EXPECT_EQ(StoredRecord(kDataOverlaysRecord, 0).size(), size_t(2 + 3 * kDataBoxRecordSize));
  // The first drawing pass refreshes at once.
  array[1].Ident.Data.Flags = 0;
  array.DrawCount = 1;
  RefreshDataOverlaySources(array);
  EXPECT_TRUE(array[1].Ident.Data.Flags & kDataAnySource);
}

// The unit's default boxes, one model per process.
struct tDefaultsCase {
  const char* Model;
  int32_t SonarSetup;
  std::vector<int32_t> Types;
  std::vector<int32_t> Sizes;
};

class DefaultBoxesTest : public OverlayTest, public ::testing::WithParamInterface<tDefaultsCase> {};

TEST_P(DefaultBoxesTest, AMissingRecordGivesTheUnitsDefaults) {
  const tDefaultsCase& c = GetParam();
  ResetProductForTest(c.Model);
  tPackageSonar().WriteSetting108(c.SonarSetup, false);
  tDataBoxOptionsArray array;
  LoadDataOverlays(array, 0);
  EXPECT_EQ(Types(array), c.Types);
  for (int32_t i = 0; i < array.Count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(array[i].Size, c.Sizes[size_t(i)]);
    EXPECT_EQ(array[i].Style, 0);
    EXPECT_EQ(array[i].Flags, kBoxSwapTexts);  // neither only-when-valid nor a panel
    EXPECT_EQ(array[i].Ident.Data.Flags, kDataAnySource);
  }
  EXPECT_TRUE(StoredRecord(kDataOverlaysRecord, 0).empty());  // the defaults are not stored
}

INSTANTIATE_TEST_SUITE_P(
    Models, DefaultBoxesTest,
    ::testing::Values(tDefaultsCase{"Velto-5", 0, {33, 31, 30}, {3, 1, 1}},
                      tDefaultsCase{"Velto-5", 8, {33, 30}, {3, 1}},   // the last setup has no temperature
                      tDefaultsCase{"Velto-5x", 0, {33, 31}, {3, 1}},  // sonar only
                      tDefaultsCase{"Velto-5m", 0, {30}, {1}},         // chart only
                      tDefaultsCase{"KappilVyd", 0, {}, {}}),          // neither
    [](const ::testing::TestParamInfo<tDefaultsCase>& info) {
      std::string name = std::string(info.param.Model) + "Setup" + std::to_string(info.param.SonarSetup);
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

}  // namespace
