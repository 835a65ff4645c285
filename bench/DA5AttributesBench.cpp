// A chart feature record read into a copy of its definition's attribute
// object: the renderer's inner loop. Targets: a point under 1 us, a
// 100-point line under 5 us.

#include <benchmark/benchmark.h>

#include <vector>

#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "kernel/Serialize.h"

namespace {

// Little-endian byte writer for the records below.
struct tBytes {
  std::vector<uint8_t> Data;
  tBytes& U8(uint32_t v) {
    Data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  tBytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  tBytes& I32(int32_t v) { return U16(static_cast<uint32_t>(v)).U16(static_cast<uint32_t>(v) >> 16); }
  tBytes& Text(const char* text) {
    uint32_t n = 0;
    while (text[n] != 0) ++n;
    U8(n);
    for (uint32_t i = 0; i < n; ++i) U8(static_cast<uint8_t>(text[i]));
    return *this;
  }
  tBytes& Pad() { return I32(0); }
};

template <class T>
T ReadDefinition(const tBytes& bytes) {
  T definition;
  tReadStream stream(bytes.Data.data(), static_cast<int32_t>(bytes.Data.size()));
  stream.Version = 12;
  ReadFeatureAttributes(stream, definition);
  return definition;
}

template <class T>
void ReadFeatures(benchmark::State& state, const T& definition, const tBytes& feature) {
  for (auto _ : state) {
    T copy = definition;
    tReadStream stream(feature.Data.data(), static_cast<int32_t>(feature.Data.size()));
    stream.Version = 12;
    ReadFeatureAttributes(stream, copy);
    benchmark::DoNotOptimize(copy.Points.Count);
  }
}

void BM_PointFeature(benchmark::State& state) {
  // Features carry a name and one shape point; the layout: positions,
  // multiplier 10.
  tBytes definition;
  definition.I32(0x11).I32(0x10).I32(0x1).I32(0x10).U16(10).Pad();
  tBytes feature;
  feature.Text("Harbour entrance").I32(123456).I32(654321).Pad();
  ReadFeatures(state, ReadDefinition<tPointAttributes>(definition), feature);
}
BENCHMARK(BM_PointFeature);

void BM_LineFeature100Points(benchmark::State& state) {
  // Features carry a name and a point list: positions and a shape record per
  // run of 10 points.
  tBytes definition;
  definition.I32(0x21).I32(0x20).I32(0x21).I32(0x10).U16(10).Pad();
  tBytes feature;
  feature.Text("10 m").U8(100 << 1 | 1).I32(1000).I32(2000).U8(0x4A).U8(0x03).U8(0x05);
  for (int i = 1; i < 100; ++i) {
    feature.U8(static_cast<uint8_t>(i % 7)).U8(static_cast<uint8_t>(-(i % 5)));
    if (i % 10 == 0 && i < 99) feature.U8(0x4A).U8(0x03).U8(0x05);
  }
  feature.Pad();
  ReadFeatures(state, ReadDefinition<tLineAttributes>(definition), feature);
}
BENCHMARK(BM_LineFeature100Points);

}  // namespace
