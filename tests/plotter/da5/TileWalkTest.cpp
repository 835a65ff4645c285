// The view preparation and the tile walk over small libraries made for each
// case: the read cursors across layer kinds and passes, broken tiles,
// the region and tile limits, covered tiles and bytes per position.

#include <gtest/gtest.h>

#include <map>

#include "ChartRig.h"
#include "da5/DA5AttributeWriter.h"
#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"

namespace {

using namespace chart_rig;

constexpr int32_t kE = 1000000, kN = 2000000;  // the fixtures' region centre

// A point definition drawn in a layer: a symbol and its name.
tDA5PointDefinitionSpec Marks(uint16_t layer, int32_t layout = 0x1, int32_t threshold = -1) {
  // Records of a layer must be written with the same spec that the library holds for their code,
  // because the layout flags decide what a stored point contains.
  tDA5PointDefinitionSpec spec;
  spec.Name = "Marks " + std::to_string(layer);
  spec.Layer = layer;
  spec.LayoutFlags = layout;
  tDA5PointStyle style;
  style.Symbol = 0;
  style.Threshold = threshold;
  style.TextFlags = 0x44;
  style.TextSize = 10;
  spec.Styles = {style};
  return spec;
}

// The code is the definition's place in the file, one more than its index in Specs, because File()
// puts the nested-tile definition first. The first point is absolute; those in more are steps,
// each from the point before it.
tDA5TileRecord Mark(int16_t code, const tDA5PointDefinitionSpec& spec, int32_t dx, int32_t dy,
                    std::vector<tDA5StoredPoint> more = {}) {
  tDA5PointRecord record;
  record.Name = "M";
  tDA5StoredPoint first;
  first.Easting = kE + dx, first.Northing = kN + dy;
  record.Points = {first};
  record.Points.insert(record.Points.end(), more.begin(), more.end());
  return {code, WritePointRecord(spec, record)};
}

// One library: the definitions (code 0 is the nested-tile definition) and
// regions of 4 km around the centre, each with its grid.
struct tFixture {
  std::vector<tDA5PointDefinitionSpec> Specs;
  std::vector<tDA5BlockSpec> Blocks;

