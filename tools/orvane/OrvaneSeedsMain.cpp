// Writes the seed corpus of the component fuzz target into
// <folder>/OrvaneComponentFuzz/. Each seed is a five-byte prefix (options,
// two text ids) and a component written by the writer. The chart set
// target's seeds (<folder>/ChartSetFuzz/) are a flags byte and a main
// component.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "orvane/OrvaneWriter.h"

namespace {

orvane::tTextBlock Block(uint8_t encoding, uint16_t firstId, int ranges) {
  orvane::tTextBlock block;
  block.Encoding = encoding;
  for (int r = 0; r < ranges; ++r) {
    const auto first = static_cast<uint16_t>(firstId + r * 4);
    block.Ranges.push_back({first,
                            static_cast<uint16_t>(first + 3),
                            {{first, "Harbour"}, {static_cast<uint16_t>(first + 2), "North Pier"}}});
  }
  return block;
}

std::vector<uint8_t> Seed(uint8_t options, uint16_t id1, uint16_t id2, const orvane::tComponent& c) {
  std::vector<uint8_t> seed = {options, static_cast<uint8_t>(id1), static_cast<uint8_t>(id1 >> 8),
                               static_cast<uint8_t>(id2), static_cast<uint8_t>(id2 >> 8)};
  const std::vector<uint8_t> bytes = orvane::WriteComponent(c);
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  return seed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvaneseeds <corpus folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/OrvaneComponentFuzz/";
  std::filesystem::create_directories(folder);

  orvane::tComponent cells;
  cells.Cells = {{-100000, 5000000, 100000, 5200000, 4, 4, 0, 0, 0},
                 {20000000, -300000, -20000000, 300000, 1, 1, 0, 0, 0}};
  cells.TextBlocks = {Block(0, 9, 3)};

  orvane::tComponent resident = cells;
  resident.Mode = 1;

  orvane::tComponent blocks;
  blocks.TextBlocks = {Block(0, 9, 2), Block(1, 40, 2)};
  blocks.WithIndex = true;
  blocks.Index = {7, 8, 9};

  orvane::tComponent seeking = blocks;
  seeking.SeekToHeader = true;
  seeking.HeaderLength = 127;
  seeking.Mode = 5;

  const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
      {"cells", Seed(0, 9, 11, cells)},
      {"resident", Seed(1, 13, 9, resident)},
      {"blocks", Seed(2, 41, 12, blocks)},
      {"seeking", Seed(0, 9, 47, seeking)},
  };
  for (const auto& [name, bytes] : seeds)
    if (!orvane::WriteFile(folder + name, bytes)) return 1;

  const std::string sets = std::string(argv[1]) + "/ChartSetFuzz/";
  std::filesystem::create_directories(sets);
  const auto setSeed = [](uint8_t flags, const orvane::tComponent& c) {
    std::vector<uint8_t> seed = {flags};
    const std::vector<uint8_t> bytes = orvane::WriteComponent(c);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
  };
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> setSeeds = {
      {"host", setSeed(0, cells)},         // flags 127
      {"resident", setSeed(2, resident)},  // the cells alone
      {"stations", setSeed(3, blocks)},    // cells and the kind-3 index
  };
  for (const auto& [name, bytes] : setSeeds)
    if (!orvane::WriteFile(sets + name, bytes)) return 1;
  return 0;
}
