// The cursor's question over a written chart set and what the host asks of
// each answer: the demo harbour cell (its objects) beside a ".bp2" of the
// demo stations (a port with services and "Hookups" values) placed on the
// harbour, one of the three patched by the input; the set drawn once as
// the chart page does, then the features around the harbour asked for,
// each result made into its detailed form and read (an object's text
// lines and its name and value pairs, a port's services with their
// sub-services and values). Every step answers; the results stay within
// the query's limit and every list stays bounded.
//
// Input: byte 0 options (bits 0-1 what the rest patches: 0 the cells'
// object area, 1 the station table, 2 the port's value stream, 3 nothing;
// bits 2-3 the query's options word 0, 4, 1 or 2; bits 4-7 the radius in
// steps of 40 m), then the patch: xor'ed byte by byte over the object area
// or the station table and appended past their end, or the value stream
// itself.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"

#include "ChartFuzzFolder.h"

namespace {

using namespace Orvane;

void QueryCheck(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr int32_t kWidth = 320, kHeight = 192;
constexpr int32_t kMetresPerPixel = 10;
constexpr int32_t kLimit = 20;
constexpr uint32_t kWords[] = {0, 4, 1, 2};

struct tQuerySet {
  tQuerySet() : folder("orvanequeryfuzz") {
    Stations = folder.Root + "/Orvane/Charts/fuzz.bp2";
    orvane::tBytes cells;
    cells.Data = orvane::WriteCellHead(Place.Harbour);
    Head = cells.Data.size();
    orvane::WriteObjectArea(cells, orvane::DemoCellObjects(true));
    Cells = cells.Data;
    Component = orvane::DemoStations(Place.StartX, Place.StartY);
  }
  tChartFuzzFolder folder;
  orvane::tDemoPlace Place = orvane::DemoPlace();
  std::string Stations;
  std::vector<uint8_t> Cells;
  size_t Head = 0;
  orvane::tStationComponent Component;
};

void Patch(std::vector<uint8_t>& bytes, size_t from, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (from + i < bytes.size())
      bytes[from + i] ^= data[i];
    else
      bytes.push_back(data[i]);
  }
}

void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ReadObject(NavXF2Object& object) {
  std::string text;
  object.GetText(text);
  std::vector<std::string> texts;
  std::vector<uint16_t> codes;
  if (object.GetServices(texts, codes)) QueryCheck(!texts.empty());
  QueryCheck(texts.size() == 2 * codes.size());
}

void ReadPort(NavPortInfo& port) {
  NavServiceEntries services;
  port.ReadServiceEntries(services);
  QueryCheck(services.size() <= size_t(kNavMaxServicePairs));
  for (size_t i = 0; i < services.size() && i < 8; ++i) {
    NavServiceEntries lines;
    port.ReadServiceEntriesFor(services[i], lines);
    // The sub-services, then at most the six value fields' 256 values each.
    QueryCheck(lines.size() <= size_t(kNavMaxServicePairs) + 6 * 256);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 100000) return 0;
  static tQuerySet state;
  const uint8_t options = data[0];
  const uint8_t* patch = data + 1;
  const size_t patchSize = size - 1;

  std::vector<uint8_t> cells = state.Cells;
  orvane::tStationComponent component = state.Component;
  if ((options & 3) == 2) component.ServiceTables[0].Streams[0].assign(patch, patch + patchSize);
  std::vector<uint8_t> stations = orvane::WriteStationFile(component);
  if ((options & 3) == 0) Patch(cells, state.Head, patch, patchSize);
  if ((options & 3) == 1) Patch(stations, orvane::kStationBase, patch, patchSize);
  Put(state.folder.Path, cells);
  Put(state.Stations, stations);

  NavChartCache& cache = NavChartCache::Instance();
  NavChartDataSet set(kWidth, kHeight, 2);
  const int32_t chart = cache.AddChart(set, state.folder.Path, -1, -1, 0x21, 0);
  if (chart < 0) return 0;
  {
    NavDraw draw(&set, 0, 1, kLimit, 1);
    std::vector<NavLayerEntry> layers;
    draw.GetLayerStates(layers);
    for (NavLayerEntry& layer : layers) layer.State = 1;
    draw.SetLayerStates(layers);
    const int32_t x = state.Place.StartX, y = state.Place.StartY;
    const int32_t halfW = kWidth * kMetresPerPixel / 2, halfH = kHeight * kMetresPerPixel / 2;
    draw.SetView(x - halfW, y - halfH, x + halfW, y + halfH, kNavDrawPoints, 0);
    draw.Draw(kNavDrawPoints, 0, 0);

    NavFeatureInfoList found;
    const int32_t radius = 40 + 40 * (options >> 4);
    const bool any = draw.GetFeatureInfoAt(x, y, radius, found, NavCodeMask(kWords[(options >> 2) & 3]));
    QueryCheck(any == !found.empty());
    QueryCheck(found.size() <= size_t(kLimit));
    for (const std::unique_ptr<NavFeatureInfo>& info : found) {
      std::unique_ptr<NavFeatureDetailedInfo> detailed(NavCreateDetailedInfo(info->GetURL()));
      if (auto* object = dynamic_cast<NavXF2Object*>(detailed.get())) ReadObject(*object);
      if (auto* port = dynamic_cast<NavPortInfo*>(detailed.get())) ReadPort(*port);
    }
  }
  cache.CloseChart(set, chart);
  return 0;
}
