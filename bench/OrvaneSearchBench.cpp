// The searches near a point over a dense cell of our own writer: the first
// page (70 hits) of the area, line and point drivers at the cell's busiest
// point, each alone and the three together as the cursor's query asks
// them; and 10,000 points turned through the view's rotation.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavSearch.h"
#include "chartlib/core/NavViewTurn.h"
#include "chartlib/port/NavFile.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int32_t kSearchCellMetres = 20000;  // one grid unit is one metre
constexpr int kSearchObjects = 1000;          // places, each with an area, a line and a point
constexpr uint8_t kBenchPoint = 4, kBenchLine = 5, kBenchArea = 6;
// The objects' class bytes: the drivers search by their geometry.
constexpr uint8_t kBenchPointObject = 20, kBenchLineObject = 21, kBenchAreaObject = 22;

// Objects crowd the middle of the cell: each lies within a distance that
// grows with its number, so the query at the middle has hundreds of
// candidates of each kind within a few hundred metres.
class tSearchCell {
public:
  static tSearchCell& Get() {
    static tSearchCell cell;
    return cell;
  }
  Orvane::NavCellDescriptor Cell;
  int64_t Features = 0;

private:
  tSearchCell() {
    const std::string charts = MakeChartBenchFolder("orvanesearchbench", root_);
    std::vector<orvane::tObject> objects;
    uint32_t seed = 4242;
    auto next = [&seed](int32_t spread) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(2 * spread + 1)) - spread;
    };
    for (int i = 0; i < kSearchObjects; ++i) {
      const int32_t spread = 50 + i * 8;
      const int32_t x = 10000 + next(spread), y = 10000 + next(spread);
      orvane::tFeature area;  // a ring of 12 points around (x, y)
      area.Code = 24;
      area.Class = kBenchArea;
      area.Box[2] = area.Box[3] = kSearchCellMetres;
      orvane::tRun ring;
      ring.X = static_cast<uint16_t>(x + 40);
      ring.Y = static_cast<uint16_t>(y);
      const int32_t dx[] = {35, 20, 0, -20, -35, -40, -35, -20, 0, 20, 35, 40};
      const int32_t dy[] = {20, 35, 40, 35, 20, 0, -20, -35, -40, -35, -20, 0};
      for (int k = 0; k < 12; ++k) ring.Points.push_back({x + dx[k], y + dy[k]});
      area.Runs = {ring};
      orvane::tFeature line;  // a track of 16 points
      line.Code = 24;
      line.Class = kBenchLine;
      line.Box[2] = line.Box[3] = kSearchCellMetres;
      orvane::tRun track;
      track.X = static_cast<uint16_t>(x);
      track.Y = static_cast<uint16_t>(y + 60);
      int32_t tx = x, ty = y + 60;
      for (int k = 0; k < 15; ++k) {
        tx += 5 + next(4);
        ty += next(6);
        track.Points.push_back({tx, ty});
      }
      line.Runs = {track};
      orvane::tFeature point;
      point.Code = 40;
      point.Class = kBenchPoint;
      point.Point[0] = x - 30;
      point.Point[1] = y - 30;
      for (const auto& [cls, feature] : {std::pair{kBenchAreaObject, area}, std::pair{kBenchLineObject, line},
                                         std::pair{kBenchPointObject, point}}) {
        orvane::tObject o;
        o.Class = cls;
        o.Features = {feature};
        objects.push_back(o);
      }
    }
    Features = 3 * kSearchObjects;
    orvane::tBytes bytes;
    bytes.U8(0);
    Cell.FirstObject = orvane::WriteObjectArea(bytes, objects);
    orvane::WriteFile(charts + "search.nv2", bytes.Data);
    GetFlashStore().Start();
    Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
    const int32_t slot = cache.AcquireSlot();
    Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);
    s.File = std::make_unique<Orvane::NavFile>();
    if (!s.File->Open(charts + "search.nv2", Orvane::NavFile::kModeRead)) std::abort();
    s.CreateCaches(0);
    Cell.Slot = static_cast<uint16_t>(slot);
    Cell.X0 = Cell.Y0 = 0;
    Cell.X1 = Cell.Y1 = kSearchCellMetres;
    Cell.FineWidth = Cell.FineHeight = kSearchCellMetres * 16384;
  }
  ~tSearchCell() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_;
};

