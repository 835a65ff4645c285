// NavDraw over the dense chart of the cell-loop benchmark (one cell of 5000
// objects) at the host's 1280 x 768: the three requests of one frame (kinds
// 3, 4 and 1, each after its SetView, as the chart page asks), and kind 1
// alone (five masked sweeps, outlines and the item lists). Every layer on.
// Aims: under 15 ms for the frame, under 8 ms for kind 1; the cell loop
// itself (OrvaneCellsBench) aims at 4 ms at 800 x 480.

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
#include "orvane/OrvaneDemo.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr double kMetresPerPixel = 6.5;

class tDenseView {
public:
  static tDenseView& Get() {
    static tDenseView view;
    return view;
  }

  // One request of a frame: false when nothing was drawn.
  bool Request(int32_t kind) {
    if (draw_->SetView(x1_, y1_, x2_, y2_, kind, 0) <= 0) return false;
    draw_->SetViewCentre(rotation_, (x1_ + x2_) / 2, (y1_ + y2_) / 2);
    return draw_->Draw(kind, 0, kind == Orvane::kNavDrawSea ? 1 : 0);
  }
  void Turn(int32_t degrees) { rotation_ = degrees; }

private:
  tDenseView() {
    const std::string charts = MakeChartBenchFolder("orvanedrawbench", root_);
    const orvane::tCell cell = orvane::DemoPlace().Harbour;
    orvane::WriteFile(charts + "dense.nv2",
                      orvane::OneCellChart(cell, orvane::DenseObjects(cell, orvane::kDenseObjects, false)));
    GetFlashStore().Start();
    set_ = std::make_unique<Orvane::NavChartDataSet>(Orvane::kRasterWidth, Orvane::kRasterHeight, 2);
    if (Orvane::NavChartCache::Instance().AddChart(*set_, charts + "dense.nv2", -1, -1, 0x07, 0) < 0)
      std::abort();
    draw_ = std::make_unique<Orvane::NavDraw>(set_.get(), 0, 1, 20, 1);
    draw_->SetIntOption(3);
    std::vector<Orvane::NavLayerEntry> layers;
    draw_->GetLayerStates(layers);
    for (Orvane::NavLayerEntry& layer : layers) layer.State = 1;
    draw_->SetLayerStates(layers);
    const orvane::tDemoPlace place = orvane::DemoPlace();
    const int32_t halfW = int32_t(Orvane::kRasterWidth * kMetresPerPixel / 2);
    const int32_t halfH = int32_t(Orvane::kRasterHeight * kMetresPerPixel / 2);
    x1_ = place.StartX - halfW, y1_ = place.StartY - halfH;
    x2_ = place.StartX + halfW, y2_ = place.StartY + halfH;
  }
  ~tDenseView() {
    draw_.reset();
    set_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string root_;
  std::unique_ptr<Orvane::NavChartDataSet> set_;
  std::unique_ptr<Orvane::NavDraw> draw_;
  int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int32_t rotation_ = 0;
};

void BM_DenseFrame(benchmark::State& state) {
  tDenseView& view = tDenseView::Get();
  view.Turn(int32_t(state.range(0)));
  for (auto _ : state)
    for (int32_t kind : {3, 4, 1})
      if (!view.Request(kind)) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_DenseFrame)->Arg(0)->Arg(37)->Unit(benchmark::kMillisecond);

void BM_DensePoints(benchmark::State& state) {
  tDenseView& view = tDenseView::Get();
  view.Turn(int32_t(state.range(0)));
  for (auto _ : state)
    if (!view.Request(1)) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_DensePoints)->Arg(0)->Arg(37)->Unit(benchmark::kMillisecond);

}  // namespace
