// The chart renderer at 800 x 480: a full redraw of every chart layer with
// the view's tiles already prepared, a pan (the view prepared again, then
// every layer), of the demo harbour and of a dense generated library
// (thousands of soundings and symbols in view, and with lines and areas);
// the hit test and a nearest search; a raster tile reprojected into a
// turned view; and one integer projection.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "DA5DrawRig.h"
#include "TreePaths.h"
#include "da5/DA5AttributeWriter.h"
#include "da5/DA5DemoLibrary.h"
#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"
#include "gps/Positions.h"
#include "graphics/FontEngine.h"
#include "kernel/PathsConfig.h"
#include "kernel/String.h"
#include "plotter/RasterWalk.h"

namespace {

// Generates chart files in memory and times drawing, searching and projecting over them.
// DenseLibrary writes a packed 8 km square around the harbour, and tRendererRig hands such a file,
// or the demo library, to the drawing rig. The redraw benchmarks prepare a view once and then
// rewind its tiles on each pass, while the pan benchmarks run the job for a shifted view before
// drawing. The hit test and nearest search also need a view drawn beforehand. The raster and
// projection benchmarks use only the rig's static View and no chart file.
constexpr int32_t kHarbourE = -10633420, kHarbourN = 4306726;
// A library of one region packed with soundings (every 40 m) and buoys
// (every 160 m) around the harbour; with lines and areas, every 1 km cell
// also holds four filled depth squares (two colours, so the batches
// alternate) under the soundings and five wavy contours of 50 points.
std::vector<uint8_t> DenseLibrary(bool linesAndAreas = false) {
  // With lines and areas the order is areas 400, soundings 401, contours 402 and buoys 403;
  // without them it is soundings 400 and buoys 401. The code-to-layer map and the block's
  // LayerKinds below repeat these numbers and must change with them.
  const uint16_t soundingLayer = linesAndAreas ? 401 : 400, buoyLayer = linesAndAreas ? 403 : 401;
  tDA5PointDefinitionSpec sounding;
  sounding.Name = "Sounding";
  sounding.Layer = soundingLayer;
  sounding.RecordFields = kDA5PointList | kDA5PointDepth;
  tDA5PointStyle text;
  text.TextSize = 10, text.TextFlags = 0x44;
  sounding.Styles = {text};
  tDA5PointDefinitionSpec buoy;
  buoy.Name = "Buoy";
  buoy.Layer = buoyLayer;
  // Starts as a copy of the sounding's style, so the text size of 10 carries over and only the
  // fields set here differ.
  tDA5PointStyle symbol = text;
  symbol.Symbol = 0, symbol.TextFlags = 0x04, symbol.TextOffset = true, symbol.TextDx = 8;
  buoy.Styles = {symbol};
  tDA5AreaDefinitionSpec shallow, deep;
  shallow.Name = "Shallow", deep.Name = "Deep";
  tDA5AreaStyle fill;
  fill.FillColour = 176;
  fill.Outlined = true;
  fill.Outline.Colour = 8;
  shallow.Styles = {fill};
  // The style list of shallow already holds its own copy, so changing the colour here affects deep
  // alone.
  fill.FillColour = 218;
  deep.Styles = {fill};
  tDA5LineDefinitionSpec contour;
  contour.Name = "Contour";
  contour.Layer = 402;
  contour.RecordFields = kDA5LineValue;
  tDA5LineStyle line;
  line.Colour = 8;
  contour.Styles = {line};
  // 8 x 8 cells of 1000 m, centred on the harbour and stored row by row from the south-west
  // corner.
  tDA5Grid grid;
  grid.OriginEasting = kHarbourE - 4000, grid.OriginNorthing = kHarbourN - 4000;
  grid.CellWidth = grid.CellHeight = 1000;
  grid.Columns = grid.Rows = 8;
  grid.Cells.resize(64);
  // Keys are the codes stored in the tile records: 1 sounding, 2 buoy, 3 shallow, 4 deep, 5
  // contour. Each equals the position of its definition in the list built below.
  std::map<int16_t, uint16_t> layers = {{1, soundingLayer}, {2, buoyLayer}, {3, 400}, {4, 400}, {5, 402}};
  // Offsets run from 20 to 7980 on both axes, giving 200 x 200 = 40,000 points, 625 to a cell,
  // with none on a cell border. Of these 2500 are buoys and the rest soundings.
  for (int32_t n = 20; n < 8000; n += 40)
    for (int32_t e = 20; e < 8000; e += 40) {
      tDA5PointRecord record;
      tDA5StoredPoint p;
      p.Easting = grid.OriginEasting + e, p.Northing = grid.OriginNorthing + n;
      record.Points = {p};
      // The remainder is taken before the division: e = n = 20 gives 40 / 10.0 and a depth of 5.0.
      // Depths range from 1.0 to 29.0.
      record.Depth = 1 + (e + n) % 300 / 10.0;
      record.Name = std::string(1, 'B');  // appended: a false overlap for GCC 12 at -O3
      record.Name += std::to_string(e % 97);
      const bool isBuoy = e % 160 == 20 && n % 160 == 20;
      // For example, n = 1020 and e = 2020 fall in row 1, column 2, which is cell 10.
      const size_t cell = size_t(n / 1000) * 8 + size_t(e / 1000);
      grid.Cells[cell].Records.push_back(
          {int16_t(isBuoy ? 2 : 1), WritePointRecord(isBuoy ? buoy : sounding, record)});
    }
  if (linesAndAreas)
    for (int32_t c = 0; c < 64; ++c) {
      // The inverse of the cell index above: c = 10 gives a corner 2000 m east and 1000 m north of
      // the grid's origin.
      const double west = grid.OriginEasting + (c % 8) * 1000.0,
                   south = grid.OriginNorthing + (c / 8) * 1000.0;
      for (int32_t q = 0; q < 4; ++q) {
        // q counts the cell's 500 m quarters from the south-west: 0 and 1 are the southern pair, 2
        // and 3 the northern. Odd quarters, on the east side, become shallow and even ones deep.
        // The ring repeats its first corner to close.
        const double x = west + (q % 2) * 500, y = south + (q / 2) * 500;
        const tDA5Steps ring =
            StepsAlong({{x, y}, {x + 500, y}, {x + 500, y + 500}, {x, y + 500}, {x, y}}, 1);
        grid.Cells[size_t(c)].Records.push_back({int16_t(q % 2 ? 3 : 4), WriteAreaRecord("Band", {ring})});
      }
      // The contours' middle lines lie 100, 300, 500, 700 and 900 m above the cell's south edge.
      // With a swing of 40 m they neither meet nor leave the cell, and they end at 980 m east,
      // short of the next cell.
      for (int32_t k = 0; k < 5; ++k) {
        std::vector<std::pair<double, double>> points;
        for (int32_t i = 0; i < 50; ++i)
          points.emplace_back(west + i * 20, south + 100 + k * 200 + 40 * std::sin(i / 4.0 + k));
        tDA5LineRecord record;
        record.Value = 5 + k;
        record.Steps = StepsAlong(points, 1);
        grid.Cells[size_t(c)].Records.push_back({5, WriteLineRecord(contour, record)});
      }
    }
  // Records were appended points first, then areas and contours, so they must be reordered. The
  // stable sort keeps the writing order within a layer; since deep and shallow share layer 400,
  // they go on alternating after the sort.
  for (tDA5Tile& tile : grid.Cells)  // layer order
    std::stable_sort(
        tile.Records.begin(), tile.Records.end(),
        [&](const tDA5TileRecord& a, const tDA5TileRecord& b) { return layers[a.Code] < layers[b.Code]; });
  // Position matters: the tile definition takes index 0, so that sounding and buoy land on record
  // codes 1 and 2. The three pushed below must follow as shallow, deep and contour to match codes
  // 3, 4 and 5.
  std::vector<tDA5Definition> definitions = {MakeNestedTileDefinition(), MakeStyledPointDefinition(sounding),
                                             MakeStyledPointDefinition(buoy)};
  if (linesAndAreas) {
    definitions.push_back(MakeStyledAreaDefinition(shallow));
    definitions.push_back(MakeStyledAreaDefinition(deep));
    definitions.push_back(MakeStyledLineDefinition(contour));
  }
  tDA5FileSpec file = MakeSmallLibrary(12, definitions);
  // The file's bounds reach 100 km from the harbour in each direction, while its single block
  // covers just the 8 km square of the grid.
  file.West = kHarbourE - 100000, file.South = kHarbourN - 100000;
  file.East = kHarbourE + 100000, file.North = kHarbourN + 100000;
  tDA5BlockSpec block;
  block.Flags = 0x11;
  block.Kind = 1;
  block.Word = 1;
  block.West = kHarbourE - 4000, block.South = kHarbourN - 4000;
  block.East = kHarbourE + 4000, block.North = kHarbourN + 4000;
  block.Parts.resize(2);
  // Both parts get the same values and the same layer list, which names each layer used in this
  // mode.
  for (tDA5BlockSpec::tPart& part : block.Parts) {
    part.Values[0] = part.Values[1] = 100;
    part.LayerKinds = linesAndAreas
                          ? std::vector<std::pair<uint16_t, uint8_t>>{{400, 1}, {401, 1}, {402, 1}, {403, 2}}
                          : std::vector<std::pair<uint16_t, uint8_t>>{{400, 1}, {401, 2}};
  }
  block.Data = WriteTileGrid(grid);
  file.Sections[kBlocks] = WriteBlockTable(12, {block});
  return WriteDA5File(file);
}

// The demo font folder beside this source (scripts/install-fonts.sh), so
// that the labels are drawn.
void UseDemoFonts() {
  std::string here = FwSourceDir();
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", here.c_str());
  // Just a message: the benchmark carries on.
  if (!FontsUsable()) std::fprintf(stderr, "fonts unusable: run scripts/install-fonts.sh first\n");
}

// Sets up the fonts and the chart file in memory before the base rig is constructed over them, and
// supplies the views that the benchmarks draw.
class tRendererRig : public tDA5DrawRig {
public:
  explicit tRendererRig(const std::vector<uint8_t>& file)
      : tDA5DrawRig(Held(file), "bench.da5", 400, false) {}
  static tViewport View(double groundScale, int32_t shift) {
    // Dividing by the cosine of the latitude (0.6309 radians) turns ground metres into Mercator
    // metres. At a ground scale of 3 a pixel is about 3.72 Mercator metres, so the view reaches
    // 1486 m east and west of its centre and 891 m north and south. The shift moves the centre
    // east.
    const double metres = groundScale / std::cos(0.6309);
    const auto halfX = int32_t(metres * 400), halfY = int32_t(metres * 240);
    const int32_t e = kHarbourE + shift, n = kHarbourN;
    return tViewport(n - halfY, e - halfX, n + halfY, e + halfX, 800u | 480u << 16, 0, n, e, 1.0f, false,
                     {800, 480});
  }
  // Pixels that are not the background after a redraw: the labels and
  // symbols are there.
  int32_t MarkedPixels(const tViewport& view) { return PixelsUnlike(view, 400, 0); }

private:
  // Static because it runs while the base class's constructor arguments are being evaluated,
  // before there is an object to call it on.
  static bool Held(const std::vector<uint8_t>& file) {
    UseDemoFonts();
    return HoldChartFile(file, "chart");
  }
};

void BM_RedrawDemo(benchmark::State& state) {
  tRendererRig rig(WriteDemoLibrary());
  const tViewport view = tRendererRig::View(double(state.range(0)), 0);
  // Counting the marked pixels draws the view once, ahead of the timing, so the loop has only to
  // rewind the prepared tiles and draw the layers.
  state.counters["marked"] = rig.MarkedPixels(view);
  state.counters["layers"] = rig.LayerCount();
  for (auto _ : state) {
    rig.RewindTiles();
    rig.Layers(view);
  }
}
// At 3 m a pixel the view covers 2.4 km by 1.44 km of ground; at 20 m a pixel, 16 km by 9.6 km.
BENCHMARK(BM_RedrawDemo)->Arg(3)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_RedrawDense(benchmark::State& state) {
  tRendererRig rig(DenseLibrary());
  const tViewport view = tRendererRig::View(3, 0);
  state.counters["marked"] = rig.MarkedPixels(view);
  state.counters["layers"] = rig.LayerCount();
  for (auto _ : state) {
    rig.RewindTiles();
    rig.Layers(view);
  }
}
BENCHMARK(BM_RedrawDense)->Unit(benchmark::kMillisecond);

void BM_PanDemo(benchmark::State& state) {
  tRendererRig rig(WriteDemoLibrary());
  int32_t shift = 0;
  for (auto _ : state) {
    const tViewport view = tRendererRig::View(3, shift);
    // Each pass moves about 10 pixels east and wraps below 1000 m, so the view returns near its
    // start instead of running off the charts.
    shift = (shift + 37) % 1000;
    rig.Job(-1, view);
    rig.Layers(view);
  }
}
BENCHMARK(BM_PanDemo)->Unit(benchmark::kMillisecond);

void BM_PanDense(benchmark::State& state) {
  tRendererRig rig(DenseLibrary());
  int32_t shift = 0;
  for (auto _ : state) {
    const tViewport view = tRendererRig::View(3, shift);
    // The largest shift, 999 m, plus the half width of 1486 m stays within the 4000 m that the
    // dense grid reaches east of the harbour.
    shift = (shift + 37) % 1000;
    rig.Job(-1, view);
    rig.Layers(view);
  }
}
BENCHMARK(BM_PanDense)->Unit(benchmark::kMillisecond);

// Takes the same view as BM_RedrawDense, so the difference between the two shows what the areas
// and contours cost.
void BM_RedrawDenseLinesAndAreas(benchmark::State& state) {
  tRendererRig rig(DenseLibrary(true));
  const tViewport view = tRendererRig::View(3, 0);
  state.counters["marked"] = rig.MarkedPixels(view);
  state.counters["layers"] = rig.LayerCount();
  for (auto _ : state) {
    rig.RewindTiles();
    rig.Layers(view);
  }
}
BENCHMARK(BM_RedrawDenseLinesAndAreas)->Unit(benchmark::kMillisecond);

void BM_PanDenseLinesAndAreas(benchmark::State& state) {
  tRendererRig rig(DenseLibrary(true));
  int32_t shift = 0;
  for (auto _ : state) {
    const tViewport view = tRendererRig::View(3, shift);
    shift = (shift + 37) % 1000;
    // The job has to come before the layers here, because a shifted view cannot use the tiles
    // prepared for the previous one.
    rig.Job(-1, view);
    rig.Layers(view);
  }
}
BENCHMARK(BM_PanDenseLinesAndAreas)->Unit(benchmark::kMillisecond);

// The feature under the cursor in the prepared dense view (every layer
// searched), and the nearest searchable features of every category.
void BM_HitTestDense(benchmark::State& state) {
  tRendererRig rig(DenseLibrary(true));
  const tViewport view = tRendererRig::View(3, 0);
  // Called for the drawing it does, not for its count: it leaves the view prepared for the hit
  // tests.
  rig.MarkedPixels(view);
  int32_t found = 0;
  for (auto _ : state) {
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->Viewport = view;
    // Points are given northing first. This one is 10 m south and 10 m east of a sounding, under 3
    // pixels away on each axis at this scale.
    found += job->HitTest({kHarbourN + 130, kHarbourE + 70}, {0, 0}, 12, 12).Found ? 1 : 0;
  }
  // Averaged over the iterations, so 1 means that each pass found a feature.
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HitTestDense)->Unit(benchmark::kMillisecond);

void BM_NearestSearchDemo(benchmark::State& state) {
  tRendererRig rig(WriteDemoLibrary());
  const tViewport view = tRendererRig::View(100, 0);
  rig.MarkedPixels(view);
  // 20 km south of the harbour in Mercator metres and still inside the view, whose half height at
  // this scale is about 29.7 km.
  const tMercatorPoint from{kHarbourN - 20000, kHarbourE};
  const tLatLon position = MercatorToLatLon(from);
  int32_t candidates = 0;
  for (auto _ : state) {
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->Viewport = view;
    // The callback counts how often the search calls it and gives each candidate the same answer,
    // so the counter shows the candidates offered, not the features kept.
    job->FindNearestFeatures(
        position, from, tString("Marina"), tString(), tString(), false, false,
        [&](const tRef<tDBMapFeature>&) {
          ++candidates;
          return 11.0;
        },
        50);
  }
  state.counters["candidates"] = benchmark::Counter(candidates, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NearestSearchDemo)->Unit(benchmark::kMillisecond);

// A 512 x 512 picture tile reprojected into a turned 800 x 480 view.
void BM_ReprojectTile(benchmark::State& state) {
  tViewport view = tRendererRig::View(3, 0);
  // The first view serves to work out the corners; this one keeps them and replaces the turn of 0
  // with 35.
  view = tViewport(view.origin.y, view.origin.x, view.farCorner.y, view.farCorner.x, 800u | 480u << 16, 35,
                   kHarbourN, kHarbourE, 1.0f, false, {800, 480});
  std::vector<uint16_t> samples(512 * 512);
  // The mask keeps 15 bits, so the values wrap: i = 4682 gives 32,774, which becomes 6.
  // Neighbouring samples differ, so the picture is not one flat colour.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(i * 7 & 0x7FFF);
  tRasterTile tile;
  // Second is the north-west corner and First the south-east. The tile spans 2400 m, about 4.7 m a
  // sample against 3.72 m a pixel, so the picture is slightly enlarged.
  tile.Second = {kHarbourN + 1200, kHarbourE - 1200};
  tile.First = {kHarbourN - 1200, kHarbourE + 1200};
  tile.Width = tile.Height = 512;
  // The tile only points at the vector's storage, so the vector must stay alive and keep its size
  // while the tile is drawn.
  tile.Samples16 = samples.data();
  tile.SampleCount = int64_t(samples.size());
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(800, 480), 0, 0, 0);
  for (auto _ : state) DrawRasterPicture(*canvas, view, tile);
}
BENCHMARK(BM_ReprojectTile)->Unit(benchmark::kMillisecond);

void BM_ProjectPoint(benchmark::State& state) {
  const tViewport view = tRendererRig::View(3, 0);
  tFixedProjection projection;
  projection.Set(view, 8000, 1);
  int32_t x = 0;
  for (auto _ : state) {
    // Changing both inputs on each pass keeps the projection from being worked out once and
    // reused. The first runs from 1000 to 2023; the second climbs by 7 and wraps at 65,536, so
    // 65,534 is followed by 5.
    benchmark::DoNotOptimize(projection.Project(1000 + (x & 1023), x));
    x = (x + 7) & 0xFFFF;
  }
}
BENCHMARK(BM_ProjectPoint);

}  // namespace
