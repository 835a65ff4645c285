// The chart model: views and their limits, the decimation of a column into
// a data view, display windows (scroll limits, freeze), the intake of
// replayed and imaging columns, range-cell updates cut to a subscriber's
// size, and record 77.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sonar/SonarChartFixture.h"

namespace {

TEST_F(SonarChartTest, ANinthViewIsRefusedAndADisplayNeedsItsDataView) {
  int32_t answer = -1;
  tResourceID early = DisplayView(1, 40, 30, &answer);
  EXPECT_EQ(answer, 2);
  EXPECT_FALSE(early.IsSet());
  EXPECT_EQ(Sonar().ViewCount(), 0);

  std::vector<tResourceID> views;
  for (int32_t i = 0; i < 7; ++i) views.push_back(DataView(i % 4, 10, 10));
  views.push_back(DisplayView(1, 8, 8, &answer));
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(View(views.back()).Source) << "the display shows slot 1's data view";
  tResourceID ninth;
  EXPECT_EQ(Sonar().CreateChart({10, 10}, 2, true, 0, 0, 0, 0, 0, 0, ninth), 1);
  EXPECT_FALSE(ninth.IsSet());
  EXPECT_EQ(Sonar().ViewCount(), 8);
  for (const auto& bad : {tShortPair{0, 10}, tShortPair{10, -1}}) {
    views.pop_back();  // room again
    EXPECT_EQ(Sonar().CreateChart(bad, 2, true, 0, 0, 0, 0, 0, 0, ninth), 1);
    EXPECT_EQ(Sonar().ViewCount(), int32_t(views.size()));
  }
  // The last id of a view takes it out of the table.
  views.clear();
  EXPECT_EQ(Sonar().ViewCount(), 0);
}

// Cell values that say which cell they are: cell i holds i / 32.
std::vector<uint8_t> CountingColumn() {
  std::vector<uint8_t> cells(kSonarColumnCells);
  for (int32_t i = 0; i < kSonarColumnCells; ++i) cells[size_t(i)] = uint8_t(i / 32);
  return cells;
}

TEST_F(SonarChartTest, DataViewsDecimateByAPowerOfTwo) {
  const struct {
    const char* name;
    int16_t height;
    bool zoomed;
    int32_t step;  // cells per row
  } cases[] = {{"100 rows", 100, false, 32},
               {"100 rows zoomed", 100, true, 64},
               {"1920 rows", 1920, false, 1},
               {"480 rows", 480, false, 4}};
  Feed(0, 0);  // the first column after start is not used
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tResourceID view = DataView(0, 6, c.height);
    Sonar().SetZoomed(c.zoomed, 0);
    Feed(0, CountingColumn());
    const tRef<tCanvas> canvas = CanvasOf(view);
    for (int32_t row : {0, 1, 7, c.height / 2 - 1}) {
      const int32_t cell = row * c.step;
      EXPECT_EQ(canvas->ReadPixel(0, row), cell < kSonarColumnCells ? cell / 32 : 0) << "row " << row;
    }
    EXPECT_EQ(View(view).WriteX, 1);
    EXPECT_EQ(View(view).Columns[0].Id, 6) << "the column takes the view's next id";
    Sonar().SetZoomed(false, 0);
  }
}

TEST_F(SonarChartTest, ScrollingIsHeldToTheRing) {
  const tResourceID data = DataView(0, 480, 20);
  const tResourceID display = DisplayView(0, 400, 20);
  tSonarChart& v = View(display);
  Sonar().ScrollChartToNewest(display);
  // Newest id 479, oldest 1 (the ids of a fresh ring).
  ASSERT_EQ(v.WindowRight, 479);
  ASSERT_EQ(v.WindowLeft, 78);
  const struct {
    int16_t n;
    int32_t right, left;
  } steps[] = {{82, 479, 78},  {-82, 479, 78}, {81, 401, 1},  // back past the oldest: (O + 400, O)
               {-81, 479, 79}, {40, 439, 39},  {-10, 449, 49}};
  for (const auto& s : steps) {
    Sonar().ScrollChartView(display, s.n);
    EXPECT_EQ(v.WindowRight, s.right) << s.n;
    EXPECT_EQ(v.WindowLeft, s.left) << s.n;
  }
  Sonar().ScrollChartToNewest(display);
  EXPECT_EQ(v.WindowRight, 479);
  (void)data;
}

