// The chart core's whole cell loop into 800 x 480: every cell of a dense
// written chart (5000 objects: soundings, buoys with lights, sector lights,
// depth areas and roads) north up and turned, and the demo set's two cells;
// and the dense chart's sector lights alone (300 positions of three sectors).
// Aims: under 4 ms for the dense chart, under 1 ms for the demo set.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavView.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavCellDraw.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavTextTable.h"
#include "chartlib/core/NavVisibility.h"
#include "chartlib/port/NavFile.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 480;
constexpr int kDenseObjects = 5000;

std::vector<orvane::tObject> DenseObjects(const orvane::tCell& cell, int objectCount, bool sectorsOnly) {
  std::vector<orvane::tObject> objects;
  uint32_t seed = 2024;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const auto attach = [](orvane::tObject& o, orvane::tFeature& f, const std::vector<orvane::tAttribute>& a) {
    const orvane::tAttributeBlock block = orvane::EncodeAttributes(f.Class, a);
    f.Attributes = block.Bytes;
    for (const orvane::tTriple& t : o.Triples)
      if (t.Code == f.Class) return;
    o.Triples.push_back({f.Class, block.First, block.Second});
  };
  const int32_t units = int32_t(cell.A), metres = cell.X1 - cell.X0;
  const auto point = [&](uint8_t cls, int32_t gx, int32_t gy) {
    orvane::tFeature f;
    f.Code = 40;
    f.Class = cls;
    f.Point[0] = cell.X0 + int32_t(int64_t(gx) * metres / units);
    f.Point[1] = cell.Y0 + int32_t(int64_t(gy) * metres / units);
    return f;
  };
  const auto ring = [](orvane::tFeature& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    orvane::tRun run;
    run.X = uint16_t(x0);
    run.Y = uint16_t(y0);
    run.Points = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    f.Runs = {run};
    f.Box[0] = uint16_t(x0), f.Box[1] = uint16_t(y0), f.Box[2] = uint16_t(x1), f.Box[3] = uint16_t(y1);
  };
  // Depth areas first (10 %), roads (10 %), then points: soundings in fours
  // (40 %), buoys with their light (35 %) and sector lights of three
  // sectors (5 %).
  for (int i = 0; i < objectCount; ++i) {
    orvane::tObject o;
    const int k = i % 20;
    const int kind = sectorsOnly ? 4 : i < 500 ? 0 : i < 1000 ? 1 : k < 9 ? 2 : k < 19 ? 3 : 4;
    const int32_t x = int32_t(next(uint32_t(units - 400))) + 200,
                  y = int32_t(next(uint32_t(units - 400))) + 200;
    if (kind == 0) {
      o.Class = 38;
      o.Value1 = int32_t(next(200));
      o.Value2 = o.Value1 + 50;
      orvane::tFeature f;
      f.Code = 24;
      f.Class = 41;
      ring(f, x - 150, y - 100, x + 150, y + 100);
      o.Features = {f};
    } else if (kind == 1) {
      o.Class = 173;
      orvane::tFeature f;
      f.Code = 24;
      f.Class = 208;
      orvane::tRun run;
      run.X = uint16_t(x - 150);
      run.Y = uint16_t(y);
      run.Points = {{x - 50, y + 40}, {x + 50, y - 40}, {x + 150, y}};
      f.Runs = {run};
      f.Box[0] = uint16_t(x - 150), f.Box[1] = uint16_t(y - 40), f.Box[2] = uint16_t(x + 150),
      f.Box[3] = uint16_t(y + 40);
      attach(o, f, {orvane::Number(158, 1 + i % 6)});
      o.Features = {f};
    } else if (kind == 2) {
      o.Class = 140;
      for (int k = 0; k < 4; ++k) {
        orvane::tFeature f = point(136, x + k * 30, y);
        f.Code = 44;
        f.Scaled = uint16_t(next(400));
        o.Features.push_back(f);
      }
    } else if (kind == 3) {
      o.Class = 88;
      orvane::tFeature buoy = point(14, x, y);
      buoy.Flag14 = true;
      attach(o, buoy, {orvane::Number(2, 1 + i % 5), orvane::List(72, {uint8_t(3 + i % 2)})});
      orvane::tFeature light = point(71, x, y);
      attach(o, light, {orvane::List(72, {uint8_t(3 + i % 2)}), orvane::Number(142, 30)});
      o.Features = {buoy, light};
    } else {
      o.Class = 88;
      for (int k = 0; k < 3; ++k) {
        orvane::tFeature light = point(71, x, y);
        light.Flag14 = k < 2;
        attach(o, light,
               {orvane::List(72, {uint8_t(k == 0   ? 4
                                          : k == 1 ? 1
                                                   : 3)}),
                orvane::Number(122, 4500 + k * 4000), orvane::Number(123, 8500 + k * 4000),
                orvane::Number(142, 100)});
        o.Features.push_back(light);
      }
    }
    objects.push_back(o);
  }
  return objects;
}

