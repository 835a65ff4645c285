#pragma once
// Chart sets for the chart cache's tests: components our writer makes,
// written under a base name into the Orvane chart folder, with a known
// number of cells each so that a test sees which file a component came
// from.

#include <string>
#include <vector>

#include "ChartFolderSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "orvane/OrvaneWriter.h"

// A cell component of n cells side by side from x0 (mode 0 or 1).
inline std::vector<uint8_t> ChartSetCells(int n, int mode = 0, int32_t x0 = 0) {
  orvane::tComponent c;
  c.Mode = mode;
  for (int i = 0; i < n; ++i) {
    const int32_t x = x0 + i * 200000;
    c.Cells.push_back({x, 5000000, x + 100000, 5100000, 4, 4, 0, 0, 0});
  }
  return orvane::WriteComponent(c);
}

// The same with the kind-3 index after it.
inline std::vector<uint8_t> ChartSetCellsWithIndex(int n, std::vector<uint32_t> index) {
  orvane::tComponent c;
  for (int i = 0; i < n; ++i)
    c.Cells.push_back({i * 200000, 5000000, i * 200000 + 100000, 5100000, 4, 4, 0, 0, 0});
  c.WithIndex = true;
  c.Index = std::move(index);
  return orvane::WriteComponent(c);
}

class tChartSetTest : public tChartFolderTest {
protected:
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = orvane_ + name;
    Write(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  static Orvane::NavChartCache& Cache() { return Orvane::NavChartCache::Instance(); }
  static int32_t CellCount(const std::string& path, int32_t kind) {
    Orvane::NavChartRecord* record = Cache().FindRecord(path);
    return record == nullptr ? -1 : record->CellComponents[static_cast<size_t>(kind)].Count;
  }
};
