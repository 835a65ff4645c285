#pragma once
// The chart benchmarks' folder: /tmp/<name>-XXXXXX with a chart folder that
// the flash store lists as the card's charts and an empty folder for the
// other device slots.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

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
