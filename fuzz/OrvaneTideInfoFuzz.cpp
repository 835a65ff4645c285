// Tide and current information over fuzzed prediction records: the demo
// station table of every family (harmonic, secondary, standard and
// secondary port tides; rotary and tidal-stream currents) is written into a
// chart with its records patched by the input, and one tide and one current
// station answer the height now, the day's curve and the day's events.
// Each answer is either false or a bounded list.
//
// Input: byte 0 options (bits 0-1 the tide station of four, bit 2 the
// current of two, bit 3 type words from bytes 1 and 2), byte 3 the day of
// March 2024, byte 4 the UTC offset in 5-minute steps (signed), then
// patches of three bytes {u16 position, value} into the records' bytes
// taken end to end.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "chartlib/NavDateTime.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavSettings.h"
#include "chartlib/NavURL.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"

#include "ChartFuzzFolder.h"

namespace {

using namespace Orvane;

void TideInfoCheck(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& TideInfoFolder() {
  static tChartFuzzFolder folder("orvanetideinfofuzz");
  return folder;
}

uint8_t TideInfoByte(const uint8_t* data, size_t size, size_t at) { return at < size ? data[at] : 0; }

// The demo stations with the input's patches and type words.
orvane::tStationComponent PatchedStations(const uint8_t* data, size_t size) {
  orvane::tStationComponent c = orvane::DemoStations();
  std::vector<std::vector<uint8_t>*> records;
  size_t total = 0;
  for (auto* list : {&c.Tides, &c.Streams})
    for (orvane::tPrediction& p : *list) {
      records.push_back(&p.Record);
      total += p.Record.size();
    }
  for (size_t at = 5; at + 3 <= size && total != 0; at += 3) {
    size_t position = (size_t(data[at]) | size_t(data[at + 1]) << 8) % total;
    for (std::vector<uint8_t>* r : records) {
      if (position < r->size()) {
        (*r)[position] = data[at + 2];
        break;
      }
      position -= r->size();
    }
  }
  const uint8_t options = TideInfoByte(data, size, 0);
  if ((options & 8) != 0) {
    c.Tides[options & 3].TypeWord = TideInfoByte(data, size, 1);
    c.Streams[(options >> 2) & 1].TypeWord = TideInfoByte(data, size, 2);
  }
  return c;
}

void AskTide(const std::string& path, int32_t code, const NavDateTime& moment) {
  NavTideInfo tide;
  if (!tide.Load(NavFeatureURL::NavFeatureURLFromValues(path, kNavTideCategory, code, -1, -1).GetText()))
    return;
  double height = 0;
  uint8_t rising = 0;
  if (tide.HeightAt(moment, height, rising)) TideInfoCheck(rising <= 1);
  std::vector<NavTideEntry> curve, lows, highs;
  int32_t minimum = -1, maximum = -1;
  if (tide.GetCurve(moment, curve, minimum, maximum)) {
    TideInfoCheck(curve.size() == 480);
    TideInfoCheck(minimum >= 0 && minimum < 480 && maximum >= 0 && maximum < 480);
  } else {
    TideInfoCheck(curve.empty());
  }
  if (tide.GetEvents(moment, lows, highs)) TideInfoCheck(lows.size() + highs.size() <= 5);
}

void AskCurrent(const std::string& path, int32_t code, const NavDateTime& moment) {
  NavCurrentInfo current;
  if (!current.Load(
          NavFeatureURL::NavFeatureURLFromValues(path, kNavCurrentCategory, code, -1, -1).GetText()))
    return;
  double value[2] = {};
  if (current.ValueAt(moment, value)) TideInfoCheck(!(value[0] < 0));
  std::vector<NavCurrentEntry> curve, floods, ebbs, slacks;
  int32_t minimum = -1, maximum = -1;
  if (current.GetCurve(moment, curve, minimum, maximum)) {
    TideInfoCheck(curve.size() == 480);
    TideInfoCheck(minimum >= 0 && minimum < 480 && maximum >= 0 && maximum < 480);
  }
  if (current.GetEvents(moment, floods, ebbs, slacks)) {
    TideInfoCheck(floods.size() + ebbs.size() + slacks.size() <= 11);
    for (const auto* list : {&floods, &ebbs, &slacks})
      for (const NavCurrentEntry& e : *list) TideInfoCheck(!(e.Speed < 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 3 * 4096) return 0;
  tChartFuzzFolder& folder = TideInfoFolder();
  orvane::tComponent cells;
  cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
  const std::vector<uint8_t> file = orvane::WriteChartWithStations(cells, PatchedStations(data, size));
  std::ofstream(folder.Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  GetOrvaneSettings().SetUtcOffset(int32_t(int8_t(TideInfoByte(data, size, 4))) * 5);
  NavDateTime moment;
  moment.SetDate(1 + TideInfoByte(data, size, 3) % 31, 3, 2024);
  moment.SetTime(TideInfoByte(data, size, 3) % 24, 30, 0);
  static constexpr int32_t kTides[4] = {2, 3, 4, 7};
  const uint8_t options = TideInfoByte(data, size, 0);
  AskTide(folder.Path, kTides[options & 3], moment);
  AskCurrent(folder.Path, (options & 4) != 0 ? 6 : 5, moment);
  return 0;
}