using tDriver = uint32_t (*)(Orvane::NavChartContext&, uint8_t, Orvane::NavObjectRecord&,
                             Orvane::NavFeatureRecord&, Orvane::NavQueryRecord&, int32_t, int32_t, int32_t,
                             int32_t);

// One page: a new query and the 70 hits it hands out.
int64_t OnePage(tDriver driver, Orvane::NavChartContext& context, Orvane::NavObjectRecord& object,
                Orvane::NavQueryRecord& query) {
  Orvane::NavFeatureRecord feature;
  int64_t hits = 0;
  for (int32_t first = 1; hits < Orvane::kNavNearSlots; first = 0, ++hits)
    if (driver(context, 0, object, feature, query, first, 0, 0, 1) != Orvane::kNavOk) break;
  return hits;
}

void SearchPages(benchmark::State& state, std::vector<tDriver> drivers) {
  tSearchCell& cell = tSearchCell::Get();
  Orvane::NavChartContext context;
  Orvane::NavCoreInitChartContext(context, 800, 480);
  context.ViewRect = Orvane::NavRect{0, 0, kSearchCellMetres, kSearchCellMetres};
  auto object = std::make_unique<Orvane::NavObjectRecord>();
  auto query = std::make_unique<Orvane::NavQueryRecord>();
  query->Cells = &cell.Cell;
  query->CellCount = 1;
  query->Filter.Flags = Orvane::kNavAdmitPointMarks;
  query->Point = Orvane::NavGeoPoint{10000, 10000};
  int64_t hits = 0;
  for (auto _ : state)
    for (tDriver driver : drivers) hits += OnePage(driver, context, *object, *query);
  if (hits !=
      static_cast<int64_t>(state.iterations()) * Orvane::kNavNearSlots * static_cast<int64_t>(drivers.size()))
    state.SkipWithError("a page held fewer than 70 hits");
  state.counters["features"] = static_cast<double>(cell.Features);
}

void BM_OrvaneSearchAreaPage(benchmark::State& state) { SearchPages(state, {&Orvane::NavCoreNextAreaHit}); }
BENCHMARK(BM_OrvaneSearchAreaPage)->Unit(benchmark::kMicrosecond);
void BM_OrvaneSearchLinePage(benchmark::State& state) { SearchPages(state, {&Orvane::NavCoreNextLineHit}); }
BENCHMARK(BM_OrvaneSearchLinePage)->Unit(benchmark::kMicrosecond);
void BM_OrvaneSearchPointPage(benchmark::State& state) { SearchPages(state, {&Orvane::NavCoreNextPointHit}); }
BENCHMARK(BM_OrvaneSearchPointPage)->Unit(benchmark::kMicrosecond);
// The cursor's query: one page of each.
void BM_OrvaneSearchCursorQuery(benchmark::State& state) {
  SearchPages(state,
              {&Orvane::NavCoreNextAreaHit, &Orvane::NavCoreNextLineHit, &Orvane::NavCoreNextPointHit});
}
BENCHMARK(BM_OrvaneSearchCursorQuery)->Unit(benchmark::kMicrosecond);

// 10,000 points of an 800 x 480 view turned at 37 degrees.
void BM_OrvaneTurnPoints(benchmark::State& state) {
  constexpr int32_t kPairs = 10000;
  Orvane::NavRotationRecord projection;
  Orvane::NavRotationInit(projection);
  Orvane::NavRotationSetCentre(projection, 400, 240);
  Orvane::NavRotationSetAngle(projection, 37.0f);
  std::vector<int32_t> source(2 * kPairs);
  for (int32_t i = 0; i < kPairs; ++i) {
    source[static_cast<size_t>(2 * i)] = (i * 37) % 800;
    source[static_cast<size_t>(2 * i + 1)] = (i * 11) % 480;
  }
  std::vector<int32_t> points = source;
  // Forward and back by turns, so that the points stay on the view.
  int32_t direction = Orvane::kNavTurnForward;
  for (auto _ : state) {
    Orvane::NavTurnPoints(projection, points.data(), kPairs, direction);
    benchmark::DoNotOptimize(points.data());
    direction = direction == Orvane::kNavTurnForward ? Orvane::kNavTurnBack : Orvane::kNavTurnForward;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPairs);
}
BENCHMARK(BM_OrvaneTurnPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
