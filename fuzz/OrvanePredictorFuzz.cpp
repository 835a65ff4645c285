// The chart core's tide and current predictor over station constants from
// outside: a constituent set (or a rotary pair), a time, a step and a count
// taken from the bytes, run through the sample series, the single values
// and every event search. Layout: byte 0 flags (square root, rotary), bytes
// 1-4 the time, 5-6 the step, 7 the count, 8-9 Z0, 10-11 directions' seed,
// then 8-byte entries {phase 4, amplitude 2, index 2} for the first set and,
// for a rotary pair, the second half for the second set.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "chartlib/core/NavPackedDate.h"
#include "chartlib/core/NavTideSearch.h"

namespace {

using namespace Orvane;

template <typename T>
T Take(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Fill(NavConstituentSet& set, const uint8_t* p, size_t bytes, int16_t z0, bool root) {
  set.Z0 = z0;
  set.SquareRoot = root;
  set.Count = uint16_t(std::min<size_t>(bytes / 8, kNavMaxConstituents + 2));
  for (uint16_t i = 0; i < std::min<uint16_t>(set.Count, kNavMaxConstituents); ++i) {
    set.Entries[i].Phase = Take<int32_t>(p + 8 * i);
    set.Entries[i].Amplitude = Take<int16_t>(p + 8 * i + 4);
    set.Entries[i].Index = Take<uint16_t>(p + 8 * i + 6);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const uint8_t flags = data[0];
  const uint32_t t = Take<uint32_t>(data + 1);
  const uint32_t step = Take<uint16_t>(data + 5);
  const int32_t count = data[7] % 64;
  const int16_t z0 = Take<int16_t>(data + 8);
  const uint16_t seed = Take<uint16_t>(data + 10);
  const uint8_t* body = data + 12;
  const size_t rest = size - 12;

  auto context = std::make_unique<NavSearchContext>();
  int32_t out[128];
  if (flags & 2) {
    auto station = std::make_unique<NavRotaryStation>();
    Fill(station->Sets[0], body, rest / 2, z0, false);
    Fill(station->Sets[1], body + rest / 2, rest - rest / 2, z0, false);
    station->DirectionOffset = uint16_t(seed % 21600);
    station->FloodDirection = uint16_t((seed * 7u) % 21600);
    station->EbbDirection = uint16_t((seed * 13u) % 21600);
    NavRotarySamples(*station, t, step, count, out);
    int32_t direction = 0, speed = 0;
    NavRotaryValueAt(*station, t, direction, speed);
    NavFindRotaryExtreme(*station, t, *context);
    NavFindPrevRotaryExtreme(*station, t, *context);
    if (flags & 4) {
      NavNextRotaryEvent(*station, t, *context);
      NavPrevRotaryEvent(*station, t, *context);
    }
    return 0;
  }
  auto set = std::make_unique<NavConstituentSet>();
  Fill(*set, body, rest, z0, flags & 1);
  set->ZoneOffset = int32_t(int16_t(seed)) * 4;
  NavTideSamples(*set, t, step, count, out);
  NavCurrentSamples(*set, t, step, count, out + 64);
  int32_t value = 0;
  NavTideValueAt(*set, t, value);
  NavFindTideEvent(*set, t, *context);
  NavFindPrevTideEvent(*set, t, *context);
  NavFindStreamEvent(*set, t, *context);
  // The packed conversions on the same bytes.
  int64_t seconds = 0;
  int32_t date = int32_t(t % 320000), time = Take<int32_t>(data + 8) % 240000;
  NavPackedToSeconds(int32_t(int16_t(seed)) * 60, date, time, seconds);
  NavShiftDays(int8_t(flags), date, time, 0);
  NavAddPackedTimes(int32_t(t), time);
  return 0;
}
