// The sonar's settings records, records 77 (the chart state) and 110 (the
// range a replay took the place of) among them, read from whatever bytes a
// store holds. The first byte picks the record, the rest is its stored
// stream. Whatever is read writes a stream that reads back complete and
// writes the same bytes again; record 7 as the chart takes it always has a
// finite positive span and a speed of 1..8.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/Serialize.h"
#include "sonar/SonarRecords.h"

namespace {

bool SameBytes(const tPackedOptions& a, const tPackedOptions& b) {
  return a.Size() == b.Size() && std::memcmp(a.Bytes(), b.Bytes(), size_t(a.Size())) == 0;
}

// Decode over the defaults, encode, decode that into fresh defaults and
// encode again: both encodings agree and the second decode never runs short.
template <class T>
void RoundTrip(const uint8_t* data, size_t size, T& value) {
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return;
  ReadSonarFields(stored, value);
  tPackedOptions written;
  WriteSonarFields(written, value);
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  T back{};
  ReadSonarFields(again, back);
  if (again.ReadPastEnd) __builtin_trap();
  tPackedOptions rewritten;
  WriteSonarFields(rewritten, back);
  if (!SameBytes(written, rewritten)) __builtin_trap();
}

void ChartSettings(const uint8_t* data, size_t size) {
  tSonarChartSettings chart;
  RoundTrip(data, size, chart);
  const tSonarChartSettings checked = chart.Checked();
  const float span = checked.LowerLimit - checked.UpperLimit;
  if (!std::isfinite(span) || !(span > 0.0f)) __builtin_trap();
  if (checked.ChartSpeed < 1 || checked.ChartSpeed > 8) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size - 1 > size_t(tPackedOptions::kMaxSize)) return 0;
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;
  switch (data[0] % 15) {
    case 0: {
      tSonarChannelSelection r;
      RoundTrip(stream, length, r);
      break;
    }
    case 1: {
      tSonarGainSettings r;
      RoundTrip(stream, length, r);
      break;
    }
    case 2: {
      tSonarPaletteScale r;
      RoundTrip(stream, length, r);
      break;
    }
    case 3: ChartSettings(stream, length); break;
    case 4: {
      tSonarChartSource r;
      RoundTrip(stream, length, r);
      break;
    }
    case 5: {
      tSonarPaletteChoice r;
      RoundTrip(stream, length, r);
      break;
    }
    case 6: {
      tSonarTestOptions r;
      RoundTrip(stream, length, r);
      break;
    }
    case 7: {
      tSonarColourTable r;
      RoundTrip(stream, length, r);
      break;
    }
    case 8: {
      tSonarUserColourTables r;
      RoundTrip(stream, length, r);
      break;
    }
    case 9: {
      tSonarSetupNames r;
      RoundTrip(stream, length, r);
      break;
    }
    case 13: {
      tSonarChartState r;
      RoundTrip(stream, length, r);
      break;
    }
    case 14: {
      tSonarKeptRange r;
      RoundTrip(stream, length, r);
      break;
    }
    default: {  // records 70, 72 and 108
      int32_t r = kSonarDefaultTransducer;
      RoundTrip(stream, length, r);
      break;
    }
  }
  return 0;
}
