// Chart library tables: the load of a large generated library from a warm
// file (target under 50 ms), a definition that the cache holds (target
// under 1 us), and the cache's hit rate when the renderer cycles through 8,
// 16 or 32 definitions (the cache holds eight: every arena address falls
// into its first bucket). The hit rate is reported as a counter.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"
#include "database/da5/DA5Library.h"
#include "database/da5/FeatureDefinitionCache.h"
#include "database/da5/LibraryIcons.h"
#include "storage/flash/FileRead.h"

namespace {

// 2000 definitions, 1000 icons, 300 blocks with points and layer kinds.
std::vector<uint8_t> LargeLibrary() {
  std::vector<tDA5Definition> definitions;
  tDA5Layout8 layout;
  layout.Flags = 0x1 | 0x2;
  layout.Multiplier = 10;
  for (int i = 0; i < 2000; ++i)
    definitions.push_back(i % 2 ? MakeLineDefinition("Line " + std::to_string(i), layout)
                                : MakePointDefinition("Point " + std::to_string(i), 10));
  tDA5FileSpec spec = MakeSmallLibrary(12, definitions);
  std::vector<tDA5TableEntry8> icons;
  for (int i = 0; i < 1000; ++i) {
    const std::vector<uint8_t> pixels(16 * 16, uint8_t(i));
    icons.push_back({"ICON" + std::to_string(i), {tDA5Bytes(), WriteIconImage(0x80, 16, 16, 8, 8, pixels)}});
  }
  spec.Sections[kIcons] = WriteIndexedTable(12, 0, icons);
  std::vector<tDA5BlockSpec> blocks(300);
  for (size_t i = 0; i < blocks.size(); ++i) {
    tDA5BlockSpec& block = blocks[i];
    block.Name = "Block " + std::to_string(i);
    for (int p = 0; p < 20; ++p) block.Points.push_back({int32_t(i * 100 + p), int32_t(p * 7)});
    block.Parts.resize(2);
    block.Parts[1].LayerKinds = {{uint16_t(400 + i % 50), 3}, {401, 2}};
  }
  spec.Sections[kBlocks] = WriteBlockTable(12, blocks);
  return WriteDA5File(spec);
}

class tMemoryFile {
public:
  explicit tMemoryFile(const std::vector<uint8_t>& bytes) {
    fd_ = memfd_create("library", 0);
    if (write(fd_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) fd_ = -1;
  }
  ~tMemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  // A stream on a duplicate descriptor (the stream closes what it gets).
  void Open(tFileRead& stream) const { stream.OpenHandle(dup(fd_)); }

private:
  int fd_ = -1;
};

void BM_LoadLargeLibrary(benchmark::State& state) {
  const tMemoryFile file(LargeLibrary());
  for (auto _ : state) {
    ClearLibraryIcons();
    tFileRead stream;
    file.Open(stream);
    tDA5Library library;
    library.FileName = tString("large.da5");
    library.LoadFromStream(stream, false, false);
    if (library.NumFeatureDefinitions != 2000) state.SkipWithError("the library did not load");
    benchmark::DoNotOptimize(library.Blocks.Count);
  }
}
BENCHMARK(BM_LoadLargeLibrary)->Unit(benchmark::kMillisecond);

struct tLoaded {
  tMemoryFile File{LargeLibrary()};
  tDA5Library Library;
  tLoaded() {
    ClearLibraryIcons();
    tFileRead stream;
    File.Open(stream);
    Library.LoadFromStream(stream, false, false);
  }
};
tLoaded& Loaded() {
  static tLoaded* const loaded = new tLoaded();
  return *loaded;
}

void BM_DefinitionHit(benchmark::State& state) {
  tDA5Library& library = Loaded().Library;
  ResetFeatureDefinitionCache();
  library.GetFeatureDefinition(7);
  for (auto _ : state) benchmark::DoNotOptimize(library.GetFeatureDefinition(7).Get());
}
BENCHMARK(BM_DefinitionHit);

// The renderer's pattern: the definitions of a frame's features, in turn.
void BM_DefinitionsInTurn(benchmark::State& state) {
  tDA5Library& library = Loaded().Library;
  const auto count = int16_t(state.range(0));
  ResetFeatureDefinitionCache();
  int16_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(library.GetFeatureDefinition(next).Get());
    next = int16_t((next + 1) % count);
  }
  const tFeatureDefCacheStats stats = GetFeatureDefCacheStats();
  state.counters["hit_rate"] = double(stats.Hits) / double(stats.Hits + stats.Misses);
}
BENCHMARK(BM_DefinitionsInTurn)->Arg(8)->Arg(16)->Arg(32);

}  // namespace
