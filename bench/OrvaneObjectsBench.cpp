// The chart core's object readers over cells of our own writer: one run of
// 100,000 points decoded in grid units and again at a level's scale, and
// every object and feature of a cell of 5000 objects.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/port/NavFile.h"
#include "kernel/PathsConfig.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int kRunPoints = 100000;
constexpr int kObjects = 5000;

class tObjectCells {
public:
  // The first caller pays for writing and opening both files; later ones share the same slots and
  // start positions.
  static tObjectCells& Get() {
    static tObjectCells cells;
    return cells;
  }
  int32_t RunSlot = -1, CellSlot = -1;
  uint32_t RunFirst = 0, CellFirst = 0;

private:
  tObjectCells() {
    const std::string charts = MakeChartBenchFolder("orvaneobjectsbench", root_);

    // A coastline: steps of every opcode form, mostly one byte.
    orvane::tRun run;
    run.X = 30000;
    run.Y = 30000;
    int32_t x = run.X;
    int32_t y = run.Y;
    uint32_t seed = 12345;
    // Starts at 1 because the run's own X and Y are the first point: 99999 steps make 100000
    // points.
    for (int i = 1; i < kRunPoints; ++i) {
      seed = seed * 1103515245u + 12345u;
      // About one step in ten may reach 100 units in x, the others stay within 7. The remainder is
      // taken over 2 * spread + 1 values, so 7 gives 0 to 14 and, less the spread, -7 to 7.
      const int32_t spread = (seed >> 8) % 10 == 0 ? 100 : 7;
      int32_t dx = static_cast<int32_t>((seed >> 12) % (2 * spread + 1)) - spread;
      const int32_t dy = static_cast<int32_t>((seed >> 20) % 15) - 7;
      // A step of zero would repeat the last point, so it becomes one unit in x. The comparison of
      // the two run readers at shift 0 counts on every step moving.
      if (dx == 0 && dy == 0) dx = 1;
      x += dx;
      y += dy;
      run.Points.push_back({x, y});
    }
    orvane::tObject line;
    line.Class = 121;
    orvane::tFeature feature;
    feature.Code = 24;
    feature.Runs = {run};
    line.Features = {feature};
    orvane::tBytes runBytes;
    // One byte ahead of the area keeps the first object off position 0. The cell file below does
    // the same.
    runBytes.U8(0);
    RunFirst = orvane::WriteObjectArea(runBytes, {line});
    orvane::WriteFile(charts + "run.nv2", runBytes.Data);

    // 5000 objects: depth areas, buoys with a point, soundings in clusters,
    // in groups of 50.
    std::vector<orvane::tObject> objects;
    for (int g = 0; g < kObjects / 50; ++g) {
      orvane::tObject group;
      group.Group = true;
      // The groups stand side by side, each 1000 wide: group 2 covers x from 1002000 to 1003000.
      // Their members' points and origins are set from this box and so lie inside it.
      group.Box[0] = 1000000 + g * 1000;
      group.Box[1] = 2000000;
      group.Box[2] = group.Box[0] + 1000;
      group.Box[3] = 2100000;
      for (int i = 0; i < 50; ++i) {
        orvane::tObject o;
        // The three kinds take turns within a group, which gives 17, 17 and 16 of them. The
        // branches below must follow the same remainders, or class and feature form would no
        // longer match.
        o.Class = static_cast<uint8_t>(i % 3 == 0 ? 38 : i % 3 == 1 ? 56 : 129);
        o.Value1 = i * 10;
        o.Value2 = i * 10 + 50;
        o.Triples = {{o.Class, 0x80000000u, 0}};
        orvane::tFeature f;
        if (i % 3 == 0) {
          f.Code = 24;
          f.Box[2] = f.Box[3] = 100;
          orvane::tRun r;
          r.Points = {{5, 0}, {5, 5}, {0, 5}, {0, 0}};
          f.Runs = {r};
        } else if (i % 3 == 1) {
          f.Code = 40;
          f.Point[0] = group.Box[0] + i;
          f.Point[1] = 2050000;
        } else {
          f.Code = 45;
          f.Origin[0] = group.Box[0];
          f.Origin[1] = 2050000;
          f.Size[0] = f.Size[1] = 100;
          // One feature with three entries, their offsets counted from Origin and inside the Size
          // of 100.
          for (uint16_t dx : {10, 20, 30}) {
            orvane::tFeatureEntry e;
            e.Dx = dx;
            e.Scaled = 0x4005;
            f.Entries.push_back(e);
          }
        }
        f.Attributes = {1, 2, 3, 4};
        o.Features = {f};
        group.Members.push_back(o);
      }
      objects.push_back(group);
    }
    orvane::tBytes cellBytes;
    cellBytes.U8(0);
    CellFirst = orvane::WriteObjectArea(cellBytes, objects);
    orvane::WriteFile(charts + "cell.nv2", cellBytes.Data);

    GetFlashStore().Start();
    RunSlot = Open(charts + "run.nv2");
    CellSlot = Open(charts + "cell.nv2");
  }
  ~tObjectCells() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  static int32_t Open(const std::string& path) { return OpenChartBenchSlot(path); }
  std::string root_;
};