TEST_F(SonarChartTest, AFrozenWindowStaysUntilItsColumnsAreOverwritten) {
  const tResourceID data = DataView(0, 20, 10);
  const tResourceID display = DisplayView(0, 10, 10);
  tSonarChart& d = View(data);
  tSonarChart& v = View(display);
  Feed(0, 0);
  for (int32_t i = 0; i < 25; ++i) Feed(0, 50);
  const int32_t newest = d.IdAt(d.WriteX - 1);
  EXPECT_EQ(v.WindowRight, newest) << "a free window follows the newest column";
  tPackageSonar().SetViewFlag(0, 1);
  const int32_t right = v.WindowRight, left = v.WindowLeft;
  // The window's oldest column is 11 behind the newest; the ring keeps 18.
  for (int32_t i = 0; i < 7; ++i) Feed(0, 50);
  EXPECT_EQ(v.WindowRight, right);
  EXPECT_EQ(v.WindowLeft, left);
  for (int32_t i = 0; i < 10; ++i) Feed(0, 50);
  const int32_t oldest = d.IdAt(d.WriteX + 1);
  ASSERT_GT(oldest, left) << "the frozen columns have left the ring";
  EXPECT_EQ(v.WindowLeft, oldest);
  EXPECT_EQ(v.WindowRight, oldest + 10);
  // The other group's flag leaves slot 0 alone.
  tPackageSonar().SetViewFlag(0, 0);
  tPackageSonar().SetViewFlag(1, 1);
  Feed(0, 50);
  EXPECT_EQ(v.WindowRight, d.IdAt(d.WriteX - 1));
}

// Cells counting 0, 1, 2, ... (wrapping at 251) show where each came from.
std::vector<uint8_t> Ramp(int32_t n) {
  std::vector<uint8_t> cells(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) cells[size_t(i)] = uint8_t(1 + i % 251);
  return cells;
}

TEST_F(SonarChartTest, ReplayedColumnsAreFittedToTheChartRange) {
  WriteChart(0.0f, 20.0f);
  const std::vector<uint8_t> source = Ramp(kSonarColumnCells);
  // 2..40 on 0..20: buffer cells 192..1919 from source cells 0..908.
  Sonar().StoreReplayColumn(0, 0, 2.0f, 40.0f, source.data(), kSonarColumnCells);
  tSonarColumnBuffer b = Sonar().ColumnBuffer(0);
  EXPECT_EQ(b.Pending, 1);
  EXPECT_EQ(b.Cells[191], 0);
  EXPECT_EQ(b.Cells[192], source[0]);
  EXPECT_EQ(b.Cells[1919], source[908]);
  EXPECT_FLOAT_EQ(b.ColumnLowerLimit, 40.0f);
  EXPECT_FLOAT_EQ(b.LowerAtStore, 20.0f);

  // A column that starts below the chart, one of no span and one without
  // cells leave an empty buffer and divide by nothing.
  const struct {
    float upper, lower;
    int32_t n;
  } empty[] = {{25.0f, 40.0f, kSonarColumnCells},
               {10.0f, 10.0f, kSonarColumnCells},
               {12.0f, 5.0f, 100},
               {0.0f, 20.0f, 0}};
  for (const auto& e : empty) {
    Sonar().StoreReplayColumn(0, 0, 0.0f, 20.0f, source.data(), kSonarColumnCells);
    Sonar().StoreReplayColumn(0, 0, e.upper, e.lower, source.data(), e.n);
    b = Sonar().ColumnBuffer(0);
    EXPECT_EQ(b.Pending, 1);
    const std::vector<uint8_t> cells(b.Cells, b.Cells + kSonarColumnCells);
    EXPECT_EQ(cells, std::vector<uint8_t>(kSonarColumnCells, 0)) << e.upper << ".." << e.lower;
  }
  // A channel the product lacks stores nothing.
  ResetProductForTest("FennikColorS");  // 200 and 83 kHz
  Sonar().StoreReplayColumn(1, 3, 0.0f, 20.0f, source.data(), kSonarColumnCells);
  EXPECT_EQ(Sonar().ColumnBuffer(1).Pending, 0);
}

