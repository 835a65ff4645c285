// A replayed column fitted into the chart: its limits and cells come from a
// sonar log, the chart's range from record 7. The input gives the chart's
// two limits, the column's two limits (floats, little-endian), then the
// cells. Whatever they hold, the stored column fills the slot's buffer
// without reading or writing past either array, and a column the chart
// cannot divide by leaves the buffer empty. The scroll step then takes the
// column in, its own lower limit whatever number the log gave.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "device/ModelTable.h"
#include "sonar/Sonar.h"

namespace {

float FloatAt(const uint8_t* data) {
  float value = 0.0f;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    ResetProductForTest("Quillonex7");  // every channel
    Sonar().SetReplayActive(true);
    return true;
  }();
  (void)ready;
  if (size < 16 || size > 16 + 8192) return 0;
  tSonarChartSettings chart;
  chart.UpperLimit = FloatAt(data);
  chart.LowerLimit = FloatAt(data + 4);
  Sonar().SetChartSettings(0, chart, true);
  const float upper = FloatAt(data + 8), lower = FloatAt(data + 12);
  const int32_t n = int32_t(size - 16);
  Sonar().StoreReplayColumn(0, 0, upper, lower, data + 16, n);
  const tSonarColumnBuffer buffer = Sonar().ColumnBuffer(0);
  if (!buffer.Pending) __builtin_trap();
  if (n == 0 || !(lower - upper > 0.0f)) {
    for (uint8_t cell : buffer.Cells)
      if (cell != 0) __builtin_trap();
  }
  Sonar().OnScrollChart();
  if (Sonar().ColumnBuffer(0).Pending) __builtin_trap();
  return 0;
}
