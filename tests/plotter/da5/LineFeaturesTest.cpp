// Lines and areas: the line widths and canvas styles, shield angles and
// spacing, the steps of the geometry and the sub-pixel merge, the house
// number and segment distance, the contour depth estimate; and, drawn
// through a small library, the area fill batches and the outlines after
// the fills; the address entries and a found street's address.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "ChartRig.h"
#include "da5/DA5AttributeWriter.h"
#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/RecordReaders.h"
#include "graphics/GraphicsState.h"
#include "plotter/PlotterOptions.h"
#include "storage/flash/FileRead.h"
#include "storage/store/StoreTestSupport.h"
#include "userdata/PlaceName.h"

namespace line_features_test {

using namespace chart_rig;

// Checks the drawing and searching of lines and areas at two levels. The first tests call the
// style, angle, step and distance functions directly, passing geometry through an in-memory file
// so that the chart writer and the reader are tested against each other. The later ones build a
// one-region library around the centre kE, kN, install it, draw it and look at pixels, deferred
// symbols or the address of a street that was hit. Their order is fixed: region points and
// definitions first, then Install, then Draw, which prepares the view before it draws the layer.
constexpr int32_t kE = 1000000, kN = 2000000;

// The casing goes into Inset, and dashed sets bit 0x20 of the flags; the remaining fields keep
// their defaults.
tLineStyleAttributes Style(uint8_t mode, uint16_t width, uint16_t minimum = 0, uint16_t casing = 0,
                           uint8_t kind = 0, bool dashed = false) {
  tLineStyleAttributes style;
  style.WidthMode = mode;
  style.Width = width;
  style.MinimumWidth = minimum;
  style.Inset = casing;
  style.LineKind = kind;
  style.FlagsRead = dashed ? 0x20 : 0;
  return style;
}

TEST(LineStyleTest, WidthsByModeAndScale) {
  // The scale divides widths in modes 1 to 3. Mode 1: 20 / 10 = 2, made odd, 3. Mode 2: 90 / 10 =
  // 9, less twice the casing of 1, 7; with 30 / 10 = 3 and a casing of 2 the result would be
  // negative, so the 3 stays. Mode 3: 9 gives 6 by two thirds, and being even it loses one, 5.
  // Mode 0 ignores the scale.
  struct {
    const char* what;
    tLineStyleAttributes style;
    float scale;
    bool drawn;
    int32_t width;
  } const cases[] = {
      {"pixels", Style(0, 3), 50, true, 3},
      {"metres rounding to 2 made odd", Style(1, 20), 10, true, 3},
      {"metres below the minimum", Style(1, 10, 4), 100, true, 4},
      {"metres to 0, no minimum", Style(1, 10), 100, false, 0},
      {"mode 2 less twice the casing", Style(2, 90, 0, 1), 10, true, 7},
      {"mode 2 casing wider than the line", Style(2, 30, 0, 2), 10, true, 3},
      {"mode 3 of width 1 not drawn", Style(3, 10), 10, false, 0},
      {"mode 3 two thirds, even less one", Style(3, 90), 10, true, 5},
      {"width 0", Style(0, 0), 10, false, 0},
      {"widths above 400 held", Style(0, 1000), 10, true, 400},
  };
  for (const auto& c : cases) {
    tLineDrawStyle out;
    EXPECT_EQ(LineStyleAtScale(c.style, c.scale, out), c.drawn) << c.what;
    // A line that is not drawn has no width to rely on, so it is not compared.
    if (c.drawn) {
      EXPECT_EQ(out.Width, c.width) << c.what;
    }
  }
}

TEST(LineStyleTest, KindsToCanvasStyles) {
  // Mode 0 keeps the width in pixels, so the scale of 10 has no influence here. Canvas style 12 is
  // reached in two ways with different scales: a dashed line of width 8 passes half its width, 4,
  // while kind 3 of width 7 passes the full 7.
  struct {
    tLineStyleAttributes style;
    int32_t canvasStyle, scale;
  } const cases[] = {
      {Style(0, 1), 0, 0},
      {Style(0, 4), 3, 0},
      {Style(0, 6), 8, 6},
      {Style(0, 2, 0, 0, 0, true), 5, 0},
      {Style(0, 8, 0, 0, 0, true), 12, 4},
      {Style(0, 3, 0, 0, 2), 11, 3},
      {Style(0, 5, 0, 0, 2), 11, 5},
      {Style(0, 1, 0, 0, 2), 9, 1},
      {Style(0, 7, 0, 0, 3), 12, 7},
      {Style(0, 7, 0, 0, 4), 13, 7},
      {Style(0, 7, 0, 0, 5), 14, 7},
  };
  for (const auto& c : cases) {
    tLineDrawStyle out;
    ASSERT_TRUE(LineStyleAtScale(c.style, 10, out));
    EXPECT_EQ(out.CanvasStyle, c.canvasStyle) << int(c.style.LineKind) << " " << c.style.Width;
    EXPECT_EQ(out.Scale, c.scale) << int(c.style.LineKind) << " " << c.style.Width;
  }
}

TEST(LineStyleTest, ShieldAnglesSnapNearTheAxes) {
  // (dx, dy) on the screen, y downwards.
  struct {
    // A slope of 52 in 1000 is 2.98 degrees and counts as level; 52 across and 1000 up is 87.02
    // and counts as upright. Since y runs downwards, a line rising to the right has a positive
    // angle. (1000, -577) and (-1000, 577) are one line in opposite directions and both give 30.
    // (100, 1000) leans 84.3 degrees and gives -85, so angles are not rounded to the nearest whole
    // degree.
    int32_t dx, dy, angle;
  } const cases[] = {{1000, -52, 0},   {1000, 52, 0},    {52, -1000, 90},  {-52, -1000, -90},
                     {1000, -577, 30}, {-1000, 577, 30}, {1000, 577, -30}, {100, 1000, -85}};
  for (const auto& c : cases) EXPECT_EQ(ShieldAngle(c.dx, c.dy), c.angle) << c.dx << " " << c.dy;
}

// The steps written by the chart writer, read back.
std::vector<std::pair<int32_t, int32_t>> ReadBack(const tDA5Steps& steps) {
  tDA5Bytes bytes;
  WriteSteps(bytes, steps);
  // An in-memory file gives the reader a real descriptor without touching the disk.
  const int fd = memfd_create("steps", 0);
  EXPECT_EQ(write(fd, bytes.Data.data(), bytes.Data.size()), ssize_t(bytes.Data.size()));
  // The write left the file offset at the end, and the reader shares that offset.
  lseek(fd, 0, SEEK_SET);
  tFileRead stream;
  stream.OpenHandle(fd);
  tStepHeader header;
  std::vector<std::pair<int32_t, int32_t>> read;
  // The reader is told the record's size so that it can refuse a count that does not fit. The
  // empty list returned then differs from any written steps, and the caller's comparison fails.
  if (!ReadStepHeader(stream, int64_t(bytes.Data.size()), header)) return read;
  EXPECT_EQ(header.First.x, steps.FirstEasting);
  EXPECT_EQ(header.First.y, steps.FirstNorthing);
  for (int32_t i = 0; i < header.Count; ++i) {
    int32_t dx = 0, dy = 0;
    ReadStep(stream, header.Wide(), dx, dy);
    read.emplace_back(dx, dy);
  }
  return read;
}

TEST(StepGeometryTest, NibblesLongStepsWideStepsAndBreaks) {
  tDA5Steps narrow;
  narrow.FirstEasting = -10633420, narrow.FirstNorthing = 4306726;
  // A signed nibble holds -8 to 7, so {8, 0} is the first step too long for one and {300, -2000}
  // lies far beyond. {0, 0} is the break and must come back as a step of its own.
  narrow.Steps = {{7, -8}, {-8, 7}, {1, 0}, {0, 0}, {-8, -8}, {300, -2000}, {8, 0}};
  EXPECT_EQ(ReadBack(narrow), narrow.Steps);
  tDA5Steps wide = narrow;
  wide.Flags = 0x1;
  // Flag 0x1 selects wide steps; the first pair takes both ends of the 16-bit range.
  wide.Steps = {{-32768, 32767}, {0, 0}, {5, -5}};
  EXPECT_EQ(ReadBack(wide), wide.Steps);
  // A count the record cannot hold reads as no geometry.
  tDA5Bytes bytes;
  // The header announces 50 steps but a single byte follows. Even at two nibbles a step, 50 bytes
  // would be needed.
  bytes.U8(0).I32(0).I32(0).Compact(50).U8(0x11);
  const int fd = memfd_create("short", 0);
  ASSERT_EQ(write(fd, bytes.Data.data(), bytes.Data.size()), ssize_t(bytes.Data.size()));
  lseek(fd, 0, SEEK_SET);
  tFileRead stream;
  stream.OpenHandle(fd);
  tStepHeader header;
  EXPECT_FALSE(ReadStepHeader(stream, int64_t(bytes.Data.size()), header));
}

// The segments WalkSteps emits for steps at one unit of 16 per region unit.
struct tEmitted {
  // In fixed units, 16 to a pixel, with y downwards.
  tScreenPoint32 From, To;
  // False where the pen moves without drawing.
  bool Drawn;
};
std::vector<tEmitted> Walk(const std::vector<std::pair<int32_t, int32_t>>& steps, bool breaksDraw,
                           bool firstMoves, int64_t term = 1) {
  tDA5Steps geometry;
  geometry.Steps = steps;
  tDA5Bytes bytes;
  WriteSteps(bytes, geometry);
  const int fd = memfd_create("walk", 0);
  EXPECT_EQ(write(fd, bytes.Data.data(), bytes.Data.size()), ssize_t(bytes.Data.size()));
  lseek(fd, 0, SEEK_SET);
  tFileRead stream;
  stream.OpenHandle(fd);
  tStepHeader header;
  std::vector<tEmitted> out;
  if (!ReadStepHeader(stream, int64_t(bytes.Data.size()), header)) return out;
  // The terms have no cross parts, so there is no rotation. With 4 fractional bits, a term of 1
  // makes a unit step 1/16 pixel and a term of 16 makes it a whole pixel.
  WalkSteps(stream, header, tStepTerms{term, 0, 0, term}, 4, {0, 0}, breaksDraw, firstMoves,
            [&](tScreenPoint32 a, tScreenPoint32 b, bool drawn) {
              out.push_back({a, b, drawn});
            });
  return out;
}

TEST(StepGeometryTest, MovesBelowOnePixelAreMerged) {
  // Ten steps of 1/16 pixel: one segment from the first point to the last.
  const std::vector<tEmitted> sub = Walk(std::vector<std::pair<int32_t, int32_t>>(10, {1, 0}), false, false);
  // The ten steps stay under the 16 units of a pixel throughout, yet the line does not vanish:
  // what is left is emitted at the end because nothing was drawn before it.
  ASSERT_EQ(sub.size(), 1u);
  EXPECT_EQ(sub[0].To.x, 10);
  // 40 steps: a segment each time a pixel is reached, the 8/16 left at the
  // end of a drawn line dropped.
  const std::vector<tEmitted> long_ =
      Walk(std::vector<std::pair<int32_t, int32_t>>(40, {1, 0}), false, false);
  ASSERT_EQ(long_.size(), 2u);
  EXPECT_EQ(long_[1].To.x, 32);
  // Steps of a pixel and more emit each; y moves upward on the screen.
  const std::vector<tEmitted> big = Walk({{2, 1}, {-1, -2}}, false, false, 16);
  ASSERT_EQ(big.size(), 2u);
  // {2, 1} becomes 32 right and 16 up, hence -16. {-1, -2} then goes 16 left and 32 down, to (16,
  // 16).
  EXPECT_EQ(big[0].To, (tScreenPoint32{32, -16}));
  EXPECT_EQ(big[1].To, (tScreenPoint32{16, 16}));
}

TEST(StepGeometryTest, ABreakLiftsThePenForOneStepOfLinesOnly) {
  // Four entries but three segments: the {0, 0} is the break and emits nothing itself, it just
  // changes how the step after it is treated.
  const std::vector<std::pair<int32_t, int32_t>> steps = {{3, 0}, {0, 0}, {0, 3}, {3, 0}};
  const std::vector<tEmitted> line = Walk(steps, false, false, 16);
  ASSERT_EQ(line.size(), 3u);
  EXPECT_TRUE(line[0].Drawn);
  EXPECT_FALSE(line[1].Drawn) << "the step after the break moves the pen";
  EXPECT_TRUE(line[2].Drawn);
  const std::vector<tEmitted> ring = Walk(steps, true, false, 16);
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_TRUE(ring[1].Drawn) << "an area ring stays closed";
  // A shape line's first step only moves the pen.
  const std::vector<tEmitted> shape = Walk({{1, 0}, {0, 1}}, false, true, 16);
  ASSERT_EQ(shape.size(), 2u);
  EXPECT_FALSE(shape[0].Drawn);
  EXPECT_TRUE(shape[1].Drawn);
}

TEST(LineSearchTest, HouseNumbersDistancesAndTheDepthEstimate) {
  EXPECT_EQ(InterpolateHouseNumber({10, 30, false}, 50, 100), 20);
  EXPECT_EQ(InterpolateHouseNumber({10, 30, false}, 0, 0), 10) << "a street of no length";
  EXPECT_EQ(InterpolateHouseNumber({11, 31, true}, 50, 100), 21) << "one-sided: odd stays odd";
  // 11 + 20 * 45 / 100 is 20, an even number, so the odd side gets 19.
  EXPECT_EQ(InterpolateHouseNumber({11, 31, true}, 45, 100), 19);
  tScreenPoint32 nearest;
  // The result is the squared distance, 10 * 10. With 4 as the fifth argument, that 4 comes off
  // the offset in full: (10 - 4) squared is 36. Past the end, both axes count: 10 * 10 + 3 * 3 =
  // 109.
  EXPECT_EQ(SegmentDistance({5, 10}, {0, 0}, {10, 0}, 0, nearest), 100);
  EXPECT_EQ(nearest, (tScreenPoint32{5, 0}));
  EXPECT_EQ(SegmentDistance({5, 10}, {0, 0}, {10, 0}, 4, nearest), 36) << "half the width off each axis";
  EXPECT_EQ(SegmentDistance({20, 3}, {0, 0}, {10, 0}, 0, nearest), 109) << "beyond the end";
  EXPECT_EQ(SegmentDistance({3, 3}, {3, 3}, {3, 3}, 0, nearest), 0) << "a point segment";

  // Values in 8.8 metres; the estimate in feet (height selector 0).
  const auto q = [](int32_t d, double metres) { return tContourQuadrant{d, int32_t(metres * 256)}; };
  // Equal distances: the mean of 3, 6 and 9 m is 6 m, 19.7 feet, so 20. Squared distances 100 and
  // 400 are 10 and 20 away, so the weights are 2 to 1: (2 * 10 + 4) / 3 = 8 m, 26.2 feet, so 26. A
  // distance of 0 cannot be weighted by its inverse; that contour's own 4 m is taken, 13 feet.
  // Quadrants without a contour are left out, and with none at all there is no estimate.
  struct {
    const char* what;
    tContourQuadrant quadrants[4];
    int32_t selector;
    bool found;
    int32_t value;
  } const cases[] = {
      {"none", {{}, {}, {}, {}}, 0, false, 0},
      {"three at equal distance: their mean", {q(25, 3.0), q(25, 6.0), {}, q(25, 9.0)}, 0, true, 20},
      {"inverse distance", {q(100, 10.0), q(400, 4.0), {}, {}}, 0, true, 26},
      {"a contour through the point", {q(400, 10.0), q(0, 4.0), {}, {}}, 0, true, 13},
      {"in metres", {q(25, 3.0), q(25, 6.0), {}, q(25, 9.0)}, 1, true, 6},
  };
  for (const auto& c : cases) {
    // A value that no case expects, so a result that was never written shows up.
    int32_t value = -1;
    EXPECT_EQ(ContourDepthEstimate(c.quadrants, c.selector, value), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.what;
    }
  }
}

// --- drawn through a small library ----------------------------------------------

tDA5AreaDefinitionSpec Areas(const char* name, uint8_t colour, bool outlined) {
  tDA5AreaDefinitionSpec spec;
  spec.Name = name;
  tDA5AreaStyle style;
  style.FillColour = colour;
  // Colour and width of the outline are filled in either way; this flag decides whether they
  // count.
  style.Outlined = outlined;
  style.Outline.Colour = 12;
  style.Outline.Width = 3;
  spec.Styles = {style};
  return spec;
}

// A square ring of side metres with its south-west corner at (dx, dy) from
// the centre.
tDA5Steps Square(int32_t dx, int32_t dy, int32_t side) {
  const double x = kE + dx, y = kN + dy;
  // Five points, the last equal to the first, so the ring closes itself.
  return StepsAlong({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}, 1);
}

// Builds a library of one region from records and definitions, and draws one layer of it. The
// region is 4000 m square around kE, kN, which at the default scale of 5 metres a pixel spans the
// 800 pixels of the canvas exactly.
class AreaDrawingTest : public tChartTest {
protected:
  // Areas in layer 400 and a road in 401, one library, one region.
  // extra changes the file's tables before it is written.
  void Install(const std::vector<tDA5TileRecord>& records, const std::vector<tDA5Definition>& definitions,
               const std::function<void(tDA5FileSpec&)>& extra = {}) {
    tDA5Grid grid;
    grid.OriginEasting = kE - 2000, grid.OriginNorthing = kN - 2000;
    grid.CellWidth = grid.CellHeight = 4000;
    grid.Columns = grid.Rows = 1;
    grid.Cells.push_back({});
    grid.Cells[0].Records = records;
    tDA5BlockSpec block;
    block.Flags = 0x11;
    block.Kind = 1;
    block.Word = 1;
    block.West = kE - 2000, block.South = kN - 2000, block.East = kE + 2000, block.North = kN + 2000;
    // A test that wants another outline must fill RegionPoints before it calls Install.
    block.Points = RegionPoints.empty()
                       ? decltype(block.Points){{block.West, block.South}, {block.East, block.North}}
                       : RegionPoints;
    block.Parts.resize(2);
    for (tDA5BlockSpec::tPart& part : block.Parts) {
      part.Values[0] = part.Values[1] = 50;
      part.LayerKinds = {{400, 1}, {401, 1}, {402, 1}};
    }
    block.Data = WriteTileGrid(grid);
    // The nested tile definition takes index 0, so the caller's definitions start at 1. Those are
    // the numbers in front of the records, and in a road's ShieldSources.
    std::vector<tDA5Definition> all = {MakeNestedTileDefinition()};
    all.insert(all.end(), definitions.begin(), definitions.end());
    tDA5FileSpec file = MakeSmallLibrary(12, all);
    file.West = kE - 100000, file.South = kN - 100000, file.East = kE + 100000, file.North = kN + 100000;
    file.Sections[kBlocks] = WriteBlockTable(12, {block});
    // Called after the other sections are in place, so a change that depends on the file's layout
    // sees the finished tables.
    if (extra) extra(file);
    tChartTest::Install({WriteDA5File(file)});
  }
  // The region's outline points (corners of its bounds by default).
  std::vector<std::pair<int32_t, int32_t>> RegionPoints;

