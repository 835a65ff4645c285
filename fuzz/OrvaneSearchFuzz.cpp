// The searches near a point over a cell whose object area is fuzz bytes
// behind a written component head that also holds a text table of long
// names and paths: the area, line and point drivers page through every hit
// (world and screen mode, with and without distance, every filter flag),
// and the light and picture label lists take every feature of the cell.
// Each driver either hands out hits nearest first, none twice, and ends,
// or says there is none; the label lists keep their bounds and terminate
// their texts.
//
// Input: options (bit 0 reader mode 1, bit 1 the layer state, bit 2 with
// distance, bit 3 screen mode, bits 4-6 the filter flags, bit 7 zoom shift
// 16), the wanted class (0: any), the query point's x and y in 256ths of
// the cell, then the object area, whose positions count from the file's
// start (the head is orvane::WriteSearchFuzzHead()).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavException.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavLabelLists.h"
#include "chartlib/core/NavSearch.h"
#include "chartlib/core/NavTextTable.h"
#include "chartlib/port/NavFile.h"
#include "orvane/OrvaneSearchHead.h"

#include "ChartFuzzFolder.h"

namespace {

void SearchCheck(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& SearchFolder() {
  static tChartFuzzFolder folder("orvanesearchfuzz");
  return folder;
}

using tDriver = uint32_t (*)(Orvane::NavChartContext&, uint8_t, Orvane::NavObjectRecord&,
                             Orvane::NavFeatureRecord&, Orvane::NavQueryRecord&, int32_t, int32_t, int32_t,
                             int32_t);

// Every hit of one driver: in ascending distance, none twice, bounded.
void PageThrough(tDriver driver, Orvane::NavChartContext& context, Orvane::NavQueryRecord& query,
                 uint8_t wanted, uint8_t options, size_t fileSize) {
  static Orvane::NavObjectRecord object;  // large: kept between inputs
  Orvane::NavFeatureRecord feature;
  std::set<std::tuple<int32_t, uint32_t, uint32_t, uint32_t>> seen;
  float last = -1.0f;
  const int32_t readerMode = options & 1;
  const int32_t layerState = (options >> 1) & 1;
  const int32_t withDistance = (options >> 2) & 1;
  for (int32_t first = 1;; first = 0) {
    const uint32_t result =
        driver(context, wanted, object, feature, query, first, readerMode, layerState, withDistance);
    if (result == Orvane::kNavNoMoreHits) break;
    SearchCheck(result == Orvane::kNavOk);
    SearchCheck(query.ReadIndex >= 1 && query.ReadIndex <= query.Count &&
                query.Count <= Orvane::kNavNearSlots);
    const Orvane::NavNearSlot& slot = query.Slots[static_cast<size_t>(query.ReadIndex - 1)];
    SearchCheck(slot.Distance >= 0.0f && slot.Distance >= last);
    last = slot.Distance;
    SearchCheck(seen.emplace(slot.Hit.Cell, slot.Hit.Ref.ObjectPosition, slot.Hit.Ref.FeaturePosition,
                             slot.Hit.Ref.EntryPosition)
                    .second);
    SearchCheck(seen.size() <= fileSize);
  }
  // A finished query stays finished.
  SearchCheck(driver(context, wanted, object, feature, query, 0, readerMode, layerState, withDistance) ==
              Orvane::kNavNoMoreHits);
}

template <size_t N>
void CheckTerminated(const std::array<char, N>& text) {
  SearchCheck(std::memchr(text.data(), '\0', N) != nullptr);
}

// Both label lists over every feature of the cell.
void AddLabels(Orvane::NavChartContext& context, const Orvane::NavTextTable* texts, size_t fileSize) {
  static auto lists = std::make_unique<Orvane::NavLabelLists>();
  lists->LightCount = lists->PictureCount = 0;
  static Orvane::NavObjectRecord object;
  Orvane::NavFeatureRecord feature;
  size_t features = 0;
  try {
    for (int32_t first = 1; Orvane::NavCoreNextObject(context, object, first) == Orvane::kNavOk; first = 0) {
      while (Orvane::NavCoreNextFeature(context, object, feature, 0) == Orvane::kNavOk) {
        SearchCheck(++features <= fileSize);
        SearchCheck(Orvane::NavAddLightLabel(lists.get(), context, texts, feature, 1, 2) == Orvane::kNavOk);
        SearchCheck(Orvane::NavAddPictureLabel(lists.get(), context, texts, feature, 3, 4) == Orvane::kNavOk);
      }
    }
  } catch (const Orvane::NavException& e) {
    SearchCheck(e.Kind() == Orvane::kNavErrorFileAccess);
  }
  SearchCheck(lists->LightCount <= Orvane::kNavLabelEntries &&
              lists->PictureCount <= Orvane::kNavLabelEntries);
  for (int32_t i = 0; i < lists->LightCount; ++i) CheckTerminated(lists->Lights[static_cast<size_t>(i)].Text);
  for (int32_t i = 0; i < lists->PictureCount; ++i) {
    const Orvane::NavPictureLabel& p = lists->Pictures[static_cast<size_t>(i)];
    CheckTerminated(p.Path);
    for (const auto& part : p.Name) CheckTerminated(part);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPrefix = 4;
  if (size < kPrefix || size > 20000) return 0;
  tChartFuzzFolder& folder = SearchFolder();
  static const std::vector<uint8_t> head = orvane::WriteSearchFuzzHead();
  const uint8_t options = data[0];
  std::vector<uint8_t> file = head;
  file.insert(file.end(), data + kPrefix, data + size);
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = folder.OpenSlot(file);
  SearchCheck(slot >= 0);

  Orvane::NavCellComponent cells;
  Orvane::NavExtentInit(cells);
  int32_t count = 0;
  SearchCheck(Orvane::NavCoreReadCellList(slot, cells, count) == Orvane::kNavOk && count == 1);
  static auto texts = std::make_unique<Orvane::NavTextTable>();
  Orvane::NavCoreInitCell(*texts);
  int32_t blocks = 0;
  SearchCheck(Orvane::NavCoreLoadCell(*texts, slot, blocks) == Orvane::kNavOk);

  Orvane::NavChartContext context;
  Orvane::NavCoreInitChartContext(context, 800, 480);
  const Orvane::NavCellDescriptor& cell = cells.Cells[0];
  // The view: the cell's middle, 800 x 480 pixels.
  context.ZoomShift = (options & 0x80) != 0 ? 16 : 14;
  context.ViewRect = Orvane::NavRect{1050000, 2050000, 1150000, 2110000};
  context.ViewFine = Orvane::NavFinePointPair{0, 0, 800 << 14, 480 << 14};
  context.LevelFrame = Orvane::NavLevelFrame{0, 0, 0};
  context.CurrentLevel = 3;

  static Orvane::NavQueryRecord query;
  query = Orvane::NavQueryRecord{};
  query.Cells = &cell;
  query.CellCount = 1;
  query.ScreenMode = (options >> 3) & 1;
  query.Filter.Flags = (options >> 4) & 7;
  query.Point = Orvane::NavGeoPoint{cell.X0 + (cell.X1 - cell.X0) / 256 * data[2],
                                    cell.Y0 + (cell.Y1 - cell.Y0) / 256 * data[3]};
  const uint8_t wanted = data[1];
  for (tDriver driver :
       {&Orvane::NavCoreNextAreaHit, &Orvane::NavCoreNextLineHit, &Orvane::NavCoreNextPointHit})
    PageThrough(driver, context, query, wanted, options, file.size());

  Orvane::NavPositionQueryCell(context, cell);
  AddLabels(context, texts.get(), file.size());
  cache.ReleaseSlot(slot);
  return 0;
}
