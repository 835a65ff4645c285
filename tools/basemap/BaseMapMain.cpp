// Writes the unit's world base map and the demonstration's harbour chart
// from the GSHHG shoreline files:
//   basemap <gshhg folder> <chart folder>
// Each file is written beside its final name and renamed over it, and left
// alone when its bytes would not change, so two builds writing it at once
// leave one whole file and a rebuild does not make the unit rescan.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "basemap/BaseMapLibrary.h"
#include "basemap/HarbourChart.h"

namespace {

bool WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes) {
  {
    std::ifstream old(path, std::ios::binary);
    const std::vector<uint8_t> present((std::istreambuf_iterator<char>(old)),
                                       std::istreambuf_iterator<char>());
    if (present == bytes) return true;
  }
  const std::string temporary = path + ".part" + std::to_string(getpid());
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "basemap: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: basemap <gshhg folder> <chart folder>\n");
    return 2;
  }
  const std::string shorelines = argv[1], charts = argv[2];
  std::string error;
  const std::vector<uint8_t> world = basemap::WriteBaseMap(basemap::UnitBaseMapLevels(shorelines), error);
  const std::vector<uint8_t> harbour =
      world.empty() ? world : basemap::WriteHarbourChart(shorelines + "/binned_GSHHS_h.nc", error);
  if (world.empty() || harbour.empty()) {
    std::fprintf(stderr, "basemap: %s\n", error.c_str());
    return 1;
  }
  const bool written = WriteIfChanged(charts + "/" + basemap::kBaseMapFileName, world) &&
                       WriteIfChanged(charts + "/" + basemap::kHarbourChartFileName, harbour);
  return written ? 0 : 1;
}