  tRef<tMapDrawJob> Draw(int16_t kind, tTestCanvas& canvas, double scale = 5) {
    const tViewport view = ViewAt(kE, kN, scale);
    tDatabase& database = GetDatabase();
    // Held from the preparation of the view to the end of the drawing, so that both jobs work on
    // the same state of slot 0.
    tLockScope lock(database.ViewSlotLocks[0]);
    JobFor(-1, view, canvas)->PrepareView();
    tRef<tMapDrawJob> job = JobFor(kind, view, canvas);
    job->DrawPasses();
    return job;
  }
};

TEST_F(AreaDrawingTest, SameKeyAreasShareOneFillAndAnotherColourFlushesThem) {
  const tDA5AreaDefinitionSpec red = Areas("Red", 12, false), blue = Areas("Blue", 9, false);
  Install({{1, WriteAreaRecord("a", {Square(-1500, -500, 400)})},
           {1, WriteAreaRecord("b", {Square(-900, -500, 400)})},
           {2, WriteAreaRecord("c", {Square(0, -500, 400)})}},
          {MakeStyledAreaDefinition(red), MakeStyledAreaDefinition(blue)});
  tTestCanvas canvas(800, 480);
  const tRef<tMapDrawJob> job = Draw(400, canvas);
  EXPECT_EQ(job->BatchFills, 2) << "a and b in one fill; c flushed them and was filled at the end";
  const tViewport view = ViewAt(kE, kN, 5);
  // The centres of the squares: a runs from 1500 to 1100 m west and from 500 to 100 m south of the
  // centre, so its middle is 1300 west and 300 south.
  const tScreenPoint a = view.WorldToScreen({kN - 300, kE - 1300}),
                     b = view.WorldToScreen({kN - 300, kE - 700});
  const tScreenPoint c = view.WorldToScreen({kN - 300, kE + 200});
  EXPECT_EQ(canvas.At(a.x, a.y), canvas.At(b.x, b.y));
  EXPECT_NE(canvas.At(a.x, a.y), canvas.At(c.x, c.y));
  EXPECT_NE(canvas.At(a.x, a.y), 0);
  EXPECT_NE(canvas.At(c.x, c.y), 0);
}

TEST_F(AreaDrawingTest, TheViewsStoredAlternativeColoursRemapItsFills) {
  // Record 32 of the view slot, read from the store once per job: chart
  // colour 134 is entry 83 in the standard colours and 5 in the
  // alternative ones; 9 is the same in both.
  struct tStore : StoreTest {
    // gtest declares TestBody pure virtual, so the fixture needs one before it can be used as a
    // plain object. gtest does not run it here, which is why SetUp and TearDown are called by
    // hand.
    void TestBody() override {}
  } store;
  store.SetUp();
  store.Restart();
  struct tClose {
    StoreTest& Store;
    // Runs on any way out of the test, an early return from a failed assertion included, and
    // before store itself is destroyed.
    ~tClose() { Store.TearDown(); }
  } const close{store};
  Install({{1, WriteAreaRecord("a", {Square(-1500, -500, 800)})},
           {2, WriteAreaRecord("b", {Square(0, -500, 800)})}},
          {MakeStyledAreaDefinition(Areas("Remapped", 134, false)),
           MakeStyledAreaDefinition(Areas("Kept", 9, false))});
  const tViewport view = ViewAt(kE, kN, 5);
  const tScreenPoint a = view.WorldToScreen({kN - 100, kE - 1100}),
                     b = view.WorldToScreen({kN - 100, kE + 400});
  // The second false shows that the standard colours come back and that no remapping is left over
  // from the job before.
  for (const bool alternative : {false, true, false}) {
    SCOPED_TRACE(alternative);
    tPlotterOptions32 options;
    // Read first and then changed, so the other options of the record keep their values.
    ReadPlotterOptions32(0, options);
    options.chartOption4 = alternative;
    SetOptions(0, options);
    tTestCanvas canvas(800, 480);
    Draw(400, canvas);
    EXPECT_EQ(canvas.At(a.x, a.y), GraphicsState.ColourTableEntry(alternative ? 5 : 83));
    EXPECT_EQ(canvas.At(b.x, b.y), GraphicsState.ColourTableEntry(9));
  }
}

TEST_F(AreaDrawingTest, OutlinesComeAfterEveryFillOfTheLayer) {
  // The outlined area first, then an overlapping filled one: the outline
  // must still show over the later fill.
  const tDA5AreaDefinitionSpec outlined = Areas("Outlined", 255, true), filled = Areas("Filled", 9, false);
  Install({{1, WriteAreaRecord("outlined", {Square(-500, -500, 1000)})},
           {2, WriteAreaRecord("filled", {Square(-800, -800, 1600)})}},
          {MakeStyledAreaDefinition(outlined), MakeStyledAreaDefinition(filled)});
  tTestCanvas canvas(800, 480);
  Draw(400, canvas);
  const tViewport view = ViewAt(kE, kN, 5);
  const tScreenPoint edge = view.WorldToScreen({kN, kE - 500});
  const tScreenPoint inside = view.WorldToScreen({kN, kE});
  // Both squares cover the centre, and it is far from either edge, so its colour is the fill to
  // compare with.
  const uint16_t fill = canvas.At(inside.x, inside.y);
  EXPECT_NE(fill, 0);
  int32_t outline = 0;
  // Five pixels across the edge, since rounding may move the outline by a pixel.
  for (int32_t dx = -2; dx <= 2; ++dx) outline += canvas.At(edge.x + dx, edge.y) != fill ? 1 : 0;
  EXPECT_GE(outline, 1) << "the outline lies over the fill";
}

// The outline layer joins a region's outline points, an equal pair
// breaking the line: here the square's top is left out.
TEST_F(AreaDrawingTest, TheOutlineLayerDrawsTheRegionsBorderAndLeavesOutABreak) {
  const int32_t w = kE - 2000, s = kN - 2000, e = kE + 2000, n = kN + 2000;
  // The pair of equal north-east corners lifts the pen for the next side, north-east to
  // north-west. The west side after it is drawn again.
  RegionPoints = {{w, s}, {e, s}, {e, n}, {e, n}, {w, n}, {w, s}};
  Install({}, {});
  // On white, the outline colour (black) shows wherever it is drawn.
  tTestCanvas canvas(800, 480);
  canvas->FillRect(0, 0, 799, 479, 0xFFFF);
  // At 10 metres a pixel the view is 8000 by 4800 m, so all four sides of the region lie inside
  // it.
  const tViewport view = ViewAt(kE, kN, 10);
  {
    tDatabase& database = GetDatabase();
    tLockScope lock(database.ViewSlotLocks[0]);
    database.DrawLibraryOutlines(*JobFor(kLibraryOutlineLayer2, view, canvas));
  }
  // Looks at a block of three by three pixels, so that a line rounded to the neighbouring pixel
  // still counts.
  const auto lined = [&](int32_t northing, int32_t easting) {
    const tScreenPoint p = view.WorldToScreen({northing, easting});
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (canvas.At(p.x + dx, p.y + dy) != 0xFFFF) return true;
    return false;
  };
  EXPECT_TRUE(lined(s, kE)) << "south side";
  EXPECT_TRUE(lined(kN, e)) << "east side";
  EXPECT_TRUE(lined(kN, w)) << "west side";
  EXPECT_FALSE(lined(n, kE)) << "the side after the equal pair";
  EXPECT_FALSE(lined(kN, kE)) << "inside";
}

TEST_F(AreaDrawingTest, ShieldsAreSpacedHalfAScreenAndCappedPerRoad) {
  tDA5PointDefinitionSpec shield;
  shield.Name = "Shield";
  shield.Layer = 402;
  tDA5PointStyle style;
  style.Symbol = 0;
  shield.Styles = {style};
  tDA5LineDefinitionSpec road;
  road.Name = "Road";
  road.Layer = 401;
  tDA5LineStyle line;
  line.Width = 1;
  road.Styles = {line};
  // Definition 2 is the shield: the nested tile is 0 and the road 1, in the order given to
  // Install.
  road.ShieldSources = {2};
  // A road zigzagging 60 times across the view: far more than 30 shields'
  // length.
  std::vector<std::pair<double, double>> points;
  // Each leg runs 3000 m across and 30 m up, 600 pixels at 5 metres a pixel. 60 legs make 36000
  // pixels, room for 90 shields at a spacing of 400, so the limit must take hold.
  for (int i = 0; i <= 60; ++i) points.emplace_back(kE + (i % 2 ? 1500 : -1500), kN - 1000 + i * 30);
  tDA5LineRecord record;
  record.Name = "A1";
  record.Steps = StepsAlong(points, 1);
  tDA5LineRecord shortRoad;
  shortRoad.Name = "B2";
  shortRoad.Steps = StepsAlong({{kE - 1500, kN + 1200}, {kE + 1500, kN + 1200}}, 1);
  Install({{1, WriteLineRecord(road, record)}, {1, WriteLineRecord(road, shortRoad)}},
          {MakeStyledLineDefinition(road), MakeStyledPointDefinition(shield)});
  tTestCanvas canvas(800, 480);
  // Made before the first drawing, so the count below includes the work done when the definition
  // is first used.
  tTraceMark mark;
  const tRef<tMapDrawJob> job = Draw(401, canvas);
  // 60 legs of 600 px at a spacing of 400: capped at 30. The short road
  // (600 px) carries the first road's remainder reset to 0: one shield.
  ASSERT_EQ(job->Deferred.Count, 31);
  int32_t first = 0;
  for (int32_t i = 0; i < job->Deferred.Count; ++i)
    first += job->Deferred.Elements[i].Name.Equals(tString("A1")) ? 1 : 0;
  EXPECT_EQ(first, kShieldLimit);
  const tDeferredSymbol& last = job->Deferred.Elements[30];
  EXPECT_TRUE(last.Name.Equals(tString("B2")));
  EXPECT_EQ(last.Angle, 0);
  EXPECT_NEAR(last.X, 400 - 300 + 400 - 300 + 100, 400) << "half a screen along it";
  EXPECT_EQ(mark.Count("DrawLineFeatures RuntimePoint"), 1) << "once per definition and load";
  Draw(401, canvas);
  EXPECT_EQ(mark.Count("DrawLineFeatures RuntimePoint"), 1) << "not again the next frame";
}

}  // namespace line_features_test

