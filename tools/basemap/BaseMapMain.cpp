// Writes the unit's world base map from the GSHHG shoreline files:
//   basemap <gshhg folder> <chart folder>
// The file is written beside its final name and renamed over it, and left
// alone when its bytes would not change, so two builds writing it at once
// leave one whole file and a rebuild does not make the unit rescan.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "basemap/BaseMapLibrary.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: basemap <gshhg folder> <chart folder>\n");
    return 2;
  }
  std::string error;
  const std::vector<uint8_t> bytes = basemap::WriteBaseMap(basemap::UnitBaseMapLevels(argv[1]), error);
  if (bytes.empty()) {
    std::fprintf(stderr, "basemap: %s\n", error.c_str());
    return 1;
  }
  const std::string path = std::string(argv[2]) + "/" + basemap::kBaseMapFileName;
  {
    std::ifstream old(path, std::ios::binary);
    const std::vector<uint8_t> present((std::istreambuf_iterator<char>(old)),
                                       std::istreambuf_iterator<char>());
    if (present == bytes) return 0;
  }
  const std::string temporary = path + ".part" + std::to_string(getpid());
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "basemap: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return 0;
}