// These files hold just an object area with no component head, so the slot and the first object's
// position are put into the context by hand. The view rectangle is far larger than the cells'
// coordinates, so that it leaves no object out.
Orvane::NavChartContext ContextOn(int32_t slot, uint32_t first) {
  Orvane::NavChartContext context;
  Orvane::NavCoreInitChartContext(context, 800, 480);
  context.Stream.Slot = slot;
  context.Cell.FirstObject = first;
  context.ViewRect = Orvane::NavRect{-20038300, -15000000, 20038300, 15000000};
  return context;
}

// Decodes the whole run; reader is either run reader.
template <class tReader>
void DecodeRun(benchmark::State& state, tReader reader) {
  tObjectCells& cells = tObjectCells::Get();
  Orvane::NavChartContext context = ContextOn(cells.RunSlot, cells.RunFirst);
  auto object = std::make_unique<Orvane::NavObjectRecord>();
  Orvane::NavFeatureRecord feature;
  Orvane::NavRunBatch out{};
  int64_t points = 0;
  for (auto _ : state) {
    // The 1 starts again at the first object, so each pass decodes the same run from its
    // beginning.
    Orvane::NavCoreNextObject(context, *object, 1);
    Orvane::NavCoreNextFeature(context, *object, feature, 0);
    // The reader hands out the run in batches and has to be called until it marks the object's
    // runs as finished. It is called at least once, because the state means nothing for this run
    // before that.
    do {
      reader(context, *object, feature, out);
      // out[0] counts coordinates, two to a point, so 64 stands for 32 points.
      points += out[0] / 2;
    } while (object->State != Orvane::kNavRunsFinished);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(points);
}

// The run record lives outside the lambda and is captured by reference, since it carries the
// decoding from one batch to the next.
void BM_OrvaneRunPoints(benchmark::State& state) {
  Orvane::NavPointRun run;
  DecodeRun(state, [&](Orvane::NavChartContext& c, Orvane::NavObjectRecord& o, Orvane::NavFeatureRecord& f,
                       Orvane::NavRunBatch& out) { Orvane::NavCoreNextPointRun(c, o, f, run, out); });
}
BENCHMARK(BM_OrvaneRunPoints)->Unit(benchmark::kMicrosecond);

// The same run at shift 0, where every step moves: as many points as the
// grid reader gives, so the two times compare directly.
void BM_OrvaneScaledRunPoints(benchmark::State& state) {
  Orvane::NavScaledRun run;
  // range(0) is the level's shift. At 3, eight grid units become one, so many of the small steps
  // end on the same spot; the item rate counts the points given out, not those stored.
  const Orvane::NavLevelFrame level{static_cast<int32_t>(state.range(0)), 1000, 1000};
  DecodeRun(state, [&](Orvane::NavChartContext& c, Orvane::NavObjectRecord& o, Orvane::NavFeatureRecord& f,
                       Orvane::NavRunBatch& out) { Orvane::NavCoreNextScaledRun(c, o, f, level, run, out); });
}
BENCHMARK(BM_OrvaneScaledRunPoints)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_OrvaneCellObjects(benchmark::State& state) {
  tObjectCells& cells = tObjectCells::Get();
  Orvane::NavChartContext context = ContextOn(cells.CellSlot, cells.CellFirst);
  auto object = std::make_unique<Orvane::NavObjectRecord>();
  Orvane::NavFeatureRecord feature;
  int64_t features = 0;
  for (auto _ : state) {
    // The first call passes 1 to begin at the cell's first object and the later ones 0 to go on
    // from there. All features of an object are read before the next object is asked for. Any
    // result other than kNavOk ends a loop, an error just like the end of the data.
    for (int32_t first = 1; Orvane::NavCoreNextObject(context, *object, first) == Orvane::kNavOk; first = 0)
      while (Orvane::NavCoreNextFeature(context, *object, feature, 0) == Orvane::kNavOk) ++features;
  }
  benchmark::DoNotOptimize(features);
  // The total is divided by the number of passes. With 100 groups of 50 objects and one feature in
  // each, a full read shows 5000; a lower figure means the reading stopped early.
  state.counters["features"] =
      benchmark::Counter(static_cast<double>(features), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OrvaneCellObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
