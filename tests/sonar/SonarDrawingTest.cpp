// The chart drawing: the rows a display column takes from its data-view
// column, the colours a column gets, and display views and layers drawn
// through the package.

#include <vector>

#include "gps/GPSFix.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "sonar/SonarChartFixture.h"
#include "sonar/SonarDrawing.h"
#include "sonar/SonarTables.h"

namespace {

// The result is one source row for each destination row. The step is the source count divided by
// the destination count in 16.16 fixed point, and its whole part after i steps is added to the
// first source row. Three rows onto seven give 196608 / 7 = 28086, so rows 3 and 5 are the first
// to reach source rows 1 and 2.
TEST(SonarStretchTest, RowsRepeatOrAreDecimatedInFixedPoint) {
  struct tCase {
    const char* what;
    // Both ends of a run are included, and a run whose last row is smaller than its first goes on
    // from row 0 after the given height: {8, 0} of 10 is the three rows 8, 9 and 0.
    tRowRun source;
    int32_t sourceHeight;
    tRowRun destination;
    int32_t destinationHeight;
    std::vector<int32_t> rows;
  };
  const tCase cases[] = {
      {"stretched", {4, 6}, 20, {0, 5}, 10, {4, 4, 5, 5, 6, 6}},
      {"squeezed", {0, 7}, 20, {2, 5}, 10, {0, 2, 4, 6}},
      {"a destination wrapping past its height", {10, 12}, 20, {8, 0}, 10, {10, 11, 12}},
      {"a source wrapping past its height", {18, 1}, 20, {0, 3}, 10, {18, 19, 0, 1}},
      {"three onto seven: the 16.16 step truncated", {0, 2}, 20, {0, 6}, 10, {0, 0, 0, 1, 1, 2, 2}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer must hold the longest case, which is 7 rows. Entries start at -1, so a row that
    // is counted but not written shows up in the comparison.
    std::vector<int32_t> rows(16, -1);
    const int32_t n = StretchRows(c.source, c.sourceHeight, c.destination, c.destinationHeight, rows.data());
    rows.resize(size_t(n));
    EXPECT_EQ(rows, c.rows);
  }
}

// One display column of 64 rows coloured with colour value = colour index,
// cell j on row j (0.1 ft per row and per cell).
class SonarColumnColourTest : public ::testing::Test {
protected:
  static constexpr int32_t kRows = 64;
  static constexpr uint8_t kEdge = 7;
  static constexpr uint8_t kBackground = 15;

  void SetUp() override {
    // With the identity as the bank, the pixels that come back are colour indices and can be
    // compared directly with kEdge, kBackground and the level table.
    for (int32_t i = 0; i < 256; ++i) identity_[i] = uint16_t(i);
    for (int32_t j = 0; j < kRows; ++j) cells_[j] = j;
    column_.Upper = 0.0f;
    // At 0.1 ft a row the 64 rows end at 6.4 ft, well inside the column's 0..192 ft, so no row
    // falls outside the range.
    column_.Lower = 192.0f;
    parameters_.MetresPerRow = 0.1f;
    parameters_.Sensitivity = 60;
    // This uses the same sensitivity of 60 as the parameters above. The two must change together,
    // or the cases would test around the wrong threshold.
    level_ = ComputeColorLineLevel(60, 0);
  }
  // A palette whose definition has the edge width.
  tSonarPalette Palette(int16_t edgeWidth) {
    table_.EdgeWidth = edgeWidth;
    table_.EdgeColour = kEdge;
    table_.Background = kBackground;
    tSonarPalette palette;
    palette.SetKind(kSonarCustomPalette, {&table_, nullptr});
    return palette;
  }
  std::vector<uint16_t> Colour(const std::vector<uint16_t>& levels, int16_t edgeWidth) {
    // The colouring works in place: the pixels go in as echo levels and come out as colours, so a
    // copy is taken to leave the caller's levels as they were.
    std::vector<uint16_t> pixels = levels;
    tSonarPalette palette = Palette(edgeWidth);
    ColourDisplayColumn({pixels.data(), 1, kRows}, {0, kRows - 1}, cells_, kRows, 0, column_, palette,
                        parameters_, identity_);
    return pixels;
  }
  // Echo from the row on, quiet above.
  static std::vector<uint16_t> EchoFrom(int32_t row, uint16_t level = 200) {
    std::vector<uint16_t> levels(kRows, 0);
    for (int32_t j = row; j < kRows; ++j) levels[size_t(j)] = level;
    return levels;
  }
  // The level table's colour as the column's level builds it.
  uint16_t Table(int32_t v) {
    // Built with edge width 0, yet also compared with columns coloured with widths 1 and 4: the
    // edge width must not change the colours of the levels themselves.
    tSonarPalette palette = Palette(0);
    palette.Refresh(level_, level_);
    return palette.Band(1).Table[v];
  }

  uint16_t identity_[256];
  int32_t cells_[kRows];
  tChartColumn column_;
  tSonarDrawParameters parameters_;
  tSonarColourTable table_;
  int32_t level_ = 0;
};

// The cases share the fixture's column and parameters, and what one block sets stays set for the
// next. A block moved or added has to set the fields it depends on.
TEST_F(SonarColumnColourTest, EdgesThresholdAndWaterFill) {
  {
    SCOPED_TRACE("a level of L is coloured, one below it is background");
    std::vector<uint16_t> levels(kRows, uint16_t(level_ - 1));
    // The threshold is inclusive: level_ itself is drawn, while its neighbour at level_ - 1 turns
    // into background.
    levels[10] = uint16_t(level_);
    const std::vector<uint16_t> out = Colour(levels, 0);
    EXPECT_EQ(out[9], kBackground);
    EXPECT_EQ(out[10], Table(level_));
  }
  {
    SCOPED_TRACE("an echo gets half the edge width in edge colour");
    // Width 4 gives 4 / 2 = 2 edge rows. They replace the echo's first rows, 20 and 21, and are
    // not put on the quiet rows above it.
    const std::vector<uint16_t> out = Colour(EchoFrom(20), 4);
    EXPECT_EQ(out[19], kBackground);
    EXPECT_EQ(out[20], kEdge);
    EXPECT_EQ(out[21], kEdge);
    EXPECT_EQ(out[22], Table(200));
  }
  {
    SCOPED_TRACE("edge width 1 gives no edge");
    // Half of 1 is 0 in whole numbers, so the echo's first row already has its level colour.
    EXPECT_EQ(Colour(EchoFrom(20), 1)[20], Table(200));
  }
  {
    SCOPED_TRACE("an echo on the first row: an edge only when the window starts at the top");
    // An echo on row 0 has no quiet row above it to mark its start. TopEdge decides whether row 0
    // counts as a real start or as the middle of an echo cut by the window.
    parameters_.TopEdge = 1;
    EXPECT_EQ(Colour(EchoFrom(0), 4)[0], kEdge);
    parameters_.TopEdge = 0;
    EXPECT_EQ(Colour(EchoFrom(0), 4)[0], Table(200));
  }
  {
    SCOPED_TRACE("water fill: open water down to the bottom row");
    parameters_.WaterFill = 1;
    // Rows 0..39 become background although their level is 200; the bottom row itself, 40, is the
    // first one coloured.
    column_.Position2 = 40;
    const std::vector<uint16_t> out = Colour(EchoFrom(0), 0);
    EXPECT_EQ(out[39], kBackground);
    EXPECT_EQ(out[40], Table(200));
  }
  {
    SCOPED_TRACE("water fill with bottom row 0: the whole column is water");
    parameters_.WaterFill = 1;
    // Zero does not mean that the water ends at row 0. Without a bottom row there is nothing to
    // stop the fill, so even the last row is background.
    column_.Position2 = 0;
    const std::vector<uint16_t> out = Colour(EchoFrom(0), 0);
    EXPECT_EQ(out[kRows - 1], kBackground);
  }
  {
    SCOPED_TRACE("the gain ramp is taken off the cell each row shows");
    // The fill from the block before would turn the whole column into background and hide the
    // ramp's effect, so it has to be switched off.
    parameters_.WaterFill = 0;
    std::vector<uint8_t> ramp(kSonarColumnCells, 0);
    // The ramp is indexed by cell, not by row. Cell 30 falls to level_ + 100 - 150 = level_ - 50
    // and is lost below the threshold, while its neighbour with a ramp of 0 keeps level_ + 100.
    ramp[30] = 150;
    // The parameters keep a pointer into this local vector, so a block added after this one must
    // set GainRamp itself.
    parameters_.GainRamp = ramp.data();
    const std::vector<uint16_t> out = Colour(EchoFrom(0, uint16_t(level_ + 100)), 0);
    EXPECT_EQ(out[30], kBackground);
    EXPECT_EQ(out[31], Table(level_ + 100));
  }
}

// Display views drawn through the package: a chart of 0..192 ft, a data
// view 1920 rows high (one cell a row) and display views at 0.2 ft a row.
class SonarDrawingTest : public SonarChartTest {
protected:
  void SetUp() override {
    SonarChartTest::SetUp();
    // The cases set the palette mode and the banks' colours, which are the
    // process's: each starts from the graphics as built and leaves them so.
    GraphicsState.ResetForTest();
    WriteChart(0.0f, 192.0f);
    tPackageSonar().WriteSetting12(0, {0, 0, 0, 0}, false);  // the greys everywhere
    tSonarChannelSelection channels;
    channels.Conventional.FishSymbols = false;
    tPackageSonar().WriteSetting5(0, channels, false);
  }
  void TearDown() override {
    GraphicsState.ResetForTest();
    SonarChartTest::TearDown();
  }
  static tResourceID Display(int32_t slot, int16_t width, int16_t height) {
    tResourceID id;
    EXPECT_EQ(Sonar().CreateChart({width, height}, 0, false, slot, 0, 0, 0, 0, 0, id), 0);
    return id;
  }
  static uint16_t Background(int32_t slot, int32_t bank) {
    // The level table gives the index for level 1, which lies under the threshold, and the bank
    // turns it into a colour. The colour is the bank's at the time of the call, so a test that
    // changes the bank has to ask again.
    return GraphicsState.Banks[bank][LevelTableByteAt(Sonar().Palette(slot), 1)];
  }
  // Both corners belong to the rectangle, and a result of 0 means that it is filled evenly with
  // the colour.
  static int32_t CountNot(const tCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          uint16_t colour) {
    int32_t n = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) n += canvas.ReadPixel(x, y) != colour;
    return n;
  }
  static tResourceID Target(int16_t width, int16_t height) {
    tResourceID id;
    int32_t mode = 2;
    EXPECT_EQ(tInterfaceGraphics().CreateCanvas({width, height}, 0, mode, 0, id), 0);
    return id;
  }
  static tRef<tCanvas> CanvasBehind(const tResourceID& id) {
    tRef<tResourceObject> object;
    tResourceServer::GetObject(object, id);
    // The result holds its own reference, so the canvas can be used after the local object is
    // gone. For an id that names something other than a canvas the cast gives null.
    return tRef<tCanvas>(dynamic_cast<tCanvas*>(object.Get()));
  }
};

TEST_F(SonarDrawingTest, WithoutColumnsOrWithoutAViewTheBackgroundShows) {
  const tResourceID data = DataView(0, 40, 1920);
  const tResourceID display = Display(0, 30, 20);
  // A colour of its own in the background's bank entry tells a drawn background from a canvas that
  // is still 0.
  GraphicsState.Banks[0][LevelTableByteAt(Sonar().Palette(0), 1)] = 0x1234;
  tPackageSonar().DrawChart(display, 0);
  const tRef<tCanvas> canvas = CanvasOf(display);
  EXPECT_EQ(CountNot(*canvas, 0, 0, canvas->GetWidth() - 1, canvas->GetHeight() - 1, 0x1234), 0);

  const tResourceID target = Target(60, 40);
  // An empty id stands for a layer without a view. The rectangle covers x = 5..24 and y = 6..15,
  // and the pixel at x = 4 checked below lies just outside it.
  tPackageSonar().DrawChartLayer(target, {5, 6}, {20, 10}, 0, tResourceID(), 0, 0.0f, 192.0f);
  const tRef<tCanvas> page = CanvasBehind(target);
  EXPECT_EQ(CountNot(*page, 5, 6, 24, 15, 0x1234), 0);
  EXPECT_EQ(page->ReadPixel(4, 6), 0) << "only the rectangle";
}

TEST_F(SonarDrawingTest, EchoesLandOnTheirDepthsRowsAndTheDrawingsBankIsRestored) {
  const tResourceID data = DataView(2, 40, 1920);
  const tResourceID display = Display(2, 30, 100);
  // Cells 600..699 (60..70 ft) strong, the rest quiet.
  std::vector<uint8_t> cells(kSonarColumnCells, 0);
  // A cell is 192 / 1920 = 0.1 ft, and a display row of 0.2 ft shows two of them, so the echo lies
  // on rows 300..349.
  for (int32_t i = 600; i < 700; ++i) cells[size_t(i)] = 250;
  Sonar().SetCurrentSlotForTest(2);
  Feed(2, 0);
  for (int32_t k = 0; k < 10; ++k) Feed(2, cells, 192.0f);
  // Eleven fed columns are enough to pass 40, the view's width, so an id is not a count of the
  // columns fed.
  ASSERT_GT(View(data).NextColumnId, 40);
  GraphicsState.SetPaletteMode(1);
  // Both banks get a colour at the same index, and they differ, so the background read back below
  // shows which of the two was used.
  GraphicsState.Banks[2][LevelTableByteAt(Sonar().Palette(2), 1)] = 0x0421;
  GraphicsState.Banks[0][LevelTableByteAt(Sonar().Palette(2), 1)] = 0x7C00;
  // This is a copy, so a change to the slot's palette during the drawing would show in the
  // comparison.
  const tSonarPalette before = Sonar().Palette(2);
  // Rows from 250 on: 50..74.8 ft at 0.2 ft a row.
  tPackageSonar().DrawChart(display, 250);
  // The columns' automatic scale went into a copy of the palette only.
  EXPECT_EQ(Sonar().Palette(2).Scale(), before.Scale());
  EXPECT_EQ(Sonar().Palette(2).Level(), before.Level());
  int32_t mode = -1;
  GraphicsState.GetPaletteMode(mode);
  EXPECT_EQ(mode, 1) << "the bank in use before the drawing";
  const tSonarChart& v = View(display);
  const tRef<tCanvas> canvas = CanvasOf(display);
  const int32_t x = v.DisplayX;  // the newest column
  const int32_t H = canvas->GetHeight();
  // The canvas is a ring of rows: row r of the chart lies at r % H. The height is read from the
  // canvas because it is more than the 100 rows asked for; row 355 would not fit in 100 rows
  // counted from 250.
  auto at = [&](int32_t row) { return canvas->ReadPixel(x, row % H); };
  EXPECT_EQ(at(290), 0x0421) << "58 ft: above the echo, bank 2's background";
  EXPECT_NE(at(305), 0x0421) << "61 ft: the echo";
  EXPECT_EQ(at(355), 0x0421) << "71 ft: below it";
  EXPECT_EQ(v.Columns[size_t(x)].Id, View(data).IdAt(View(data).WriteX - 1)) << "the record names its column";
  // Another palette for the imaging slots shows at once, without a draw.
  const uint16_t echo = at(305);
  // Nothing is drawn between the two reads of this pixel, so the difference comes from the palette
  // write alone.
  tPackageSonar().WriteSetting12(0, {0, 8, 0, 0}, false);
  EXPECT_NE(at(305), echo);
}

// Zoomed, a data view of 240 rows is written one row per 16 cells (not 8):
// the renderer must read its rows with that same step, or the echo at
// 60..70 ft is looked for at cells twice as deep. The display shows 1.6 ft
// a row (the data view's 0.8 ft, two scale steps up, halved).
TEST_F(SonarDrawingTest, AZoomedDataViewIsReadWithTheStepItWasWrittenWith) {
  const tResourceID data = DataView(0, 40, 240);
  const tResourceID display = Display(0, 30, 100);
  std::vector<uint8_t> cells(kSonarColumnCells, 0);
  for (int32_t i = 600; i < 700; ++i) cells[size_t(i)] = 250;
  // The zoom is set before the first column, so that the data view is written with a single step
  // throughout.
  Sonar().SetZoomed(true, 0);
  Feed(0, 0);
  for (int32_t k = 0; k < 4; ++k) Feed(0, cells, 192.0f);
  const uint16_t background = Background(0, 0);
  tPackageSonar().DrawChart(display, 0);
  const tRef<tCanvas> canvas = CanvasOf(display);
  const int32_t x = View(display).DisplayX;
  EXPECT_EQ(canvas->ReadPixel(x, 36), background) << "57.6 ft";
  EXPECT_NE(canvas->ReadPixel(x, 39), background) << "62.4 ft: the echo";
  EXPECT_NE(canvas->ReadPixel(x, 42), background) << "67.2 ft: the echo";
  EXPECT_EQ(canvas->ReadPixel(x, 45), background) << "72 ft";
  // The echo's cell 640 is written to data row 640 / 16 = 40. Read with a step of 8, display row
  // 20 at 32 ft (cell 320) would look at data row 40 and show the echo there.
  EXPECT_EQ(canvas->ReadPixel(x, 20), background) << "32 ft: no echo half as deep";
  Sonar().SetZoomed(false, 0);
  (void)data;
}

TEST_F(SonarDrawingTest, AWaypointMarkShowsOnlyInsideTheWindowAndTheRange) {
  const tResourceID data = DataView(0, 40, 1920);
  const tResourceID display = Display(0, 30, 100);
  tGPSFix fix;
  fix.PositionValid = 1;
  fix.Latitude = 0.5;
  fix.Longitude = 0.2;
  Sonar().StoreFix(fix);
  Feed(0, 0);
  for (int32_t k = 0; k < 45; ++k) Feed(0, 60);
  // The waypoint's icon: a 5 x 5 square in image set 0.
  static const uint16_t square[25] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
                                      0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
                                      0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
  tInterfaceGraphics images;
  images.ReserveImageSet(0, 2, 0);
  ASSERT_EQ(images.SetImage16(0, 1, tBitmap16(PackSize(5, 5), square), PackSize(2, 2)), 0);
  // The view is drawn once, before any waypoint exists. A mark that shows up later therefore comes
  // from the layer drawing and not from the view's canvas.
  tPackageSonar().DrawChart(display, 0);
  struct tCase {
    const char* what;
    // Counted from the newest column, which is 0 back. The 30 wide rectangle still shows 28 back
    // but not 29, and a shift of 2 moves the older columns in again.
    int32_t columnsBack;
    float depth;
    int32_t shift;
    bool shown;
  };
  const tCase cases[] = {
      {"inside", 3, 96.0f, 0, true},
      {"at the lower limit, the first depth below the range", 3, 192.0f, 0, false},
      {"at the rectangle's left edge", 28, 96.0f, 0, true},
      {"scrolled out of the rectangle", 29, 96.0f, 0, false},
      {"brought in by the shift", 29, 96.0f, 2, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The marks stay with the data view from case to case, so they are cleared to leave each case
    // with just its own.
    View(data).Marks.clear();
    // Both pages get the same layer with the same shift, one before and one after the waypoint is
    // added. Any pixel that differs belongs to the mark.
    const tResourceID before = Target(40, 40), after = Target(40, 40);
    tPackageSonar().DrawChartLayer(before, {0, 0}, {30, 30}, c.shift, display, 0, 0.0f, 192.0f);
    int16_t slot = -1;
    ASSERT_EQ(Sonar().AddChartWaypoint(display, c.columnsBack, tString("W"), 1, c.depth, slot), 0);
    EXPECT_EQ(View(data).Marks.size(), 1u);
    tPackageSonar().DrawChartLayer(after, {0, 0}, {30, 30}, c.shift, display, 0, 0.0f, 192.0f);
    const tRef<tCanvas> a = CanvasBehind(before), b = CanvasBehind(after);
    int32_t changed = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) changed += a->ReadPixel(x, y) != b->ReadPixel(x, y);
    EXPECT_EQ(changed > 0, c.shown);
  }
}

}  // namespace
