// The point query under the cursor over the dense chart of the cell-loop
// benchmark (one cell of 5000 objects) at the host's 1280 x 768, after the
// kind-1 drawing the chart page makes first: the busy middle of the cell,
// options 0 (the item lists, then points, lines and areas), limit 20.
// Aim: under 10 ms a query.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChartBenchFolder.h"
#include "OrvaneDenseChart.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"
#include "orvane/OrvaneDemo.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr double kMetresPerPixel = 6.5;

class tDenseQuery {
public:
  tDenseQuery() {
    const std::string charts = MakeChartBenchFolder("orvanequerybench", root_);
    const orvane::tCell cell = orvane::DemoPlace().Harbour;
    orvane::WriteFile(charts + "dense.nv2",
                      orvane::OneCellChart(cell, orvane::DenseObjects(cell, orvane::kDenseObjects, false)));
    GetFlashStore().Start();
    set_ = std::make_unique<Orvane::NavChartDataSet>(Orvane::kRasterWidth, Orvane::kRasterHeight, 2);
    if (Orvane::NavChartCache::Instance().AddChart(*set_, charts + "dense.nv2", -1, -1, 0x07, 0) < 0)
      std::abort();
    draw_ = std::make_unique<Orvane::NavDraw>(set_.get(), 0, 1, 20, 1);
    std::vector<Orvane::NavLayerEntry> layers;
    draw_->GetLayerStates(layers);
    for (Orvane::NavLayerEntry& layer : layers) layer.State = 1;
    draw_->SetLayerStates(layers);
    const orvane::tDemoPlace place = orvane::DemoPlace();
    x_ = (cell.X0 + cell.X1) / 2;
    y_ = (cell.Y0 + cell.Y1) / 2;
    const int32_t halfW = int32_t(Orvane::kRasterWidth * kMetresPerPixel / 2);
    const int32_t halfH = int32_t(Orvane::kRasterHeight * kMetresPerPixel / 2);
    if (draw_->SetView(place.StartX - halfW, place.StartY - halfH, place.StartX + halfW, place.StartY + halfH,
                       Orvane::kNavDrawPoints, 0) <= 0 ||
        !draw_->Draw(Orvane::kNavDrawPoints, 0, 0))
      std::abort();
  }
  ~tDenseQuery() {
    draw_.reset();
    set_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // The features within radius metres of the cell's middle.
  size_t Query(int32_t radius) {
    Orvane::NavFeatureInfoList found;
    draw_->GetFeatureInfoAt(x_, y_, radius, found, Orvane::NavCodeMask(0));
    return found.size();
  }

private:
  std::string root_;
  std::unique_ptr<Orvane::NavChartDataSet> set_;
  std::unique_ptr<Orvane::NavDraw> draw_;
  int32_t x_ = 0, y_ = 0;
};

void BM_DenseFeatureInfoAt(benchmark::State& state) {
  static tDenseQuery query;
  size_t found = 0;
  for (auto _ : state) found = query.Query(int32_t(state.range(0)));
  state.counters["found"] = double(found);
}
BENCHMARK(BM_DenseFeatureInfoAt)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
