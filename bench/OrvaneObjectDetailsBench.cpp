// The detailed form of an extra chart object of two features (two lights
// of our own writer, with names, characteristics and colour lists): its
// pairs of attribute name and value, as the host's object page asks for
// them, and its text lines. And a port's detailed form made from its URL
// with every service and its sub-services and values read, as the host's
// port page opens (aim under 5 ms).

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"
#include "chartlib/NavURL.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

// The two-part object's chart and the demo stations (a port with services
// and "Hookups" values) inside a chart of their own, in one folder the
// flash store lists once; removed at exit.
class tDetailCharts {
public:
  static tDetailCharts& Get() {
    static tDetailCharts charts;
    return charts;
  }
  std::unique_ptr<Orvane::NavXF2Object> Object;
  std::string PortUrl;

private:
  tDetailCharts() {
    const std::string charts = MakeChartBenchFolder("orvanedetailsbench", root_);
    orvane::tTextBlock block;
    block.Ranges.push_back({300, 302, {{300, "PIER HEAD"}, {301, "Fl(2)WR.10s"}, {302, "OLD LIGHT"}}});
    orvane::tComponent component;
    component.Cells = {{1000000, 2000000, 1200000, 2200000, 4, 4, 0, 0, 0}};
    component.TextBlocks = {block};
    component.Cells[0].FirstObject = static_cast<uint32_t>(orvane::WriteComponent(component).size());
    orvane::tBytes out;
    out.Data = orvane::WriteComponent(component);
    std::vector<orvane::tObject> objects;
    for (uint16_t name : {300, 302}) {
      const orvane::tAttributeBlock encoded =
          orvane::EncodeAttributes(71, {orvane::Number(109, name), orvane::Number(152, 301),
                                        orvane::List(72, {1, 3, 4, 1, 3}), orvane::Number(149, 3)});
      orvane::tFeature f;
      f.Code = 40;
      f.Class = 71;
      f.Attributes = encoded.Bytes;
      f.Point[0] = 1100000;
      f.Point[1] = 2100000;
      orvane::tObject o;
      o.Class = 88;
      o.Triples = {{71, encoded.First, encoded.Second}};
      o.Features = {f};
      objects.push_back(o);
    }
    orvane::tObjectLayout layout;
    orvane::WriteObjectArea(out, objects, &layout);
    const std::string path = charts + "details.nv2";
    orvane::WriteFile(path, out.Data);
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    const std::string ports = charts + "ports.nv2";
    orvane::WriteFile(ports, orvane::WriteChartWithStations(cells, orvane::DemoStations()));
    PortUrl =
        Orvane::NavFeatureURL::NavFeatureURLFromValues(ports, Orvane::kNavPortCategory, 1, -1, -1).GetText();
    GetFlashStore().Start();
    std::string url;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (i > 0) url += ' ';
      url += Orvane::NavXF2URL::NavXF2URLFromValues(path, 71, 88, 0, static_cast<int32_t>(layout.Objects[i]),
                                                    static_cast<int32_t>(layout.Features[i]), 0, -1, -1)
                 .GetText();
    }
    Object.reset(dynamic_cast<Orvane::NavXF2Object*>(Orvane::NavCreateDetailedInfo(url)));
    if (Object == nullptr) std::abort();
  }
  ~tDetailCharts() {
    Object.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_;
};

void BM_OrvaneObjectServices(benchmark::State& state) {
  Orvane::NavXF2Object& object = *tDetailCharts::Get().Object;
  std::vector<std::string> texts;
  std::vector<uint16_t> codes;
  for (auto _ : state) {
    if (!object.GetServices(texts, codes)) state.SkipWithError("no texts");
    benchmark::DoNotOptimize(texts.data());
  }
  state.counters["pairs"] = static_cast<double>(codes.size());
}
BENCHMARK(BM_OrvaneObjectServices)->Unit(benchmark::kMicrosecond);

void BM_OrvaneObjectText(benchmark::State& state) {
  Orvane::NavXF2Object& object = *tDetailCharts::Get().Object;
  std::string text;
  for (auto _ : state) {
    if (!object.GetText(text)) state.SkipWithError("no text");
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_OrvaneObjectText)->Unit(benchmark::kMicrosecond);

void BM_OrvanePortDetails(benchmark::State& state) {
  const std::string& url = tDetailCharts::Get().PortUrl;
  Orvane::NavServiceEntries services, lines;
  size_t read = 0;
  for (auto _ : state) {
    std::unique_ptr<Orvane::NavFeatureDetailedInfo> info(Orvane::NavCreateDetailedInfo(url));
    auto* port = dynamic_cast<Orvane::NavPortInfo*>(info.get());
    if (port == nullptr || !port->ReadServiceEntries(services)) {
      state.SkipWithError("the port does not load");
      break;
    }
    read = 0;
    for (const Orvane::NavServiceEntry& service : services) {
      if (port->ReadServiceEntriesFor(service, lines)) read += lines.size();
    }
    benchmark::DoNotOptimize(read);
  }
  state.counters["services"] = static_cast<double>(services.size());
  state.counters["lines"] = static_cast<double>(read);
}
BENCHMARK(BM_OrvanePortDetails)->Unit(benchmark::kMicrosecond);

}  // namespace
