// A chart set whose main component is the fuzzer's bytes, opened through
// the chart cache, listed, activated and closed. Nothing may escape the
// cache's entry points; every failure they caught is one of the opening
// lines (kind 6), a reopening or a byte read (kind 5); a listed component
// holds as many cells as it says; closing leaves no record and no active
// slot behind. However large the files, the whole run holds no more heap at
// once than the chart targets' budget: nothing the library keeps follows a
// file's size.
//
// Input: an options byte (bits 0-2 the component flags, kFuzzFlags taken
// round; bit 3: the ".bp2" and ".bp3" beside the set hold the same bytes;
// bits 4-7 a run of zeros in the files, tFuzzGap), the gap's u24 when there
// is one, then the ".nv2" file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "kernel/PathsConfig.h"
#include "storage/flash/FlashStore.h"

#include "ChartFuzzFolder.h"
#include "FuzzHeapPeak.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

struct tChartSetFuzzFolder {
  tChartSetFuzzFolder() {
    char pattern[] = "/tmp/chartsetfuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    Root = made != nullptr ? made : "/tmp";
    const std::string charts = Root + "/Orvane/Charts/";
    std::filesystem::create_directories(charts);
    std::filesystem::create_directories(Root + "/empty/");
    Path = charts + "fuzz.nv2";
    std::ofstream(Path, std::ios::binary).put('\0');
    for (int slot : {4, 6, 8})
      std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s/empty/", Root.c_str());
    std::snprintf(GlobalPathsConfig.Slots[5], kPathsSlotSize, "%s", charts.c_str());
    GetFlashStore().Start();
  }
  ~tChartSetFuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  static tChartSetFuzzFolder& Folder() {
    static tChartSetFuzzFolder folder;
    return folder;
  }
  std::string Root;
  std::string Path;
};

// The lines a caught failure may carry: the opening steps' (kind 6) and
// the byte readers' and reopening's (kind 5).
bool KnownFailure(const Orvane::NavOpenFailure& f) {
  static const std::set<int32_t> opening = {1347, 1356, 1367, 1417, 1428, 1505, 1516, 1529,
                                            1584, 1589, 1654, 1664, 1668, 1676, 1693};
  static const std::set<int32_t> access = {256, 278, 285, 333, 354, 361, 1942, 1950};
  if (f.Kind == Orvane::kNavErrorOpen) return opening.count(f.Line) != 0;
  if (f.Kind == Orvane::kNavErrorFileAccess) return access.count(f.Line) != 0;
  return false;
}

constexpr uint32_t kFuzzFlags[] = {127, 105, 0x01, 0x09, 0x03, 0x07};
// Large enough for a cell list past what the cell numbers reach.
constexpr size_t kMostInput = size_t{2} << 20;

void Run(const std::string& path, uint32_t flags);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMostInput) return 0;
  tChartSetFuzzFolder& folder = tChartSetFuzzFolder::Folder();
  const uint8_t options = data[0];
  ++data;
  --size;
  tFuzzGap gap;
  if (!tFuzzGap::Take(options >> 4, data, size, gap)) return 0;
  const uint32_t flags = kFuzzFlags[(options & 7) % (sizeof(kFuzzFlags) / sizeof(kFuzzFlags[0]))];
  WriteFuzzFile(folder.Path, data, size, gap);
  for (const char* type : {"bp2", "bp3"}) {
    const std::string side = folder.Path.substr(0, folder.Path.size() - 3) + type;
    if ((options & 8) != 0)
      WriteFuzzFile(side, data, size, gap);
    else
      std::remove(side.c_str());
  }
  const tFuzzHeapPeak heap;
  Run(folder.Path, flags);
  Require(heap.Bytes() <= kChartFuzzHeapBudget);
  return 0;
}

namespace {

void Run(const std::string& path, uint32_t flags) {
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  Orvane::NavChartDataSet set(1280, 768, 2);
  const Orvane::NavOpenFailure before = cache.LastOpenFailure();
  const int32_t chart = cache.AddChart(set, path, -1, -1, flags, 0);
  const Orvane::NavOpenFailure after = cache.LastOpenFailure();
  if (after.Line != before.Line || after.Kind != before.Kind) Require(KnownFailure(after));
  if (chart < 0) {
    Require(set.ChartCount() == 0);
    Require(cache.FindRecord(path) == nullptr);
    return;
  }
  for (int32_t kind = 0; kind < 3; ++kind) {
    const Orvane::NavComponentSummary* s = nullptr;
    int32_t count = 0;
    if (!set.ListCellComponents(kind, nullptr, 0, s, count)) continue;
    for (int32_t i = 0; i < count; ++i) {
      Require(s[i].Count > 0 && s[i].Cells != nullptr);
      Require(s[i].Slot == set.GetSlot(chart, kind));
      for (int32_t c = 0; c < s[i].Count; ++c) Require(s[i].Cells[c].CellNumber != 0xFFFF);
    }
    set.DisableCell(chart, kind, 0);
  }
  if (!cache.ActivateComponents(set, chart, flags)) Require(KnownFailure(cache.LastOpenFailure()));
  cache.CloseChart(set, chart);
  Require(set.ChartCount() == 0);
  Require(cache.FindRecord(path) == nullptr);
  for (int32_t kind = 0; kind < Orvane::kNavKinds; ++kind) Require(set.ActiveSlots(kind).empty());
}

}  // namespace
