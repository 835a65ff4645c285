// A station component of fuzz bytes, read as a chart set reads it: through
// a file slot's paged stream. Opened, every record accessor, the port
// service tree and service values, and the curves and days of every station
// family; a read either answers or fails with the chart cache's exception
// for a byte the file does not have, and nothing holds more heap than the
// chart targets' budget. Layout: byte 0 options (bits 0-1 index format, 2-5
// the station list, 6-7 the date), byte 1 the caller's zone in quarter
// hours, then the component.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "chartlib/NavException.h"
#include "chartlib/core/NavServiceValue.h"
#include "chartlib/core/NavStationReaders.h"

#include "ChartFuzzFolder.h"
#include "FuzzHeapPeak.h"

namespace {

using namespace Orvane;

constexpr int32_t kStationFuzzDates[4] = {150324, 10200, 311299, 150650};

tChartFuzzFolder& StationFolder() {
  static tChartFuzzFolder folder("orvanestationfuzz");
  return folder;
}

void ReadStations(int32_t slot, uint8_t options, uint8_t zone);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The station kinds' caches.
  const int32_t slot = StationFolder().OpenSlot(data + 2, size - 2, {}, 3);
  if (slot < 0) __builtin_trap();
  {
    const tFuzzHeapPeak heap;
    try {
      ReadStations(slot, data[0], data[1]);
    } catch (const NavException& e) {
      if (e.Kind() != kNavErrorFileAccess) __builtin_trap();
    }
    if (heap.Bytes() > kChartFuzzHeapBudget) __builtin_trap();
  }
  NavChartCache::Instance().ReleaseSlot(slot);
  return 0;
}

namespace {

void ReadStations(int32_t slot, uint8_t options, uint8_t zone) {
  auto c = std::make_unique<NavStationContext>();
  NavCoreInitStationContext(*c);
  NavCoreSetIndexFormat(*c, 1 + options % 3, 64);
  const uint32_t opened = NavCoreOpenStationTable(*c, slot);
  if (opened != 0x80000000u) return;
  c->CallerOffset = (int32_t(zone) - 128) * 900;
  const int32_t lists[4] = {11, 5, 6, 1};
  NavCoreSelectStationList(*c, lists[(options >> 2) & 3]);
  const int32_t date = kStationFuzzDates[options >> 6];
  NavCoreSetRecordLanguage(*c, 1);
  NavCoreSetRecordLanguage2(*c, 3);
  uint16_t languages[8];
  uint32_t count = 0;
  NavCoreListLanguages(*c, count, languages, 8);
  NavCoreCountStationsWithData(*c, count);
  uint32_t ids[16];
  NavCoreListStations(*c, 0, ids, 16, count);
  NavCoreListStations(*c, 1, ids, 4, count);
  NavCoreListStations(*c, 3, ids, 4, count);
  uint32_t cursor = 0;
  NavCoreFindStationsInRect(*c, NavRectInit(-20000000, -20000000, 20000000, 20000000), true, cursor, ids, 16,
                            count);

  const uint32_t records = std::min<uint32_t>(c->Sections[10].Count, 12);
  auto port = std::make_unique<NavPortRecord>();
  auto value = std::make_unique<NavServiceValue>();
  auto tide = std::make_unique<NavTideStation>();
  auto stream = std::make_unique<NavStreamStation>();
  auto tideCurve = std::make_unique<NavTideSample[]>(120);
  auto streamCurve = std::make_unique<NavStreamSample[]>(120);
  for (uint32_t n = 1; n <= records; ++n) {
    char name[64];
    int32_t x = 0, y = 0, cls = 0;
    uint32_t word = 0, linked = 0, p = 0;
    NavCoreGetRecordName(*c, n, name, sizeof name);
    NavCoreGetRecordPosition(*c, n, x, y);
    NavCoreGetRecordPositionOffset(*c, n, x, y);
    NavCoreGetLinkedRecord(*c, n, linked);
    NavCoreStationTypeWord(*c, n, word);
    NavCoreStationClass(*c, n, cls);
    NavCoreStationRecordOffset(*c, n, p);
    NavCoreStationIndexFromOffset(*c, p, linked, &cls);
    if (NavCoreReadPortRecord(*c, n, *port) == 0x80000000u) {
      NavServicePair pairs[32];
      NavCoreListPortServices(*port, count, pairs, 32);
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t subs = 0;
        NavServicePair children[32];
        NavCoreListPortSubServices(*port, pairs[i].Code, pairs[i].SubCode, subs, children, 32);
        NavCoreGetServiceName(*c, pairs[i].Code, pairs[i].SubCode, name, sizeof name);
      }
    }
    for (const char* service : {"Power", "Fuel", "Notes"}) NavCoreGetPortValue(*c, n, service, *value);
    int32_t samples = 0;
    if (NavReadTideStation(*c, n, *tide) == 0x80000000u) {
      NavTideCurve(*c, *tide, date, 120000, 24, 4, tideCurve.get(), 120, samples);
      NavTideEvent day[kNavTideDayEvents];
      NavTideDay(*c, *tide, date, day);
    }
    if (NavReadStreamStation(*c, n, *stream) == 0x80000000u) {
      NavStreamCurve(*c, *stream, date, 0, 24, 4, streamCurve.get(), 120, samples);
      NavStreamEvent day[kNavStreamDayEvents];
      NavStreamDay(*c, *stream, date, day);
    }
  }
}

}  // namespace
