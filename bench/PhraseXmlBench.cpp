// Phrase lookup (one array access and one reference per call), a streaming
// XML walk and the byte-run codec.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "kernel/ByteRun.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/XmlReader.h"

namespace {

// Each benchmark prepares its input once and then times calls into one kernel module, with no file
// written. Phrase lookup depends on global state, the translations path and the language, while
// the XML walk and the byte-run round trip work wholly on local buffers. The XML walk is driven by
// static element tables whose handlers count into a shared context.
void BM_GetPhrase(benchmark::State& state) {
  // The shipped tables, found from this file's place in the source tree.
  std::string folder = FwSourceDir() + "/data/demo/translations/";
  // The path is in place before SetLanguage is called. The copy stops one byte short of the slot's
  // size, leaving its last byte untouched.
  std::strncpy(GlobalPathsConfig.Slots[7], folder.c_str(), kPathsSlotSize - 1);
  SetLanguage(4);
  int32_t id = 0;
  for (auto _ : state) {
    tCharRef text = GetPhrase(id, 4);
    benchmark::DoNotOptimize(text.Get());
    // 7 and 2034 share no factor, so all ids from 0 to 2033 come up before one repeats; after 2030
    // comes 3.
    id = (id + 7) % 2034;
  }
}
BENCHMARK(BM_GetPhrase);

void* Count(const char* text, void* context) {
  ++*static_cast<int64_t*>(context);
  return context;
}

void BM_XmlWalk(benchmark::State& state) {
  // Attributes and child elements are listed alike: lat and lon are attributes of wpt, name is an
  // element inside it. An entry of nulls ends each table.
  static const tXmlElement kPoint[] = {{"lat", nullptr, Count, nullptr},
                                       {"lon", nullptr, Count, nullptr},
                                       {"name", nullptr, Count, nullptr},
                                       {nullptr, nullptr, nullptr, nullptr}};
  static const tXmlElement kGpx[] = {{"wpt", kPoint, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}};
  static const tXmlElement kRoot[] = {{"gpx", kGpx, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}};
  std::string document = "<?xml version=\"1.0\"?>\n<gpx>\n";
  for (int i = 0; i < 1000; ++i) document += "<wpt lat=\"59.5\" lon=\"10.25\"><name>Point</name></wpt>\n";
  document += "</gpx>\n";
  int64_t handled = 0;
  for (auto _ : state) {
    tXmlReader reader;
    reader.OpenBuffer(document.data(), static_cast<int32_t>(document.size()));
    reader.Parse(kRoot, &handled, nullptr, nullptr);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(BM_XmlWalk);

void BM_ByteRunRoundTrip(benchmark::State& state) {
  std::vector<uint8_t> data(65536);
  // Runs of 37 equal bytes with values 0 to 4: bytes 0 to 36 are 0, 37 to 73 are 1, and the
  // pattern restarts at byte 185.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i / 37) % 5);
  std::vector<uint8_t> packed(data.size()), unpacked(data.size());
  for (auto _ : state) {
    int32_t n = ByteRunPackBytes(data.data(), 65536, packed.data(), 65536);
    benchmark::DoNotOptimize(ByteRunUnpackBytes(packed.data(), n, unpacked.data(), 65536));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_ByteRunRoundTrip);

}  // namespace
