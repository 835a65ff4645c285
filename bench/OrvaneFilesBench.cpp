// The chart core's component readers over our own components: a text looked
// up among 4500 ranges with its pages cached, a cell list of 2000 cell
// headers, and a stream's u32 against four raw chart cache reads.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavStream.h"
#include "chartlib/core/NavTextTable.h"
#include "chartlib/port/NavFile.h"
#include "kernel/PathsConfig.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int kRanges = 4500;
constexpr int kCells = 2000;
constexpr uint32_t kPlainBytes = 1 << 16;

// The three components, written into a chart folder and opened in slots
// once for the whole run.
class tBenchComponents {
public:
  // Built on the first call, which the benchmarks make ahead of their timed loops, so writing and
  // opening the files is not measured. The folder goes when the program ends.
  static tBenchComponents& Get() {
    static tBenchComponents components;
    return components;
  }
  int32_t Texts = -1, Cells = -1, ResidentCells = -1, Plain = -1;

private:
  tBenchComponents() {
    const std::string charts = MakeChartBenchFolder("orvanefilesbench", root_);

    orvane::tComponent texts;
    orvane::tTextBlock block;
    for (int r = 0; r < kRanges; ++r) {
      // Ranges follow each other without a gap: 9 to 16, 17 to 24, and so on. The last one ends at
      // 36008, which still fits the 16-bit ids; more than about 8190 ranges would not.
      const auto id = static_cast<uint16_t>(9 + r * 8);
      // Only every second id gets a text, so the first range has texts for 9, 11, 13 and 15 and
      // none for the ids between.
      orvane::tTextRange range{id, static_cast<uint16_t>(id + 7), {}};
      for (uint16_t k = 0; k < 8; k += 2)
        range.Texts.push_back({static_cast<uint16_t>(id + k), "Light tower"});
      block.Ranges.push_back(range);
    }
    texts.TextBlocks = {block};
    orvane::WriteFile(charts + "texts.nv2", orvane::WriteComponent(texts));

    orvane::tComponent cells;
    for (int i = 0; i < kCells; ++i) {
      // Lays the cells out in 40 rows of 50, edge to edge. Cell 51 is column 1 of row 1, at x
      // -1920000 and y 4080000.
      const int32_t x = -2000000 + (i % 50) * 80000;
      const int32_t y = 4000000 + (i / 50) * 80000;
      cells.Cells.push_back({x, y, x + 80000, y + 80000, 16, 16, 0, 0, 0});
    }
    orvane::WriteFile(charts + "cells.nv2", orvane::WriteComponent(cells));
    // The same in mode 1, its cell headers resident as the chart set's
    // opening keeps them.
    cells.Mode = 1;
    orvane::tLayout layout;
    const std::vector<uint8_t> resident = orvane::WriteComponent(cells, &layout);
    orvane::WriteFile(charts + "resident.nv2", resident);
    // WindowLast is the last byte inside the window, hence the 1 added for the end of the copied
    // range.
    window_.assign(resident.begin() + layout.WindowFirst, resident.begin() + layout.WindowLast + 1);

    std::vector<uint8_t> plain(kPlainBytes);
    // Gives neighbouring bytes different values, cut to 8 bits: byte 9 is 279 - 256 = 23.
    for (uint32_t i = 0; i < kPlainBytes; ++i) plain[i] = static_cast<uint8_t>(i * 31);
    orvane::WriteFile(charts + "plain.nv2", plain);

    // The files are all written before the store starts and the first slot is opened.
    GetFlashStore().Start();
    Texts = Open(charts + "texts.nv2");
    Cells = Open(charts + "cells.nv2");
    ResidentCells = Open(charts + "resident.nv2");
    Orvane::NavFileSlot& r = *Orvane::NavChartCache::Instance().SlotOrNull(ResidentCells);
    // The slot gets a pointer into window_ and no copy, so window_ must not be resized or freed
    // while the slot is still read.
    r.WindowBuffer = window_.data();
    r.WindowSize = static_cast<int32_t>(window_.size());
    r.WindowFirst = static_cast<int32_t>(layout.WindowFirst);
    r.WindowLast = static_cast<int32_t>(layout.WindowLast);
    Plain = Open(charts + "plain.nv2");
  }
  ~tBenchComponents() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  static int32_t Open(const std::string& path) { return OpenChartBenchSlot(path); }
  std::string root_;
  std::vector<uint8_t> window_;
};

