// The chart core's whole cell loop into 800 x 480: every cell of a dense
// written chart (5000 objects: soundings, buoys with lights, sector lights,
// depth areas and roads) north up and turned, and the demo set's two cells;
// and the dense chart's sector lights alone (300 positions of three sectors).
// Aims: under 4 ms for the dense chart, under 1 ms for the demo set.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"
#include "OrvaneDenseChart.h"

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

// Times the drawing of all cells of a chart component into a memory raster, at a fixed scale and
// angle. One fixture, built on first use, writes three chart files and keeps a cache slot open for
// each; a view object then loads the cell list and text table of one slot and prepares the raster,
// the draw context and the extent. The benchmarks build their view before the timed loop, so they
// measure only its draw call, which positions and draws the cells one after another.
constexpr int32_t kWidth = 800, kHeight = 480;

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
    orvane::WriteFile(charts + "dense.nv2",
                      orvane::OneCellChart(cell, orvane::DenseObjects(cell, orvane::kDenseObjects, false)));
    orvane::WriteFile(charts + "sectors.nv2",
                      orvane::OneCellChart(cell, orvane::DenseObjects(cell, 300, true)));
    orvane::WriteFile(charts + orvane::kDemoSetFile, orvane::MakeDemoSet()[0].Bytes);
    GetFlashStore().Start();
    DenseSlot = Open(charts + "dense.nv2");
    DemoSlot = Open(charts + orvane::kDemoSetFile);
    SectorSlot = Open(charts + "sectors.nv2");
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
    // Each 32-bit word holds two 16-bit pixels, so 800 x 480 takes 400 x 480 = 192,000 words.
    pixels_.assign(size_t(kWidth / 2) * kHeight, 0);
    if (Orvane::NavCoreInitDrawContext(*draw_, pixels_.data(), kWidth, kHeight, 40) != Orvane::kNavOk)
      std::abort();
    Orvane::NavCoreDefaultDrawOptions(*draw_, options_);
    options_.Roles = {0x0000, 0xE6EC, 0x9E6C, 0x6D5F, 0xB69F, 0xEF9F, 0xFFFF, 0x0000, 0x6B4D, 0xF800, 0x0000};
    // The angle is stored in the draw context's own projection, so it has to follow the context's
    // initialisation above.
    Orvane::NavRotationSetAngle(draw_->View.Projection, degrees);
    const orvane::tDemoPlace place = orvane::DemoPlace();
    // Half the view's size in map units: at 6.5 a pixel this gives 2600 by 1560, so the extent is
    // 5200 wide and 3120 high around the demo start.
    const int32_t halfW = int32_t(kWidth * metresPerPixel / 2), halfH = int32_t(kHeight * metresPerPixel / 2);
    Orvane::NavViewExtentSet(extent_, {place.StartX - halfW, place.StartY - halfH},
                             {place.StartX + halfW, place.StartY + halfH}, kWidth, kHeight);
    states_.fill(2);
  }
  ~tCellView() { Orvane::NavCoreFreeCellList(cells_); }

  bool Draw() {
    Orvane::NavComponentSummary summary;
    // The summary only borrows the cell array, which the view keeps until its destructor frees the
    // list.
    summary.Cells = cells_.Cells.data();
    summary.Count = cells_.Count;
    summary.Slot = slot_;
    for (int32_t i = 0; i < cells_.Count; ++i) {
      // The one chart context is used for each cell in turn and set up afresh here, so nothing
      // from the cell before carries over.
      Orvane::NavCoreInitChartContext(*chart_, kWidth, kHeight);
      // A cell that cannot be positioned is passed over and the frame goes on, whereas a drawing
      // error below ends the frame and is reported.
      if (Orvane::NavCorePositionCell(*chart_, summary, extent_, i) != Orvane::kNavOk) continue;
      chart_->Stream.Slot = slot_;
      Orvane::NavCoreApplyClassStates(*draw_, *chart_, states_);
      // Worked out again for each cell, because it depends on the chart context just positioned as
      // well as on the extent.
      Orvane::NavCorePixelTransform(draw_->Transform, *chart_, extent_);
      if (Orvane::NavCoreDrawWholeCell(*draw_, *chart_, texts_.get(), options_, labels_.get()) !=
          Orvane::kNavOk)
        return false;
      // The label lists are shared by all cells and draws; resetting the counts keeps entries from
      // piling up from one cell to the next.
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
  // Same slot and scale as the north-up run, so the difference between the two times is the cost
  // of the 37 degree turn.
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