  // The pairs in kinds name a layer and its number of passes: 400 is walked twice, the others
  // once. The grid given should start at the region's south-west corner, as OneCell's does.
  tDA5BlockSpec Region(const tDA5Grid& grid, uint8_t level = 1,
                       std::vector<std::pair<uint16_t, uint8_t>> kinds = {
                           {400, 2}, {401, 1}, {402, 1}, {403, 1}}) {
    tDA5BlockSpec block;
    block.Flags = 0x11;
    block.Kind = level;
    block.Word = 1;
    block.West = kE - 2000, block.South = kN - 2000, block.East = kE + 2000, block.North = kN + 2000;
    block.Points = {{block.West, block.South}, {block.East, block.North}};
    block.Parts.resize(2);
    // Both parts get the same layers.
    for (tDA5BlockSpec::tPart& part : block.Parts) {
      part.Values[0] = part.Values[1] = 50;
      part.LayerKinds = kinds;
    }
    block.Data = WriteTileGrid(grid);
    return block;
  }
  std::vector<uint8_t> File() const {
    std::vector<tDA5Definition> definitions = {MakeNestedTileDefinition()};
    // Definitions keep the order of Specs, so Specs[0] becomes code 1, Specs[1] code 2 and so on.
    // Reordering Specs changes the meaning of every record's code.
    for (const tDA5PointDefinitionSpec& spec : Specs) definitions.push_back(MakeStyledPointDefinition(spec));
    tDA5FileSpec file = MakeSmallLibrary(12, definitions);
    file.West = kE - 100000, file.South = kN - 100000, file.East = kE + 100000, file.North = kN + 100000;
    file.Sections[kBlocks] = WriteBlockTable(12, Blocks);
    return WriteDA5File(file);
  }
};

// With the default size the one cell fills the whole region. A caller that passes a smaller cell
// must raise Columns and Rows and supply Columns times Rows cells itself.
tDA5Grid OneCell(tDA5Tile tile, int32_t cell = 4000) {
  tDA5Grid grid;
  grid.OriginEasting = kE - 2000, grid.OriginNorthing = kN - 2000;
  grid.CellWidth = grid.CellHeight = cell;
  grid.Columns = grid.Rows = 1;
  grid.Cells = {tile};
  return grid;
}

class TileWalkTest : public tChartTest {
public:
  // These two wrappers are public so that BrokenTileTraces, a free function, can install and draw
  // through the fixture.
  void InstallFiles(const std::vector<std::vector<uint8_t>>& files) { Install(files); }
  static void Draw(const tViewport& view, tTestCanvas& canvas) { DrawChart(view, canvas); }

protected:
  // Draws each kind in order; the records each job read.
  std::map<int16_t, int32_t> DrawCounting(const tViewport& view) {
    tTestCanvas canvas(200, 120);
    std::map<int16_t, int32_t> reads;
    {
      // The view has to be prepared before any kind is drawn. The inner scope gives the slot lock
      // back before the loop takes it again.
      tLockScope lock(GetDatabase().ViewSlotLocks[0]);
      JobFor(-1, view, canvas)->PrepareView();
    }
    for (int16_t kind : ChartKinds()) {
      tLockScope lock(GetDatabase().ViewSlotLocks[0]);
      // The place reached in a tile has to outlast the drawing of one kind: the next kind gets its
      // job from a new JobFor call and still continues from there.
      const tRef<tMapDrawJob> job = JobFor(kind, view, canvas);
      job->DrawPasses();
      reads[kind] = job->RecordsRead;
    }
    return reads;
  }
  static tViewport View(int32_t width = 200, int32_t height = 120) {
    return ViewAt(kE, kN, 10, 0, width, height);
  }
};

TEST_F(TileWalkTest, EachKindAndPassStartsWhereTheLastStopped) {
  tFixture f;
  f.Specs = {Marks(400), Marks(401), Marks(402)};
  tDA5Tile tile;
  // The records lie in rising layer order, which the walk relies on: it ends a kind at the first
  // record of a higher layer.
  for (int i = 0; i < 3; ++i) tile.Records.push_back(Mark(1, f.Specs[0], 10 * i, 0));
  for (int i = 0; i < 2; ++i) tile.Records.push_back(Mark(2, f.Specs[1], 10 * i, 50));
  tile.Records.push_back(Mark(3, f.Specs[2], 0, 100));
  f.Blocks = {f.Region(OneCell(tile))};
  Install({f.File()});
  const std::map<int16_t, int32_t> reads = DrawCounting(View());
  // 400: pass 0 reads its three and meets the first 401 record; pass 1
  // reads the three again. 401 starts at its first record, 402 at its own;
  // 403 has nothing left to read.
  const std::map<int16_t, int32_t> expected = {{400, 7}, {401, 3}, {402, 1}, {403, 0}};
  // 401's count of 3 is its own two records and the 402 record that stops it. 402 reads just one,
  // as the tile ends after it.
  EXPECT_EQ(reads, expected);
}

TEST_F(TileWalkTest, ATileOfLowerLayersIsNotReadAgainForHigherKinds) {
  tFixture f;
  f.Specs = {Marks(400)};
  tDA5Tile tile;
  for (int i = 0; i < 4; ++i) tile.Records.push_back(Mark(1, f.Specs[0], 10 * i, 0));
  f.Blocks = {f.Region(OneCell(tile))};
  Install({f.File()});
  const std::map<int16_t, int32_t> reads = DrawCounting(View());
  // 400 reads its four records in each of two passes, 8 in all, with no higher record to meet. The
  // other kinds must see that the tile is used up without reading anything.
  const std::map<int16_t, int32_t> expected = {{400, 8}, {401, 0}, {402, 0}, {403, 0}};
  EXPECT_EQ(reads, expected);
}

// The zero cell and the deep nesting are set in the grid before it is written; the overlong record
// is made afterwards by changing a byte of the written data.
enum class eBreak { kRecordPastTile, kCellOfSizeZero, kNestedTooDeep };

// A library whose one tile is broken as asked; the trace lines its drawing
// wrote that contain text.
int BrokenTileTraces(tChartTest& test, eBreak broken, const char* text) {
  tFixture f;
  f.Specs = {Marks(400)};
  tDA5Tile tile;
  tile.Records = {Mark(1, f.Specs[0], 0, 0), Mark(1, f.Specs[0], 10, 0)};
  tDA5Grid grid = OneCell(tile);
  if (broken == eBreak::kCellOfSizeZero) grid.CellWidth = 0;
  if (broken == eBreak::kNestedTooDeep) {
    tDA5Tile nested = tile;
    // Each round wraps the tile so far in an outer one that has no records of its own, so the two
    // marks end up ten levels down.
    for (int depth = 0; depth < 10; ++depth) {
      tDA5Tile outer;
      outer.Nested.push_back({kE - 2000, kN - 2000, kE + 2000, kN + 2000, nested});
      nested = outer;
    }
    grid.Cells = {nested};
  }
  tDA5BlockSpec block = f.Region(grid);
  if (broken == eBreak::kRecordPastTile) {
    // The first record's body length (after its one-byte code) made longer
    // than what is left of the tile.
    std::vector<uint8_t>& data = block.Data.Data;
    // Counted back from the end: the two bodies, a code byte and a length byte for each record,
    // and two further bytes make up the 6; the + 1 steps over the first code. This holds only
    // while each length fits in one byte.
    const size_t at = data.size() - tile.Records[0].Body.Size() - tile.Records[1].Body.Size() - 6 + 1;
    // This checks that the computed place really holds the first record's length, so a change of
    // the tile layout fails here instead of breaking some other byte.
    EXPECT_EQ(data[at], tDA5Bytes().Compact(int32_t(tile.Records[0].Body.Size())).Data[0]);
    data[at] = tDA5Bytes().Compact(100).Data[0];
  }
  f.Blocks = {block};
  // The mark is set before the library is installed, so lines traced by earlier work are not
  // counted.
  tTraceMark mark;
  // The cast is valid only because the callers pass a TileWalkTest.
  static_cast<TileWalkTest&>(test).InstallFiles({f.File()});
  tTestCanvas canvas(200, 120);
  TileWalkTest::Draw(ViewAt(kE, kN, 10, 0, 200, 120), canvas);
  return mark.Count(text);
}

TEST_F(TileWalkTest, ARecordPastItsTileEndsTheTileOnceTraced) {
  // Layer 400 is walked in two passes, yet the broken tile may be reported only once.
  EXPECT_EQ(BrokenTileTraces(*this, eBreak::kRecordPastTile, "runs past its tile"), 1);
}

TEST_F(TileWalkTest, AGridCellOfSizeZeroGivesNoTilesTraced) {
  EXPECT_EQ(BrokenTileTraces(*this, eBreak::kCellOfSizeZero, "cell of size"), 1);
  // The regions of view slot 0 remain in the database after the helper's drawing, so they can be
  // looked at here.
  EXPECT_EQ(GetDatabase().VisibleRegions[0][0].TileCount, 0);
}

TEST_F(TileWalkTest, TilesNestedTooDeepStopTraced) {
  EXPECT_EQ(BrokenTileTraces(*this, eBreak::kNestedTooDeep, "nested deeper"), 1);
}

TEST_F(TileWalkTest, RegionsStopAt200AndTilesAt500) {
  tFixture f;
  f.Specs = {Marks(400)};
  tDA5Tile tile;
  tile.Records = {Mark(1, f.Specs[0], 0, 0)};
  tDA5Grid fine = OneCell(tile, 40);
  // 100 cells of 40 cover the same 4000 as the single cell, so the region's bounds still fit its
  // grid.
  fine.Columns = fine.Rows = 100;
  fine.Cells.assign(100 * 100, tile);
  f.Blocks.assign(250, f.Region(OneCell(tile)));
  // The fine grid goes into the first block so that it is the first visible region, the one whose
  // tiles are counted below.
  f.Blocks[0] = f.Region(fine);
  Install({f.File()});
  tTestCanvas canvas(800, 480);
  DrawChart(ViewAt(kE, kN, 2, 0, 800, 480), canvas);
  const tDatabase& database = GetDatabase();
  EXPECT_EQ(database.VisibleRegionCount[0], 200);
  EXPECT_EQ(database.VisibleRegions[0][0].TileCount, 500);
}

TEST_F(TileWalkTest, ABaseMapRegionCoveredByAnotherLibrarysLevelLosesItsTiles) {
  tFixture chart, base;
  chart.Specs = base.Specs = {Marks(400)};
  tDA5Tile tile;
  tile.Records = {Mark(1, chart.Specs[0], 0, 0)};
  // Both libraries hold a region of the same level over the same ground, so only the background
  // flag set below tells them apart.
  chart.Blocks = {chart.Region(OneCell(tile), 2)};
  base.Blocks = {base.Region(OneCell(tile), 2)};
  Install({chart.File(), base.File()});
  {
    // The library list is changed under the exclusive lock, which the inner scope releases before
    // the chart is drawn.
    tEventLockExclusive libraries(LibraryLock());
    // Index 1 is the base file, the second one installed.
    GetDatabase().Libraries.Libraries[1]->BackgroundMap = 1;
  }
  tTestCanvas canvas(200, 120);
  DrawChart(View(), canvas);
  const tDatabase& database = GetDatabase();
  ASSERT_EQ(database.VisibleRegionCount[0], 1);
  EXPECT_EQ(database.VisibleRegions[0][0].Library, 0);
}

TEST_F(TileWalkTest, PositionsBelowTheThresholdByteAreLeftOut) {
  tFixture f;
  // Layout flag 0x8 goes with a byte stored for each position, which the style's threshold of 5 is
  // compared with.
  f.Specs = {Marks(400, 0x1 | 0x8, 5)};
  tDA5Tile tile;
  tDA5StoredPoint first, second, third;
  first.Byte = 2;
  second.Easting = 30, second.Byte = 5;
  third.Easting = 30, third.Byte = 9;
  tDA5TileRecord record = Mark(1, f.Specs[0], 0, 0, {second, third});
  // The first point's byte.
  tDA5PointRecord points;
  points.Name = "M";
  first.Easting = kE, first.Northing = kN;
  points.Points = {first, second, third};
  // Mark() wrote the first point without its byte of 2, so the body is written again from all
  // three points; only the code is kept from the first version.
  record.Body = WritePointRecord(f.Specs[0], points);
  tile.Records = {record};
  f.Blocks = {f.Region(OneCell(tile))};
  Install({f.File()});
  tTestCanvas canvas(800, 480);
  DrawChart(ViewAt(kE, kN, 10, 0, 800, 480, true), canvas);
  const tMapLabelArray& labels = GetDatabase().Labels[0];
  // Of the bytes 2, 5 and 9 the last two pass: a byte equal to the threshold is enough.
  ASSERT_EQ(labels.Count, 2) << "the positions whose byte reaches 5";
  // The two positions left lie 30 and 60 east of the first. Were both steps taken from the first
  // point, the labels would share one X.
  EXPECT_LT(labels.Elements[0].X, labels.Elements[1].X);
  EXPECT_TRUE(labels.Elements[0].Text.Equals(tString("M"))) << "the name shares its symbol's entry";
}

}  // namespace
