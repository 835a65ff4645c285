// The chart page's settings records 29 and 30 read from whatever bytes a
// store holds: what the reads hand out is bounded, what is then written
// reads back complete and unchanged, and the view set up from the stored
// range and centre divides by nothing and stays inside the range table.

#include <cstddef>
#include <cstdint>

#include "chartpages/ChartPageMath.h"
#include "kernel/Serialize.h"
#include "plotter/MapSettings.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Settings(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  tMapSettings page;
  ReadMapSettings(stored, page);
  BoundMapSettings(page);
  Check(page.range > 0.0 && page.savedRange > 0.0);
  Check(page.mode >= 0 && page.mode < kChartPageModeCount);
  Check(page.routeSlot >= -1 && page.routeSlot < kChartRouteTableSize);
  Check(page.routePointIndex >= -1 && page.routePointIndex < kChartRouteTableSize);
  tPackedOptions written;
  WriteMapSettings(written, page);
  Check(written.Size() == 88);
  tPackedOptions again;
  Check(again.SetContents(written.Bytes(), written.Size()));
  tMapSettings back;
  ReadMapSettings(again, back);
  Check(!again.ReadPastEnd && back == page);

  for (int32_t step = kNoStep; step <= kStepOut; ++step)
    for (int32_t unit = 0; unit < 3; ++unit) {
      const tViewSetup setup = SetUpViewFor(step, page.viewCentre, page.range, unit, {800, 480}, {});
      Check(setup.Index >= 0 && setup.Index <= LargestRangeIndex(unit));
      Check(setup.Polar || (setup.Extents.x > 0 && setup.Extents.y > 0));
    }
}

void Options(const uint8_t* data, size_t size) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  tChartWindowOptions options;
  ReadLayoutRecord(stored, options);
  BoundChartWindowOptions(options);
  Check(options.orientation >= 0 && options.orientation < kChartOrientationCount);
  Check(options.savedOrientation >= 0 && options.savedOrientation < kChartOrientationCount);
  Check(options.cogExtension >= 0.0f);
  tPackedOptions written;
  SerializeLayoutRecord(written, options);
  Check(written.Size() == 24);
  tPackedOptions again;
  Check(again.SetContents(written.Bytes(), written.Size()));
  tChartWindowOptions back;
  ReadLayoutRecord(again, back);
  Check(!again.ReadPastEnd && back == options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  Settings(data, size);
  Options(data, size);
  return 0;
}
