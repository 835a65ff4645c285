// A whole chart view drawn over fuzz cells: the demo set's harbour cell,
// its object area replaced by the input, opened as a chart set, chosen by a
// view about the harbour and drawn as a frame asks (kinds 3, 4 and 1) into
// a 320 x 192 raster, turned or not. A run either draws or fails and
// disables the cell; either way it leaves no class mask laid and no
// simplification in force, and every loop ends.
//
// Input: options (bit 2 turned 37 degrees, bit 3 simplified, bit 4 every
// layer on, bits 5-6 the outline mode, bit 7 the area mask after kind 3),
// then the object area, whose positions count from the file's start.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavException.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneWriter.h"

#include "ChartFuzzFolder.h"

namespace {

void ViewCheck(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& ViewFolder() {
  static tChartFuzzFolder folder("orvanedrawfuzz");
  return folder;
}

constexpr int32_t kViewWidth = 320, kViewHeight = 192;
constexpr int32_t kMetresPerPixel = 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000) return 0;
  const orvane::tDemoPlace place = orvane::DemoPlace();
  tChartFuzzFolder& folder = ViewFolder();
  const uint8_t options = data[0];
  std::vector<uint8_t> file = orvane::WriteCellHead(place.Harbour);
  file.insert(file.end(), data + 1, data + size);
  // The folder's one chart file, rewritten (the listing already holds it).
  std::ofstream(folder.Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();

  Orvane::NavChartDataSet set(kViewWidth, kViewHeight, 2);
  const int32_t chart = cache.AddChart(set, folder.Path, -1, -1, 0x01, 0);
  if (chart < 0) return 0;
  {
    Orvane::NavDraw draw(&set, (options & 8) != 0 ? 1 : 0, 1, 20, 1);
    draw.SetIntOption((options >> 5) & 3);
    std::vector<Orvane::NavLayerEntry> layers;
    draw.GetLayerStates(layers);
    if ((options & 0x10) != 0)
      for (Orvane::NavLayerEntry& layer : layers) layer.State = 1;
    draw.SetLayerStates(layers);
    const int32_t x1 = place.StartX - kViewWidth * kMetresPerPixel / 2;
    const int32_t y1 = place.StartY - kViewHeight * kMetresPerPixel / 2;
    for (const int32_t kind : {3, 4, 1}) {
      const int32_t cells = draw.SetView(x1, y1, x1 + kViewWidth * kMetresPerPixel,
                                         y1 + kViewHeight * kMetresPerPixel, kind, 0);
      ViewCheck(cells >= 0 && cells <= Orvane::kNavVisibleCellCapacity);
      draw.SetViewCentre((options & 4) != 0 ? 37 : 0, place.StartX, place.StartY);
      draw.Draw(kind, kind == 3 ? uint8_t(options >> 7) : 0, kind == 3 ? 1 : 0);
      ViewCheck(!draw.Layers().Masked() && !draw.Layers().Simplified());
    }
  }
  cache.CloseChart(set, chart);
  return 0;
}
