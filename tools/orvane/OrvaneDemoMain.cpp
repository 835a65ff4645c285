// orvanedemo <folder>: writes the demo chart set of the second format.
// orvanedemo --seeds <folder>: writes the seeds of the cell drawing fuzz
// target into <folder>/OrvaneCellDrawFuzz/: an options byte and an object
// area behind the harbour cell's head.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "orvane/OrvaneDemo.h"

namespace {

int WriteSeeds(const std::string& corpus) {
  const std::string folder = corpus + "/OrvaneCellDrawFuzz/";
  std::filesystem::create_directories(folder);
  const std::vector<orvane::tObject> objects = orvane::DemoCellObjects(true);
  const std::vector<uint8_t> head = orvane::WriteCellHead(orvane::DemoPlace().Harbour);
  // The whole cell, its first objects (areas and lines) and its last (points).
  const std::vector<std::vector<orvane::tObject>> parts = {
      objects, {objects.begin(), objects.begin() + 12}, {objects.end() - 20, objects.end()}};
  const uint8_t options[] = {0x10, 0x14, 0x09, 0x36, 0xD3, 0x15};
  int n = 0;
  for (size_t p = 0; p < parts.size(); ++p)
    for (size_t o = p; o < sizeof options; o += 2) {
      orvane::tBytes out;
      out.Data = head;
      orvane::WriteObjectArea(out, parts[p]);
      std::vector<uint8_t> seed(out.Data.size() - head.size() + 1);
      seed[0] = options[o];
      std::copy(out.Data.begin() + long(head.size()), out.Data.end(), seed.begin() + 1);
      if (!orvane::WriteFile(folder + "seed" + std::to_string(n++), seed)) return 1;
    }
  std::printf("%s: %d seeds\n", folder.c_str(), n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seeds") return WriteSeeds(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvanedemo <folder> | --seeds <corpus folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  for (const orvane::tDemoFile& file : orvane::MakeDemoSet()) {
    if (!orvane::WriteFile(folder + file.Name, file.Bytes)) {
      std::fprintf(stderr, "orvanedemo: cannot write %s%s\n", folder.c_str(), file.Name.c_str());
      return 1;
    }
    std::printf("%s%s: %zu bytes\n", folder.c_str(), file.Name.c_str(), file.Bytes.size());
  }
  return 0;
}
