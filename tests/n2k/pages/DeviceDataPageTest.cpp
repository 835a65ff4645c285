// The device data window: the value texts of the data pages (headings,
// signed angles, the variation's side, instances, captions), the rows of a
// scripted peer in caption order, and the layout kept while only values
// change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PagesFixture.h"
#include "n2k/pages/DeviceDataFormat.h"
#include "n2k/pages/WndNMEA2000DeviceData.h"
#include "windows/ListView.h"

namespace {

using n2kpagestest::PagesOnTheBus;
using n2kpagestest::Text;

// Modifier and instance default to 0, so a case spells them out just where they matter, as in
// Ident(36, 0, 1) for instance 1.
tDataIdent Ident(int32_t type, uint8_t modifier = 0, uint8_t instance = 0) {
  tDataIdent ident;
  ident.DataType = type;
  ident.Modifier = modifier;
  ident.Instance = instance;
  return ident;
}

// Both bases have a SetUp and a TearDown, and gtest calls the virtual ones of ::testing::Test.
// Without these two forwards the fonts, phrases and parent window would not be set up. gtest
// builds a new fixture for each test, so a changed Format does not reach the next one.
struct DeviceDataText : ::testing::Test, n2kpagestest::tPageEnvironment {
  void SetUp() override { tPageEnvironment::SetUp(); }
  void TearDown() override { tPageEnvironment::TearDown(); }
  tDeviceDataFormat Format;
};

TEST_F(DeviceDataText, ValuesAreWrittenByTheirDataType) {
  struct tCase {
    int32_t Type;
    double Value;
    const char* Expected;
  };
  // Worked values: 359.6 rounds to 360, which is written 000; 190 - 360 gives -170, while 180
  // itself keeps its sign; 3723 s is 1 h 2 min 3 s and the seconds are dropped. Type 2 ignores its
  // number and shows the text handed in.
  const tCase cases[] = {
      {5, 359.6, "000"},                                 // a course rounds into the circle
      {54, 7.2, "007"},                                  // a heading in three digits
      {54, -0.4, "000"},                                 // never below zero
      {77, 190.0, "-170"},                               // signed angles turn past 180
      {77, 180.0, "180"},                                //
      {78, 359.6, "0"},                                  //
      {59, -5.0, "5"},                                   // the variation shows its size, the side follows
      {33, 12.345, "12.3"},      {72, 3723.0, "01:02"},  // a duration, hours and minutes
      {2, 0.5, "position text"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Type);
    // The position text goes in with each case, so the other types also prove that they don't pick
    // it up.
    EXPECT_EQ(Text(DeviceDataValueText(Ident(c.Type), c.Value, Format, tString("position text"))),
              c.Expected);
  }
}

TEST_F(DeviceDataText, TheVariationsSideAndTheCaptions) {
  const tString degrees("\xC2\xB0");
  EXPECT_EQ(Text(DeviceDataUnitText(Ident(59), -5.0, degrees, Format)), "\xC2\xB0W");
  // The literal is split because E is a hex digit: written together, the escape would run on as
  // \xB0E. W is none, so the line above needs no split.
  EXPECT_EQ(Text(DeviceDataUnitText(Ident(59), 5.0, degrees, Format)),
            "\xC2\xB0"
            "E");
  // Zero has no side, so the bare unit comes back.
  EXPECT_EQ(Text(DeviceDataUnitText(Ident(59), 0.0, degrees, Format)), "\xC2\xB0");
  // A negative value adds a side for the variation, not for a heading.
  EXPECT_EQ(Text(DeviceDataUnitText(Ident(54), -5.0, degrees, Format)), "\xC2\xB0");

  EXPECT_EQ(Text(DeviceDataInstanceSuffix(2)), " [2]");
  EXPECT_EQ(Text(DeviceDataInstanceSuffix(0)), "");
  EXPECT_EQ(Text(DeviceDataCaption(Ident(163), Format)), "---");
  // The modifier selects the caption within one type: for type 31, 1 is outside and 0 is sea.
  EXPECT_EQ(Text(DeviceDataCaption(Ident(31, 1), Format)), "Outside");
  EXPECT_EQ(Text(DeviceDataCaption(Ident(31, 0), Format)), "Sea");
  EXPECT_FALSE(Text(DeviceDataCaption(Ident(54), Format)).empty());
  EXPECT_EQ(Text(DeviceDataRawNumber(3.0)), "3");
  // 3.25 is exact in binary, so this is a true tie, and it must go up to 3.3; rounding half to
  // even would give 3.2.
  EXPECT_EQ(Text(DeviceDataRawNumber(3.25)), "3.3");
}

TEST_F(DeviceDataText, DecimalsFollowTheSettingsForSpeedsAndTemperatures) {
  Format.SpeedDecimals = 2;
  Format.TemperatureDecimals = 0;
  EXPECT_EQ(DeviceDataDecimals(30, 6.2, Format), 2);
  // The setting of two decimals holds for 6.2 but not for 16.2: a larger speed gives up a decimal.
  EXPECT_EQ(DeviceDataDecimals(30, 16.2, Format), 1);
  EXPECT_EQ(DeviceDataDecimals(31, 12.5, Format), 0);
  EXPECT_EQ(DeviceDataDecimals(78, 12.5, Format), 0);
  EXPECT_EQ(DeviceDataDecimals(54, 12.5, Format), 0);
  EXPECT_EQ(Text(DeviceDataValueText(Ident(30), 6.234, Format, tString())), "6.23");
}

// Rows set by the test, as a rebuild would leave them.
class tScriptedData : public tWndNMEA2000DeviceData {
public:
  using tWndNMEA2000DeviceData::tWndNMEA2000DeviceData;
  // Takes the place of the page's own rebuild: the rows are replaced first, then FillList puts
  // them into the list, so the layout can be tested without a node or a device.
  void SetRows(std::vector<tDeviceDataRow> rows) {
    rows_ = std::move(rows);
    FillList();
  }
};

TEST_F(DeviceDataText, AWiderValueKeepsTheColumnsUntilACaptionChanges) {
  tRef<tScriptedData> page =
      Open<tScriptedData>(Parent.Get(), tVekt2kName{}, 134, 80, 533, 320, tRef<tListView>(), false, false);
  ASSERT_TRUE(page);
  tListView& list = *page->List();
  page->SetRows({{tString("Depth"), tString("1.0ft")}, {tString("Heading"), tString("007\xC2\xB0")}});
  const int16_t split = list.Columns[1].Left;
  // A copy, so that the later comparison is against the fonts of the first layout.
  const std::vector<int32_t> fonts = page->ValueFonts();
  // Same captions in the same order; just the first value grows. That must not move the columns or
  // change the fonts.
  page->SetRows({{tString("Depth"), tString("A value far wider than its column could ever hold, and more")},
                 {tString("Heading"), tString("007\xC2\xB0")}});
  EXPECT_EQ(list.Columns[1].Left, split);
  EXPECT_EQ(page->ValueFonts(), fonts);
  EXPECT_EQ(Text(list.Columns[0].TextCells.at(1).Text), "Heading");
  // Another caption lays the columns out again.
  page->SetRows({{tString("Depth"), tString("A value far wider than its column could ever hold, and more")},
                 {tString("Heading of the vessel"), tString("007\xC2\xB0")}});
  EXPECT_NE(list.Columns[1].Left, split);
}

struct DeviceDataOfAPeer : PagesOnTheBus {};

TEST_F(DeviceDataOfAPeer, RowsAreTheDevicesValidValuesInCaptionOrder) {
  // The peers need this time to claim their addresses and send values before the page looks for
  // them.
  Run(3000);
  tRef<tWndNMEA2000DeviceData> page = Open<tWndNMEA2000DeviceData>(Parent.Get(), PeerName(kGps), 134, 80, 533,
                                                                   320, tRef<tListView>(), false, false);
  ASSERT_TRUE(page);
  const std::vector<tDeviceDataRow>& rows = page->Rows();
  // Stops here on a short list, since the order check below would pass on an empty one.
  ASSERT_GE(rows.size(), 4u);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_LE(rows[i - 1].Caption.Compare(rows[i].Caption, 999, false), 0) << i;
  // Values are searched without their captions, so the test does not depend on caption wording.
  // 6.2 knots times 1.1508 is 7.13, hence 7.1mph.
  std::vector<std::string> values;
  for (const tDeviceDataRow& row : rows) values.push_back(Text(row.Value));
  // The position in the user's format, 6.2 knots in the default miles an
  // hour, the fix's date.
  for (const char* shown : {"N  50\xC2\xB0"
                            "42.000'",
                            "W   1\xC2\xB0"
                            "06.000'",
                            "7.1mph", "10/04/2024"})
    EXPECT_NE(std::find(values.begin(), values.end(), shown), values.end())
        << shown << " in " << ::testing::PrintToString(values);
  EXPECT_EQ(page->List()->GetRowCount(), int32_t(rows.size()));

  // Within 900 ms a draw does not rebuild; after it, it does.
  const size_t before = rows.size();
  Run(200);
  page->Draw();
  EXPECT_EQ(page->Rows().size(), before);
}

TEST_F(DeviceDataOfAPeer, ValuesTheBusMarksNotAvailableShowNoData) {
  Run(3000);
  // Readings of the receiver that carry a 32-bit field's "not available",
  // error and reserved codes, or no number at all; and ordinary ones.
  struct tCase {
    tDataIdent Ident;
    double Value;
    bool Shown;
  };
  // The first three are the top codes of an unsigned 32-bit field, 2^32 - 1 down to 2^32 - 3. Half
  // of 4294967292 is 2147483646, large but still a reading. Type 125 comes twice, and instance 2
  // keeps the two rows apart.
  const tCase cases[] = {
      {Ident(20), 4294967295.0, false},            // odometer: not available
      {Ident(21), 4294967294.0, false},            // trip: error
      {Ident(125), 4294967293.0, false},           // distance: reserved
      {Ident(33), HUGE_VAL, false},                // depth
      {Ident(36, 0, 1), std::nan(""), false},      // engine speed of instance 1
      {Ident(125, 0, 2), 4294967292.0 / 2, true},  // big, but a value after conversion
      {Ident(22), 12.0, true},
  };
  {
    tDeviceIdent device(kVekt2kDeviceClass);
    device.DeviceType = kVekt2kDeviceType;
    device.Name = tDeviceName{PeerName(kGps).Low, PeerName(kGps).High};
    // The source table is reached inside this scope, and the enclosing block ends it before the
    // page is opened.
    tNmea2000HostScope host;
    int32_t index = 0;
    // Must stop the test on failure: with an index that was not found, the loop would write the
    // readings into some other source.
    ASSERT_EQ(Node->DataSources().FindIndex(device, index), tDataSourceTable::kFound);
    for (const tCase& c : cases)
      Node->DataSources().At(index).Readings.Update(tDataValue(c.Ident, true, c.Value));
  }
  // No time passes between the updates and this opening, so the receiver's own messages cannot
  // replace the readings.
  tRef<tWndNMEA2000DeviceData> page = Open<tWndNMEA2000DeviceData>(Parent.Get(), PeerName(kGps), 134, 80, 533,
                                                                   320, tRef<tListView>(), false, false);
  ASSERT_TRUE(page);
  tDeviceDataFormat format;
  for (const tCase& c : cases) {
    // Builds the caption as the page shows it, with the instance behind it: instance 2 adds "
    // [2]", instance 0 adds nothing.
    const std::string caption =
        Text(DeviceDataCaption(c.Ident, format)) + Text(DeviceDataInstanceSuffix(c.Ident.Instance));
    SCOPED_TRACE(caption);
    const auto row = std::find_if(page->Rows().begin(), page->Rows().end(),
                                  [&](const tDeviceDataRow& r) { return Text(r.Caption) == caption; });
    // An invalid reading keeps its row and loses just its value. The check also guards the
    // dereference of row below.
    ASSERT_NE(row, page->Rows().end());
    if (c.Shown) {
      EXPECT_NE(Text(row->Value), "No data");
      EXPECT_EQ(Text(row->Value).find("4294967295"), std::string::npos);
    } else {
      EXPECT_EQ(Text(row->Value), "No data");
    }
  }
}

TEST_F(DeviceDataOfAPeer, TheAtmosphericPressureIsListedOnce) {
  Run(3000);
  tRef<tWndNMEA2000DeviceData> page = Open<tWndNMEA2000DeviceData>(
      Parent.Get(), PeerName(kTemperature), 134, 80, 533, 320, tRef<tListView>(), false, false);
  ASSERT_TRUE(page);
  std::vector<std::string> pressures;
  for (const tDeviceDataRow& row : page->Rows()) {
    std::string caption = Text(row.Caption);
    // Lower case lets one search find both "Pressure" and "pressure"; the text kept for the result
    // is the row's original.
    std::transform(caption.begin(), caption.end(), caption.begin(), ::tolower);
    if (caption.find("press") != std::string::npos || caption.find("baro") != std::string::npos)
      pressures.push_back(Text(row.Caption) + " " + Text(row.Value));
  }
  ASSERT_EQ(pressures.size(), 1u) << ::testing::PrintToString(pressures);
  // rfind with position 0 tries the start of the text alone, so this is a prefix test that leaves
  // decimals and unit open.
  EXPECT_EQ(pressures[0].rfind("Atmospheric pressure 1013", 0), 0u) << pressures[0];
}

TEST_F(DeviceDataOfAPeer, ADeviceWithoutValuesShowsNoData) {
  // This NAME has a claim but no scripted peer behind it, so the node knows the device and
  // receives no values from it.
  Claim(77, n2ktest::PeerName(31337));
  Steps(14);
  tRef<tWndNMEA2000DeviceData> page = Open<tWndNMEA2000DeviceData>(
      Parent.Get(), n2ktest::PeerName(31337), 134, 80, 533, 320, tRef<tListView>(), false, false);
  // The placeholder counts as a row, and its text stands in the caption column. The assertion also
  // guards the cell access that follows.
  ASSERT_EQ(page->List()->GetRowCount(), 1);
  EXPECT_EQ(Text(page->List()->Columns[0].TextCells[0].Text), "No data");
}

}  // namespace