void BM_OrvaneTextAmongRanges(benchmark::State& state) {
  const int32_t slot = tBenchComponents::Get().Texts;
  auto table = std::make_unique<Orvane::NavTextTable>();
  int32_t count = 0;
  Orvane::NavCoreInitCell(*table);
  if (Orvane::NavCoreLoadCell(*table, slot, count) != Orvane::kNavOk) state.SkipWithError("load failed");
  // Ids spread over the block whose texts lie in pages that the
  // direct-mapped cache keeps side by side (cache 1: 8 pages of 2048 bytes),
  // read once before timing.
  std::vector<uint32_t> ids;
  uint32_t entriesTaken = 0;
  // Tries every 97th range, 47 in all, and keeps the first one found for each cache entry, so at
  // most eight ids remain. Range 0 is always kept, so ids is never empty and ids[next] is valid.
  for (int r = 0; r < kRanges; r += 97) {
    // One bit stands for one cache entry: position 20480 lies in page 10, which maps to entry 2
    // and so to bit value 4.
    const uint32_t entry = 1u << ((table->RangePositions[static_cast<size_t>(r)] / 2048) % 8);
    if ((entriesTaken & entry) != 0) continue;
    entriesTaken |= entry;
    // The offset 6 is the last id of the range that has a text: range 97 gives 9 + 776 + 6 = 791.
    // An odd offset would ask for an id without one.
    ids.push_back(static_cast<uint32_t>(9 + r * 8 + 6));
  }
  char buffer[64];
  for (uint32_t id : ids) {
    int32_t length = 63;
    Orvane::NavCoreGetText(id, *table, buffer, length);
  }
  size_t next = 0;
  for (auto _ : state) {
    // Set again before each lookup, so that no call starts from a length left by the one before;
    // 63 is one less than the buffer.
    int32_t length = 63;
    const uint32_t result = Orvane::NavCoreGetText(ids[next], *table, buffer, length);
    benchmark::DoNotOptimize(result);
    next = next + 1 == ids.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_OrvaneTextAmongRanges);

// range(0): 1 for the mode-1 component whose headers are resident.
void BM_OrvaneCellHeaders(benchmark::State& state) {
  const int32_t slot =
      state.range(0) != 0 ? tBenchComponents::Get().ResidentCells : tBenchComponents::Get().Cells;
  for (auto _ : state) {
    // A fresh extent in each pass makes every read start from nothing; its setup is part of the
    // measured time.
    Orvane::NavCellComponent extent;
    Orvane::NavExtentInit(extent);
    int32_t count = 0;
    if (Orvane::NavCoreReadCellList(slot, extent, count) != Orvane::kNavOk) state.SkipWithError("cell list");
    benchmark::DoNotOptimize(extent.Cells.data());
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_OrvaneCellHeaders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OrvaneStreamU32(benchmark::State& state) {
  Orvane::NavFileStream s{tBenchComponents::Get().Plain, 0, 0};
  uint32_t sum = 0;
  for (auto _ : state) {
    // Back to the start, so that each pass reads the same 16384 values and never runs past the end
    // of the file.
    s.Position = 0;
    for (uint32_t i = 0; i < kPlainBytes / 4; ++i) sum += Orvane::NavStreamGetU32(s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kPlainBytes);
}
BENCHMARK(BM_OrvaneStreamU32);

void BM_OrvaneFourReadBytes(benchmark::State& state) {
  const int32_t slot = tBenchComponents::Get().Plain;
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  uint32_t sum = 0;
  for (auto _ : state) {
    uint32_t position = 0;
    for (uint32_t i = 0; i < kPlainBytes / 4; ++i) {
      // The loop does not move position itself but leaves that to ReadByte. The four reads stand
      // in separate statements because their order counts: the lowest byte comes first, so bytes
      // 0, 31, 62, 93 give 0x5D3E1F00.
      uint32_t v = cache.ReadByte(slot, position, 0);
      v |= static_cast<uint32_t>(cache.ReadByte(slot, position, 0)) << 8;
      v |= static_cast<uint32_t>(cache.ReadByte(slot, position, 0)) << 16;
      v |= static_cast<uint32_t>(cache.ReadByte(slot, position, 0)) << 24;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  // Counts the same bytes per pass as the stream benchmark, over the same file, so the two rates
  // compare directly.
  state.SetBytesProcessed(state.iterations() * kPlainBytes);
}
BENCHMARK(BM_OrvaneFourReadBytes);

}  // namespace