namespace line_features_test {

TEST(PlaceNameTest, PartsJoinedAsAPlaceLine) {
  // out is both input and output: a street line already in it stays, and the place follows on a
  // new line. The county is named just where there is no city, with "County" added. A state equal
  // to the city is not repeated, and "USA" is dropped after the state "OR" but kept where no state
  // is given.
  struct {
    const char *out, *city, *county, *state, *country, *expected;
  } const cases[] = {
      {"12 Main", "Tembra", "", "Coast", "Valdoria", "12 Main\nTembra, Coast, Valdoria"},
      {"", "", "Lake", "", "USA", "Lake County, USA"},
      {"", "Lakeside", "Lake", "", "USA", "Lakeside, USA"},
      {"", "Avalon", "", "Avalon", "", "Avalon"},
      {"", "Salem", "", "OR", "USA", "Salem, OR"},
      {"", "", "", "Coast", "", "Coast"},
      {"12 Main", "", "", "", "", "12 Main"},
  };
  for (const auto& c : cases) {
    tString out(c.out);
    FormatPlaceName(out, tString(c.city), tString(c.county), tString(c.state), tString(c.country));
    EXPECT_STREQ(out.ToUtf8().Get(), c.expected) << c.city << "|" << c.county << "|" << c.state;
  }
}

// Streets with house numbers whose library carries address entries: entry
// n gives street n its postal text and place record.
class StreetAddressTest : public AreaDrawingTest {
protected:
  static void AddStreetsAndPlaces(tDA5FileSpec& file) {
    tDA5Layout layout;
    // A trial write, made to learn where the street index will start. The offsets computed from it
    // hold as long as nothing placed before that section changes its size afterwards.
    WriteDA5File(file, &layout);
    // The road records follow the street index's two offsets (relative to
    // the data base, as the index's own).
    const int32_t first = layout.SectionStart[kStreetIndex] - layout.DataBase + 1 + 8;
    tDA5Bytes harbour, lake;
    harbour.ChartString("Harbour").Compact(0);
    lake.ChartString("Lake").Compact(0);
    tDA5Bytes streets;
    streets.Compact(2).U32(uint32_t(first)).U32(uint32_t(first + int32_t(harbour.Size())));
    streets.Append(harbour).Append(lake);
    file.Sections[kStreetIndex] = streets;
    file.Sections[kNameTexts] = WriteTextTable({"7100", "7200"});
    // Names holds city, county, state and country in that order. The empty record takes place 0,
    // so the county is place 1 and the city place 2, as the address entries below count them.
    tDA5NameRecordSpec none, county, city;
    county.Names[1] = "Lake", county.Names[3] = "USA", county.Value = 2;  // the number after the name
    city.Names[0] = "Tembra", city.Names[2] = "Coast", city.Names[3] = "Valdoria";
    file.Sections[kNameRecords] = WriteNameRecordTable({none, county, city});
    // Entries 2 and 3 name a text and a place past their tables.
    file.Sections[kAddressEntries] = WriteAddressEntries({{0, 2}, {1, 1}, {5, 1}, {0, 7}});
  }
  void SetUp() override {
    AreaDrawingTest::SetUp();
    tDA5LineDefinitionSpec street;
    street.Name = "Street";
    street.Layer = 401;
    // The street flag marks the definition, and RecordFields announces that its records carry a
    // street index and a pair of house numbers.
    street.Flags = kDA5Searchable | kDA5StreetDefinition;
    street.RecordFields = kDA5LineStreet | kDA5LineNumbers;
    street.Styles = {tDA5LineStyle{}};
    // Harbour Street: 2 km west to east in four legs, numbers 100 to 200.
    tDA5LineRecord harbour;
    // The first number belongs to the start of the steps, here the western end, and the second to
    // the eastern end.
    harbour.Street = 0, harbour.Numbers[0] = 100, harbour.Numbers[1] = 200;
    harbour.Steps =
        StepsAlong({{kE - 1000, kN}, {kE - 500, kN}, {kE, kN}, {kE + 500, kN}, {kE + 1000, kN}}, 1);
    tDA5LineRecord lake;
    lake.Street = 1, lake.Numbers[0] = 1, lake.Numbers[1] = 9;
    lake.Steps = StepsAlong({{kE - 1000, kN + 1000}, {kE + 1000, kN + 1000}}, 1);
    Install({{1, WriteLineRecord(street, harbour)}, {1, WriteLineRecord(street, lake)}},
            {MakeStyledLineDefinition(street)}, AddStreetsAndPlaces);
    tTestCanvas canvas(800, 480);
    // Drawn once before the tests begin; their hit tests use a job over the same view.
    Draw(401, canvas);
  }
  static tString AddressAt(tMercatorPoint at) {
    tTestCanvas canvas(800, 480);
    tRef<tMapDrawJob> job = JobFor(401, ViewAt(kE, kN, 5), canvas);
    // The job outlives neither the function nor the canvas by intent, but a hit test needs no
    // graphics, so they are dropped first.
    job->Graphics = {};
    const tMapDrawJob::tHitResult hit = job->HitTest(at, {0, 0}, 10, 10);
    EXPECT_TRUE(hit.Found);
    EXPECT_EQ(hit.Kind, 2);
    const tRef<tDBMapFeature> feature = MapFeatureOf(hit.Id);
    // The hit gives an id; the address is in the feature that this id leads to. Without a feature
    // the text is empty.
    return feature ? feature->SourceText1 : tString();
  }
};

TEST_F(StreetAddressTest, AnEntryNamesItsTextAndPlaceAndNothingOutsideItsTables) {
  const tDA5Library& library = *GetDatabase().Libraries.At(0);
  tFileRead stream;
  ASSERT_TRUE(OpenLibraryStream(library, stream));
  stream.Version = library.AtlasPreambleHeader.Version;
  // An arbitrary position, to be found unchanged after each read, failed ones included.
  stream.Seek(100);
  struct {
    int32_t index;
    bool found;
    const char *name, *city, *country;
  } const cases[] = {
      {0, true, "7100", "Tembra", "Valdoria"},
      {1, true, "7200", "", "USA"},
      {2, false, "", "", ""},
      {3, false, "", "", ""},
      {4, false, "", "", ""},
      {-1, false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Old contents in name and place show that a failed read clears them instead of leaving them
    // as they were.
    tString name("old");
    tDA5NameRecord place;
    place.Names[0] = tString("old");
    EXPECT_EQ(ReadNameRecordAt(library, stream, c.index, name, place), c.found);
    EXPECT_STREQ(name.ToUtf8().Get(), c.name);
    EXPECT_STREQ(place.Names[0].ToUtf8().Get(), c.city);
    EXPECT_STREQ(place.Names[3].ToUtf8().Get(), c.country);
    EXPECT_EQ(stream.GetPosition(), 100) << "the caller's position is kept";
  }
}

TEST_F(StreetAddressTest, ALibraryWithoutAddressEntriesHasNone) {
  tDA5Library& library = *GetDatabase().Libraries.At(0);
  // An offset of 0 stands for a missing table. This changes the loaded library, not the file.
  library.AtlasHeader.AddressEntryOffset = 0;
  tFileRead stream;
  ASSERT_TRUE(OpenLibraryStream(library, stream));
  tString name;
  tDA5NameRecord place;
  EXPECT_FALSE(ReadNameRecordAt(library, stream, 0, name, place));
  // Without an entry the text is still the number and the street name, with no place line after
  // it.
  EXPECT_STREQ(StreetAddressText(library, stream, 0, 12, tString("Main")).ToUtf8().Get(), "12 Main");
}

TEST_F(StreetAddressTest, AFoundStreetGetsItsNumberAlongTheWholeStreetAndItsPlace) {
  // Three quarters along a street of four legs: the numbers run along the
  // whole street, not along the leg under the cursor.
  const tString harbour = AddressAt({kN, kE + 500});
  const int32_t newline = harbour.Find(MakeUnit('\n'));
  ASSERT_GT(newline, 0) << harbour.ToUtf8().Get();
  // The point is 1500 m along a street of 2000 m: 100 + 100 * 3 / 4 = 175. One number either way
  // allows for pixel rounding.
  EXPECT_NEAR(harbour.ParseInteger(), 175, 1) << harbour.ToUtf8().Get();
  EXPECT_STREQ(harbour.SubString(harbour.Find(MakeUnit(' ')), harbour.Length() - 1).ToUtf8().Get(),
               " Harbour\nTembra, Coast, Valdoria");
  // Lake Street's place puts the number after the name.
  EXPECT_STREQ(AddressAt({kN + 1000, kE}).ToUtf8().Get(), "Lake 5\nLake County, USA");
}

}  // namespace line_features_test