TEST_F(SonarChartTest, AReplayedLowerLimitPastAnyNumberKeepsTheColumnItStored) {
  // Below the column's own lower limit the scroll step clears the cells; a
  // limit no float division can bring to a cell number clears none.
  WriteChart(0.0f, 20.0f);
  Sonar().SetReplayActive(true);
  const std::vector<uint8_t> source(kSonarColumnCells, 200);
  for (float lower : {INFINITY, 3.0e38f}) {
    Sonar().StoreReplayColumn(0, 0, 0.0f, lower, source.data(), kSonarColumnCells);
    const tSonarColumnBuffer stored = Sonar().ColumnBuffer(0);
    ASSERT_EQ(std::count(stored.Cells, stored.Cells + kSonarColumnCells, 0), 0) << lower;
    Sonar().OnScrollChart();
    const tSonarColumnBuffer b = Sonar().ColumnBuffer(0);
    EXPECT_EQ(b.Pending, 0);
    EXPECT_EQ(std::count(b.Cells, b.Cells + kSonarColumnCells, 0), 0) << lower;
  }
}

TEST_F(SonarChartTest, ImagingColumnsAreCutAtTheChartTop) {
  const std::vector<uint8_t> source = Ramp(kSonarColumnCells);
  const tRangeCellArray column = tRangeCellArray::CopyOf(source.data(), kSonarColumnCells);
  Sonar().AddImagingColumn(20.0f, column, 5);
  tSonarColumnBuffer b = Sonar().ColumnBuffer(2);
  EXPECT_EQ(std::memcmp(b.Cells, source.data(), kSonarColumnCells), 0) << "upper 0: cell for cell";
  EXPECT_EQ(b.SequenceNumber, 5);
  EXPECT_FLOAT_EQ(b.LowerAtStore, 20.0f);
  WriteChart(5.0f, 105.0f);
  Sonar().AddImagingColumn(20.0f, column, 6);
  b = Sonar().ColumnBuffer(2);
  // Cells 480..1919 stretched over 1920: each source cell three or four times.
  EXPECT_EQ(b.Cells[0], source[480]);
  EXPECT_EQ(b.Cells[1919], source[1919]);
  EXPECT_EQ(b.Cells[960], source[480 + 720]);
}

TEST_F(SonarChartTest, RangeCellSubscribersGetTheSizeTheyAskFor) {
  tMailbox whole, quarter, full;
  tPackageSonar sonar;
  sonar.SubscribeRangeCellUpdate(1, -1, whole.Address());
  sonar.SubscribeRangeCellUpdate(2, 480, quarter.Address());
  sonar.SubscribeRangeCellUpdate(3, 1920, full.Address());
  std::vector<uint8_t> cells(kSonarColumnCells, 0);
  for (int32_t i = 0; i < kSonarColumnCells; i += 4) cells[size_t(i + 3)] = uint8_t(i / 4 % 200 + 1);
  const tRangeCellArray column = tRangeCellArray::CopyOf(cells.data(), kSonarColumnCells);
  Sonar().AddColumn(0, 50.0f, column, 1);
  Sonar().SendRangeCellUpdate(77, 1000, 40);
  struct tExpect {
    tMailbox* box;
    uint16_t key, count;
    int16_t bottom, surface;
  };
  for (const tExpect& e : {tExpect{&whole, 1, 1920, 1000, 40}, tExpect{&quarter, 2, 480, 250, 10},
                           tExpect{&full, 3, 1920, 1000, 40}}) {
    SCOPED_TRACE(e.key);
    const auto taken = Taken(*e.box);
    ASSERT_EQ(taken.size(), 1u);
    const auto& m = *static_cast<const tMsgSNRangeCellUpdate*>(taken[0].Get());
    EXPECT_EQ(m.Key, e.key);
    EXPECT_EQ(m.Column.ChartLevel, 77);
    EXPECT_EQ(m.Column.CellCount, e.count);
    ASSERT_EQ(m.Column.Cells.Length, e.count);
    EXPECT_EQ(m.Column.BottomRow, e.bottom);
    EXPECT_EQ(m.Column.SurfaceRow, e.surface);
    EXPECT_FLOAT_EQ(m.Column.LowerLimit, 50.0f);
    EXPECT_EQ(m.Column.Slot, 0);
    // Squeezed four to one, each cell keeps the strongest of its four.
    for (int32_t i : {0, 1, 100}) {
      const int32_t step = kSonarColumnCells / e.count;
      EXPECT_EQ(m.Column.Cells.Bytes()[i], cells[size_t(i * step + step - 1)]) << i;
    }
  }
}

