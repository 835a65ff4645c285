// Writes the demo chart library into a folder (the built-in chart folder
// data/demo/charts/tembra/): da5demo <folder>.

#include <cstdio>
#include <fstream>
#include <string>

#include "da5/DA5DemoLibrary.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: da5demo <folder>\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = WriteDemoLibrary();
  const std::string path = std::string(argv[1]) + "/" + kDemoChartFileName;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return 0;
}
