// The chart core's area and line drawing over a dense cell of our own
// writer into an 800 × 480 raster, and one per-feature layer decision.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavAreas.h"
#include "chartlib/core/NavLines.h"
#include "chartlib/core/NavVisibility.h"
#include "chartlib/port/NavFile.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

using namespace Orvane;

constexpr int32_t kWidth = 800, kHeight = 480;

// Builds a feature with a single run: the first point becomes the run's 16-bit start and the rest
// follow in Points, so points must not be empty. Attributes are split between two places, their
// bytes in the feature and a triple in object, so object must be the one that will hold the
// feature.
orvane::tFeature AreasBenchFeature(uint8_t cls, const std::vector<orvane::tAttribute>& attributes,
                                   std::vector<orvane::tRunPoint> points, orvane::tObject& object) {
  orvane::tFeature f;
  f.Code = 24;
  f.Class = cls;
  if (!attributes.empty()) {
    const orvane::tAttributeBlock block = orvane::EncodeAttributes(cls, attributes);
    f.Attributes = block.Bytes;
    object.Triples.push_back({cls, block.First, block.Second});
  }
  orvane::tRun run;
  run.X = uint16_t(points[0].X);
  run.Y = uint16_t(points[0].Y);
  run.Points.assign(points.begin() + 1, points.end());
  f.Runs = {run};
  return f;
}

// A ring of 4 × 8 points around the box, wavy so that edges are not all
// level.
std::vector<orvane::tRunPoint> AreasBenchRing(int32_t x0, int32_t y0, int32_t size) {
  std::vector<orvane::tRunPoint> ring;
  // Each side contributes 8 points and leaves its end corner to the next side; with the closing
  // copy of the first point that makes 33. Odd points shift by one unit: for x0 = y0 = 2 and size
  // 36 the first side runs (2,2), (6,3), (11,2), (15,3). The shifts reach at most one unit outside
  // the box, so a ring spans 1 to 39 of its 40-unit tile and neighbours never overlap.
  for (int32_t i = 0; i < 8; ++i) ring.push_back({x0 + i * size / 8, y0 + (i & 1)});
  for (int32_t i = 0; i < 8; ++i) ring.push_back({x0 + size + (i & 1), y0 + i * size / 8});
  for (int32_t i = 0; i < 8; ++i) ring.push_back({x0 + size - i * size / 8, y0 + size - (i & 1)});
  for (int32_t i = 0; i < 8; ++i) ring.push_back({x0 - (i & 1), y0 + size - i * size / 8});
  ring.push_back(ring.front());
  return ring;
}

