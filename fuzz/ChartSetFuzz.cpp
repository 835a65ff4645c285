// A chart set whose main component is the fuzzer's bytes, opened through
// the chart cache, listed, activated and closed. Nothing may escape the
// cache's entry points; every failure they caught is one of the opening
// lines (kind 6), a reopening or a byte read (kind 5); a listed component
// holds as many cells as it says; closing leaves no record and no active
// slot behind.
//
// Input: one byte choosing the component flags, then the ".nv2" file.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000) return 0;
  tChartSetFuzzFolder& folder = tChartSetFuzzFolder::Folder();
  const uint32_t flags = kFuzzFlags[data[0] % (sizeof(kFuzzFlags) / sizeof(kFuzzFlags[0]))];
  std::ofstream(folder.Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  Orvane::NavChartDataSet set(1280, 768, 2);
  const Orvane::NavOpenFailure before = cache.LastOpenFailure();
  const int32_t chart = cache.AddChart(set, folder.Path, -1, -1, flags, 0);
  const Orvane::NavOpenFailure after = cache.LastOpenFailure();
  if (after.Line != before.Line || after.Kind != before.Kind) Require(KnownFailure(after));
  if (chart < 0) {
    Require(set.ChartCount() == 0);
    Require(cache.FindRecord(folder.Path) == nullptr);
    return 0;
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
  Require(cache.FindRecord(folder.Path) == nullptr);
  for (int32_t kind = 0; kind < Orvane::kNavKinds; ++kind) Require(set.ActiveSlots(kind).empty());
  return 0;
}
