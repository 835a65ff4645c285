// The chart core's component readers over a component of fuzz bytes, read
// through the chart cache: both header checks, the cell list with every
// cell header, the text table with two lookups, and the kind-3 index. A
// reader either answers or fails with the library's exception (a byte the
// file does not have); every walk ends; what it answers stays in bounds.
// However large the file, the readers hold no more heap at once than the
// chart targets' budget.
//
// Input: options (bit 0: a resident window as the header's words give it,
// when it lies before any gap; bit 1: text block 1 selected; bit 2: the
// slot has the station kinds' caches; bits 4-7 a run of zeros in the file,
// tFuzzGap), two u16 text ids, the gap's u24 when there is one, then the
// component.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavException.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavComponentHeaders.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavTextTable.h"
#include "chartlib/port/NavFile.h"

#include "ChartFuzzFolder.h"
#include "FuzzHeapPeak.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& Folder() {
  static tChartFuzzFolder folder("orvanecomponentfuzz");
  return folder;
}

// Large enough for a cell list past what the cell numbers reach.
constexpr size_t kMostInput = size_t{2} << 20;

// The file's u32 at at; all ones past its end.
uint32_t Word(const uint8_t* data, size_t size, const tFuzzGap& gap, uint64_t at) {
  if (at + 4 > size + gap.Bytes) return 0xFFFFFFFFu;
  uint32_t word = 0;
  for (uint32_t i = 0; i < 4; ++i) word |= static_cast<uint32_t>(gap.ByteOf(data, size, at + i)) << (8 * i);
  return word;
}

// Runs a reader; its only failure is the chart cache's file access.
template <class tReader>
void Guarded(tReader reader) {
  try {
    reader();
  } catch (const Orvane::NavException& e) {
    Check(e.Kind() == Orvane::kNavErrorFileAccess);
  }
}

void ReadCells(int32_t slot) {
  Orvane::NavCellComponent extent;
  Orvane::NavExtentInit(extent);
  int32_t count = -1;
  const uint32_t result = Orvane::NavCoreReadCellList(slot, extent, count);
  if (result == Orvane::kNavOk) Check(count == extent.Count);
  Check(static_cast<size_t>(extent.Count) == extent.Cells.size());
  for (const Orvane::NavCellDescriptor& c : extent.Cells) Check(c.FineWidth > 0 && c.FineHeight > 0);
}

void ReadTexts(int32_t slot, bool second, uint32_t id1, uint32_t id2) {
  static Orvane::NavTextTable table;  // large: kept between runs
  Orvane::NavCoreInitCell(table);
  table.SelectedBlock = second ? 1 : 0;
  int32_t count = 0;
  Orvane::NavCoreLoadCell(table, slot, count);
  Check(table.BlockCount <= Orvane::kNavTextBlocks && table.RangeCount <= Orvane::kNavTextRanges);
  for (uint32_t id : {id1, id2}) {
    char buffer[40];
    int32_t length = 32;
    const uint32_t result = Orvane::NavCoreGetText(id, table, buffer, length);
    Check(length >= 0 && length <= 32);
    if (result != Orvane::kNavOk && result != Orvane::kNavBuiltInText) Check(length == 0);
  }
}

void ReadIndex(int32_t slot, size_t fileSize) {
  Orvane::NavComponentIndex index;
  if (Orvane::NavCoreOpenIndex(slot, index) != Orvane::kNavOk) return;
  uint32_t value = 0;
  size_t entries = 0;
  for (int32_t restart = 1; Orvane::NavCoreNextIndexEntry(index, value, restart) == Orvane::kNavOk;
       restart = 0)
    Check(++entries <= fileSize / 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPrefix = 5;
  if (size < kPrefix || size > kMostInput) return 0;
  tChartFuzzFolder& folder = Folder();
  const uint8_t options = data[0];
  const uint32_t id1 = data[1] | data[2] << 8;
  const uint32_t id2 = data[3] | data[4] << 8;
  data += kPrefix;
  size -= kPrefix;
  tFuzzGap gap;
  if (!tFuzzGap::Take(options >> 4, data, size, gap)) return 0;
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = folder.OpenSlot(data, size, gap, (options & 4) != 0 ? 3 : 0);
  Check(slot >= 0);
  Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);

  // The resident part, where the header's words place it inside the bytes
  // before any gap.
  std::vector<uint8_t> window;
  const uint32_t first = Word(data, size, gap, 148);
  const uint32_t last = Word(data, size, gap, 152);
  const size_t before = gap.Bytes == 0 ? size : std::min(gap.At, size);
  if ((options & 1) != 0 && first <= last && last < before) {
    window.assign(data + first, data + last + 1);
    s.WindowBuffer = window.data();
    s.WindowSize = static_cast<int32_t>(window.size());
    s.WindowFirst = static_cast<int32_t>(first);
    s.WindowLast = static_cast<int32_t>(last);
  }

  const tFuzzHeapPeak heap;
  Orvane::NavComponentHeader header;
  Guarded([&] { Orvane::NavCoreReadHeaderA(slot, header); });
  Guarded([&] { Orvane::NavCoreReadHeaderB(slot, header); });
  Guarded([&] { ReadCells(slot); });
  Guarded([&] { ReadTexts(slot, (options & 2) != 0, id1, id2); });
  Guarded([&] { ReadIndex(slot, size + gap.Bytes); });
  Check(heap.Bytes() <= kChartFuzzHeapBudget);
  cache.ReleaseSlot(slot);
  return 0;
}
