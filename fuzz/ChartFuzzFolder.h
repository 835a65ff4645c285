#pragma once
// The second chart format's fuzz targets: a folder of their own that the
// flash store lists as the chart folder, holding one chart file whose bytes
// the target rewrites before each input; the other folders empty.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
  ~tChartFuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  std::string Root;
  std::string Path;
};
