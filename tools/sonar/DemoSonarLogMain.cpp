// Writes the unit's demo sonar log into a folder (the demo file directory
// data/demo/simulator/): sonardemo <folder>.

#include <cstdio>
#include <fstream>
#include <string>

#include "SonarLogWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sonardemo <folder>\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = WriteDemoSonarLog();
  const std::string path = std::string(argv[1]) + "/" + kDemoSonarLogName;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return 0;
}
