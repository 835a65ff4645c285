// The chart core's object readers over a cell whose object area is fuzz
// bytes behind a written component head: every object, every feature under
// the walk flags 0, 3 and 7, both run readers over every feature, the
// readers at a given position and the depth history. A reader either
// answers or fails with the library's exception (a byte the file does not
// have); every walk ends; batches stay within their 64 points.
//
// Input: options (bits 0-1 the view: the world, a small box, one across
// the date line; bit 2 zoom shift 13), the level shift + 2 (0..8), then the
// object area, whose positions count from the file's start (the head is
// orvane::WriteCellHead of the cell below).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavException.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/port/NavFile.h"
#include "orvane/OrvaneWriter.h"

#include "ChartFuzzFolder.h"

namespace {

void ObjCheck(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& ObjFolder() {
  static tChartFuzzFolder folder("orvaneobjectsfuzz");
  return folder;
}

const orvane::tCell kObjFuzzCell = {1000000, 2000000, 1200000, 2200000, 4, 4, 0, 0, 0};

template <class tReader>
void ObjGuarded(tReader reader) {
  try {
    reader();
  } catch (const Orvane::NavException& e) {
    ObjCheck(e.Kind() == Orvane::kNavErrorFileAccess);
  }
}

void CheckBatch(const Orvane::NavRunBatch& out) { ObjCheck(out[0] >= 0 && out[0] <= 128 && out[0] % 2 == 0); }

// Both run readers over the feature, from the same object state.
void ReadRuns(Orvane::NavChartContext& context, Orvane::NavObjectRecord& object,
              Orvane::NavFeatureRecord& feature, size_t fileSize) {
  static Orvane::NavObjectRecord saved;  // large: kept between runs
  saved = object;
  const Orvane::NavFeatureRecord savedFeature = feature;
  Orvane::NavPointRun run;
  Orvane::NavRunBatch out{};
  size_t calls = 0;
  do {
    Orvane::NavCoreNextPointRun(context, object, feature, run, out);
    CheckBatch(out);
    ObjCheck(++calls <= fileSize + 2);
  } while (object.State == Orvane::kNavRunInterrupted || object.State == Orvane::kNavNextRunPending);
  object = saved;
  feature = savedFeature;
  Orvane::NavScaledRun scaled;
  calls = 0;
  do {
    Orvane::NavCoreNextScaledRun(context, object, feature, context.LevelFrame, scaled, out);
    CheckBatch(out);
    ObjCheck(++calls <= fileSize + 2);
  } while (object.State == Orvane::kNavRunInterrupted || object.State == Orvane::kNavNextRunPending);
}

void WalkObjects(Orvane::NavChartContext& context, int32_t flags, size_t fileSize) {
  static Orvane::NavObjectRecord object;
  static Orvane::NavObjectRecord at;
  size_t objects = 0;
  for (int32_t first = 1; Orvane::NavCoreNextObject(context, object, first) == Orvane::kNavOk; first = 0) {
    ObjCheck(++objects <= fileSize);
    Orvane::NavFeatureRecord feature;
    size_t features = 0;
    uint32_t result = 0;
    while ((result = Orvane::NavCoreNextFeature(context, object, feature, flags)) == Orvane::kNavOk) {
      ObjCheck(++features <= fileSize);
      const Orvane::NavFeatureRef ref{object.RecordPosition, feature.RecordPosition, feature.EntryPosition};
      ReadRuns(context, object, feature, fileSize);
      Orvane::NavFeatureRecord again;
      ObjGuarded([&] { Orvane::NavCoreReadFeatureAt(ref, context.Stream.Slot, at, again); });
    }
    ObjCheck(result == Orvane::kNavNoMoreFeatures);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPrefix = 2;
  if (size < kPrefix || size > 100000) return 0;
  tChartFuzzFolder& folder = ObjFolder();
  const uint8_t options = data[0];
  std::vector<uint8_t> file = orvane::WriteCellHead(kObjFuzzCell);
  file.insert(file.end(), data + kPrefix, data + size);
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = folder.OpenSlot(file);
  ObjCheck(slot >= 0);

  Orvane::NavCellComponent cells;
  Orvane::NavExtentInit(cells);
  int32_t count = 0;
  ObjCheck(Orvane::NavCoreReadCellList(slot, cells, count) == Orvane::kNavOk && count == 1);

  Orvane::NavChartContext context;
  Orvane::NavCoreInitChartContext(context, 800, 480);
  Orvane::NavCoreSetCellDescriptor(context, cells.Cells[0]);
  context.Stream.Slot = slot;
  context.XOrigin = cells.Cells[0].X0;
  context.YOrigin = cells.Cells[0].Y0;
  context.XEnd = cells.Cells[0].X1;
  context.MetresPerFineX = context.MetresPerFineY = 1.0f / 4096;
  switch (options & 3) {
    case 0: context.ViewRect = Orvane::NavRect{-20038300, -15000000, 20038300, 15000000}; break;
    case 1: context.ViewRect = Orvane::NavRect{1050000, 2050000, 1100000, 2100000}; break;
    default: context.ViewRect = Orvane::NavRect{20000000, 2000000, 20100000, 2100000}; break;
  }
  context.ViewFine = Orvane::NavFinePointPair{0, 0, 800 << 14, 480 << 14};
  context.LevelFrame = Orvane::NavLevelFrame{static_cast<int32_t>(data[1] % 9) - 2, 100, 200};
  context.ZoomShift = (options & 4) != 0 ? 13 : 14;
  context.CurrentLevel = 3;

  for (int32_t flags : {0, 3, 7}) ObjGuarded([&] { WalkObjects(context, flags, file.size()); });
  ObjGuarded([&] { Orvane::NavCoreCollectDepthValues(context); });
  cache.ReleaseSlot(slot);
  return 0;
}
