// Writes the seed corpus of the station fuzz target into
// <folder>/OrvaneStationFuzz/: a two-byte prefix (options, caller zone)
// and the demo set's station component, whole and in variants.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "orvane/OrvaneStations.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvanestationseeds <corpus folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/OrvaneStationFuzz/";
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, uint8_t options, uint8_t zone,
                   const orvane::tStationComponent& c) {
    std::vector<uint8_t> seed = {options, zone};
    const std::vector<uint8_t> bytes = orvane::WriteStationComponent(c);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    orvane::WriteFile(folder + name, seed);
  };
  const orvane::tStationComponent demo = orvane::DemoStations();
  write("demo", 1, 128, demo);
  write("demo-tides-zone", 1 | 1 << 2 | 1 << 6, 136, demo);
  write("demo-currents", 1 | 2 << 2, 120, demo);
  orvane::tStationComponent short9 = demo;
  short9.OmitTypes = {12, 17};
  write("no-service-values", 1 | 3 << 2, 128, short9);
  return 0;
}
