#pragma once
// The chart benchmarks' folder: /tmp/<name>-XXXXXX with a chart folder that
// the flash store lists as the card's charts and an empty folder for the
// other device slots.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chartlib/NavChartCache.h"
#include "chartlib/port/NavFile.h"
#include "kernel/PathsConfig.h"

// The chart folder's path (ending in '/'); root receives the folder made.
inline std::string MakeChartBenchFolder(const char* name, std::string& root) {
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  root = made != nullptr ? made : "/tmp";
  const std::string charts = root + "/Orvane/Charts/";
  std::filesystem::create_directories(charts);
  std::filesystem::create_directories(root + "/empty/");
  for (int slot : {4, 6, 8})
    std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s/empty/", root.c_str());
  std::snprintf(GlobalPathsConfig.Slots[5], kPathsSlotSize, "%s", charts.c_str());
  return charts;
}

// A chart cache slot over the chart file at path, with page caches of
// kind 0; a file that does not open ends the benchmark.
inline int32_t OpenChartBenchSlot(const std::string& path) {
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = cache.AcquireSlot();
  Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);
  s.File = std::make_unique<Orvane::NavFile>();
  if (!s.File->Open(path, Orvane::NavFile::kModeRead)) std::abort();
  s.CreateCaches(0);
  return slot;
}
