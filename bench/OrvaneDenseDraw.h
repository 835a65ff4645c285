#pragma once
// The chart drawing of the dense chart (OrvaneDenseChart.h) at the host's
// 1280 x 768, every layer on, its view centred on the demo place at 6.5 m a
// pixel; the chart written into a bench folder of its own, removed at the
// end.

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

class tOrvaneDenseDraw {
public:
  static constexpr double kMetresPerPixel = 6.5;

  explicit tOrvaneDenseDraw(const char* folder) {
    const std::string charts = MakeChartBenchFolder(folder, root_);
    Cell = orvane::DemoPlace().Harbour;
    orvane::WriteFile(charts + "dense.nv2",
                      orvane::OneCellChart(Cell, orvane::DenseObjects(Cell, orvane::kDenseObjects, false)));
    GetFlashStore().Start();
    Set = std::make_unique<Orvane::NavChartDataSet>(Orvane::kRasterWidth, Orvane::kRasterHeight, 2);
    if (Orvane::NavChartCache::Instance().AddChart(*Set, charts + "dense.nv2", -1, -1, 0x07, 0) < 0)
      std::abort();
    Draw = std::make_unique<Orvane::NavDraw>(Set.get(), 0, 1, 20, 1);
    std::vector<Orvane::NavLayerEntry> layers;
    Draw->GetLayerStates(layers);
    for (Orvane::NavLayerEntry& layer : layers) layer.State = 1;
    Draw->SetLayerStates(layers);
    const orvane::tDemoPlace place = orvane::DemoPlace();
    const int32_t halfW = int32_t(Orvane::kRasterWidth * kMetresPerPixel / 2);
    const int32_t halfH = int32_t(Orvane::kRasterHeight * kMetresPerPixel / 2);
    X1 = place.StartX - halfW, Y1 = place.StartY - halfH;
    X2 = place.StartX + halfW, Y2 = place.StartY + halfH;
  }
  tOrvaneDenseDraw(const tOrvaneDenseDraw&) = delete;
  tOrvaneDenseDraw& operator=(const tOrvaneDenseDraw&) = delete;
  ~tOrvaneDenseDraw() {
    Draw.reset();
    Set.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  orvane::tCell Cell;
  std::unique_ptr<Orvane::NavChartDataSet> Set;
  std::unique_ptr<Orvane::NavDraw> Draw;
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

private:
  std::string root_;
};
