// The chart core's cell loop and second pass over a cell whose object area
// is fuzz bytes behind a written component head (the demo set's harbour
// cell): points, lines and areas with their attributes drawn into 320 x 240
// in chart modes 2 to 5, turned or not. Drawing either answers (an error
// result is an answer) or fails with the library's exception (a byte the
// file does not have); every loop ends.
//
// Input: options (bits 0-1 chart mode - 2, bit 2 turned 37 degrees, bits
// 3-4 the symbol style, bit 5 large symbols, bit 6 the second colour
// scheme, bit 7 depths in feet), then the object area, whose positions
// count from the file's start.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "chartlib/NavView.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavCellDraw.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavVisibility.h"
#include "chartlib/port/NavFile.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneWriter.h"

#include "ChartFuzzFolder.h"

namespace {

void DrawCheck(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& DrawFolder() {
  static tChartFuzzFolder folder("orvanecelldrawfuzz");
  return folder;
}

constexpr int32_t kDrawWidth = 320, kDrawHeight = 240;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000) return 0;
  const orvane::tDemoPlace place = orvane::DemoPlace();
  tChartFuzzFolder& folder = DrawFolder();
  const uint8_t options = data[0];
  std::vector<uint8_t> file = orvane::WriteCellHead(place.Harbour);
  file.insert(file.end(), data + 1, data + size);
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = folder.OpenSlot(file);
  DrawCheck(slot >= 0);

  Orvane::NavCellComponent cells;
  Orvane::NavExtentInit(cells);
  int32_t count = 0;
  DrawCheck(Orvane::NavCoreReadCellList(slot, cells, count) == Orvane::kNavOk && count == 1);

  static std::vector<uint32_t> pixels(size_t(kDrawWidth / 2) * kDrawHeight);
  static auto draw = std::make_unique<Orvane::NavDrawContext>();
  static auto chart = std::make_unique<Orvane::NavChartContext>();
  *draw = Orvane::NavDrawContext{};
  DrawCheck(Orvane::NavCoreInitDrawContext(*draw, pixels.data(), kDrawWidth, kDrawHeight, 40) ==
            Orvane::kNavOk);
  Orvane::NavDrawOptions o;
  Orvane::NavCoreDefaultDrawOptions(*draw, o);
  o.ChartMode = 2 + (options & 3);
  o.SymbolStyle = (options >> 3) & 3;
  o.SymbolSize = (options & 0x20) != 0 ? 2 : 1;
  o.ColourScheme = (options & 0x40) != 0 ? 2 : 1;
  o.DepthUnit = (options & 0x80) != 0 ? 2 : 1;
  o.SoundingLimit = 20.0;
  Orvane::NavRotationSetAngle(draw->View.Projection, (options & 4) != 0 ? 37.0f : 0.0f);

  Orvane::NavViewExtent extent;
  DrawCheck(Orvane::NavViewExtentSet(extent, {place.StartX - 3200, place.StartY - 2400},
                                     {place.StartX + 3200, place.StartY + 2400}, kDrawWidth,
                                     kDrawHeight) == Orvane::kNavOk);
  Orvane::NavComponentSummary summary;
  summary.Cells = cells.Cells.data();
  summary.Count = cells.Count;
  summary.Slot = slot;
  *chart = Orvane::NavChartContext{};
  Orvane::NavCoreInitChartContext(*chart, kDrawWidth, kDrawHeight);
  if (Orvane::NavCorePositionCell(*chart, summary, extent, 0) == Orvane::kNavOk) {
    chart->Stream.Slot = slot;
    Orvane::NavLayerStateTable states;
    states.fill(2);
    Orvane::NavCoreApplyClassStates(*draw, *chart, states);
    Orvane::NavCorePixelTransform(draw->Transform, *chart, extent);
    static auto labels = std::make_unique<Orvane::NavLabelLists>();
    labels->LightCount = labels->PictureCount = 0;
    try {
      const uint32_t result = Orvane::NavCoreDrawWholeCell(*draw, *chart, nullptr, o, labels.get());
      DrawCheck(result == Orvane::kNavOk || Orvane::NavIsError(result));
    } catch (const Orvane::NavException& e) {
      DrawCheck(e.Kind() == Orvane::kNavErrorFileAccess);
    }
    DrawCheck(labels->LightCount <= Orvane::kNavLabelEntries);
  }
  Orvane::NavCoreFreeCellList(cells);
  cache.ReleaseSlot(slot);
  return 0;
}
