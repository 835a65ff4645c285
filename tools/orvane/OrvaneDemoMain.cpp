// orvanedemo <folder>: writes the demo chart set of the second format.
#include <cstdio>
#include <string>

#include "orvane/OrvaneDemo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvanedemo <folder>\n");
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