TEST_F(SonarChartTest, Record77HasItsDefaultsAndItsStoredOrder) {
  const struct {
    const char* product;
    int32_t setup;
    int16_t sensitivity, adjustment7;
  } defaults[] = {{"Quillonex7", 0, 100, 89}, {"FennikColorS", 0, 95, 0}, {"FennikColorS", 8, 100, 0}};
  for (const auto& d : defaults) {
    SCOPED_TRACE(std::string(d.product) + " " + std::to_string(d.setup));
    ResetProductForTest(d.product);
    tSonarChartState state;
    tPackageSonar().ReadSetting77(d.setup, state);
    EXPECT_EQ(state.Sensitivity(3, 1), d.sensitivity);
    EXPECT_EQ(state.Adjustment(4, 2, 0), 25);
    EXPECT_EQ(state.Adjustment7(1), d.adjustment7);
    EXPECT_EQ(state.SensitivityOffset(0, 0), 0);
    EXPECT_FALSE(IsStored(77, d.setup)) << "a missing record is not written back";
  }
  // Stored value k (0..55) is 1000 + k.
  std::vector<uint8_t> bytes;
  for (int32_t k = 0; k < tSonarChartState::kStoredValues; ++k) PutInt16(bytes, 1000 + k);
  Store(77, 4, bytes);
  tSonarChartState state;
  tPackageSonar().ReadSetting77(4, state);
  // Entry [slot 1][sub 1] is stored seventh to thirteenth... at 7 x 3.
  EXPECT_EQ(state.Adjustment(4, 1, 1), 1021);
  EXPECT_EQ(state.Sensitivity(1, 1), 1022);
  EXPECT_EQ(state.Adjustment(3, 1, 1), 1023);
  EXPECT_EQ(state.SensitivityOffset(1, 1), 1025);
  EXPECT_EQ(state.Adjustment(5, 1, 1), 1026);
  EXPECT_EQ(state.Adjustment(6, 1, 1), 1027);
  EXPECT_EQ(state.Adjustment7(1), 1024) << "of slot 1's two copies the second read wins";
  EXPECT_EQ(tPackageSonar().WriteSetting77(5, state), 0);
  tSonarChartState back;
  tPackageSonar().ReadSetting77(5, back);
  EXPECT_EQ(back, state);
  // A short record keeps the defaults beyond what it holds.
  Store(77, 6, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4));
  tPackageSonar().ReadSetting77(6, back);
  EXPECT_EQ(back.Adjustment(4, 0, 0), 1000);
  EXPECT_EQ(back.Sensitivity(0, 0), 1001);
  EXPECT_EQ(back.Adjustment(4, 3, 1), 25);
}

TEST_F(SonarChartTest, TheWidestHistoryGoesToSlotZeroWhenTheChannelsChange) {
  const tResourceID narrow = DataView(0, 4, 8);
  const tResourceID wide = DataView(1, 10, 8);
  Feed(0, 0);
  for (uint8_t level : {11, 12, 13, 14, 15, 16}) Feed(0, level);
  Feed(1, 0);
  for (uint8_t level : {21, 22, 23}) Feed(1, level);
  tSonarChannelSelection record = Sonar().Copies().Channels;
  record.Conventional.PrimaryChannel = 1;
  tPackageSonar().WriteSetting5(0, record, false);
  tSonarChart& v = View(narrow);
  tSonarChart& w = View(wide);
  ASSERT_EQ(v.Width, 10);
  ASSERT_EQ(w.Width, 4);
  // Slot 0's newest four columns (13..16) are in the wide canvas, right
  // behind its write position; slot 1's newest (21..23 and an old one) in
  // the narrow one.
  const tRef<tCanvas> big = CanvasOf(narrow), small = CanvasOf(wide);
  for (int32_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(big->ReadPixel(v.Wrap(v.WriteX - k), 0), 17 - k) << k;
    EXPECT_EQ(v.Columns[size_t(v.Wrap(v.WriteX - k))].Id, v.NextColumnId - k) << k;
  }
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(small->ReadPixel(w.Wrap(w.WriteX - k), 0), 24 - k) << k;
  EXPECT_EQ(v.IndexOf(v.NextColumnId - 1), v.Wrap(v.WriteX - 1));
  // The next column of slot 0 lands after them.
  Feed(0, 0);  // the first after a channel change is not used
  Feed(0, 17);
  EXPECT_EQ(big->ReadPixel(v.Wrap(v.WriteX - 1), 0), 17);
}

}  // namespace
