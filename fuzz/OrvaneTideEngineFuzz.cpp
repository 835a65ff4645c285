// The secondary-station rings, the standard-port model and the moon phases
// over arguments from chart data: a reference set (or rotary pair), time
// and height corrections, directions and port values taken from the bytes
// (equal event times, ratios of 0 and below, windows without events), run
// through every series. Layout: byte 0 flags, 1-4 the time, 5 the count,
// 6-53 twelve 32-bit correction fields, then 8-byte constituent entries
// {phase 4, amplitude 2, index 2}; the port station reads the same entry
// bytes as floats.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "chartlib/core/NavMoonPhases.h"
#include "chartlib/core/NavPortModel.h"
#include "chartlib/core/NavSecondary.h"

namespace {

using namespace Orvane;

template <typename T>
T Take(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void FillSet(NavConstituentSet& set, const uint8_t* p, size_t bytes) {
  set.Count = uint16_t(std::min<size_t>(bytes / 8, 12));
  for (uint16_t i = 0; i < set.Count; ++i) {
    set.Entries[i].Phase = Take<int32_t>(p + 8 * i);
    set.Entries[i].Amplitude = Take<int16_t>(p + 8 * i + 4);
    set.Entries[i].Index = Take<uint16_t>(p + 8 * i + 6);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 54) return 0;
  const uint8_t flags = data[0];
  // Times from 2000 up to a little past the tables' end.
  const uint32_t t = Take<uint32_t>(data + 1) % 1700000000u;
  const int32_t count = data[5] % 48;
  int32_t f[12];
  for (int i = 0; i < 12; ++i) f[i] = Take<int32_t>(data + 6 + 4 * i);
  const uint8_t* body = data + 54;
  const size_t rest = size - 54;
  int32_t out[3 * 48];
  NavSecondaryEvent events[16];

  auto set = std::make_unique<NavConstituentSet>();
  FillSet(*set, body, rest);
  set->Z0 = int16_t(f[11]);
  switch (flags % 4) {
    case 0: {
      NavTideCorrections c;
      c.Reference = set.get();
      c.HighTimeDifference = f[0] % 200000;
      c.LowTimeDifference = f[1] % 200000;
      c.HighHeightDifference = int16_t(f[2]);
      c.LowHeightDifference = int16_t(f[2] >> 16);
      c.HighRatio = f[3];
      c.LowRatio = f[4];
      NavSecondaryTideSamples(c, t, uint32_t(f[5]) % 4000, count, out);
      NavSecondaryTideEvents(c, t, count % 16, events);
      break;
    }
    case 1:
    case 2: {
      NavStreamCorrections c;
      c.FloodTimeDifference = f[0] % 200000;
      c.EbbTimeDifference = f[1] % 200000;
      c.SlackBeforeFloodDifference = f[2] % 200000;
      c.SlackBeforeEbbDifference = f[3] % 200000;
      c.FloodRatio = f[4];
      c.EbbRatio = f[5];
      c.FloodSpeedDifference = int16_t(f[6]);
      c.EbbSpeedDifference = int16_t(f[6] >> 16);
      c.FloodDirection = int16_t(f[7]);
      c.EbbDirection = int16_t(f[7] >> 16);
      if (flags % 4 == 1) {
        set->SquareRoot = flags & 4;
        c.Reference = set.get();
        NavSecondaryStreamSamples(c, t, uint32_t(f[8]) % 4000, count, out);
        NavSecondaryStreamEvents(c, t, count % 16, events);
      } else {
        auto rotary = std::make_unique<NavRotaryStation>();
        FillSet(rotary->Sets[0], body, rest / 2);
        FillSet(rotary->Sets[1], body + rest / 2, rest - rest / 2);
        rotary->DirectionOffset = uint16_t(uint32_t(f[9]) % 21600);
        rotary->FloodDirection = uint16_t(uint32_t(f[10]) % 21600);
        rotary->EbbDirection = uint16_t(uint32_t(f[10] >> 8) % 21600);
        c.Rotary = rotary.get();
        NavSecondaryRotarySamples(c, t, uint32_t(f[8]) % 4000, count % 16, out);
        NavSecondaryRotaryEvents(c, t, count % 4, events);
      }
      break;
    }
    default: {
      auto port = std::make_unique<NavPortStation>();
      // An input of the header alone has no body byte to choose counts by.
      const uint8_t counts = rest > 0 ? body[0] : 0;
      for (int g = 0; g < kNavPortGroups; ++g) {
        port->Count[g] = uint8_t(counts >> (g % 8) & 1 ? (g == 0 ? 10 : 12) : 1);
        for (int v = 0; v < kNavPortGroupValues; ++v) {
          const size_t at = 4 * size_t(g * kNavPortGroupValues + v);
          port->Values[g][v] = at + 4 <= rest ? Take<float>(body + at) : 0.0f;
        }
      }
      port->VariationMask = uint32_t(f[0]) & 0x3FFF;
      port->ZoneOffset = (f[1] % 50400);
      NavPortModel model;
      const int32_t date = 10100 + (f[2] & 0x7FFF) % 300000;
      if (NavBuildPortModel(*port, date, (f[3] & 0xFFFF) % 240000, f[4] % 50400, model) == kNavPredictionOk) {
        NavPortHeights(model, t, uint32_t(f[5]) % 4000, count, out);
        NavPortEvent pe[4];
        NavPortEvents(model, t, count % 4, pe);
      }
      NavNextMoonPhase(int64_t(f[6]) * 2);
      NavPrevMoonPhase(int64_t(f[6]) * 2);
      int32_t d = 0, tm = 0, phase = 0;
      NavMoonPhaseNear(f[7] % 50400, date, (f[3] & 0xFFFF) % 240000, flags & 8 ? 1 : -1, d, tm, phase);
      break;
    }
  }
  return 0;
}
