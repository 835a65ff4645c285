// The satellite list: one row per channel in use, in channel order, with
// the elevation and azimuth of the matching satellite record; the position
// error in the distance unit and the fix kind above it.

#include <gtest/gtest.h>

#include <string>

#include "GPSPageFixture.h"
#include "chartpages/GPSPageValues.h"
#include "chartpages/WndGPSSatelliteList.h"
#include "format/Units.h"
#include "kernel/UnitFactors.h"
#include "windows/Label.h"
#include "windows/ListView.h"

namespace {

// Each case scripts the satellites and the fix in the shared navigation state, opens the page on
// it and reads back the texts of the cells and labels. The page is opened after the scripting; a
// case that changes the state later has the open page read it again through OnEvent or Refresh.
class GPSSatelliteListTest : public GPSPageTest {
public:
  tRef<tWndGPSSatelliteList> Open() {
    tRef<tWndGPSSatelliteList> list = tRef<tWndGPSSatelliteList>::New(Record(kSatelliteListPage));
    list->HandleCommand(kCommandOpen, 0, 0);
    return list;
  }
  static std::string Cell(tWndGPSSatelliteList& page, int32_t column, int32_t row) {
    const tListColumn& cells = page.List()->Columns[size_t(column)];
    // A row past the column's cells gives "(none)", so a missing row can't pass for a row whose
    // cell is empty. The column isn't checked and has to exist.
    return row < int32_t(cells.TextCells.size()) ? Text(cells.TextCells[size_t(row)].Text) : "(none)";
  }
  static std::string LabelText(tWndGPSSatelliteList& page, int16_t index) {
    return Text(page.Label(index)->Caption);
  }
};

TEST_F(GPSSatelliteListTest, ThirteenChannelsGiveThirteenRowsInChannelOrder) {
  // The numbers are deliberately out of order, so a list sorted by satellite number would fail.
  ScriptSatellites({{31, 10, 20, 41},
                    {2, 20, 30, 42},
                    {17, 30, 40, 43},
                    {4, 40, 50, 44},
                    {25, 50, 60, 45},
                    {6, 60, 70, 46},
                    {12, 70, 80, 47},
                    {8, 80, 10, 48},
                    {9, 90, 15, 49},
                    {30, 100, 25, 30},
                    {11, 110, 35, 31},
                    {1, 120, 45, 32},
                    {13, 130, 55, 33}});
  tRef<tWndGPSSatelliteList> page = Open();
  ASSERT_EQ(page->List()->GetRowCount(), 13);
  const char* prns[] = {"31", "2", "17", "4", "25", "6", "12", "8", "9", "30", "11", "1", "13"};
  for (int32_t row = 0; row < 13; ++row) EXPECT_EQ(Cell(*page, 0, row), prns[row]) << row;
  // A script entry gives azimuth before elevation, the list shows elevation first: {31, 10, 20,
  // 41} reads 20 in column 1 and 10 in column 2.
  EXPECT_EQ(Cell(*page, 1, 0), "20");
  EXPECT_EQ(Cell(*page, 2, 0), "10");
  EXPECT_EQ(Cell(*page, 3, 0), "Yes");
  EXPECT_EQ(Cell(*page, 4, 0), "41");
  EXPECT_EQ(Text(page->Title), "Satellite List");
}

TEST_F(GPSSatelliteListTest, AChannelWithoutASatelliteRecordShowsDashes) {
  // Channel 2 tracks a satellite the records do not hold (only one is in
  // view); a channel without a satellite number gives no row.
  ScriptSatellites({{7, 45, 30, 40}, {9, 90, 60, 35}}, 1);
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    // This channel was scripted as used, yet with Tracked cleared its last check expects "No". It
    // keeps its row because its satellite number, 9, is still set.
    generator.Navigation.Satellites[1].Tracked = 0;
    // Satellite number 0 with a signal of 20: the signal alone must not make a third row.
    generator.Navigation.Satellites[2] = {1, 0, 0, 0, 20};
  }
  tRef<tWndGPSSatelliteList> page = Open();
  ASSERT_EQ(page->List()->GetRowCount(), 2);
  EXPECT_EQ(Cell(*page, 0, 1), "9");
  EXPECT_EQ(Cell(*page, 1, 1), "--\u00b0");
  EXPECT_EQ(Cell(*page, 2, 1), "---\u00b0");
  EXPECT_EQ(Cell(*page, 3, 1), "No");

  // Nothing in use: one empty row.
  ScriptSatellites({});
  page->OnEvent(13);
  ASSERT_EQ(page->List()->GetRowCount(), 1);
  EXPECT_EQ(Cell(*page, 0, 0), "");
}

TEST_F(GPSSatelliteListTest, ThePositionErrorAndTheFixKind) {
  // Below 100 the text has one decimal, from 100 on none. 9999.4 still rounds to four digits;
  // 9999.5 would round to 10000 and shows dashes, as zero does.
  struct {
    double metres;
    const char* text;
  } const errors[] = {{150.4, "150 m"}, {12.34, "12.3 m"},  {0.0, "--- m"},   {99.8, "99.8 m"},
                      {100.2, "100 m"}, {9999.4, "9999 m"}, {9999.5, "--- m"}};
  // The error goes in as feet whatever the unit shown, hence the conversion; unit 2 gives metres.
  for (const auto& e : errors) EXPECT_EQ(Text(PositionErrorText(MetresToFeet(e.metres), 2, 0)), e.text);
  EXPECT_EQ(Text(PositionErrorText(300.0, 0, 0)), "300 ft");
  EXPECT_EQ(Text(PositionErrorText(300.0, 1, 0)), "100 yd");

  tUnitOptions units;
  // Loaded first so that saving changes the distance unit alone.
  LoadUnitOptions(units);
  units.S[kDistanceSelector] = 2;
  SaveUnitOptions(units);
  ScriptSatellites({{7, 45, 30, 40}});
  ScriptFix(50.0, 1.0, MetresToFeet(150.4), false, Date(2024, 5, 6, 7, 8, 9));
  tRef<tWndGPSSatelliteList> page = Open();
  EXPECT_EQ(LabelText(*page, tWndGPSSatelliteList::kError), "150 m");
  EXPECT_EQ(LabelText(*page, tWndGPSSatelliteList::kFixKind), "3D fix");

  // A simulated fix counts as searching even with position and altitude valid, and so does an
  // altitude without a position. Losing only the altitude keeps the error.
  struct {
    uint8_t valid, altitude, differential, simulated;
    const char* kind;
    const char* error;
  } const fixes[] = {
      {1, 1, 1, 0, "Differential 3D fix", "150 m"},
      {1, 0, 0, 0, "2D fix", "150 m"},
      {1, 1, 0, 1, "Searching", "--- m"},
      {0, 1, 0, 0, "Searching", "--- m"},
  };
  for (const auto& f : fixes) {
    {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      // Only the flags change; the record still holds the 150.4 m error, so the dashes come from
      // the flags.
      tGPSFix& fix = generator.Navigation.Current.Fix;
      fix.PositionValid = f.valid;
      fix.AltitudeValid = f.altitude;
      fix.Differential = f.differential;
      fix.Simulated = f.simulated;
    }
    page->Refresh();
    EXPECT_EQ(LabelText(*page, tWndGPSSatelliteList::kFixKind), f.kind) << f.kind;
    EXPECT_EQ(LabelText(*page, tWndGPSSatelliteList::kError), f.error) << f.kind;
  }
}

}  // namespace
