#pragma once
// The second chart format's fuzz targets: a folder of their own that the
// flash store lists as the chart folder, holding one chart file whose bytes
// the target rewrites before each input; the other folders empty.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/port/NavFile.h"
#include "kernel/PathsConfig.h"
#include "storage/flash/FlashStore.h"

struct tChartFuzzFolder {
  explicit tChartFuzzFolder(const char* name) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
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
  // Writes the chart file's bytes and opens them in a fresh slot of the chart
  // cache with its page caches of the given kind; -1 when the file does not
  // open (the slot is given back).
  int32_t OpenSlot(const std::vector<uint8_t>& file, int32_t cacheKind = 0) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
    const int32_t slot = cache.AcquireSlot();
    Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);
    s.File = std::make_unique<Orvane::NavFile>();
    if (!s.File->Open(Path, Orvane::NavFile::kModeRead)) {
      cache.ReleaseSlot(slot);
      return -1;
    }
    s.CreateCaches(cacheKind);
    return slot;
  }
  ~tChartFuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  std::string Root;
  std::string Path;
};
