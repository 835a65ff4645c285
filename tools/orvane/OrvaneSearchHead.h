#pragma once
// The head of the search fuzz target's cells, shared with the seed writer
// so that the seeds' object positions (counted from the file's start) fit:
// one cell of 20000 by 20000 grid units of 10 m whose first object lies
// just past the head, and a text block of long names (parts split at ';'),
// long paths with '\' and short texts (ids 100-103 and 200-201).

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/OrvaneWriter.h"

namespace orvane {

inline const tCell kSearchFuzzCell = {1000000, 2000000, 1200000, 2200000, 20000, 20000, 0, 0, 0};

inline std::vector<uint8_t> WriteSearchFuzzHead() {
  tTextBlock block;
  const std::string longName = std::string(60, 'N') + ";" + std::string(70, 'm') + ";" + std::string(80, 'x');
  const std::string longPath = "charts\\" + std::string(200, 'p') + "\\pictures\\";
  block.Ranges.push_back(
      {100, 103, {{100, longName}, {101, longPath}, {102, "Fl(3)WRG.15s21m18M"}, {103, "a"}}});
  block.Ranges.push_back({200, 201, {{200, ";;;"}, {201, std::string(250, '\\')}}});
  tComponent c;
  c.Cells = {kSearchFuzzCell};
  c.TextBlocks = {block};
  const size_t size = WriteComponent(c).size();
  c.Cells[0].FirstObject = static_cast<uint32_t>(size);
  return WriteComponent(c);
}

}  // namespace orvane
