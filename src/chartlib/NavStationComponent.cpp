/*
 * Summarises a chart's stations by class and keeps a copy of the window they are read through.
 * Summarise counts the stations with data, lists their ids in batches and gathers count, level and
 * extent per class in a map. The class extents and levels are then merged into the component's
 * own.
 */
#include "chartlib/NavStationComponent.h"

#include <algorithm>
#include <array>
#include <limits>

#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

void NavWidenExtent(NavRect& extent, int32_t x, int32_t y) {
  extent.X0 = std::min(extent.X0, x);
  extent.Y0 = std::min(extent.Y0, y);
  extent.X1 = std::max(extent.X1, x);
  extent.Y1 = std::max(extent.Y1, y);
}

void NavWidenExtent(NavRect& extent, const NavRect& other) {
  // An empty rectangle has its limits crossed, such as X0 20038300 and X1 -20038300; widening by
  // those corners would stretch extent over the full range.
  if (other.X0 > other.X1 || other.Y0 > other.Y1) return;
  NavWidenExtent(extent, other.X0, other.Y0);
  NavWidenExtent(extent, other.X1, other.Y1);
}

void NavStationComponent::SetIndexWindow(uint32_t firstIndexValue, int32_t windowFirst, int32_t windowLast,
                                         const uint8_t* buffer, int32_t size) {
  FirstIndexValue = firstIndexValue;
  WindowFirst = windowFirst;
  WindowLast = windowLast;
  if (buffer != nullptr && size > 0)
    Window.assign(buffer, buffer + size);
  else
    Window.clear();
}

void NavStationComponent::Reset() {
  Classes.clear();
  WindowFirst = -1;
  WindowLast = -1;
  FirstIndexValue = 0;
  Window = {};
}

bool NavStationComponent::Summarise(NavStationContext* context) {
  if (context == nullptr) return false;
  NavStationContext& c = *context;
  if (NavIsError(NavCoreSelectStationList(c, kNavListAll))) return false;
  uint32_t total = 0;
  if (NavIsError(NavCoreCountStationsWithData(c, total)) || total == 0) return false;
  // The count field is 16 bits wide: a larger table is refused rather than
  // summarised under a wrapped count.
  if (total > std::numeric_limits<uint16_t>::max()) return false;
  // Built aside, so a failure part way leaves Classes and StationCount as they were.
  std::map<int32_t, NavStationClassEntry> classes;
  std::array<uint32_t, kNavStationBatch> ids{};
  uint32_t read = 0;
  int32_t request = 0;
  while (read < total) {
    uint32_t listed = 0;
    if (NavIsError(NavCoreListStations(c, request, ids.data(), kNavStationBatch, listed))) return false;
    // A batch that lists nothing before the total is reached would never
    // reach it.
    if (listed == 0) return false;
    for (uint32_t i = 0; i < listed; ++i) {
      int32_t cls = 0;
      if (NavIsError(NavCoreStationClass(c, ids[i], cls))) return false;
      // The first station of a class creates its entry, with count 0 and an empty extent.
      NavStationClassEntry& entry = classes[cls];
      ++entry.Count;
      entry.Level = cls == kNavWideStationClass ? kNavWideStationLevel : kNavStationLevel;
      int32_t x = 0, y = 0;
      // A station whose position cannot be read still counts but leaves the extent alone.
      if (!NavIsError(NavCoreGetRecordPosition(c, ids[i], x, y))) NavWidenExtent(entry.Extent, x, y);
    }
    read += listed;
    // The first call passes 0; later ones pass 2 to go on from the last batch.
    request = 2;
  }
  Classes = std::move(classes);
  StationCount = static_cast<uint16_t>(total);
  for (const auto& [cls, entry] : Classes) {
    NavWidenExtent(Extent, entry.Extent);
    Level = std::max<int16_t>(Level, static_cast<int16_t>(entry.Level));
  }
  return true;
}

}  // namespace Orvane
