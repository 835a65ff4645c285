// The view's cell choice and the positioning of each chosen cell over cell
// descriptors made of fuzz bytes: extents across the date line, any zoom
// limits, scales of 0, infinity and NaN, unit sizes of 0, many overlapping
// cells. Nothing may be undefined; the list keeps its capacity, every entry
// holds 1 to 10 rectangles inside the raster, and no two entries' rectangles
// overlap.
//
// Input: the view (x1, y1, width, height as i32, a detail offset byte, a
// mode byte, a capacity byte), then cell descriptors of 38 bytes each, split
// into summaries of up to 20.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chartlib/NavCellChoice.h"
#include "chartlib/NavChartDataSet.h"

namespace {

using namespace Orvane;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct tBytes {
  const uint8_t* data;
  size_t size;
  template <typename T>
  T Take() {
    T v{};
    if (size >= sizeof(T)) {
      std::memcpy(&v, data, sizeof(T));
      data += sizeof(T);
      size -= sizeof(T);
    } else {
      size = 0;
    }
    return v;
  }
};

bool Overlap(const NavRect& a, const NavRect& b) {
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tBytes in{data, size};
  const int32_t x1 = in.Take<int32_t>(), y1 = in.Take<int32_t>();
  const int32_t width = in.Take<int32_t>() & 0x3FFFFFF, height = in.Take<int32_t>() & 0x3FFFFFF;
  const int8_t offset = in.Take<int8_t>();
  const int32_t mode = in.Take<uint8_t>() & 1 ? 3 : 2;
  const int32_t capacity = in.Take<uint8_t>() % (kNavVisibleCellCapacity + 1);

  NavViewExtent view;
  NavViewExtentSetDetailOffset(view, offset % 5);
  const NavGeoPoint lowerLeft{x1, y1};
  const NavGeoPoint upperRight{static_cast<int32_t>(int64_t{x1} + width),
                               static_cast<int32_t>(int64_t{y1} + height)};
  if (NavViewExtentSet(view, lowerLeft, upperRight, 1280, 768) != kNavOk) return 0;

  std::vector<NavCellDescriptor> cells;
  while (in.size >= 38) {
    NavCellDescriptor c;
    c.CellNumber = in.Take<uint16_t>();
    c.Level = in.Take<int16_t>();
    c.X0 = in.Take<int32_t>(), c.Y0 = in.Take<int32_t>(), c.X1 = in.Take<int32_t>(),
    c.Y1 = in.Take<int32_t>();
    c.FineWidth = in.Take<int32_t>(), c.FineHeight = in.Take<int32_t>();
    c.UpperZoomLimit = in.Take<uint16_t>(), c.LowerZoomLimit = in.Take<uint16_t>();
    c.Scale2 = in.Take<float>();
    cells.push_back(c);
  }
  std::vector<NavComponentSummary> summaries;
  for (size_t i = 0; i < cells.size(); i += 20) {
    NavComponentSummary s;
    s.Cells = cells.data() + i;
    s.Count = static_cast<int32_t>(std::min<size_t>(20, cells.size() - i));
    s.Slot = static_cast<int32_t>(i / 20);
    summaries.push_back(s);
  }

  NavChartContext context;
  NavCoreInitChartContext(context, 1280, 768);
  std::vector<NavVisibleCell> list(kNavVisibleCellCapacity + 1);
  int32_t count = capacity;
  const uint32_t result = NavCoreSelectVisibleCells(
      context, summaries.data(), static_cast<int32_t>(summaries.size()), view, list.data(), count, mode);
  Check(result == kNavOk || (result == kNavNoVisibleCell && count == 0));
  Check(count >= 0 && count <= capacity);
  const NavRect raster{0, 0, 1280, 768};
  for (int32_t i = 0; i < count; ++i) {
    const NavVisibleCell& e = list[static_cast<size_t>(i)];
    Check(e.Area.Count >= 1 && e.Area.Count <= kNavCellRectangles);
    Check(e.SummaryIndex < summaries.size() && e.CellNumber < summaries[e.SummaryIndex].Count);
    for (int32_t r = 0; r < e.Area.Count; ++r) {
      const NavRect& a = e.Area.Rects[static_cast<size_t>(r)];
      Check(a.X0 >= raster.X0 && a.X1 <= raster.X1 && a.Y0 >= raster.Y0 && a.Y1 <= raster.Y1);
      Check(a.X1 > a.X0 && a.Y1 > a.Y0);
      for (int32_t j = 0; j < count; ++j) {
        const NavVisibleCell& f = list[static_cast<size_t>(j)];
        for (int32_t k = 0; k < f.Area.Count; ++k)
          if (j != i || k != r) Check(!Overlap(a, f.Area.Rects[static_cast<size_t>(k)]));
      }
    }
    // Each chosen cell positions again, and its transform is defined.
    NavChartContext k = context;
    if (NavCorePositionCell(k, summaries[e.SummaryIndex], view, e.CellNumber) == kNavOk) {
      NavPixelTransform t;
      NavCorePixelTransform(t, k, view);
      const NavCellDescriptor& c = summaries[e.SummaryIndex].Cells[e.CellNumber];
      NavPixelFromCellFixed(t, c.FineWidth / 16384, c.FineHeight / 16384);
    }
  }
  // Every cell, chosen or not, positions without anything undefined.
  for (const NavComponentSummary& s : summaries)
    for (int32_t c = 0; c < s.Count; ++c) {
      NavChartContext k = context;
      if (!NavIsError(NavCorePositionCell(k, s, view, c))) {
        NavPixelTransform t;
        NavCorePixelTransform(t, k, view);
        NavFinePoint p;
        NavCoreWorldToFine(k, lowerLeft, view.X1, view.X2, p);
      }
    }
  return 0;
}