class tCellCharts {
public:
  static tCellCharts& Get() {
    static tCellCharts charts;
    return charts;
  }
  int32_t DenseSlot = -1, DemoSlot = -1, SectorSlot = -1;

private:
  tCellCharts() {
    const std::string charts = MakeChartBenchFolder("orvanecellsbench", root_);
    const orvane::tCell cell = orvane::DemoPlace().Harbour;
    orvane::WriteFile(charts + "dense.nv2", OneCell(cell, DenseObjects(cell, kDenseObjects, false)));
    orvane::WriteFile(charts + "sectors.nv2", OneCell(cell, DenseObjects(cell, 300, true)));
    orvane::WriteFile(charts + orvane::kDemoSetFile, orvane::MakeDemoSet()[0].Bytes);
    GetFlashStore().Start();
    DenseSlot = Open(charts + "dense.nv2");
    DemoSlot = Open(charts + orvane::kDemoSetFile);
    SectorSlot = Open(charts + "sectors.nv2");
  }
  static std::vector<uint8_t> OneCell(const orvane::tCell& cell,
                                      const std::vector<orvane::tObject>& objects) {
    orvane::tComponent component;
    component.Cells = {cell};
    orvane::tBytes out;
    out.Data = orvane::WriteComponent(component);
    component.Cells[0].FirstObject = orvane::WriteObjectArea(out, objects);
    const std::vector<uint8_t> head = orvane::WriteComponent(component);
    std::copy(head.begin(), head.end(), out.Data.begin());
    return out.Data;
  }
  ~tCellCharts() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  static int32_t Open(const std::string& path) { return OpenChartBenchSlot(path); }
  std::string root_;
};

// Every cell of the slot's component over the view around the harbour.
class tCellView {
public:
  tCellView(int32_t slot, double metresPerPixel, float degrees) : slot_(slot) {
    Orvane::NavExtentInit(cells_);
    int32_t count = 0;
    if (Orvane::NavCoreReadCellList(slot, cells_, count) != Orvane::kNavOk) std::abort();
    Orvane::NavCoreInitCell(*texts_);
    Orvane::NavCoreLoadCell(*texts_, slot, count);
    pixels_.assign(size_t(kWidth / 2) * kHeight, 0);
    if (Orvane::NavCoreInitDrawContext(*draw_, pixels_.data(), kWidth, kHeight, 40) != Orvane::kNavOk)
      std::abort();
    Orvane::NavCoreDefaultDrawOptions(*draw_, options_);
    options_.Roles = {0x0000, 0xE6EC, 0x9E6C, 0x6D5F, 0xB69F, 0xEF9F, 0xFFFF, 0x0000, 0x6B4D, 0xF800, 0x0000};
    Orvane::NavRotationSetAngle(draw_->View.Projection, degrees);
    const orvane::tDemoPlace place = orvane::DemoPlace();
    const int32_t halfW = int32_t(kWidth * metresPerPixel / 2), halfH = int32_t(kHeight * metresPerPixel / 2);
    Orvane::NavViewExtentSet(extent_, {place.StartX - halfW, place.StartY - halfH},
                             {place.StartX + halfW, place.StartY + halfH}, kWidth, kHeight);
    states_.fill(2);
  }
  ~tCellView() { Orvane::NavCoreFreeCellList(cells_); }

  bool Draw() {
    Orvane::NavComponentSummary summary;
    summary.Cells = cells_.Cells.data();
    summary.Count = cells_.Count;
    summary.Slot = slot_;
    for (int32_t i = 0; i < cells_.Count; ++i) {
      Orvane::NavCoreInitChartContext(*chart_, kWidth, kHeight);
      if (Orvane::NavCorePositionCell(*chart_, summary, extent_, i) != Orvane::kNavOk) continue;
      chart_->Stream.Slot = slot_;
      Orvane::NavCoreApplyClassStates(*draw_, *chart_, states_);
      Orvane::NavCorePixelTransform(draw_->Transform, *chart_, extent_);
      if (Orvane::NavCoreDrawWholeCell(*draw_, *chart_, texts_.get(), options_, labels_.get()) !=
          Orvane::kNavOk)
        return false;
      labels_->LightCount = labels_->PictureCount = 0;
    }
    return true;
  }

private:
  int32_t slot_;
  Orvane::NavCellComponent cells_;
  std::unique_ptr<Orvane::NavTextTable> texts_ = std::make_unique<Orvane::NavTextTable>();
  std::vector<uint32_t> pixels_;
  std::unique_ptr<Orvane::NavDrawContext> draw_ = std::make_unique<Orvane::NavDrawContext>();
  std::unique_ptr<Orvane::NavChartContext> chart_ = std::make_unique<Orvane::NavChartContext>();
  std::unique_ptr<Orvane::NavLabelLists> labels_ = std::make_unique<Orvane::NavLabelLists>();
  Orvane::NavDrawOptions options_;
  Orvane::NavViewExtent extent_;
  Orvane::NavLayerStateTable states_;
};

void BM_DenseChartNorthUp(benchmark::State& state) {
  tCellView view(tCellCharts::Get().DenseSlot, 6.5, 0.0f);
  for (auto _ : state)
    if (!view.Draw()) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_DenseChartNorthUp)->Unit(benchmark::kMillisecond);

void BM_DenseChartTurned(benchmark::State& state) {
  tCellView view(tCellCharts::Get().DenseSlot, 6.5, 37.0f);
  for (auto _ : state)
    if (!view.Draw()) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_DenseChartTurned)->Unit(benchmark::kMillisecond);

void BM_DemoSet(benchmark::State& state) {
  tCellView view(tCellCharts::Get().DemoSlot, 10.0, 0.0f);
  for (auto _ : state)
    if (!view.Draw()) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_DemoSet)->Unit(benchmark::kMillisecond);

void BM_SectorLights(benchmark::State& state) {
  tCellView view(tCellCharts::Get().SectorSlot, 6.5, 0.0f);
  for (auto _ : state)
    if (!view.Draw()) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_SectorLights)->Unit(benchmark::kMillisecond);

}  // namespace
