// A chart set's station component as the chart cache opens it and the item
// lists use it: a written ".bp2" of ports, tide and current stations and
// the other point classes, its bytes past the 64-byte head changed by the
// input (each input byte is xor'ed in turn over the table, the rest
// appended), then added (the summary), collected and drawn by the item
// lists over a view around the stations, and searched. Every step answers;
// none reads outside the component.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavItemLists.h"
#include "chartlib/NavView.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavSymbols.h"
#include "chartlib/core/NavVisibility.h"
#include "orvane/OrvaneStations.h"

#include "ChartFuzzFolder.h"

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;

std::vector<uint8_t> Template() {
  orvane::tStationComponent c;
  const uint16_t classes[] = {0, 17, 25, 33, 49, 57, 9, 1};
  for (int i = 0; i < 16; ++i) {
    orvane::tStationRecord r;
    r.TypeWord = static_cast<uint16_t>(classes[i % 8] << 5 | (i % 3 == 0 ? 0 : 0x1F));
    r.X = 100 + 97 * i;
    r.Y = 200 + 41 * (i % 5);
    r.Dx = static_cast<int16_t>(i * 7 - 50);
    r.Dy = static_cast<int16_t>(30 - i * 5);
    r.Name = i % 4 == 0 ? "Harbour" : "Station " + std::to_string(i % 6);
    c.Records.push_back(r);
  }
  return orvane::WriteStationFile(c);
}

struct tFuzzState {
  tFuzzState() : folder("itemlistsfuzz") {
    Side = folder.Root + "/Orvane/Charts/fuzz.bp2";
    Base = Template();
    pixels.assign(size_t(kWidth / 2) * kHeight, 0);
    NavCoreInitDrawContext(*draw, pixels.data(), kWidth, kHeight, 40);
    NavCoreRegisterSymbolSets(draw->Raster);
    NavCoreDefaultDrawOptions(*draw, options);
    NavRasterSetPalette(draw->Raster, options.Palette.data(), int32_t(options.Palette.size()));
    NavRotationInit(rotation);
    NavRotationSetLimits(rotation, kWidth, kHeight);
  }
  tChartFuzzFolder folder;
  std::string Side;
  std::vector<uint8_t> Base;
  std::vector<uint32_t> pixels;
  std::unique_ptr<Orvane::NavDrawContext> draw = std::make_unique<Orvane::NavDrawContext>();
  Orvane::NavDrawOptions options;  // the raster keeps a pointer to its palette
  Orvane::NavRotationRecord rotation;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tFuzzState state;
  std::vector<uint8_t> bytes = state.Base;
  const size_t table = bytes.size() - orvane::kStationBase;
  for (size_t i = 0; i < size; ++i) {
    if (i < table)
      bytes[orvane::kStationBase + i] ^= data[i];
    else
      bytes.push_back(data[i]);
  }
  std::ofstream(state.Side, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  Orvane::NavChartDataSet set(kWidth, kHeight, 2);
  const int32_t chart = cache.AddChart(set, state.folder.Path, -1, -1, 0x20, 0);
  if (chart < 0) return 0;
  Orvane::NavView view(&set, 1);
  view.SetCorners({0, 0}, {2000, 1500}, 0);
  {
    Orvane::NavItemLists lists(&set, &view);
    lists.Draw(*state.draw, state.rotation);
    Orvane::NavFeatureInfoList found;
    lists.AreaSearch(1000, 500, 1000, found, 400);
  }
  cache.CloseChart(set, chart);
  return 0;
}