class tAreasBenchCell {
public:
  // The cell is built on the first call and then shared, so its file is written and opened once
  // for both benchmarks; its folder is removed at program exit.
  static tAreasBenchCell& Get() {
    static tAreasBenchCell cell;
    return cell;
  }
  int32_t Slot = -1;
  uint32_t First = 0;
  int32_t Areas = 0, Lines = 0;

private:
  tAreasBenchCell() {
    const std::string charts = MakeChartBenchFolder("orvaneareasbench", root_);
    std::vector<orvane::tObject> objects;
    // 20 × 12 areas of 40 pixels: land, shaded depth areas, hatched
    // anchorages and woods.
    for (int32_t row = 0; row < 12; ++row)
      for (int32_t column = 0; column < 20; ++column) {
        orvane::tObject o;
        const auto ring = AreasBenchRing(column * 40 + 2, row * 40 + 2, 36);
        // The kinds run in diagonals, so no area has a side neighbour of its own kind, and each
        // kind gets 60 of the 240 areas.
        switch ((row + column) % 4) {
          case 0:
            o.Class = 62;
            o.Features = {AreasBenchFeature(74, {}, ring, o)};
            break;
          case 1:
            o.Class = 38;
            // Value1 varies from area to area in steps of 10 and stays at 240 or less, below the
            // fixed Value2. Row 1, column 4 gives 24 * 10 % 250 = 240.
            o.Value1 = (row * 20 + column) * 10 % 250;
            o.Value2 = 500;
            o.Features = {AreasBenchFeature(41, {}, ring, o)};
            break;
          case 2:
            o.Class = 14;
            o.Features = {AreasBenchFeature(1, {orvane::List(120, {1, 3}), orvane::List(7, {4})}, ring, o)};
            break;
          default:
            o.Class = 166;
            o.Features = {AreasBenchFeature(155, {orvane::List(67, {4})}, ring, o)};
            break;
        }
        objects.push_back(o);
        ++Areas;
      }
    // 200 lines of 24 points across the view: roads in one object (two
    // passes), contours and coastlines.
    uint32_t seed = 77;
    orvane::tObject roads;
    roads.Class = 169;
    for (int32_t i = 0; i < 200; ++i) {
      std::vector<orvane::tRunPoint> line;
      // The seed starts from a constant and wraps as an unsigned number, so every run writes the
      // same lines.
      int32_t x = 0, y = int32_t((seed = seed * 1103515245u + 12345u) >> 16) % kHeight;
      for (int32_t k = 0; k < 24; ++k) {
        seed = seed * 1103515245u + 12345u;
        // Each step moves y by -10 to 10, and the clamp keeps it within 0 to 479, so the 16-bit
        // start of a run never sees a negative value. With x advancing by 800 / 23 = 34, the 24th
        // point lands at 782, still inside the width.
        line.push_back({x, std::clamp(y + int32_t((seed >> 16) % 21) - 10, 0, kHeight - 1)});
        x += kWidth / 23;
        y = line.back().Y;
      }
      // Even lines, 100 of them, become features of the one roads object; odd lines get an object
      // each, 50 of either kind. Since i is even here, 1 + i % 6 yields only 1, 3 and 5.
      if (i % 2 == 0) {
        roads.Features.push_back(
            AreasBenchFeature(208, {orvane::Number(158, uint8_t(1 + i % 6))}, line, roads));
      } else {
        orvane::tObject o;
        o.Class = i % 4 == 1 ? 169 : 9;
        o.Features = {i % 4 == 1 ? AreasBenchFeature(42, {orvane::Number(138, 100)}, line, o)
                                 : AreasBenchFeature(5, {}, line, o)};
        objects.push_back(o);
        ++Lines;
      }
    }
    // The roads object is copied in only once all its features and triples are present. It counts
    // as one, which brings Lines to 101.
    objects.push_back(roads);
    ++Lines;
    orvane::tBytes bytes;
    // One byte goes in ahead of the objects, so their area does not begin at the start of the
    // file; First is what the chart context later uses to find them.
    bytes.U8(0);
    First = orvane::WriteObjectArea(bytes, objects);
    orvane::WriteFile(charts + "dense.nv2", bytes.Data);
    GetFlashStore().Start();
    NavChartCache& cache = NavChartCache::Instance();
    Slot = cache.AcquireSlot();
    NavFileSlot& s = *cache.SlotOrNull(Slot);
    s.File = std::make_unique<NavFile>();
    if (!s.File->Open(charts + "dense.nv2", NavFile::kModeRead)) std::abort();
    s.CreateCaches(0);
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor at exit.
  ~tAreasBenchCell() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_;
};

// Returns a new context each time, but the slot and first object come from the shared cell, so
// calling this also triggers writing and opening the file if that has not happened yet.
NavChartContext AreasBenchChart() {
  tAreasBenchCell& cell = tAreasBenchCell::Get();
  NavChartContext chart;
  NavCoreInitChartContext(chart, kWidth, kHeight);
  chart.Stream.Slot = cell.Slot;
  chart.Cell.CellNumber = 0;
  chart.Cell.X1 = chart.Cell.Y1 = 10000;
  chart.Cell.FineWidth = chart.Cell.FineHeight = 10000 * 16384;
  chart.Cell.FirstObject = cell.First;
  chart.ViewRect = NavRect{-20038300, -15000000, 20038300, 15000000};
  chart.Zoom.EffectiveScale = 1.0f;
  return chart;
}

void BM_OrvaneDenseCellAreasAndLines(benchmark::State& state) {
  NavChartContext chart = AreasBenchChart();
  // Two 16-bit pixels share each word: 400 * 480 words are 768,000 bytes, or 2 bytes for each of
  // the 800 * 480 pixels. The draw context is given the raw pointer, so the vector must not be
  // resized while it is in use.
  std::vector<uint32_t> pixels(size_t(kWidth / 2) * kHeight);
  auto draw = std::make_unique<NavDrawContext>();
  if (NavCoreInitDrawContext(*draw, pixels.data(), kWidth, kHeight, 0) != kNavOk) std::abort();
  draw->Transform.XMultiplier = draw->Transform.YMultiplier = 1;
  NavDrawOptions options;
  NavCoreDefaultDrawOptions(*draw, options);
  options.Roles = {0, 0xEF5B, 0x8E0A, 0x5D7F, 0xD6BF, 0xFFFF, 0xA534, 0x0000, 0x4A69, 0xF800, 0x9E7F};
  draw->LayerStates.fill(2);
  auto object = std::make_unique<NavObjectRecord>();
  for (auto _ : state) {
    // A first of 1 restarts the walk at the cell's first object and 0 continues it, so every
    // iteration covers the whole cell. The one record is overwritten at each step.
    for (int32_t first = 1; NavCoreNextObject(chart, *object, first) == kNavOk; first = 0) {
      const bool area = NavCoreGeometryKind(object->ClassByte) == 2;
      // The argument filters only the drawing. Objects of the other kind are still read, so the
      // cost of the walk is part of all three results.
      if (area && state.range(0) != 2) {
        int32_t second = 0;
        NavCoreDrawArea(*draw, options, chart, *object, second);
      } else if (!area && state.range(0) != 1) {
        NavCoreDrawLine(*draw, options, chart, nullptr, *object);
      }
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  // These count the objects written to the cell, 240 and 101, whichever argument selects what is
  // drawn.
  state.counters["areas"] = tAreasBenchCell::Get().Areas;
  state.counters["line objects"] = tAreasBenchCell::Get().Lines;
}
// 0 everything, 1 the areas alone, 2 the lines alone.
BENCHMARK(BM_OrvaneDenseCellAreasAndLines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One decision: a fixed rule (land), and one that reads a list attribute
// (an anchorage's restrictions).
void BM_OrvaneLayerDecision(benchmark::State& state) {
  NavChartContext chart = AreasBenchChart();
  auto object = std::make_unique<NavObjectRecord>();
  NavFeatureRecord feature;
  const uint8_t wanted = state.range(0) == 0 ? 62 : 14;
  // Stops with the record on the first object of the wanted class. The search and the feature read
  // stay outside the timed loop, which then repeats the decision on that same feature.
  for (int32_t first = 1; NavCoreNextObject(chart, *object, first) == kNavOk; first = 0)
    if (object->ClassByte == wanted) break;
  if (NavCoreNextFeature(chart, *object, feature, 0) != kNavOk) std::abort();
  NavDrawOptions options;
  NavLayerStateTable states;
  states.fill(2);
  int32_t visible = 0;
  for (auto _ : state) {
    NavCoreFeatureLayerVisible(options, chart, feature, object->ClassByte, states, visible);
    benchmark::DoNotOptimize(visible);
  }
}
BENCHMARK(BM_OrvaneLayerDecision)->Arg(0)->Arg(1);

}  // namespace
