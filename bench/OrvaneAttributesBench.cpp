// The attribute reader over a light of 20 attributes (the symbolisation
// asks a few of them per object per frame): a full NavCoreNextAttribute
// walk, and NavCoreGetSlotAttribute of the last attribute, which skips the
// nineteen before it.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/port/NavFile.h"
#include "kernel/PathsConfig.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

// Times two ways of reading one feature's attributes through a chart cache slot: stepping through
// the whole block, and asking for the one code at its end. A fixture built on first use writes the
// encoded block to a file, opens that file in a slot and describes the block in a feature record.
// Both benchmarks share the slot and the record and fetch them before their timed loops, so the
// set-up is not measured.
constexpr uint8_t kLight = 71;
constexpr uint16_t kLastCode = 193;

class tAttributeLight {
public:
  static tAttributeLight& Get() {
    static tAttributeLight light;
    return light;
  }
  int32_t Slot = -1;
  Orvane::NavFeatureRecord Feature;

private:
  tAttributeLight() {
    const std::string charts = MakeChartBenchFolder("orvaneattributesbench", root_);

    using namespace orvane;
    const tAttributeBlock block = EncodeAttributes(
        kLight,
        {Number(191, 9001), List(35, {1}),      List(72, {1, 3}), Number(87, 2),    Number(90, 125),
         Number(101, 2),    List(102, {1}),     Number(103, 1),   Number(109, 400), Number(110, 4500),
         Number(122, 9000), Number(123, 27000), Number(127, 401), Number(128, 50),  Number(129, 402),
         List(131, {1}),    Number(142, 12),    Number(149, 3),   Number(152, 403), Number(kLastCode, 7)});
    std::vector<uint8_t> file(1 + block.Bytes.size(), 0);
    // One zero byte stays in front of the block, so the attributes start at offset 1, as
    // AttributePosition says below; a block of n bytes makes a file of n + 1, while
    // AttributeLength stays n.
    std::copy(block.Bytes.begin(), block.Bytes.end(), file.begin() + 1);
    WriteFile(charts + "light.nv2", file);
    GetFlashStore().Start();

    Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
    Slot = cache.AcquireSlot();
    Orvane::NavFileSlot& s = *cache.SlotOrNull(Slot);
    s.File = std::make_unique<Orvane::NavFile>();
    if (!s.File->Open(charts + "light.nv2", Orvane::NavFile::kModeRead)) std::abort();
    s.CreateCaches(0);
    Feature.FeatureClass = kLight;
    Feature.ObjectAttributes = {block.First, block.Second};
    Feature.AttributePosition = 1;
    Feature.AttributeLength = static_cast<uint32_t>(block.Bytes.size());
  }
  ~tAttributeLight() {
    Orvane::NavChartCache::Instance().ReleaseSlot(Slot);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_;
};

void BM_OrvaneAttributeWalk(benchmark::State& state) {
  tAttributeLight& light = tAttributeLight::Get();
  // The walk works on its own copy, so the shared record that the other benchmark reads stays as
  // the fixture made it.
  Orvane::NavFeatureRecord feature = light.Feature;
  Orvane::NavAttributeValue value;
  int64_t values = 0;
  for (auto _ : state) {
    // True only for the first call of an iteration, so every pass begins again at the first
    // attribute.
    bool restart = true;
    while (Orvane::NavCoreNextAttribute(light.Slot, feature, value, restart) !=
           Orvane::kNavNoMoreAttributes) {
      restart = false;
      ++values;
    }
    benchmark::DoNotOptimize(value.Value);
  }
  // Guards against timing a walk that ends early: 1,000 iterations must have counted 20,000
  // values.
  if (values != 20 * static_cast<int64_t>(state.iterations())) state.SkipWithError("the walk missed values");
}
BENCHMARK(BM_OrvaneAttributeWalk);

void BM_OrvaneAttributeLast(benchmark::State& state) {
  tAttributeLight& light = tAttributeLight::Get();
  Orvane::NavAttributeValue value;
  for (auto _ : state) {
    if (Orvane::NavCoreGetSlotAttribute(light.Slot, light.Feature, value, kLastCode) != Orvane::kNavOk)
      state.SkipWithError("the last attribute was not read");
    benchmark::DoNotOptimize(value.Value);
  }
}
BENCHMARK(BM_OrvaneAttributeLast);

}  // namespace
